#include "photo/PatientPhoto.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

namespace vorlu::photo {

namespace {

std::string displayName(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const std::filesystem::path& path)
{
#ifdef _WIN32
    return File(_wfopen(path.c_str(), L"rb"));
#else
    return File(std::fopen(path.c_str(), "rb"));
#endif
}

enum class FileRead { Read, CannotOpen, TooLarge };

// The whole file. Its size is checked before any byte is read, and again while reading, as a
// file may grow meanwhile.
FileRead readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes)
{
    File file = openForReading(path);
    if (!file)
        return FileRead::CannotOpen;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) {
        if (size > kMaxPhotoFileBytes)
            return FileRead::TooLarge;
        bytes.reserve(static_cast<std::size_t>(size));
    }
    std::array<std::uint8_t, 64 * 1024> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (bytes.size() + got > kMaxPhotoFileBytes)
            return FileRead::TooLarge;
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
        if (got < chunk.size())
            return std::ferror(file.get()) == 0 ? FileRead::Read : FileRead::CannotOpen;
    }
}

} // namespace

CannotOpenFileError::CannotOpenFileError(const std::string& fileName)
    : std::runtime_error("Impossível abrir arquivo " + fileName)
{
}

PhotoFileTooLargeError::PhotoFileTooLargeError(const std::string& fileName)
    : std::runtime_error("O arquivo " + fileName + " tem mais de 64 MB e não pode ser usado como foto")
{
}

bool isJpegFileName(const std::filesystem::path& path)
{
    const std::u8string ext8 = path.extension().u8string();
    const std::string_view ext(reinterpret_cast<const char*>(ext8.data()), ext8.size());
    if (ext.empty())
        return false;
    const std::string_view bare = ext.substr(1);
    for (std::string_view jpeg : {"jpg", "jpeg", "jpe", "jif"}) {
        if (equalsIgnoringCase(bare, jpeg))
            return true;
    }
    return false;
}

PatientPhoto::PatientPhoto() : image_(kViewWidth, kViewHeight, Rgb{})
{
}

// A blank photo drops the recorded segments: they describe the picture that was there, and an
// EXIF thumbnail among them would keep a removed photo in the database.
void PatientPhoto::blank(Rgb background)
{
    image_.fill(background);
    codec_.state().segments.clear();
    forgetStoredValue();
    blank_ = true;
}

void PatientPhoto::clear(Rgb background)
{
    image_.reset(1, 1, background);
    codec_.state().segments.clear();
    forgetStoredValue();
    blank_ = true;
}

void PatientPhoto::forgetStoredValue()
{
    std::vector<std::uint8_t>().swap(unreadStored_); // may be a large value: give the memory back
}

bool PatientPhoto::readStream(std::span<const std::uint8_t> stream, std::size_t& position)
{
    if (!codec_.readStream(stream, position, image_))
        return false;
    forgetStoredValue();
    blank_ = false;
    return true;
}

bool PatientPhoto::readFile(const std::filesystem::path& path)
{
    if (!isJpegFileName(path))
        return false;
    std::vector<std::uint8_t> bytes;
    switch (readWholeFile(path, bytes)) {
    case FileRead::Read: break;
    case FileRead::CannotOpen: throw CannotOpenFileError(displayName(path));
    case FileRead::TooLarge: throw PhotoFileTooLargeError(displayName(path));
    }
    if (!codec_.readBytes(bytes, image_))
        return false;
    forgetStoredValue();
    blank_ = false;
    return true;
}

void PatientPhoto::encode(std::vector<std::uint8_t>& out, Rgb background)
{
    if (!unreadStored_.empty()) {
        out.assign(unreadStored_.begin(), unreadStored_.end());
        return;
    }
    if (blank_)
        image_.fill(background); // the colour of the moment of the save
    codec_.write(image_, out);
}

bool PatientPhoto::showStored(std::span<const std::uint8_t> stream, std::size_t& position, Rgb background)
{
    blank(background);
    const std::size_t start = std::min(position, stream.size());
    if (readStream(stream, position))
        return true;
    // A NULL or empty value is a patient without a photo; anything else is a photo.
    if (start < stream.size())
        unreadStored_.assign(stream.begin() + static_cast<std::ptrdiff_t>(start), stream.end());
    return false;
}

} // namespace vorlu::photo
