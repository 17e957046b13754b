/*
 * Tests what PatientPhoto stores after each sequence of showStored, clear, blank and readFile
 * calls. The saved bytes are checked by decoding them with Qt and by the fixture readers that work
 * without libjpeg. A stored value that cannot be decoded is shown as a blank photo and written
 * back byte for byte until a readable photo, clear or blank replaces it. Further tests cover the
 * quality-80 re-encoding and which app segments remain after blanking. They also cover reuse of
 * the caller's buffer, accepted file extensions, open errors, the file size limit and upright
 * storage of EXIF-rotated pictures.
 */
#include "JpegFixtures.h"
#include "photo/PatientPhoto.h"
#include "QtDecode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>

namespace vorlu::photo::test {
namespace {

// kOtherFace differs strongly from kButtonFace, so a test can tell which background, from which
// moment, ended up in the saved pixels.
const Rgb kButtonFace{240, 240, 240};
const Rgb kOtherFace{30, 90, 200};

Bytes saved(PatientPhoto& photo, Rgb background = kButtonFace)
{
    Bytes out;
    photo.encode(out, background);
    return out;
}

// Reads the column from offset 0 with the button face as background; false means the column did
// not give a picture.
bool load(PatientPhoto& photo, const Bytes& column)
{
    std::size_t position = 0;
    return photo.showStored(column, position, kButtonFace);
}

// Every pixel of what another decoder makes of the stored bytes is near one colour.
void expectUniform(const Bytes& stored, int width, int height, Rgb colour)
{
    // Decoded by Qt rather than libjpeg. A distance of 2 allows for JPEG rounding of a flat
    // colour.
    const QImage image = qtDecode(stored);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), width);
    EXPECT_EQ(image.height(), height);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_LE(colourDistance(qtPixel(image, x, y), colour), 2) << x << "," << y;
}

struct SaveCase {
    const char* name;
    std::function<void(PatientPhoto&)> steps;
    int width, height;
    Rgb colour;
};

class PhotoSave : public ::testing::TestWithParam<SaveCase> {};

// Each case's steps run on a fresh photo; the save must then decode to the case's size and colour.
TEST_P(PhotoSave, StoresAJpegOfTheBackgroundAtTheSizeTheRulesGive)
{
    PatientPhoto photo;
    GetParam().steps(photo);
    const Bytes stored = saved(photo);
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(stored[0], 0xFF); // the JPEG alone, nothing of ours in front
    EXPECT_EQ(stored[1], 0xD8);
    expectUniform(stored, GetParam().width, GetParam().height, GetParam().colour);
}

const Bytes kPhoto40x30 = makeJpeg({.width = 40, .height = 30});

// Nothing shown saves the view size. After a photo has been shown, a patient without one saves a
// blank at that photo's 40 x 30, and so does blanking. clear always saves 1 x 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, PhotoSave,
    ::testing::Values(
        SaveCase{"NothingShownYet", [](PatientPhoto&) {}, kViewWidth, kViewHeight, kButtonFace},
        SaveCase{"PatientWithoutPhotoAfterAnotherPhoto",
                 [](PatientPhoto& p) {
                     ASSERT_TRUE(load(p, kPhoto40x30));
                     // An empty column reads as no photo, so load returns false.
                     ASSERT_FALSE(load(p, {}));
                 },
                 40, 30, kButtonFace},
        SaveCase{"Removed", [](PatientPhoto& p) { p.clear(kButtonFace); }, 1, 1, kButtonFace},
        SaveCase{"RemovedThenPatientWithoutPhoto",
                 [](PatientPhoto& p) {
                     ASSERT_TRUE(load(p, kPhoto40x30));
                     p.clear(kButtonFace);
                     ASSERT_FALSE(load(p, {}));
                 },
                 1, 1, kButtonFace},
        SaveCase{"BlankedAfterDeletion",
                 [](PatientPhoto& p) {
                     ASSERT_TRUE(load(p, kPhoto40x30));
                     p.blank(kButtonFace);
                 },
                 40, 30, kButtonFace},
        SaveCase{"UnreadableStoredValueThenPatientWithoutPhoto",
                 [](PatientPhoto& p) {
                     ASSERT_TRUE(load(p, kPhoto40x30));
                     Bytes cut = kPhoto40x30;
                     // Halving the bytes loses the end of the scan data, so the column no longer
                     // decodes.
                     cut.resize(cut.size() / 2);
                     ASSERT_FALSE(load(p, cut));
                     ASSERT_FALSE(load(p, {}));
                 },
                 40, 30, kButtonFace}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a stored value this program cannot read ----

Bytes patchedFrame(Bytes jpeg, std::size_t offset, std::uint8_t value)
{
    // The offset counts from the 0xFF of the first baseline frame marker. With the layout FF C0,
    // length, precision, height, width, offset 1 is the marker byte, 5 and 6 are the height and 7
    // and 8 are the width.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg.at(i + offset) = value;
            return jpeg;
        }
    throw std::logic_error("no baseline frame header");
}

