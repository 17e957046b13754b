// Draws the program's pictures: the splash background, the command and photo button icons and
// the program icon. The PNG files it writes are kept in this folder, and the program icon for the
// desktop's menus (SVG and PNG in the hicolor theme's sizes) in dist/icons; run it again after a
// change here:  vorlu_draw_pictures <this folder> <dist/icons>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

const QColor kDarkGreen(0x1d, 0x6b, 0x3c);

bool save(const QImage& image, const QString& folder, const char* name)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A leaf whose base is at the origin, pointing up, length `length`.
QPainterPath leaf(qreal length, qreal width)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(width, -length * 0.25, width * 0.8, -length * 0.8, 0, -length);
    path.cubicTo(-width * 0.8, -length * 0.8, -width, -length * 0.25, 0, 0);
    return path;
}

QImage splash()
{
    // Only the part from (36, 25) to (491, 281) shows through the window.
    QImage image(785, 473, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, 473);
    ground.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    ground.setColorAt(0.55, QColor(0xf6, 0xfb, 0xf7));
    ground.setColorAt(1.0, QColor(0xe4, 0xf3, 0xe8));
    p.fillRect(image.rect(), ground);

    // A faint plate with leaves behind the right half of the text.
    const QPointF plate(398, 142);
    p.setPen(Qt::NoPen);
    QRadialGradient rim(plate, 120);
    rim.setColorAt(0.0, QColor(0xdf, 0xf0, 0xe4, 150));
    rim.setColorAt(1.0, QColor(0xdf, 0xf0, 0xe4, 0));
    p.setBrush(rim);
    p.drawEllipse(plate, 120, 120);
    p.setPen(QPen(QColor(0x2e, 0x9e, 0x5b, 40), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(plate, 92, 92);
    p.setPen(QPen(QColor(0x2e, 0x9e, 0x5b, 28), 2));
    p.drawEllipse(plate, 70, 70);
    p.setPen(Qt::NoPen);
    const struct {
        qreal angle, length, width;
        QColor colour;
    } leaves[] = {
        {-35, 96, 34, QColor(0x2e, 0x9e, 0x5b, 46)},
        {10, 110, 38, QColor(0x5c, 0xb8, 0x6f, 40)},
        {55, 88, 30, QColor(0x1d, 0x6b, 0x3c, 34)},
    };
    for (const auto& l : leaves) {
        p.save();
        p.translate(plate + QPointF(0, 40));
        p.rotate(l.angle);
        p.setBrush(l.colour);
        p.drawPath(leaf(l.length, l.width));
        p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
        p.drawLine(QPointF(0, -4), QPointF(0, -l.length + 10));
        p.setPen(Qt::NoPen);
        p.restore();
    }

    // Two soft waves along the bottom of the window.
    QPainterPath wave;
    wave.moveTo(0, 250);
    wave.cubicTo(180, 205, 330, 290, 520, 232);
    wave.cubicTo(640, 196, 720, 220, 785, 210);
    wave.lineTo(785, 473);
    wave.lineTo(0, 473);
    wave.closeSubpath();
    p.setBrush(QColor(0x5c, 0xb8, 0x6f, 38));
    p.drawPath(wave);
    QPainterPath crest;
    crest.moveTo(0, 268);
    crest.cubicTo(200, 228, 340, 300, 540, 250);
    crest.cubicTo(650, 222, 730, 240, 785, 232);
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x68, 60), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(crest);

    // A thin rule under the two title lines.
    QLinearGradient rule(60, 0, 470, 0);
    rule.setColorAt(0.0, QColor(0x2e, 0x9e, 0x5b, 0));
    rule.setColorAt(0.5, QColor(0x2e, 0x9e, 0x5b, 150));
    rule.setColorAt(1.0, QColor(0x2e, 0x9e, 0x5b, 0));
    p.fillRect(QRectF(60, 110, 410, 1.5), rule);
    return image;
}

using Drawing = std::function<void(QPainter&)>;

QImage icon(const Drawing& draw, int size = 24)
{
    // Drawn on a 24-unit grid, at any size.
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return image;
}

// The program icon on the 24-unit grid: a rounded green tile with a white leaf and its vein.
// Drawn by QPainter for the PNG files and written out as SVG from the same numbers.
namespace programicon {
const QRectF kTile(1, 1, 22, 22);
constexpr qreal kTileRadius = 5;
const QColor kTileTop(0x3f, 0xb4, 0x6c);
const QColor kTileBottom = kDarkGreen;
const QPointF kLeafBase(12, 19.5);
constexpr qreal kLeafAngle = 18;
constexpr qreal kLeafLength = 15;
constexpr qreal kLeafWidth = 6.5;
const QColor kLeafColour(255, 255, 255, 235);
const QLineF kVein(0, -1, 0, -12.5);
constexpr qreal kVeinWidth = 0.9;
} // namespace programicon

QImage programIcon(int size = 64)
{
    using namespace programicon;
    return icon(
        [](QPainter& p) {
            QLinearGradient fill(0, 0, 0, 24);
            fill.setColorAt(0, kTileTop);
            fill.setColorAt(1, kTileBottom);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(kTile, kTileRadius, kTileRadius);
            p.save();
            p.translate(kLeafBase);
            p.rotate(kLeafAngle);
            p.setBrush(kLeafColour);
            p.drawPath(leaf(kLeafLength, kLeafWidth));
            p.setPen(QPen(kDarkGreen, kVeinWidth));
            p.drawLine(kVein);
            p.restore();
        },
        size);
}

QString number(qreal value)
{
    return QString::number(value, 'g', 6);
}

// SVG path data of a path made of moves, lines and cubic curves.
QString svgPathData(const QPainterPath& path)
{
    // The command letter of each element; a curve's two further points follow its own.
    const auto command = [](QPainterPath::ElementType type) -> QLatin1StringView {
        switch (type) {
        case QPainterPath::MoveToElement:
            return QLatin1StringView("M");
        case QPainterPath::LineToElement:
            return QLatin1StringView("L");
        case QPainterPath::CurveToElement:
            return QLatin1StringView("C");
        case QPainterPath::CurveToDataElement:
            break;
        }
        return QLatin1StringView(" ");
    };
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        data += command(e.type) + number(e.x) + QLatin1Char(' ') + number(e.y);
    }
    return data + QLatin1Char('Z');
}

