/*
 * Tests JpegCodec in three groups: writing, reading, and EXIF orientation. Writing checks the
 * bytes that write() produces from the codec's state(): the quantisation and Huffman tables, the
 * frame's components and sampling, the JFIF and Adobe segments, and the order of recorded
 * segments. Reading checks what readStream/readBytes put into the image and the state, comparing
 * pixels with Qt's decoder through qtDecode. It also covers where the start of the picture is
 * searched for, how broken files and limits are refused, and that a failed read leaves the image
 * and most of the state untouched. Because a read fills the same state a later write uses, many
 * tests read and then write to check the round trip.
 */
#include "photo/JpegCodec.h"
#include "JpegFixtures.h"
#include "QtDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace vorlu::photo::test {
namespace {

// The size of patternImage that every probe comparison assumes; expectPattern asserts that decoded
// images have exactly this size.
constexpr int kWidth = 32;
constexpr int kHeight = 24;
// Centres of the four regions of patternImage, away from edges and chroma blocks.
const int kProbes[4][2] = {{8, 6}, {24, 6}, {8, 18}, {24, 18}};

// Builds a test JPEG from a recipe, turning a requested width of 16 into 32 and a height of 12
// into 24 so the result lines up with kProbes; any other size, such as 45 by 30 or 64 by 63,
// passes through unchanged.
Bytes fixture(JpegRecipe recipe = {})
{
    recipe.width = recipe.width == 16 ? kWidth : recipe.width;
    recipe.height = recipe.height == 12 ? kHeight : recipe.height;
    return makeJpeg(recipe);
}

// Reads through readStream from position 0, so a leading stream header is skipped (unlike
// readBytes); the position reached is thrown away.
bool read(JpegCodec& codec, const Bytes& bytes, RgbImage& image)
{
    std::size_t position = 0;
    return codec.readStream(bytes, position, image);
}

// Returns a new buffer per call so each output can be inspected on its own.
Bytes write(const JpegCodec& codec, const RgbImage& image)
{
    Bytes out;
    codec.write(image, out);
    return out;
}

// Size is checked with ASSERT so a wrongly sized image returns before pixel() is called at probe
// points that may lie outside it; then each of the four probes must be within tolerance of
// patternImage, the slack covering lossy compression.
void expectPattern(const RgbImage& image, int tolerance)
{
    const RgbImage pattern = patternImage(kWidth, kHeight);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    for (const auto& p : kProbes)
        EXPECT_LE(colourDistance(image.pixel(p[0], p[1]), pattern.pixel(p[0], p[1])), tolerance)
            << "at " << p[0] << "," << p[1];
}

// Same check for a picture decoded by Qt, reading pixels through qtPixel.
void expectPattern(const QImage& image, int tolerance)
{
    const RgbImage pattern = patternImage(kWidth, kHeight);
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    for (const auto& p : kProbes)
        EXPECT_LE(colourDistance(qtPixel(image, p[0], p[1]), pattern.pixel(p[0], p[1])), tolerance)
            << "at " << p[0] << "," << p[1];
}

// ---- writing -------------------------------------------------------------------------------

TEST(JpegWrite, QuantisationTablesAreTheStandardOnesAtQuality80)
{
    // ITU T.81 Annex K tables, natural order.
    const int luminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Each table is listed in natural (row by row) order, not zigzag, matching how quantTables is
    // compared below.
    const int chrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    // Scales a base table to quality 80 with rounding: each entry times 40, plus 50, divided by
    // 100, clamped to 1..255. For example luminance 16 gives (640 + 50) / 100 = 6 and chrominance
    // 99 gives (3960 + 50) / 100 = 40.
    auto atQuality80 = [](const int* base) {
        std::vector<int> out;
        for (int i = 0; i < 64; ++i) // quality 80 scales by 200 - 2 * 80 = 40 percent
            out.push_back(std::clamp((base[i] * 40 + 50) / 100, 1, 255));
        return out;
    };

    JpegCodec codec;
    const Bytes jpeg = write(codec, patternImage(kWidth, kHeight));
    // Exactly two tables are expected, luminance first and chrominance second.
    const auto tables = quantTables(jpeg);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], atQuality80(luminance));
    EXPECT_EQ(tables[1], atQuality80(chrominance));
}

