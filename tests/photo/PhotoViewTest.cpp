/*
 * Qt Test suite for the photo view: it builds JPEGs in memory, shows them in a PhotoView sized
 * like the record screen, renders the widget into an image and measures where the picture lands
 * against a known button-face background. The stream commands are driven through a small struct
 * with the members they call, checking that a load reads from offset zero, a save rewinds to zero
 * and reuses one buffer, and an unreadable stored value is written back unchanged. Adding from a
 * file is checked for a cancel, a file that cannot be opened and the size limit, and the preview
 * widget for scaled display.
 */
#include "JpegFixtures.h"
#include "photo/view/PhotoCommands.h"
#include "photo/view/ImagePreview.h"
#include "photo/view/PhotoView.h"
#include "QtDecode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vorlu::photo;
using namespace vorlu::photo::test;

namespace {

// Colour given to the palette's Button role; every geometry check compares against it, so picture
// colours must stay clear of it.
const QColor kFace(236, 233, 216);

// A view of the record screen's size with a known button-face colour.
struct ViewFixture {
    PhotoView view;
    // The palette and size are set before blank(), so the blank photo takes the known face colour
    // and, as the first test checks, measures exactly the view size.
    ViewFixture()
    {
        QPalette palette = view.palette();
        palette.setColor(QPalette::Button, kFace);
        view.setPalette(palette);
        view.resize(kViewWidth, kViewHeight);
        view.blank();
    }
    // Renders in device pixels: the image is ratio times the view size and carries that ratio, so
    // painting in view coordinates fills ratio x ratio pixels per point; the black fill makes any
    // unpainted pixel differ from the face colour.
    QImage render(qreal ratio = 1)
    {
        QImage image(view.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        view.render(&image);
        return image;
    }
    // Loads from offset zero; a failing QVERIFY inside a helper returns only from this function,
    // so the calling test goes on.
    void show(const Bytes& jpeg)
    {
        std::size_t position = 0;
        QVERIFY(view.showStored(jpeg, position));
    }
};

// A JPEG of width x height pixels, all of one colour, built by the fixtures' encoder.
Bytes solidJpeg(int width, int height, Rgb colour)
{
    return makeJpeg({.width = width, .height = height, .pixels = uniform(width, height, {colour.r, colour.g, colour.b})});
}

// All three channels must lie within the tolerance; the default of 6 absorbs JPEG rounding.
bool near(QRgb pixel, const QColor& colour, int tolerance = 6)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The rows (or columns) of the view's inside that are not background along one line.
QPair<int, int> pictureSpan(const QImage& image, bool vertical, int at)
{
    // Both stay -1 when every checked pixel is background, which the tests read as no picture
    // drawn.
    int first = -1, last = -1;
    const int n = vertical ? image.height() : image.width();
    // Starts at 1 and stops before n - 1, leaving out the outermost pixel at each end, so spans
    // count from the first inner pixel: an inside 148 wide reads as 1..148.
    for (int i = 1; i < n - 1; ++i) {
        const QRgb p = vertical ? image.pixel(at, i) : image.pixel(i, at);
        // A tolerance of 2, since the background is painted, not decoded.
        if (!near(p, kFace, 2)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

} // namespace

class PhotoViewTest : public QObject {
    Q_OBJECT

private slots:
    void blankShowsTheButtonFaceEverywhere();
    void backgroundIsResolvedWhenPaintedAndWhenSaved();
    void reducedPhotoIsCentredAndFitsTheWidth();
    void smallPhotoIsEnlargedToFitTheHeight();
    void onePixelImageKeepsItsOwnSize();
    void highDensityScreensGetDevicePixels();
    void removeClearsToOnePixel();
    void streamStepsUseTheOneBuffer();
    void unreadableStoredPhotoSurvivesASaveUntilReplacedOrRemoved();
    void addTakesTheChosenFileOrNothing();
    void addReportsAFileThatCannotBeOpened();
    void previewShowsTheFileScaledDown();
};

void PhotoViewTest::blankShowsTheButtonFaceEverywhere()
{
    ViewFixture f;
    const QImage image = f.render();
    // Every inner pixel must match exactly; the failure message carries the coordinates.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            QVERIFY2(image.pixel(x, y) == kFace.rgb(), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // The blank photo covers the whole view, not just the inside.
    QCOMPARE(f.view.photo().image().width, kViewWidth);
    QCOMPARE(f.view.photo().image().height, kViewHeight);
}

void PhotoViewTest::backgroundIsResolvedWhenPaintedAndWhenSaved()
{
    ViewFixture f;
    // A first render before the change, so the next render must read the colour at paint time
    // rather than keep the earlier one.
    f.render();
    const QColor changed(10, 120, 60);
    QPalette palette = f.view.palette();
    palette.setColor(QPalette::Button, changed);
    f.view.setPalette(palette);
    // (75, 99) is the centre of the inside, used throughout as a pixel the picture covers.
    QCOMPARE(f.render().pixel(75, 99), changed.rgb());

    Bytes stored;
    // Saving the blank photo writes it at the view size in the current face colour, so the colour
    // is taken again when saving; tolerance 2 for JPEG loss.
    f.view.writeJpeg(stored);
    const QImage decoded = qtDecode(stored);
    QCOMPARE(decoded.size(), QSize(kViewWidth, kViewHeight));
    QVERIFY(near(decoded.pixel(75, 99), changed, 2));
}

void PhotoViewTest::reducedPhotoIsCentredAndFitsTheWidth()
{
    ViewFixture f;
    const Rgb green{20, 180, 40};
    // Scale is min(148/800, 196/400) = 0.185, so 148 x 74, and (196 - 74) / 2 = 61 rows of
    // background above.
    f.show(solidJpeg(800, 400, green)); // 148 x 196 inside the border: 148 x 74, 61 above
    const QImage image = f.render();
    // Rows 62 to 135: the extra 1 is the outer pixel pictureSpan skips, the - 1 makes the end
    // inclusive.
    QCOMPARE(pictureSpan(image, true, 75), qMakePair(1 + 61, 1 + 61 + 74 - 1));
    QCOMPARE(pictureSpan(image, false, 99), qMakePair(1, 148));
    QVERIFY(near(image.pixel(75, 99), QColor(green.r, green.g, green.b)));
}

void PhotoViewTest::smallPhotoIsEnlargedToFitTheHeight()
{
    ViewFixture f;
    const Rgb red{200, 30, 30};
    // Scale is min(148/10, 196/20) = 9.8, so 98 x 196, and (148 - 98) / 2 = 25 columns on the
    // left.
    f.show(solidJpeg(10, 20, red)); // 98 x 196, 25 to the left
    const QImage image = f.render();
    QCOMPARE(pictureSpan(image, false, 99), qMakePair(1 + 25, 1 + 25 + 98 - 1));
    QCOMPARE(pictureSpan(image, true, 75), qMakePair(1, 196));
}

void PhotoViewTest::onePixelImageKeepsItsOwnSize()
{
    ViewFixture f;
    // A 1 x 1 photo is not enlarged: it sits alone at column 1 + (148 - 1) / 2 = 74 and row 1 +
    // (196 - 1) / 2 = 98, with integer halves.
    f.show(solidJpeg(1, 1, Rgb{0, 0, 250}));
    const QImage image = f.render();
    QCOMPARE(pictureSpan(image, false, 1 + 97), qMakePair(1 + 73, 1 + 73));
    QCOMPARE(pictureSpan(image, true, 1 + 73), qMakePair(1 + 97, 1 + 97));
}

void PhotoViewTest::highDensityScreensGetDevicePixels()
{
    // A one-pixel checkerboard exactly as large as the inside at twice the density: drawn at
    // device resolution it stays a checkerboard; drawn at 1 x and blown up it would be grey.
    const int w = 148 * 2, h = 196 * 2;
    // Packed RGB triples, row by row, alternating 0 and 255 so every neighbour differs.
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            pixels.insert(pixels.end(), {v, v, v});
        }
    ViewFixture f;
    // RGB file space at quality 100 keeps the one-pixel pattern from being smoothed away by the
    // encoder.
    f.show(makeJpeg({.width = w, .height = h, .fileSpace = FileSpace::RGB, .pixels = pixels, .quality = 100}));

    // At ratio 2 the photo meets device pixels one to one; columns 100 to 140 of row 200 lie
    // inside it, and a neighbour difference over 150 shows the pattern survived.
    const QImage sharp = f.render(2);
    int contrast = 0;
    for (int x = 100; x < 140; ++x)
        contrast = std::max(contrast, std::abs(qRed(sharp.pixel(x, 200)) - qRed(sharp.pixel(x + 1, 200))));
    QVERIFY2(contrast > 150, qPrintable(QString::number(contrast)));

    // At ratio 1 the photo is halved, each pixel mixing black and white, so the centre reads near
    // 128.
    const QImage normal = f.render(1);
    QVERIFY(std::abs(qRed(normal.pixel(60, 100)) - 128) < 20);
}

void PhotoViewTest::removeClearsToOnePixel()
{
    ViewFixture f;
    f.show(solidJpeg(40, 30, Rgb{200, 30, 30}));
    // removePhoto leaves a 1 x 1 blank photo that draws nothing over the background, so no row
    // differs from it.
    removePhoto(f.view);
    QCOMPARE(f.view.photo().image().width, 1);
    QCOMPARE(f.view.photo().image().height, 1);
    QVERIFY(f.view.photo().isBlank());
    QCOMPARE(pictureSpan(f.render(), true, 75), qMakePair(-1, -1));
}

// The shape of the record screen's StreamFoto.
struct Stream {
    std::vector<std::uint8_t> data;
    // Starts at 99, not 0, so a load that read from the current position instead of offset 0 would
    // fail.
    std::size_t at = 99;
    std::vector<std::uint8_t>& bytes() { return data; }
    std::size_t position() const { return at; }
    void setPosition(std::size_t p) { at = p; }
    // Empties the buffer and rewinds, as for a record without a photo.
    void clear()
    {
        data.clear();
        at = 0;
    }
};

void PhotoViewTest::streamStepsUseTheOneBuffer()
{
    ViewFixture f;
    Stream stream;
    stream.data = solidJpeg(40, 30, Rgb{200, 30, 30});
    QVERIFY(showStoredPhoto(f.view, stream)); // reads from 0, whatever the position was
    QCOMPARE(f.view.photo().image().width, 40);

    // Saving writes the shown photo's JPEG into data and rewinds the position to 0.
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(stream.at, std::size_t{0});
    QCOMPARE(qtDecode(stream.data).size(), QSize(40, 30));

    // Save, reload, save again: the buffer's memory serves every transfer.
    const auto* memory = stream.data.data();
    QVERIFY(showStoredPhoto(f.view, stream));
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(stream.data.data(), memory);

    stream.clear(); // a patient without a photo: the blank photo at the last size
    // An empty buffer fails to load; the blank photo keeps the previous photo's 40 x 30 size,
    // which the save then writes.
    QVERIFY(!showStoredPhoto(f.view, stream));
    QVERIFY(f.view.photo().isBlank());
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(qtDecode(stream.data).size(), QSize(40, 30));
}

void PhotoViewTest::unreadableStoredPhotoSurvivesASaveUntilReplacedOrRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nova.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const Bytes jpeg = solidJpeg(30, 40, Rgb{20, 180, 40});
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    file.close();

    Bytes damaged = solidJpeg(64, 48, Rgb{200, 30, 30});
    // The first two thirds of a valid JPEG: it starts like a photo but cannot be read to the end.
    damaged.resize(damaged.size() * 2 / 3);

    ViewFixture f;
    Stream stream;
    // The load shows the blank photo; a save that changes only other fields stores the value as it was.
    stream.data = damaged;
    QVERIFY(!showStoredPhoto(f.view, stream));
    QVERIFY(f.view.photo().isBlank());
    QCOMPARE(pictureSpan(f.render(), true, 75), qMakePair(-1, -1));
    // After a failed load the save keeps data byte for byte and only rewinds the position.
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(stream.data, damaged);
    QCOMPARE(stream.at, std::size_t{0});

    // Adding a photo replaces it.
    QVERIFY(!showStoredPhoto(f.view, stream));
    QVERIFY(addPhotoFromFile(f.view, path));
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(qtDecode(stream.data).size(), QSize(30, 40));

    // Removing it stores the blank photo of 1 x 1 pixel.
    stream.data = damaged;
    QVERIFY(!showStoredPhoto(f.view, stream));
    removePhoto(f.view);
    encodePhotoForSaving(f.view, stream);
    QCOMPARE(qtDecode(stream.data).size(), QSize(1, 1));
}

void PhotoViewTest::addTakesTheChosenFileOrNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RETRATO.JPG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const Bytes jpeg = solidJpeg(30, 40, Rgb{20, 180, 40});
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    file.close();

