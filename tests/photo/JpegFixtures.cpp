/*
 * Builds JPEG test inputs by driving libjpeg's compressor into memory. It also reads back a JPEG's
 * markers, frame header, quantisation and Huffman tables, and a small EXIF/TIFF directory, using
 * hand-written parsers. makeJpeg takes everything from a JpegRecipe and falls back to a
 * four-colour pattern when no pixels are given. The structure readers all go through walk, which
 * hands each marker and its payload to a callback that can stop the walk; headerSegments stops at
 * the first SOS, and the table readers build on it. exifSegment and readExif are a writer and
 * reader pair over the same TIFF layout, with the byte order chosen per call.
 */
#include "JpegFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <algorithm>
#include <string>

#include <jpeglib.h>

namespace vorlu::photo::test {

// Position k of a table as stored maps to natural row-major index kZigzag[k]; for example k = 2 is
// index 8, row 1 column 0.
const int kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

RgbImage quadrants(int width, int height, Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight)
{
    RgbImage image(width, height, Rgb{});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer halves put the extra column or row of an odd size in the right or bottom
            // quarter; for width 5, x 0..1 is left and 2..4 is right.
            const bool left = x < width / 2, top = y < height / 2;
            image.setPixel(x, y, top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight));
        }
    return image;
}

RgbImage patternImage(int width, int height)
{
    // Four distinct colours, so a swapped or mirrored quarter changes the decoded result.
    return quadrants(width, height, Rgb{220, 30, 30}, Rgb{40, 50, 210}, Rgb{30, 200, 40}, Rgb{230, 220, 60});
}

Bytes rgbBytes(const RgbImage& image)
{
    // makeJpeg reads this buffer as packed rows of width * 3 bytes, so the image's pixel storage
    // must have that layout.
    return image.pixels;
}

Bytes uniform(int width, int height, std::initializer_list<std::uint8_t> pixel)
{
    Bytes out;
    // The initializer list's length sets the bytes per pixel; for example a 2 x 2 image with a
    // four-byte pixel gives 16 bytes. A zero or negative size gives an empty buffer.
    for (int i = 0; i < width * height; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

Bytes bytesOf(const std::string& text)
{
    // Byte-for-byte copy, so embedded NULs survive when the string was built with an explicit
    // length.
    return Bytes(text.begin(), text.end());
}

Bytes makeJpeg(const JpegRecipe& recipe)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err); // fixtures are valid: libjpeg's default exit is fine here
    jpeg_create_compress(&info);
    // A null buffer passed to jpeg_mem_dest makes libjpeg allocate and grow it; buffer and size
    // are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    const int components = recipe.cmykInput ? 4 : 3;
    Bytes pixels = recipe.pixels;
    // Only RGB input has a default pattern; CMYK input must bring its own width * height * 4
    // bytes.
    if (pixels.empty()) {
        if (recipe.cmykInput)
            throw std::logic_error("CMYK fixtures need their pixels");
        pixels = rgbBytes(patternImage(recipe.width, recipe.height));
    }
    info.image_width = static_cast<JDIMENSION>(recipe.width);
    info.image_height = static_cast<JDIMENSION>(recipe.height);
    info.input_components = components;
    info.in_color_space = recipe.cmykInput ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow the input description.
    // jpeg_set_colorspace then resets the JFIF and Adobe marker flags, which is why the recipe's
    // overrides are applied after it.
    jpeg_set_defaults(&info);
    // FileSpace's values equal libjpeg's J_COLOR_SPACE numbers, which makes this cast valid.
    jpeg_set_colorspace(&info, static_cast<J_COLOR_SPACE>(recipe.fileSpace));
    jpeg_set_quality(&info, recipe.quality, TRUE);
    if (recipe.jfif)
        info.write_JFIF_header = *recipe.jfif;
    if (recipe.adobe)
        info.write_Adobe_marker = *recipe.adobe;
    info.density_unit = static_cast<UINT8>(recipe.densityUnit);
    info.X_density = static_cast<UINT16>(recipe.xDensity);
    info.Y_density = static_cast<UINT16>(recipe.yDensity);
    // Called after the colour space is final, because the scan script depends on the number of
    // components.
    if (recipe.progressive)
        jpeg_simple_progression(&info);
    // Extra markers may only be written between jpeg_start_compress and the first scanline;
    // libjpeg emits its own JFIF or Adobe header first. jpeg_write_marker adds the marker and
    // length bytes itself, so the data is the bare payload.
    jpeg_start_compress(&info, TRUE);
    for (const FixtureSegment& s : recipe.segments)
        jpeg_write_marker(&info, s.marker, s.data.data(), static_cast<unsigned>(s.data.size()));
    const std::size_t rowBytes = static_cast<std::size_t>(recipe.width) * components;
    // One row per call. The row address is next_scanline * rowBytes, for example row 3 of a
    // 16-wide RGB image starts at byte 144. The pixels must therefore hold height * rowBytes
    // bytes.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels.data() + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the compressor is destroyed, and the malloc'd buffer is
    // released with std::free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {

// Big-endian 16-bit read that throws instead of reading past the end.
int be16(const Bytes& b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("JPEG ends inside a length");
    return b[at] << 8 | b[at + 1];
}

// SOI, EOI, TEM and RST0..RST7 have no length field.
bool standalone(int marker)
{
    return marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Walks markers; at each SOS skips the entropy-coded data to the next real marker.
template <typename Visit>
void walk(const Bytes& jpeg, Visit visit)
{
    std::size_t at = 0;
    // Two bytes are needed for a marker, so a single trailing byte ends the walk.
    while (at + 1 < jpeg.size()) {
        if (jpeg[at] != 0xFF)
            throw std::runtime_error("no marker where one should be");
        const int marker = jpeg[at + 1];
        // In 0xFF 0xFF, advancing one byte lets the second 0xFF be read as the marker prefix.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (standalone(marker)) {
            if (!visit(marker, Bytes{}))
                return;
            // EOI ends the walk, so padding after it, such as zeros from resizing a file, is never
            // examined.
            if (marker == 0xD9)
                return;
            continue;
        }
        // The length counts its own two bytes. For example, length 17 read at offset 20 gives
        // payload bytes 22..36, and the next marker is at 37.
        const int length = be16(jpeg, at);
        if (length < 2 || at + length > jpeg.size())
            throw std::runtime_error("bad segment length");
        if (!visit(marker, Bytes(jpeg.begin() + at + 2, jpeg.begin() + at + length)))
            return;
        at += length;
        // Entropy-coded data is skipped up to the first 0xFF that is followed by something other
        // than a stuffed 0x00 or an RST0..RST7 byte. Restart markers inside a scan are therefore
        // never visited. If no marker follows, at stops at the last byte and the outer loop ends.
        if (marker == 0xDA) {
            while (at + 1 < jpeg.size()
                   && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 && !(jpeg[at + 1] >= 0xD0 && jpeg[at + 1] <= 0xD7)))
                ++at;
        }
    }
}

} // namespace