TEST(JpegWrite, DefaultStateGivesBaselineYCbCrWithStandardHuffmanTablesAndJfif300Dpi)
{
    JpegCodec codec;
    const Bytes jpeg = write(codec, patternImage(kWidth, kHeight));

    const FrameInfo frame = frameInfo(jpeg);
    // 0xC0 is the baseline sequential frame marker.
    EXPECT_EQ(frame.marker, 0xC0);
    ASSERT_EQ(frame.components.size(), 3u);
    // Luma is sampled 2 by 2 and chroma 1 by 1 (4:2:0); only one factor of each chroma component
    // is checked.
    EXPECT_EQ(frame.components[0].h, 2);
    EXPECT_EQ(frame.components[0].v, 2);
    EXPECT_EQ(frame.components[1].h, 1);
    EXPECT_EQ(frame.components[2].v, 1);

    // Optimised tables would have other code-length counts; these are T.81 K.3.
    const auto huffman = huffmanTables(jpeg);
    // Two DC tables (class 0) and two AC tables (class 1), one each for luminance (id 0) and
    // chrominance (id 1).
    ASSERT_EQ(huffman.size(), 4u);
    // Looks up a table by class and id.
    auto find = [&](int tableClass, int id) {
        return *std::find_if(huffman.begin(), huffman.end(),
                             [&](const HuffmanTable& t) { return t.tableClass == tableClass && t.id == id; });
    };
    // counts holds the number of codes of each length from 1 to 16 bits; the chrominance DC table
    // is not compared here.
    EXPECT_EQ(find(0, 0).counts, (std::vector<int>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(find(1, 0).counts, (std::vector<int>{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}));
    EXPECT_EQ(find(1, 1).counts, (std::vector<int>{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}));

    // The default state writes exactly one APP segment, the JFIF header.
    const auto segments = appSegments(jpeg);
    ASSERT_EQ(segments.size(), 1u);
    const Bytes& jfif = segments[0].data;
    ASSERT_EQ(segments[0].marker, 0xE0);
    ASSERT_GE(jfif.size(), 12u);
    // The JFIF identifier including its terminating zero byte, then two version bytes.
    EXPECT_EQ(std::string(jfif.begin(), jfif.begin() + 5), std::string("JFIF\0", 5));
    EXPECT_EQ(jfif[7], 1); // dots per inch
    // Densities are big-endian: bytes 8 and 9 hold X, bytes 10 and 11 hold Y.
    EXPECT_EQ(jfif[8] << 8 | jfif[9], 300);
    EXPECT_EQ(jfif[10] << 8 | jfif[11], 300);

    expectPattern(qtDecode(jpeg), 16);
}

TEST(JpegWrite, ProgressiveStateGivesSimpleProgression)
{
    JpegCodec codec;
    codec.state().progressive = true;
    const Bytes jpeg = write(codec, patternImage(kWidth, kHeight));
    // 0xC2 marks a progressive frame.
    EXPECT_EQ(frameInfo(jpeg).marker, 0xC2);
    const auto markers = allMarkers(jpeg);
    // Each 0xDA marker starts one scan, so counting them counts the scans.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xDA), 10); // libjpeg's script for YCbCr
    expectPattern(qtDecode(jpeg), 16);
}

// One colour space to write, with what the frame and APP segments must show for it.
struct SpaceCase {
    ColourSpace space;
    std::size_t components;
    int adobeTransform; // -1: no Adobe segment
    bool jfif;
    // The (h, v) sampling factors of each component, in frame order.
    std::vector<std::pair<int, int>> sampling;
};

class JpegWriteSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(JpegWriteSpace, StoresTheColourSpaceOfTheStateWithLibjpegSampling)
{
    const SpaceCase& c = GetParam();
    JpegCodec codec;
    // Only the state's colourSpace is changed; every other setting keeps its default.
    codec.state().colourSpace = c.space;
    const Bytes jpeg = write(codec, patternImage(kWidth, kHeight));

    const FrameInfo frame = frameInfo(jpeg);
    ASSERT_EQ(frame.components.size(), c.components);
    for (std::size_t i = 0; i < c.components; ++i) {
        EXPECT_EQ(frame.components[i].h, c.sampling[i].first) << "component " << i;
        EXPECT_EQ(frame.components[i].v, c.sampling[i].second) << "component " << i;
    }
    int adobe = -1;
    bool jfif = false;
    for (const auto& s : appSegments(jpeg)) {
        // An Adobe APP14 segment is recognised by its "Adobe" identifier; byte 11 holds its colour
        // transform flag.
        if (s.marker == 0xEE && s.data.size() >= 12 && std::string(s.data.begin(), s.data.begin() + 5) == "Adobe")
            adobe = s.data[11];
        if (s.marker == 0xE0)
            jfif = true;
    }
    EXPECT_EQ(adobe, c.adobeTransform);
    EXPECT_EQ(jfif, c.jfif);

    // Another decoder sees the same picture (Qt reads CMYK in the inverted Adobe form).
    const QImage decoded = qtDecode(jpeg);
    // A grey picture has no colours to compare with the pattern, so only Qt's format is checked.
    if (c.space == ColourSpace::Grey) {
        EXPECT_EQ(decoded.format(), QImage::Format_Grayscale8);
    } else {
        expectPattern(decoded, 16);
    }

    // And our own reader records the space again.
    JpegCodec again;
    RgbImage image;
    ASSERT_TRUE(read(again, jpeg, image));
    // Reading the written file must record the same colour space, closing the round trip.
    EXPECT_EQ(again.state().colourSpace, c.space);
    if (c.space != ColourSpace::Grey)
        expectPattern(image, 16);
}

// RGB and CMYK are stored at full resolution with Adobe transform 0 and no JFIF header. YCCK uses
// transform 2 and samples K like Y, at 2 by 2.
INSTANTIATE_TEST_SUITE_P(
    Spaces, JpegWriteSpace,
    ::testing::Values(SpaceCase{ColourSpace::Grey, 1, -1, true, {{1, 1}}},
                      SpaceCase{ColourSpace::YCbCr, 3, -1, true, {{2, 2}, {1, 1}, {1, 1}}},
                      SpaceCase{ColourSpace::RGB, 3, 0, false, {{1, 1}, {1, 1}, {1, 1}}},
                      SpaceCase{ColourSpace::CMYK, 4, 0, false, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
                      SpaceCase{ColourSpace::YCCK, 4, 2, false, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}}),
    [](const auto& info) { return std::string(colourSpaceName(info.param.space)); });

// Recorded segments follow a new JFIF header in their recorded order, except that the recorded
// Adobe segment (0xEE) is dropped. The EXIF identifier is rewritten from "Exif\0\xFF" to
// "Exif\0\0" with the TIFF bytes kept. A recorded 0xE0 that is not the JFIF header is still
// written.
TEST(JpegWrite, WritesRecordedSegmentsInOrderExceptAdobeWithExifAnew)
{
    JpegCodec codec;
    // A minimal big-endian TIFF body: "MM", magic 42, first directory at offset 8, then a zero
    // entry count.
    const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    Bytes oddExif = bytesOf(std::string("Exif\0\xFF", 6));
    oddExif.insert(oddExif.end(), tiff.begin(), tiff.end());
    codec.state().segments = {
        {0xFE, bytesOf("first comment")},
        {0xE1, oddExif},
        {0xEE, bytesOf("Adobe-recorded")},
        {0xE2, bytesOf("ICC_PROFILE-ish")},
        {0xE0, bytesOf("JFXX-extension")},
    };
    const Bytes jpeg = write(codec, patternImage(kWidth, kHeight));

    Bytes exif = bytesOf(std::string("Exif\0\0", 6));
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    const auto segments = appSegments(jpeg);
    // Five segments: the new JFIF header, the comment, EXIF, the ICC-like APP2 and the JFXX APP0;
    // the Adobe one is gone.
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[0].marker, 0xE0); // the new JFIF header comes first
    EXPECT_EQ(segments[1].data, bytesOf("first comment"));
    EXPECT_EQ(segments[2].marker, 0xE1);
    EXPECT_EQ(segments[2].data, exif);
    EXPECT_EQ(segments[3].marker, 0xE2);
    EXPECT_EQ(segments[4].marker, 0xE0);
    EXPECT_EQ(segments[4].data, bytesOf("JFXX-extension"));
}

TEST(JpegWrite, FillsTheCallersBufferAndReplacesWhatItHeld)
{
    JpegCodec codec;
    // The buffer is pre-filled with 5000 bytes so that leftovers would show: the output must start
    // with SOI (FF D8) and end with EOI (FF D9).
    Bytes out(5000, 0xAB);
    codec.write(patternImage(kWidth, kHeight), out);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xD8);
    EXPECT_EQ(out[out.size() - 2], 0xFF);
    EXPECT_EQ(out.back(), 0xD9);
    EXPECT_FALSE(qtDecode(out).isNull());
}