    ViewFixture f;
    // A missing path, as a cancel gives, returns false and leaves the photo alone.
    QVERIFY(!addPhotoFromFile(f.view, std::nullopt));
    QVERIFY(f.view.photo().isBlank());
    QVERIFY(addPhotoFromFile(f.view, path));
    QCOMPARE(f.view.photo().image().width, 30);
    // The 30 x 40 photo covers the centre, so the centre pixel takes its green.
    QVERIFY(near(f.render().pixel(75, 99), QColor(20, 180, 40)));
    QVERIFY(!addPhotoFromFile(f.view, std::nullopt)); // a later cancel keeps the photo
    QCOMPARE(f.view.photo().image().width, 30);
}

void PhotoViewTest::addReportsAFileThatCannotBeOpened()
{
    QTemporaryDir dir;
    // Never created, and not plain ASCII, so the message must carry the name as UTF-8.
    const QString path = dir.filePath(QStringLiteral("não existe.jpg"));
    ViewFixture f;
    // A photo is already shown, so each failure can be checked to keep it.
    f.show(solidJpeg(30, 40, Rgb{20, 180, 40}));
    try {
        addPhotoFromFile(f.view, path);
        QFAIL("no error");
    } catch (const CannotOpenFileError& e) {
        // The message is a fixed prefix followed by the full path.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Impossível abrir arquivo ") + path);
    }
    QCOMPARE(f.view.photo().image().width, 30);

    const QString big = dir.filePath(QStringLiteral("grande.jpg"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file grown to one byte over kMaxPhotoFileBytes; its content is all zeros, so only
    // its size accounts for this error type.
    QVERIFY(file.resize(static_cast<qint64>(kMaxPhotoFileBytes) + 1));
    file.close();
    try {
        addPhotoFromFile(f.view, big);
        QFAIL("no error");
    } catch (const PhotoFileTooLargeError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("O arquivo %1 tem mais de 64 MB e não pode ser usado como foto").arg(big));
    }
    // Both failures leave the 30 x 40 photo in place.
    QCOMPARE(f.view.photo().image().width, 30);
}

void PhotoViewTest::previewShowsTheFileScaledDown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpeg"));
    const Bytes jpeg = solidJpeg(800, 400, Rgb{20, 180, 40});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    file.close();

    ImagePreview preview;
    preview.showFile(path);
    const QPixmap shown = preview.pixmap();
    QVERIFY(!shown.isNull());
    // The 800 x 400 file comes out as 200 x 100, its proportions kept.
    QCOMPARE(shown.size(), QSize(200, 100));
    preview.showFile(dir.filePath(QStringLiteral("missing.jpg")));
    // A missing file clears the pixmap rather than keeping the previous picture.
    QVERIFY(preview.pixmap().isNull());

    // The same picture padded past 64 MB: the add command refuses it, so no preview either.
    const QString padded = dir.filePath(QStringLiteral("padded.jpeg"));
    QVERIFY(QFile::copy(path, padded));
    QFile big(padded);
    // The copy keeps valid JPEG data at its start, so the null pixmap comes from the size alone.
    QVERIFY(big.resize(static_cast<qint64>(kMaxPhotoFileBytes) + 1));
    preview.showFile(padded);
    QVERIFY(preview.pixmap().isNull());
}

QTEST_MAIN(PhotoViewTest)
#include "PhotoViewTest.moc"