std::vector<Segment> headerSegments(const Bytes& jpeg)
{
    std::vector<Segment> out;
    walk(jpeg, [&](int marker, Bytes payload) {
        out.push_back({marker, std::move(payload)});
        // Returning false only after SOS is pushed includes the first SOS and stops there.
        return marker != 0xDA;
    });
    return out;
}

std::vector<int> allMarkers(const Bytes& jpeg)
{
    std::vector<int> out;
    // A progressive file yields one 0xDA per scan, because walk resumes after each scan's data.
    walk(jpeg, [&](int marker, const Bytes&) {
        out.push_back(marker);
        return true;
    });
    return out;
}

FrameInfo frameInfo(const Bytes& jpeg)
{
    // Only SOF0..SOF2 before the first SOS are seen. The payload holds precision, height and width
    // as big-endian pairs, the component count, then three bytes per component: id, sampling (h in
    // the high nibble, v in the low), and quantisation table. The .at calls throw on a short
    // payload.
    for (const Segment& s : headerSegments(jpeg)) {
        if (s.marker >= 0xC0 && s.marker <= 0xC2) {
            FrameInfo f;
            f.marker = s.marker;
            f.height = s.payload.at(1) << 8 | s.payload.at(2);
            f.width = s.payload.at(3) << 8 | s.payload.at(4);
            const int n = s.payload.at(5);
            for (int i = 0; i < n; ++i) {
                const std::size_t at = 6 + 3 * static_cast<std::size_t>(i);
                f.components.push_back(
                    {s.payload.at(at), s.payload.at(at + 1) >> 4, s.payload.at(at + 1) & 15, s.payload.at(at + 2)});
            }
            return f;
        }
    }
    throw std::runtime_error("no frame header");
}