TEST(JpegWrite, ZeroDensityIsWrittenAsOne)
{
    JpegCodec codec;
    // A density of zero cannot be stored meaningfully, so write puts 1 in both JFIF density
    // fields.
    codec.state().dpiX = 0;
    codec.state().dpiY = 0;
    const Bytes jfif = appSegments(write(codec, patternImage(kWidth, kHeight))).at(0).data;
    EXPECT_EQ(jfif.at(8) << 8 | jfif.at(9), 1);
    EXPECT_EQ(jfif.at(10) << 8 | jfif.at(11), 1);
}

// ---- reading -------------------------------------------------------------------------------

TEST(JpegRead, DecodesTo24BitRgbAsAnotherDecoderDoes)
{
    // 45 and 30 are not multiples of 8, so the right and bottom blocks are partial and edge
    // handling is compared too.
    const Bytes jpeg = fixture({.width = 45, .height = 30});
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, jpeg, image));
    const QImage reference = qtDecode(jpeg);
    ASSERT_EQ(image.width, reference.width());
    ASSERT_EQ(image.height, reference.height());
    // Three bytes per pixel with no row padding: 45 * 30 * 3 = 4050.
    ASSERT_EQ(image.pixels.size(), 45u * 30u * 3u);
    int worst = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            worst = std::max(worst, colourDistance(image.pixel(x, y), qtPixel(reference, x, y)));
    EXPECT_LE(worst, 3); // same process, IDCT and upsampling may differ slightly
}

TEST(JpegRead, ProgressiveStaysProgressiveAndSequentialSequential)
{
    JpegCodec codec;
    RgbImage image;
    // The progressive flag read from a file carries into the next write; a later sequential read
    // on the same codec clears it again.
    ASSERT_TRUE(read(codec, fixture({.progressive = true}), image));
    EXPECT_TRUE(codec.state().progressive);
    EXPECT_EQ(frameInfo(write(codec, image)).marker, 0xC2);

    ASSERT_TRUE(read(codec, fixture(), image));
    EXPECT_FALSE(codec.state().progressive);
    EXPECT_EQ(frameInfo(write(codec, image)).marker, 0xC0);
}

TEST(JpegRead, GreyIsReadAsGreyRgbAndStoredGrey)
{
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, fixture({.fileSpace = FileSpace::Grey}), image));
    EXPECT_EQ(codec.state().colourSpace, ColourSpace::Grey);
    // Even a grey file comes out as three channels: 32 * 24 * 3 = 2304 bytes with r = g = b.
    ASSERT_EQ(image.pixels.size(), std::size_t{kWidth} * kHeight * 3);
    for (const auto& p : kProbes) {
        const Rgb c = image.pixel(p[0], p[1]);
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.g, c.b);
    }
    // Because Grey was recorded, writing the RGB image back stores a single component.
    const Bytes stored = write(codec, image);
    EXPECT_EQ(frameInfo(stored).components.size(), 1u);
    EXPECT_EQ(qtDecode(stored).format(), QImage::Format_Grayscale8);
}

// A colour space in the fixture file and the ColourSpace the reader must record for it.
struct FileSpaceCase {
    const char* name;
    FileSpace file;
    ColourSpace recorded;
};

class JpegReadSpace : public ::testing::TestWithParam<FileSpaceCase> {};

TEST_P(JpegReadSpace, RecordsTheColourSpaceOfTheFile)
{
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, fixture({.fileSpace = GetParam().file}), image));
    EXPECT_EQ(codec.state().colourSpace, GetParam().recorded);
}