struct UnreadableCase {
    const char* name;
    Bytes (*column)();
};

const UnreadableCase kUnreadable[] = {
    {"CutInHalf", [] {
         Bytes b = makeJpeg({.width = 64, .height = 48});
         b.resize(b.size() / 2);
         return b;
     }},
    {"CutInsideTheHeaders", [] {
         Bytes b = makeJpeg({.width = 64, .height = 48});
         // 150 bytes stops before the end of the header segments.
         b.resize(150);
         return b;
     }},
    {"UnsupportedProcess", [] { return patchedFrame(makeJpeg({.width = 64, .height = 48}), 1, 0xC3); }},
    {"BeyondThePixelLimit", [] {
         // The frame claims 20000 x 20000 pixels, within libjpeg's own bounds but not ours.
         Bytes b = makeJpeg({.width = 64, .height = 48});
         // Writes 0x4E 0x20 into both the height and the width, which read big-endian as 20000
         // each.
         for (std::size_t offset : {5u, 7u})
             b = patchedFrame(patchedFrame(b, offset, 0x4E), offset + 1, 0x20);
         return b;
     }},
    {"StreamHeaderThenDamage", [] {
         // Twelve other bytes, zeros included, go in front of a JPEG that lacks its last 40 bytes.
         Bytes b = bytesOf(std::string("JFIF\0\0\0\0\x10\0\0\0", 12));
         Bytes jpeg = makeJpeg({.width = 64, .height = 48});
         jpeg.resize(jpeg.size() - 40);
         b.insert(b.end(), jpeg.begin(), jpeg.end());
         return b;
     }},
    {"NoJpegAtAll", [] { return bytesOf("not a picture"); }},
};

class UnreadableStoredPhoto : public ::testing::TestWithParam<UnreadableCase> {
protected:
    // A photo shown before, so the blank photo has a size of its own.
    void SetUp() override { ASSERT_TRUE(load(photo, kPhoto40x30)); }
    PatientPhoto photo;
    // Built from the case when the fixture is constructed, before SetUp has shown the 40 x 30
    // photo.
    const Bytes column = GetParam().column();
};

TEST_P(UnreadableStoredPhoto, ShowsTheBlankPhotoAndASaveWritesTheValueBackUnchanged)
{
    EXPECT_FALSE(load(photo, column));
    EXPECT_TRUE(photo.isBlank());
    EXPECT_EQ(photo.image().width, 40);
    EXPECT_TRUE(photo.keepsStoredValue());
    // With the bytes kept, the save returns them unchanged rather than encoding the blank picture.
    EXPECT_EQ(saved(photo), column);
    // The save reloads the patient: the same bytes again, the same rule again.
    EXPECT_FALSE(load(photo, column));
    // A different background at save time still changes nothing, because no pixels are encoded.
    EXPECT_EQ(saved(photo, kOtherFace), column);
}

TEST_P(UnreadableStoredPhoto, AnAddedPhotoReplacesIt)
{
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "nova.jpg";
    const Bytes jpeg = makeJpeg({.width = 20, .height = 36});
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));

    ASSERT_FALSE(load(photo, column));
    // A readable file replaces the kept bytes, and the save encodes the new 20 x 36 picture.
    ASSERT_TRUE(photo.readFile(file));
    EXPECT_FALSE(photo.keepsStoredValue());
    const QImage stored = qtDecode(saved(photo));
    EXPECT_EQ(stored.size(), QSize(20, 36));
}

TEST_P(UnreadableStoredPhoto, RemovingItStoresTheOnePixelBlank)
{
    ASSERT_FALSE(load(photo, column));
    // clear drops the kept bytes; the save is the 1 x 1 blank in the current background.
    photo.clear(kButtonFace);
    EXPECT_FALSE(photo.keepsStoredValue());
    expectUniform(saved(photo), 1, 1, kButtonFace);
}

TEST_P(UnreadableStoredPhoto, AFileThatDoesNotReadLeavesItKept)
{
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "ruim.jpg";
    std::ofstream(file, std::ios::binary).write("no picture", 10);

    ASSERT_FALSE(load(photo, column));
    // readFile returns false for content that is not a picture, and the kept bytes stay as they
    // were.
    EXPECT_FALSE(photo.readFile(file));
    EXPECT_EQ(saved(photo), column);
}

TEST_P(UnreadableStoredPhoto, ClearingTheFieldsForgetsIt)
{
    ASSERT_FALSE(load(photo, column));
    // blank also drops the kept bytes, but keeps the size of the photo shown before.
    photo.blank(kButtonFace); // the fields are cleared after a deletion
    EXPECT_FALSE(photo.keepsStoredValue());
    expectUniform(saved(photo), 40, 30, kButtonFace);
}