std::vector<std::vector<int>> quantTables(const Bytes& jpeg)
{
    // Four slots, indexed by table id; an id above 3 throws through .at, and a later table with
    // the same id replaces the earlier one.
    std::vector<std::vector<int>> tables(4);
    for (const Segment& s : headerSegments(jpeg)) {
        if (s.marker != 0xDB)
            continue;
        std::size_t at = 0;
        // One DQT segment may hold several tables back to back. Each has a precision/id byte and
        // then 64 values of one or two bytes.
        while (at < s.payload.size()) {
            const int precision = s.payload[at] >> 4;
            const int id = s.payload[at] & 15;
            ++at;
            std::vector<int> natural(64);
            for (int k = 0; k < 64; ++k) {
                // k = 0 lands on natural index 0, the DC quantiser, which the tests read as
                // [0][0].
                natural[kZigzag[k]] = precision ? be16(s.payload, at) : s.payload.at(at);
                at += precision ? 2 : 1;
            }
            tables.at(id) = natural;
        }
    }
    // Only trailing empty slots are dropped. Tables 0 and 1 give size 2, while tables 0 and 2 keep
    // an empty slot 1.
    while (!tables.empty() && tables.back().empty())
        tables.pop_back();
    return tables;
}

std::vector<HuffmanTable> huffmanTables(const Bytes& jpeg)
{
    std::vector<HuffmanTable> out;
    for (const Segment& s : headerSegments(jpeg)) {
        if (s.marker != 0xC4)
            continue;
        std::size_t at = 0;
        // Each table is a class/id byte, 16 code-length counts, then as many values as the counts
        // add up to. Tables come out in file order, duplicates included.
        while (at < s.payload.size()) {
            HuffmanTable t;
            t.tableClass = s.payload[at] >> 4;
            t.id = s.payload[at] & 15;
            ++at;
            int total = 0;
            for (int i = 0; i < 16; ++i) {
                t.counts.push_back(s.payload.at(at + i));
                total += t.counts.back();
            }
            at += 16;
            for (int i = 0; i < total; ++i)
                t.values.push_back(s.payload.at(at + i));
            at += total;
            out.push_back(t);
        }
    }
    return out;
}

std::vector<FixtureSegment> appSegments(const Bytes& jpeg)
{
    std::vector<FixtureSegment> out;
    // Only segments before the first SOS are considered.
    for (const Segment& s : headerSegments(jpeg))
        if ((s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE)
            out.push_back({s.marker, s.payload});
    return out;
}

} // namespace vorlu::photo::test