// Three-component and grey files only; four-component files are covered by JpegReadCmyk.
INSTANTIATE_TEST_SUITE_P(Spaces, JpegReadSpace,
                         ::testing::Values(FileSpaceCase{"Grey", FileSpace::Grey, ColourSpace::Grey},
                                           FileSpaceCase{"YCbCr", FileSpace::YCbCr, ColourSpace::YCbCr},
                                           FileSpaceCase{"RGB", FileSpace::RGB, ColourSpace::RGB}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CmykCase {
    const char* name;
    FileSpace file;
    bool adobe;                          // inverted form with an Adobe segment, or plain ink
    std::array<std::uint8_t, 4> ink;     // C, M, Y, K as amounts of ink
    Rgb expected;
};

class JpegReadCmyk : public ::testing::TestWithParam<CmykCase> {};

TEST_P(JpegReadCmyk, ConvertsInkToRgb)
{
    const CmykCase& c = GetParam();
    // In the Adobe form each channel is stored as 255 minus the ink, e.g. full cyan 255 is stored
    // as 0.
    std::array<std::uint8_t, 4> stored = c.ink;
    if (c.adobe)
        for (auto& v : stored)
            v = static_cast<std::uint8_t>(255 - v);
    // The recipe takes four-channel input, and every pixel gets the same stored values.
    JpegRecipe recipe{.cmykInput = true, .fileSpace = c.file, .adobe = c.adobe};
    recipe.pixels = uniform(recipe.width, recipe.height, {stored[0], stored[1], stored[2], stored[3]});
    const Bytes jpeg = makeJpeg(recipe);

    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, jpeg, image));
    // The recorded space follows the file's, CMYK or YCCK, whatever form the ink was stored in.
    EXPECT_EQ(codec.state().colourSpace, c.file == FileSpace::CMYK ? ColourSpace::CMYK : ColourSpace::YCCK);
    // Pixel (5, 5) lies inside the uniform picture; a distance of 3 allows for rounding through
    // the transforms.
    EXPECT_LE(colourDistance(image.pixel(5, 5), c.expected), 3)
        << int(image.pixel(5, 5).r) << "," << int(image.pixel(5, 5).g) << "," << int(image.pixel(5, 5).b);
}

// The expected colours fit R = (255 - C) * (255 - K) / 255, and likewise for G and B. Dark red
// with K 128 gives R = 255 * 127 / 255 = 127, and the greyish case with K 100 gives 155 in each
// channel.
INSTANTIATE_TEST_SUITE_P(
    Inks, JpegReadCmyk,
    ::testing::Values(CmykCase{"AdobeCyan", FileSpace::CMYK, true, {255, 0, 0, 0}, {0, 255, 255}},
                      CmykCase{"AdobeDarkRed", FileSpace::CMYK, true, {0, 255, 255, 128}, {127, 0, 0}},
                      CmykCase{"PlainCyan", FileSpace::CMYK, false, {255, 0, 0, 0}, {0, 255, 255}},
                      CmykCase{"PlainDarkRed", FileSpace::CMYK, false, {0, 255, 255, 128}, {127, 0, 0}},
                      CmykCase{"YcckGreen", FileSpace::YCCK, true, {255, 0, 255, 0}, {0, 255, 0}},
                      CmykCase{"YcckGreyish", FileSpace::YCCK, true, {0, 0, 0, 100}, {155, 155, 155}}),
    [](const auto& info) { return std::string(info.param.name); });

// jfif left unset keeps the fixture's own choice; unit, x and y go into the JFIF density fields,
// and dpiX/dpiY are the values the reader must record.
struct DensityCase {
    const char* name;
    std::optional<bool> jfif;
    int unit, x, y;
    int dpiX, dpiY;
};

class JpegReadDensity : public ::testing::TestWithParam<DensityCase> {};

TEST_P(JpegReadDensity, RecordsDotsPerInch)
{
    const DensityCase& c = GetParam();
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, fixture({.jfif = c.jfif, .densityUnit = c.unit, .xDensity = c.x, .yDensity = c.y}), image));
    EXPECT_EQ(codec.state().dpiX, c.dpiX);
    EXPECT_EQ(codec.state().dpiY, c.dpiY);

    // Whatever unit was read, the value is written back with unit 1 (dots per inch); only X is
    // compared.
    const Bytes jfif = appSegments(write(codec, image)).at(0).data; // written back as dpi
    EXPECT_EQ(jfif.at(7), 1);
    EXPECT_EQ(jfif.at(8) << 8 | jfif.at(9), c.dpiX);
}

INSTANTIATE_TEST_SUITE_P(
    Units, JpegReadDensity,
    ::testing::Values(DensityCase{"Inch", {}, 1, 72, 96, 72, 96},
                      DensityCase{"CentimetreFractionDropped", {}, 2, 118, 40, 46, 15},
                      DensityCase{"AspectOnly", {}, 0, 2, 3, 2, 3},
                      DensityCase{"NoJfifHeader", false, 1, 600, 600, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegRead, RecordsCommentAndApplicationSegmentsInOrderWithoutTheJfifHeader)
{
    // "Exif\0\0" followed by a big-endian TIFF header whose first directory is at offset 8.
    const Bytes exif = bytesOf(std::string("Exif\0\0MM\0*\0\0\0\x08", 14));
    JpegRecipe recipe;
    recipe.segments = {{0xFE, bytesOf("note")}, {0xE1, exif}, {0xE0, bytesOf("JFXX\0more")}, {0xEE, bytesOf("Adobe?")}};
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, fixture(recipe), image));
    const std::vector<MarkerSegment> expected = {
        {0xFE, bytesOf("note")}, {0xE1, exif}, {0xE0, bytesOf("JFXX\0more")}, {0xEE, bytesOf("Adobe?")}};
    // All four are recorded in file order: the JFXX APP0 is kept, only the JFIF header itself is
    // not, and an Adobe segment too short to parse is still recorded.
    EXPECT_EQ(codec.state().segments, expected);

    // Written back: the recorded Adobe segment is left out, the rest follow the new header.
    const auto written = appSegments(write(codec, image));
    // Four segments: the new JFIF header and the three kept ones, with the Adobe segment dropped.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[1].data, bytesOf("note"));
    EXPECT_EQ(written[2].data, exif);
    EXPECT_EQ(written[3].data, bytesOf("JFXX\0more"));
}

