#include "photo/ExifOrientation.h"

#include <cstddef>
#include <cstring>
#include <algorithm>
#include <optional>
#include <utility>

namespace vorlu::photo {

namespace {

constexpr std::size_t kTiffStart = 6;     // after "Exif" and two zero bytes
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// A view of a TIFF structure whose every read is checked against its end.
class Tiff {
public:
    Tiff(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool has(std::size_t at, std::size_t count) const
    {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    std::uint16_t u16(std::size_t at) const
    {
        const std::uint8_t a = bytes_[at], b = bytes_[at + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8 | b) : (b << 8 | a));
    }
    std::uint32_t u32(std::size_t at) const
    {
        const std::uint32_t hi = u16(at), lo = u16(at + 2);
        return bigEndian_ ? (hi << 16 | lo) : (lo << 16 | hi);
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

struct OrientationField {
    std::size_t offset; // of the value's two bytes within the segment
    bool bigEndian;
};

std::optional<OrientationField> findOrientation(std::span<const std::uint8_t> segment)
{
    // "Exif\0" then a byte that should be 0 but is not always, as the writer allows.
    if (segment.size() < kTiffStart || std::memcmp(segment.data(), "Exif", 5) != 0)
        return std::nullopt;
    const std::span<const std::uint8_t> bytes = segment.subspan(kTiffStart);
    if (bytes.size() < 8)
        return std::nullopt;
    bool bigEndian;
    if (bytes[0] == 'I' && bytes[1] == 'I')
        bigEndian = false;
    else if (bytes[0] == 'M' && bytes[1] == 'M')
        bigEndian = true;
    else
        return std::nullopt;
    const Tiff tiff(bytes, bigEndian);
    if (tiff.u16(2) != 42)
        return std::nullopt;
    const std::size_t directory = tiff.u32(4);
    if (!tiff.has(directory, 2))
        return std::nullopt;
    const std::size_t entries = tiff.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        if (!tiff.has(entry, kEntrySize))
            return std::nullopt; // the directory runs past the segment
        if (tiff.u16(entry) != kOrientationTag)
            continue;
        if (tiff.u16(entry + 2) != kShortType || tiff.u32(entry + 4) < 1)
            return std::nullopt;
        return OrientationField{kTiffStart + entry + 8, bigEndian};
    }
    return std::nullopt;
}

void copyPixel(const std::uint8_t* from, std::uint8_t* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

int exifOrientation(std::span<const std::uint8_t> segmentData)
{
    const auto field = findOrientation(segmentData);
    if (!field)
        return 0;
    const Tiff tiff(segmentData, field->bigEndian);
    const int value = tiff.u16(field->offset);
    return value >= 1 && value <= 8 ? value : 0;
}

bool markExifUpright(std::vector<std::uint8_t>& segmentData)
{
    const auto field = findOrientation(segmentData);
    if (!field)
        return false;
    segmentData[field->offset] = field->bigEndian ? 0 : 1;
    segmentData[field->offset + 1] = field->bigEndian ? 1 : 0;
    return true;
}

void turnUpright(RgbImage& image, int orientation)
{
    if (orientation < 2 || orientation > 8 || image.empty())
        return;
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    if (!swapsAxes(orientation)) {
        // Mirrors and the half turn keep the size: done in place, without a second picture.
        const std::size_t rowBytes = image.rowBytes();
        std::uint8_t* rows = image.pixels.data();
        if (orientation == 3 || orientation == 4)
            for (std::size_t y = 0; y < h / 2; ++y)
                std::swap_ranges(rows + y * rowBytes, rows + (y + 1) * rowBytes, rows + (h - 1 - y) * rowBytes);
        if (orientation == 2 || orientation == 3)
            for (std::size_t y = 0; y < h; ++y)
                for (std::size_t x = 0; x < w / 2; ++x)
                    std::swap_ranges(rows + y * rowBytes + x * 3, rows + y * rowBytes + x * 3 + 3,
                                     rows + y * rowBytes + (w - 1 - x) * 3);
        return;
    }
    const std::uint8_t* in = image.pixels.data();
    const auto at = [&](std::size_t x, std::size_t y) { return in + (y * w + x) * 3; };

    // The upright picture is h x w; each of its pixels (x, y) comes from the stored pixel the
    // orientation names.
    const std::size_t outW = h;
    const std::size_t outH = w;
    std::vector<std::uint8_t> turned(outW * outH * 3);
    // In tiles, so the stored columns being read stay in the cache.
    constexpr std::size_t tile = 64;
    for (std::size_t ty = 0; ty < outH; ty += tile) {
        for (std::size_t tx = 0; tx < outW; tx += tile) {
            for (std::size_t y = ty; y < std::min(outH, ty + tile); ++y) {
                std::uint8_t* out = turned.data() + (y * outW + tx) * 3;
                for (std::size_t x = tx; x < std::min(outW, tx + tile); ++x, out += 3) {
                    switch (orientation) {
                    case 5: copyPixel(at(y, x), out); break;         // rows stored as columns
                    case 6: copyPixel(at(y, h - 1 - x), out); break; // stored a quarter turn left
                    case 7: copyPixel(at(w - 1 - y, h - 1 - x), out); break;
                    case 8: copyPixel(at(w - 1 - y, x), out); break; // stored a quarter turn right
                    }
                }
            }
        }
    }
    image.pixels = std::move(turned);
    image.width = static_cast<int>(outW);
    image.height = static_cast<int>(outH);
}

} // namespace vorlu::photo