INSTANTIATE_TEST_SUITE_P(Values, UnreadableStoredPhoto, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoSave, TheBackgroundIsTheColourOfTheMomentOfTheSave)
{
    PatientPhoto photo;
    // The photo is cleared with kOtherFace but saved with kButtonFace, and only the latter must
    // appear.
    photo.clear(kOtherFace);
    expectUniform(saved(photo, kButtonFace), 1, 1, kButtonFace);
}

TEST(PhotoSave, APictureIsEncodedAfreshAtQuality80NotCopied)
{
    // Quality 98 and a comment segment make the source differ from any quality-80 re-encoding.
    const Bytes file = makeJpeg({.width = 40, .height = 30, .quality = 98, .segments = {{0xFE, bytesOf("camera")}}});
    PatientPhoto photo;
    ASSERT_TRUE(load(photo, file));
    const Bytes first = saved(photo);
    EXPECT_NE(first, file);
    // Quality 98 has luminance DC quantiser 1; quality 80 has 6.
    EXPECT_EQ(quantTables(file).at(0).at(0), 1);
    EXPECT_EQ(quantTables(first).at(0).at(0), 6);
    // The source's comment segment is carried into the new encoding, after the first app segment.
    EXPECT_EQ(appSegments(first).at(1).data, bytesOf("camera"));

    // The reload after the save shows the stored bytes; saving again encodes those pixels.
    ASSERT_TRUE(load(photo, first));
    const Bytes second = saved(photo);
    EXPECT_EQ(quantTables(second).at(0).at(0), 6);
    const QImage a = qtDecode(first), b = qtDecode(second);
    ASSERT_EQ(b.size(), a.size());
    // Re-encoding already encoded pixels at the same quality must stay close; 4 allows for a
    // second rounding.
    EXPECT_LE(colourDistance(qtPixel(a, 10, 7), qtPixel(b, 10, 7)), 4);
}

TEST(PhotoSave, ARemovedPhotoLeavesNothingOfItselfInTheStoredBytes)
{
    // An EXIF segment may carry a thumbnail of the picture: it must not outlive the picture.
    const Bytes exif = bytesOf(std::string("Exif\0\0MM\0*\0\0\0\x08thumbnail", 23));
    const Bytes file = makeJpeg({.width = 40, .height = 30, .fileSpace = FileSpace::Grey, .progressive = true,
                                 .segments = {{0xE1, exif}, {0xFE, bytesOf("patient A")}}});
    // The unary + turns both captureless lambdas into function pointers, so the braced list has a
    // single element type.
    for (auto blankIt : {+[](PatientPhoto& p) { p.clear(kButtonFace); }, +[](PatientPhoto& p) { p.blank(kButtonFace); }}) {
        PatientPhoto photo;
        ASSERT_TRUE(load(photo, file));
        // The codec state holds the source's two extra segments before blanking.
        ASSERT_EQ(photo.codec().state().segments.size(), 2u);
        blankIt(photo);
        const Bytes stored = saved(photo);
        const auto segments = appSegments(stored);
        ASSERT_EQ(segments.size(), 1u);
        // Only the encoder's own JFIF header survives; the EXIF and comment segments are gone.
        EXPECT_EQ(segments[0].marker, 0xE0); // the JFIF header alone
        // The rest of the encoding state still applies.
        EXPECT_EQ(frameInfo(stored).marker, 0xC2);
        EXPECT_EQ(frameInfo(stored).components.size(), 1u);
    }
}

TEST(PhotoSave, ReusesTheCallersBuffer)
{
    PatientPhoto photo;
    Bytes stream;
    photo.encode(stream, kButtonFace);
    const auto* memory = stream.data();
    const std::size_t capacity = stream.capacity();
    // The second encode writes the same blank size into the same vector, and must neither
    // reallocate nor shrink it.
    photo.encode(stream, kButtonFace);
    EXPECT_EQ(stream.data(), memory);
    EXPECT_EQ(stream.capacity(), capacity);
    EXPECT_FALSE(qtDecode(stream).isNull());
}