TEST(JpegRead, EveryReadForgetsTheSegmentsButAFailedOneKeepsTheRest)
{
    // A progressive grey file at 200 by 150 dpi, so every state field differs from its default.
    JpegRecipe recipe{.progressive = true, .densityUnit = 1, .xDensity = 200, .yDensity = 150};
    recipe.fileSpace = FileSpace::Grey;
    recipe.segments = {{0xFE, bytesOf("note")}};
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(read(codec, fixture(recipe), image));
    ASSERT_EQ(codec.state().segments.size(), 1u);
    const RgbImage before = image;

    // A failed read clears the recorded segments but keeps colour space, progressive flag and
    // densities from the last good read, and leaves the pixels alone.
    EXPECT_FALSE(read(codec, bytesOf("no picture in here"), image));
    EXPECT_TRUE(codec.state().segments.empty());
    EXPECT_EQ(codec.state().colourSpace, ColourSpace::Grey);
    EXPECT_TRUE(codec.state().progressive);
    EXPECT_EQ(codec.state().dpiX, 200);
    EXPECT_EQ(codec.state().dpiY, 150);
    EXPECT_EQ(image.pixels, before.pixels);
}

// Bytes put before the JPEG, whether the read succeeds, and where the position must stand
// afterwards.
struct StartCase {
    const char* name;
    Bytes prefix;
    bool read;
    std::size_t positionAfter;
};

// Every seventh byte is 0xFF and the others 0xD8, so the junk is FF D8 D8 D8 D8 D8 D8 FF ..., and
// an FF D8 pair inside it is followed by D8, not FF.
Bytes junk(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 0xFF : 0xD8); // near misses of FF D8 FF
    return out;
}

// A 12-byte stream header: "JFIF", four zero bytes, then the length with its low byte first; for
// example 1234 (0x4D2) gives D2 04 00 00.
Bytes streamHeader(std::uint32_t length)
{
    Bytes h = bytesOf(std::string("JFIF\0\0\0\0", 8));
    for (int i = 0; i < 4; ++i)
        h.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    return h;
}

// Takes a by value so it can append and return it without touching the caller's copy.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class JpegReadStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(JpegReadStart, LooksForTheStartInTheFirst100PositionsAfterAnyStreamHeader)
{
    const StartCase& c = GetParam();
    const Bytes jpeg = fixture();
    const Bytes stream = concat(c.prefix, jpeg);
    JpegCodec codec;
    // The image starts at 3 by 3, so a failed read is visible as an unchanged width of 3.
    RgbImage image(3, 3, Rgb{1, 2, 3});
    std::size_t position = 0;
    EXPECT_EQ(codec.readStream(stream, position, image), c.read);
    // The position moves past a stream header (12 bytes) and no further, whether or not the read
    // succeeds; it does not advance to the end of the JPEG.
    EXPECT_EQ(position, c.positionAfter);
    EXPECT_EQ(image.width, c.read ? kWidth : 3);
}