QString programIconSvg()
{
    using namespace programicon;
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 24 24\">\n"
               "  <defs>\n"
               "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"24\">\n"
               "      <stop offset=\"0\" stop-color=\"%1\"/>\n"
               "      <stop offset=\"1\" stop-color=\"%2\"/>\n"
               "    </linearGradient>\n"
               "  </defs>\n"
               "  <rect x=\"%3\" y=\"%4\" width=\"%5\" height=\"%6\" rx=\"%7\" fill=\"url(#tile)\"/>\n"
               "  <g transform=\"translate(%8 %9) rotate(%10)\">\n")
               .arg(kTileTop.name(), kTileBottom.name(), number(kTile.x()), number(kTile.y()),
                    number(kTile.width()), number(kTile.height()), number(kTileRadius), number(kLeafBase.x()),
                    number(kLeafBase.y()))
               .arg(number(kLeafAngle))
        + QStringLiteral("    <path d=\"%1\" fill=\"%2\" fill-opacity=\"%3\"/>\n"
                         "    <line x1=\"%4\" y1=\"%5\" x2=\"%6\" y2=\"%7\" stroke=\"%8\" stroke-width=\"%9\"/>\n"
                         "  </g>\n"
                         "</svg>\n")
              .arg(svgPathData(leaf(kLeafLength, kLeafWidth)), kLeafColour.name(), number(kLeafColour.alphaF()),
                   number(kVein.x1()), number(kVein.y1()), number(kVein.x2()), number(kVein.y2()),
                   kDarkGreen.name(), number(kVeinWidth));
}

constexpr const char* kDesktopIconName = "vorlu-secretaria";

// The program icon in the hicolor theme's layout under `folder`.
bool saveDesktopIcons(const QString& folder)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir) || !save(programIcon(size), dir, (kDesktopIconName + QStringLiteral(".png")).toUtf8().constData()))
            return false;
    }
    const QString dir = folder + QStringLiteral("/hicolor/scalable/apps");
    QFile svg(dir + QLatin1Char('/') + QLatin1String(kDesktopIconName) + QStringLiteral(".svg"));
    if (!QDir().mkpath(dir) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || svg.write(programIconSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = save(splash(), folder, "splash.png") && save(programIcon(), folder, "vorlu.png")
        && (argc < 3 || saveDesktopIcons(QString::fromLocal8Bit(argv[2])));
    return ok ? 0 : 1;
}