class PhotoFile : public ::testing::Test {
protected:
    // Files live in a temporary directory that is removed with the fixture.
    std::filesystem::path write(const std::string& name, const Bytes& bytes)
    {
        const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
    const Bytes jpeg = makeJpeg({.width = 40, .height = 30});
};

TEST_F(PhotoFile, TheExtensionInAnyCaseChoosesJpeg)
{
    // jpg, jpeg, jpe and jif are accepted in any letter case. A name with no extension, another
    // extension, .jpg.txt or .jfif is refused without an error, and the photo keeps the view
    // width.
    for (const char* name : {"PHOTO.JPG", "a.jpg", "b.Jpeg", "c.JPE", "d.jif"}) {
        PatientPhoto photo;
        EXPECT_TRUE(photo.readFile(write(name, jpeg))) << name;
        EXPECT_EQ(photo.image().width, 40) << name;
        EXPECT_FALSE(photo.isBlank()) << name;
    }
    for (const char* name : {"e.png", "f", "g.jpg.txt", "h.jfif"}) {
        PatientPhoto photo;
        EXPECT_FALSE(photo.readFile(write(name, jpeg))) << name;
        EXPECT_EQ(photo.image().width, kViewWidth) << name;
    }
}

TEST_F(PhotoFile, AFileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    PatientPhoto photo;
    ASSERT_TRUE(photo.readFile(write("kept.jpg", jpeg)));
    const std::filesystem::path missing = std::filesystem::path(dir.path().toStdString()) / "Foto ausente.jpg";
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "pasta.jpg";
    std::filesystem::create_directory(folder);
    // Both a missing file and a directory named like a JPEG throw CannotOpenFileError carrying the
    // path, and the photo shown before stays.
    for (const auto& path : {missing, folder}) {
        try {
            photo.readFile(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const CannotOpenFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Impossível abrir arquivo " + path.string());
        }
        EXPECT_EQ(photo.image().width, 40);
        EXPECT_FALSE(photo.isBlank());
    }
}

TEST_F(PhotoFile, APhoneTurnedOnItsSideIsStoredUpright)
{
    // Held upright, the phone stored the picture a quarter turn to the left (orientation 6):
    // the upright picture is red on top and green below, 30 x 40.
    const Rgb red{220, 30, 30}, green{30, 200, 40};
    // The stored pixels have red on the left half and green on the right; orientation 6 turns them
    // to 30 x 40 with red on top.
    const Bytes file = makeJpeg({.width = 40, .height = 30,
                                 .pixels = rgbBytes(quadrants(40, 30, red, green, red, green)),
                                 .segments = {{0xE1, exifSegment(false, 6)}}});
    PatientPhoto photo;
    ASSERT_TRUE(photo.readFile(write("celular.jpg", file)));
    const Bytes stored = saved(photo);
    const QImage upright = qtDecode(stored);
    ASSERT_EQ(upright.size(), QSize(30, 40));
    EXPECT_LE(colourDistance(qtPixel(upright, 15, 8), red), 12);
    EXPECT_LE(colourDistance(qtPixel(upright, 15, 32), green), 12);
    const auto segments = appSegments(stored);
    ASSERT_EQ(segments.size(), 2u);
    // Index 0 is the JFIF header and index 1 the rewritten EXIF segment; its orientation now says
    // the pixels are upright.
    EXPECT_EQ(orientationOf(readExif(segments[1].data)), 1);
}

TEST_F(PhotoFile, AFileOver64MbIsRefusedAndChangesNothing)
{
    PatientPhoto photo;
    ASSERT_TRUE(photo.readFile(write("kept.jpg", jpeg)));
    // A JPEG with zeros after its end marker, so only the size tells the two apart.
    const Bytes small = makeJpeg({.width = 8, .height = 8});
    const std::filesystem::path limit = write("limite.jpg", small);
    // resize_file pads the 8 x 8 JPEG with zeros after its end marker; exactly kMaxPhotoFileBytes
    // is still accepted.
    std::filesystem::resize_file(limit, kMaxPhotoFileBytes);
    EXPECT_TRUE(photo.readFile(limit));
    EXPECT_EQ(photo.image().width, 8);

    ASSERT_TRUE(photo.readFile(write("kept.jpg", jpeg)));
    const std::filesystem::path over = write("Foto grande.jpg", small);
    // One byte over the limit throws PhotoFileTooLargeError, and the 40-wide photo loaded just
    // before stays shown.
    std::filesystem::resize_file(over, kMaxPhotoFileBytes + 1);
    try {
        photo.readFile(over);
        ADD_FAILURE() << "no error";
    } catch (const PhotoFileTooLargeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O arquivo " + over.string() + " tem mais de 64 MB e não pode ser usado como foto");
    }
    EXPECT_EQ(photo.image().width, 40);
    EXPECT_FALSE(photo.isBlank());
}

TEST_F(PhotoFile, AJpegNamedFileWithoutAJpegReadsNothing)
{
    PatientPhoto photo;
    // An empty file and a truncated JPEG both return false; the photo stays blank at the view
    // width.
    EXPECT_FALSE(photo.readFile(write("empty.jpg", {})));
    Bytes cut = jpeg;
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(photo.readFile(write("cut.jpg", cut)));
    EXPECT_EQ(photo.image().width, kViewWidth);
    EXPECT_TRUE(photo.isBlank());
}

} // namespace
} // namespace vorlu::photo::test