// With no header, 99 bytes of junk put the start at offset 99, the last position searched, while
// 100 put it at offset 100 and it is not found. "JFIFxxxxxxxx" has no zero after "JFIF", so it is
// not skipped and the start is found at 12.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, JpegReadStart,
    ::testing::Values(StartCase{"AtOnce", {}, true, 0}, StartCase{"After99Bytes", junk(99), true, 0},
                      StartCase{"After100Bytes", junk(100), false, 0},
                      StartCase{"AfterStreamHeader", streamHeader(1234), true, 12},
                      StartCase{"AfterStreamHeaderAnd99Bytes", concat(streamHeader(0), junk(99)), true, 12},
                      StartCase{"AfterStreamHeaderAnd100Bytes", concat(streamHeader(0), junk(100)), false, 12},
                      StartCase{"JfifWithoutZeroIsNoHeader", bytesOf("JFIFxxxxxxxx"), true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegRead, ReadsFromTheStreamPosition)
{
    // The picture starts at byte 150: from position 0 that is too far, but from position 60 it is
    // only 90 bytes on.
    const Bytes stream = concat(junk(150), fixture());
    JpegCodec codec;
    RgbImage image;
    std::size_t position = 0;
    EXPECT_FALSE(codec.readStream(stream, position, image));
    position = 60;
    EXPECT_TRUE(codec.readStream(stream, position, image));
    std::size_t past = stream.size() + 10; // a position past the end reads nothing, and no crash
    EXPECT_FALSE(codec.readStream(stream, past, image));
}

TEST(JpegRead, FileBytesHaveNoStreamHeader)
{
    // From a file "JFIF\0" is not skipped as a header: the search starts at byte 0.
    const Bytes bytes = concat(concat(streamHeader(0), junk(95)), fixture());
    JpegCodec codec;
    RgbImage image;
    // readBytes searches from byte 0, where the start lies at 12 + 95 = 107, out of reach;
    // readStream skips the 12-byte header and finds it 95 bytes later.
    EXPECT_FALSE(codec.readBytes(bytes, image));
    std::size_t position = 0;
    EXPECT_TRUE(codec.readStream(bytes, position, image));
}

// make builds the broken bytes afresh for each test.
struct BrokenCase {
    const char* name;
    Bytes (*make)();
};

// Cut half-way through the data after the first scan header, so libjpeg has a picture
// started and runs out of data in the middle of it.
Bytes cutInsideScan(Bytes b)
{
    // If no FF DA is present, at equals the size and nothing is cut.
    const std::uint8_t sos[] = {0xFF, 0xDA};
    const auto at = static_cast<std::size_t>(std::search(b.begin(), b.end(), std::begin(sos), std::end(sos)) - b.begin());
    // Keeps everything before the scan marker plus half of what follows: with 10000 bytes and the
    // marker at 600, that is 600 + 4700 = 5300 bytes.
    b.resize(at + (b.size() - at) / 2);
    return b;
}

// Random pixels compress poorly, so the scan data is long and a cut half-way lands inside it.
Bytes noisyJpeg(bool progressive)
{
    RgbImage image(96, 80, Rgb{});
    std::uint32_t seed = 12345;
    for (auto& byte : image.pixels) {
        // A linear congruential step with 32-bit unsigned wraparound; the fixed seed gives the
        // same pixels on every run, and the top byte of each state is used.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return makeJpeg({.width = 96, .height = 80, .pixels = image.pixels, .progressive = progressive});
}

// Overwrites one byte counted from the first FF C0. In the frame header, offset 1 is the marker
// code, 2-3 the length, 4 the precision, 5-6 the height, 7-8 the width and 9 the component count.
Bytes patchFrame(Bytes b, std::size_t offset, std::uint8_t value)
{
    const std::uint8_t sof[] = {0xFF, 0xC0};
    const auto at = std::search(b.begin(), b.end(), std::begin(sof), std::end(sof));
    // at() throws if the offset runs past the end, for example when no FF C0 is found.
    b.at(static_cast<std::size_t>(at - b.begin()) + offset) = value;
    return b;
}

const BrokenCase kBroken[] = {
    {"SequentialCutInsideTheScan", [] { return cutInsideScan(noisyJpeg(false)); }},
    {"ProgressiveCutAfterTheFirstScan", [] { return cutInsideScan(noisyJpeg(true)); }},
    {"CutInsideHeaders", [] {
         Bytes b = fixture();
         // Only the first 200 bytes of the file are kept.
         b.resize(200);
         return b;
     }},
    {"ZeroHeight", [] { return patchFrame(fixture(), 6, 0) /* low byte of the height 24 */; }},
    {"UnsupportedProcess", [] { return patchFrame(fixture(), 1, 0xC3); }},
    {"BadComponentCount", [] { return patchFrame(fixture(), 9, 9); }},
    {"OnlyTheStart", [] { return Bytes{0xFF, 0xD8, 0xFF}; }},
};

class JpegReadBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(JpegReadBroken, LeavesTheImageAndTheStateAsTheyWere)
{
    JpegCodec codec;
    RgbImage image;
    // Starts from a good grey, sequential, 72 dpi read so the state differs from its defaults and
    // any change would show.
    ASSERT_TRUE(read(codec, fixture({.fileSpace = FileSpace::Grey, .densityUnit = 1, .xDensity = 72}), image));
    const RgbImage before = image;

    EXPECT_FALSE(read(codec, GetParam().make(), image));
    // The image keeps its size and pixels from the earlier good read.
    EXPECT_EQ(image.width, before.width);
    EXPECT_EQ(image.height, before.height);
    EXPECT_EQ(image.pixels, before.pixels);
    EXPECT_EQ(codec.state().colourSpace, ColourSpace::Grey);
    EXPECT_FALSE(codec.state().progressive);
    EXPECT_EQ(codec.state().dpiX, 72);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegReadBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegRead, AFileMissingOnlyItsEndMarkerIsRead)
{
    // Only the final FF D9 is removed; the pixels must match those decoded from the complete file.
    const Bytes whole = noisyJpeg(false);
    Bytes jpeg = whole;
    ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    jpeg.resize(jpeg.size() - 2);
    JpegCodec codec;
    RgbImage image, reference;
    ASSERT_TRUE(read(codec, jpeg, image));
    ASSERT_TRUE(read(codec, whole, reference));
    EXPECT_EQ(image.pixels, reference.pixels);
}

TEST(JpegRead, LimitsRefuseHugePicturesAndEndlessScans)
{
    JpegCodec codec;
    RgbImage image;
    // maxPixels of 4095 refuses 64 * 64 = 4096 and accepts 64 * 63 = 4032; the designated
    // initializer leaves the other limit at its default value.
    codec.setLimits({.maxPixels = 64 * 64 - 1});
    EXPECT_FALSE(read(codec, fixture({.width = 64, .height = 64}), image));
    EXPECT_TRUE(read(codec, fixture({.width = 64, .height = 63}), image));

    codec.setLimits({.maxScans = 9}); // the simple progression has 10 scans
    EXPECT_FALSE(read(codec, fixture({.progressive = true}), image));
    codec.setLimits({.maxScans = 10});
    EXPECT_TRUE(read(codec, fixture({.progressive = true}), image));
}

// ---- orientation -------------------------------------------------------------------------

const Rgb kRed{220, 30, 30}, kBlue{40, 50, 210}, kGreen{30, 200, 40}, kYellow{230, 220, 60};

// How a camera stores the upright picture (patternImage: 32 x 24, red top left, blue top right,
// green bottom left, yellow bottom right) under each EXIF orientation: the stored size and
// corner colours, as the EXIF definition of each value describes the stored rows and columns.
struct StoredLayout {
    // The size of the stored picture and the colour of each corner, as the bytes of the file hold
    // them.
    int width, height;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
};
// Entry 0 is empty so an orientation value 1 to 8 can index the table directly.
const StoredLayout kStoredLayout[9] = {
    {},
    {32, 24, kRed, kBlue, kGreen, kYellow},   // 1: as seen
    {32, 24, kBlue, kRed, kYellow, kGreen},   // 2: mirrored left to right
    {32, 24, kYellow, kGreen, kBlue, kRed},   // 3: upside down
    {32, 24, kGreen, kYellow, kRed, kBlue},   // 4: mirrored top to bottom
    {24, 32, kRed, kGreen, kBlue, kYellow},   // 5: row 0 is the left side, column 0 the top
    {24, 32, kBlue, kYellow, kRed, kGreen},   // 6: row 0 is the right side, column 0 the top
    {24, 32, kYellow, kBlue, kGreen, kRed},   // 7: row 0 is the right side, column 0 the bottom
    {24, 32, kGreen, kRed, kYellow, kBlue},   // 8: row 0 is the left side, column 0 the bottom
};

// Overwrites the recipe's size, pixels and segments but keeps its other fields, such as density. A
// comment "before" is placed ahead of the EXIF segment so that later tests can check segment
// order.
Bytes storedAs(int orientation, const Bytes& exif, JpegRecipe recipe = {})
{
    const StoredLayout& s = kStoredLayout[orientation];
    recipe.width = s.width;
    recipe.height = s.height;
    recipe.pixels = rgbBytes(quadrants(s.width, s.height, s.topLeft, s.topRight, s.bottomLeft, s.bottomRight));
    recipe.segments = {{0xFE, bytesOf("before")}, {0xE1, exif}};
    return makeJpeg(recipe);
}

// The entries of an EXIF segment other than the orientation.
std::vector<TiffEntry> otherEntries(const ExifContent& exif)
{
    std::vector<TiffEntry> out;
    for (const TiffEntry& e : exif.entries)
        if (e.tag != 0x0112)
            out.push_back(e);
    return out;
}

// Points into the given vector, so the pointer is valid only while that vector lives; it returns
// nullptr when there is no APP1 segment.
const Bytes* exifOf(const std::vector<MarkerSegment>& segments)
{
    for (const MarkerSegment& s : segments)
        if (s.marker == 0xE1)
            return &s.data;
    return nullptr;
}

// Parameters: the orientation value and whether the EXIF data is big-endian ("MM") rather than
// little-endian ("II").
class JpegReadOrientation : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(JpegReadOrientation, TurnsThePixelsUprightAndRecordsOrientation1WithTheOtherTagsAsRead)
{
    const auto [orientation, bigEndian] = GetParam();
    const Bytes exif = exifSegment(bigEndian, orientation);
    ASSERT_EQ(orientationOf(readExif(exif)), orientation); // the fixture says what it should
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(codec.readBytes(storedAs(orientation, exif), image));
    // Whatever the stored layout, the pixels come out upright in the 32 by 24 pattern.
    expectPattern(image, 12);

    const Bytes* recorded = exifOf(codec.state().segments);
    ASSERT_NE(recorded, nullptr);
    const ExifContent read = readExif(*recorded);
    EXPECT_EQ(read.bigEndian, bigEndian);
    // The recorded EXIF keeps its byte order and all other entries, but its orientation is now 1
    // to match the pixels.
    EXPECT_EQ(orientationOf(read), 1);
    EXPECT_EQ(otherEntries(read), otherEntries(readExif(exif)));

    // What is written stands upright for any reader, its EXIF saying so, the rest as read.
    const Bytes written = write(codec, image);
    // Qt sees the written file upright too, and its EXIF still says 1.
    expectPattern(qtDecode(written), 14);
    const auto segments = appSegments(written);
    const auto app1 = std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.marker == 0xE1; });
    ASSERT_NE(app1, segments.end());
    const ExifContent stored = readExif(app1->data);
    EXPECT_EQ(stored.bigEndian, bigEndian);
    EXPECT_EQ(orientationOf(stored), 1);
    EXPECT_EQ(otherEntries(stored), otherEntries(readExif(exif)));
    // The comment written before EXIF stays directly after the new JFIF header.
    EXPECT_EQ(segments.at(1).data, bytesOf("before"));
}