namespace vorlu::photo::test {

namespace {

// Appends TIFF integers to out in the byte order chosen by big.
struct TiffWriter {
    bool big;
    Bytes out;
    void u16(unsigned v)
    {
        if (big)
            out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        else
            out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    }
    // Split into 16-bit halves; for example 0x12345678 becomes 78 56 34 12 little-endian and 12 34
    // 56 78 big-endian.
    void u32(std::uint32_t v)
    {
        if (big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    }
    // An entry whose value sits in the entry (up to four bytes, left-aligned).
    void inlineEntry(unsigned tag, unsigned type, std::uint32_t count, const Bytes& value)
    {
        u16(tag);
        u16(type);
        u32(count);
        Bytes v = value;
        // Pads a short value with zeros to the four-byte field, and cuts a longer one to four
        // bytes. The value must already be in the writer's byte order, as shortValue gives it.
        v.resize(4, 0);
        out.insert(out.end(), v.begin(), v.end());
    }
    void offsetEntry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t offset)
    {
        u16(tag);
        u16(type);
        u32(count);
        u32(offset);
    }
    Bytes shortValue(unsigned v) const
    {
        return big ? Bytes{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}
                   : Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    }
};

// Bytes per element for TIFF types 3 (2), 4 and 9 (4), and 5 and 10 (8). Every other type, ASCII
// included, counts as 1.
std::size_t typeSize(int type)
{
    switch (type) {
    case 3: return 2;
    case 4: case 9: return 4;
    case 5: case 10: return 8;
    default: return 1;
    }
}

} // namespace

Bytes exifSegment(bool bigEndian, int orientation)
{
    TiffWriter t{bigEndian, {}};
    const Bytes make = bytesOf(std::string("Vorlu Cam\0", 10));
    const Bytes date = bytesOf(std::string("2026:03:14 09:26:53\0", 20));
    // Must match the number of entries written below: four, plus one when the orientation is
    // present.
    const unsigned ifd0Entries = orientation ? 5 : 4;
    // Layout: header (8), IFD0, the make, the resolution, the EXIF directory, the date.
    const std::uint32_t ifd0 = 8;
    // Offsets are relative to the TIFF header. With five entries, makeAt = 8 + 2 + 60 + 4 = 74,
    // the resolution is at 84, the EXIF directory at 92 and the date at 110. With four entries
    // these are 62, 72, 80 and 98.
    const std::uint32_t makeAt = ifd0 + 2 + 12 * ifd0Entries + 4;
    const std::uint32_t resolutionAt = makeAt + static_cast<std::uint32_t>(make.size());
    const std::uint32_t exifIfd = resolutionAt + 8;
    const std::uint32_t dateAt = exifIfd + 2 + 12 + 4;

    t.out.insert(t.out.end(), {static_cast<std::uint8_t>(bigEndian ? 'M' : 'I'), static_cast<std::uint8_t>(bigEndian ? 'M' : 'I')});
    t.u16(42);
    t.u32(ifd0);
    t.u16(ifd0Entries);
    // Entries are written in ascending tag order, as TIFF directories require. The ASCII count is
    // the make's full byte length.
    t.offsetEntry(0x010F, 2, static_cast<std::uint32_t>(make.size()), makeAt);
    if (orientation)
        t.inlineEntry(0x0112, 3, 1, t.shortValue(static_cast<unsigned>(orientation)));
    t.offsetEntry(0x011A, 5, 1, resolutionAt);
    t.inlineEntry(0x0128, 3, 1, t.shortValue(2));
    // The value is left as zero here and patched just below; its value field is then the last four
    // bytes of out.
    t.inlineEntry(0x8769, 4, 1, {});
    // The EXIF pointer's value, patched in now that the entry is written.
    {
        TiffWriter p{bigEndian, {}};
        p.u32(exifIfd);
        std::copy(p.out.begin(), p.out.end(), t.out.end() - 4);
    }
    t.u32(0); // no next directory
    t.out.insert(t.out.end(), make.begin(), make.end());
    // The 8-byte rational 72/1 at resolutionAt, matching the + 8 that places the EXIF directory.
    t.u32(72);
    t.u32(1);
    t.u16(1);
    // The date is longer than four bytes, so its entry points to dateAt after the directory's
    // next-directory word.
    t.offsetEntry(0x9003, 2, static_cast<std::uint32_t>(date.size()), dateAt);
    t.u32(0);
    t.out.insert(t.out.end(), date.begin(), date.end());

    // TIFF offsets count from after this six-byte prefix, which is why readExif drops it before
    // parsing.
    Bytes segment = bytesOf(std::string("Exif\0\0", 6));
    segment.insert(segment.end(), t.out.begin(), t.out.end());
    return segment;
}

ExifContent readExif(const Bytes& segment)
{
    // Fourteen bytes is the prefix plus the eight-byte TIFF header; only the first four prefix
    // bytes are compared.
    if (segment.size() < 14 || std::string(segment.begin(), segment.begin() + 4) != "Exif")
        throw std::runtime_error("not an EXIF segment");
    const Bytes tiff(segment.begin() + 6, segment.end());
    ExifContent exif;
    if (tiff.at(0) == 'M' && tiff.at(1) == 'M')
        exif.bigEndian = true;
    else if (!(tiff.at(0) == 'I' && tiff.at(1) == 'I'))
        throw std::runtime_error("no byte order");
    const auto u16 = [&](std::size_t at) {
        // The .at calls make any read past the segment throw out_of_range.
        return exif.bigEndian ? tiff.at(at) << 8 | tiff.at(at + 1) : tiff.at(at + 1) << 8 | tiff.at(at);
    };
    const auto u32 = [&](std::size_t at) {
        const std::uint32_t a = static_cast<std::uint32_t>(u16(at)), b = static_cast<std::uint32_t>(u16(at + 2));
        return exif.bigEndian ? a << 16 | b : b << 16 | a;
    };
    if (u16(2) != 42)
        throw std::runtime_error("no TIFF magic");
    // Only IFD0 is read; the EXIF directory pointer comes back as a plain entry holding its raw
    // four bytes.
    const std::size_t ifd0 = u32(4);
    const int count = u16(ifd0);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = ifd0 + 2 + 12 * static_cast<std::size_t>(i);
        TiffEntry e;
        e.tag = u16(at);
        e.type = u16(at + 2);
        e.count = u32(at + 4);
        const std::size_t size = typeSize(e.type) * e.count;
        // Values of up to four bytes sit in the entry at at + 8; larger ones are at the offset
        // stored there. For example, a ten-byte ASCII make is read from its offset.
        const std::size_t from = size <= 4 ? at + 8 : u32(at + 8);
        if (from + size > tiff.size())
            throw std::runtime_error("value outside the segment");
        e.value.assign(tiff.begin() + static_cast<std::ptrdiff_t>(from),
                       tiff.begin() + static_cast<std::ptrdiff_t>(from + size));
        exif.entries.push_back(e);
    }
    return exif;
}

int orientationOf(const ExifContent& exif)
{
    // The first orientation entry wins. An inline SHORT is left-aligned, so its first two bytes
    // hold the number in the file's order.
    for (const TiffEntry& e : exif.entries)
        if (e.tag == 0x0112)
            return exif.bigEndian ? e.value.at(0) << 8 | e.value.at(1) : e.value.at(1) << 8 | e.value.at(0);
    return 0;
}

} // namespace vorlu::photo::test