// Range(1, 9) yields 1 to 8; the names read like "6MM" or "3II".
INSTANTIATE_TEST_SUITE_P(Values, JpegReadOrientation, ::testing::Combine(::testing::Range(1, 9), ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "MM" : "II");
                         });

TEST(JpegRead, AStoredPhotoIsTurnedUprightToo)
{
    JpegCodec codec;
    RgbImage image;
    // A stream header in front does not stop the turn: orientation 6 still comes out upright.
    EXPECT_TRUE(read(codec, concat(streamHeader(0), storedAs(6, exifSegment(true, 6))), image));
    expectPattern(image, 12);
}

TEST(JpegRead, AQuarterTurnSwapsTheDensities)
{
    // A half turn (3) keeps X 72 and Y 144; quarter turns (6 and 8) swap them.
    for (int orientation : {3, 6, 8}) {
        JpegCodec codec;
        RgbImage image;
        ASSERT_TRUE(codec.readBytes(
            storedAs(orientation, exifSegment(false, orientation), {.densityUnit = 1, .xDensity = 72, .yDensity = 144}),
            image));
        EXPECT_EQ(codec.state().dpiX, orientation == 3 ? 72 : 144) << orientation;
        EXPECT_EQ(codec.state().dpiY, orientation == 3 ? 144 : 72) << orientation;
    }
}

TEST(JpegRead, OnlyTheFirstExifSegmentCounts)
{
    // The first segment says 1 and the second 6; only the first is applied, so the picture stays
    // as stored and the second is recorded unchanged.
    const Bytes first = exifSegment(false, 1);
    const Bytes second = exifSegment(true, 6);
    JpegCodec codec;
    RgbImage image;
    ASSERT_TRUE(codec.readBytes(
        makeJpeg({.width = kWidth, .height = kHeight, .segments = {{0xE1, first}, {0xE1, second}}}), image));
    expectPattern(image, 12);
    ASSERT_EQ(codec.state().segments.size(), 2u);
    EXPECT_EQ(codec.state().segments[1].data, second);
}

// A broken or odd EXIF segment and whether the reader still found an orientation entry to set to
// 1.
struct MalformedExif {
    const char* name;
    Bytes (*segment)();
    bool markedUpright; // an orientation entry was found and set to 1
};

// Offsets count from the start of the TIFF data, 6 bytes after "Exif\0\0"; bytes are overwritten
// in place and the segment never grows.
Bytes withTiffBytes(Bytes exif, std::size_t tiffOffset, std::initializer_list<std::uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), exif.begin() + static_cast<std::ptrdiff_t>(6 + tiffOffset));
    return exif;
}

// In exifSegment's layout IFD0 starts at 8 and the orientation is its second entry, at 22.
const MalformedExif kMalformedExif[] = {
    {"HeaderOnly", [] { return bytesOf(std::string("Exif\0\0", 6)); }, false},
    {"ShortTiffHeader", [] { return bytesOf(std::string("Exif\0\0MM\0*", 10)); }, false},
    {"NoByteOrder", [] { return withTiffBytes(exifSegment(true, 6), 0, {'X', 'M'}); }, false},
    {"NoMagic", [] { return withTiffBytes(exifSegment(false, 6), 2, {43, 0}); }, false},
    {"DirectoryPastTheEnd", [] { return withTiffBytes(exifSegment(true, 6), 4, {0xFF, 0xFF, 0xFF, 0xF0}); }, false},
    {"DirectoryAtTheLastByte", [] {
         // Points the first directory, little-endian, at the last TIFF byte, which leaves no room
         // for an entry count.
         Bytes b = exifSegment(false, 6);
         const auto last = static_cast<std::uint8_t>(b.size() - 6 - 1);
         return withTiffBytes(b, 4, {last, 0, 0, 0});
     }, false},
    {"CutInsideTheOrientationEntry", [] {
         // Keeps 30 TIFF bytes, ending inside the orientation entry, which spans offsets 22 to 33.
         Bytes b = exifSegment(true, 6);
         b.resize(6 + 30);
         return b;
     }, false},
    {"EntryCountBeyondTheSegment", [] {
         // Claims 0xFFFF entries but keeps only the count at offset 8 and one 12-byte entry after
         // it.
         Bytes b = withTiffBytes(exifSegment(false, 6), 8, {0xFF, 0xFF});
         b.resize(6 + 8 + 2 + 12); // the make's entry, then the end
         return b;
     }, false},
    {"OrientationAsALong", [] { return withTiffBytes(exifSegment(true, 6), 22 + 2, {0, 4}); }, false},
    {"OrientationWithoutAValue", [] { return withTiffBytes(exifSegment(false, 6), 22 + 4, {0, 0, 0, 0}); }, false},
    {"OrientationOutOfRange", [] { return withTiffBytes(exifSegment(true, 6), 22 + 8, {0, 9}); }, true},
    {"OrientationZero", [] { return withTiffBytes(exifSegment(false, 6), 22 + 8, {0, 0}); }, true},
    {"NoOrientation", [] { return exifSegment(true, 0); }, false},
};

class JpegReadMalformedExif : public ::testing::TestWithParam<MalformedExif> {};

TEST_P(JpegReadMalformedExif, ReadsThePixelsAsStoredAndKeepsTheSegment)
{
    const Bytes exif = GetParam().segment();
    JpegCodec codec;
    RgbImage image;
    // Every picture is stored upright, so the pixels must match the pattern whatever the segment
    // claims.
    ASSERT_TRUE(codec.readBytes(storedAs(1, exif), image));
    expectPattern(image, 12);
    const Bytes* recorded = exifOf(codec.state().segments);
    ASSERT_NE(recorded, nullptr);
    // Only zero and out-of-range values (0 and 9) in an otherwise well-formed entry are rewritten
    // to 1. A changed type (4, a LONG), a zero count, or no entry at all leave the segment as it
    // was.
    if (GetParam().markedUpright) {
        EXPECT_EQ(orientationOf(readExif(*recorded)), 1);
        EXPECT_EQ(otherEntries(readExif(*recorded)), otherEntries(readExif(exif)));
    } else {
        // Byte for byte the same as the segment given to the reader.
        EXPECT_EQ(*recorded, exif);
    }
}

INSTANTIATE_TEST_SUITE_P(Segments, JpegReadMalformedExif, ::testing::ValuesIn(kMalformedExif),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlu::photo::test
