/*
 * Builds the start-up splash from code. A white boxed panel carries a background picture scaled to
 * fit, fixed captions, a silver-shadowed module title and three labels filled in later: company,
 * system description and status. The constructor lays out every control in pixels. FormCreate then
 * replaces the company placeholder with the stored name when it has visible characters, strips the
 * caption flags and writes the system description. FormShow centres the window when the
 * opens-centred mark is set, and FormClose answers caFree.
 */
#include "forms/startup/untSplash.h"

#include "assets/pictures/Pictures.h"
#include "settings/Registro.h"
#include "sysinfo/WinInfo.h"
#include "toolkit/FormStorage.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace vorlu::forms {

namespace {

// The background picture, scaled to fit its area with its proportions kept, from the
// area's top-left corner.
class PictureBox final : public QWidget {
public:
    // The picture is loaded once, here; a resource that fails to load leaves a null pixmap.
    PictureBox(const QString& resource, QWidget* parent) : QWidget(parent), picture_(resource) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With no picture, nothing is painted and the panel's white background shows through.
        if (picture_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scales by the tighter ratio; e.g. a 1570 x 800 picture in a 785 x 473 area becomes 785 x
        // 400, leaving a 73-pixel strip at the bottom unpainted.
        const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint(0, 0), fitted), picture_);
    }

private:
    QPixmap picture_;
};

// A label drawn twice: in silver, moved 3 pixels towards the bottom right, then in its own colour.
class ShadowLabel final : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int kShadowOffset = 3;

    // Three extra pixels each way, so adjustSize leaves room for the shifted shadow copy.
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(kShadowOffset, kShadowOffset); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        // The text area stops three pixels short of the right and bottom edges, so the shadow,
        // drawn three pixels further on, stays inside the widget.
        const QRect area = rect().adjusted(0, 0, -kShadowOffset, -kShadowOffset);
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        // The shadow is drawn first so the text in its own colour covers it where they overlap.
        painter.drawText(area.translated(kShadowOffset, kShadowOffset), Qt::AlignLeft | Qt::AlignTop, text());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text());
    }
};

QFont pixelFont(const QString& family, int pixels, bool bold = true)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Plain text shows the braces of the company placeholder literally; adjustSize fits the label to
// its text, and callers needing a fixed width or a right edge resize afterwards.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, int left, int top)
{
    auto* control = new QLabel(text, parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setTextFormat(Qt::PlainText);
    control->setFont(font);
    control->move(left, top);
    control->adjustSize();
    return control;
}

const QColor kNavy(0, 0, 0x80);

} // namespace

Qt::WindowFlags captionlessFlags(Qt::WindowFlags flags)
{
    // Clears every title-bar hint so no caption or button is requested, whatever flags came in.
    flags &= ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
               | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    return flags | Qt::FramelessWindowHint;
}

bool hasCompanyName(const QString& name)
{
    // The name counts as given as soon as one character is above the space; e.g. "  \t" gives
    // false and " A " gives true.
    for (const QChar c : name) {
        if (c.unicode() > u' ')
            return true;
    }
    return false;
}

TfrmSplash::TfrmSplash()
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Every size and font here is in pixels, so the splash does not follow the screen's
    // pixels-per-inch setting.
    setFixedSize(kClientWidth, kClientHeight);
    setOpensCentred(*this, true);
    setCursor(Qt::WaitCursor);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11, false));

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(1);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(white);
    Panel1->setAutoFillBackground(true);

    auto* Image1 = new PictureBox(assets::picturePath(assets::kSplashPicture), Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The area is larger than the 455 x 256 panel and starts above and left of it, so the
    // picture's outer margins fall outside and are clipped.
    Image1->setGeometry(-36, -25, 785, 473);

    QLabel* Label1 = label(Panel1, "Label1", QStringLiteral("Sistema para Elaboração de Plano Alimentar"),
                   pixelFont(QStringLiteral("Arial"), 19), 18, 7);
    // A fixed 417-pixel span from x 18, so the centred alignment centres the caption within that
    // span rather than within the text's own width.
    Label1->setGeometry(18, 7, 417, 32);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(Label1, Qt::black);

    QLabel* Label2 = label(Panel1, "Label2",
                   QStringLiteral("Base para o Desenvolvimento do Programa\nGUIA ALIMENTAR PARA A POPULAÇÃO BRASILEIRA"),
                   pixelFont(font().family(), 13), 46, 29);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->adjustSize();

    lblNomeEmpresa = label(Panel1, "lblNomeEmpresa", kCompanyPlaceholder, pixelFont(font().family(), 11), 12, 90);
    setTextColour(lblNomeEmpresa, kNavy);

    // Drawn with a silver shadow.
    auto* moduleTitle = new ShadowLabel(QStringLiteral("Módulo Secretária"), Panel1);
    moduleTitle->setObjectName(QStringLiteral("moduleTitle"));
    QFont titleFont = pixelFont(QStringLiteral("Bookman Old Style"), 35);
    titleFont.setUnderline(true);
    moduleTitle->setFont(titleFont);
    setTextColour(moduleTitle, Qt::black);
    moduleTitle->move(57, 115);
    moduleTitle->adjustSize();

    label(Panel1, "lblVersao", QStringLiteral("v 1.0"), pixelFont(QStringLiteral("Tahoma"), 24), 373, 171);

    lblWindowsVersao = label(Panel1, "lblWindowsVersao", QString(), pixelFont(font().family(), 11), 0, 203);
    lblWindowsVersao->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColour(lblWindowsVersao, kNavy);
    // Places the empty label with its right edge at kWindowsVersionRight until FormCreate supplies
    // the real description.
    setWindowsDescription(QString());

    lblStatus = label(Panel1, "lblStatus", QStringLiteral("Status"), pixelFont(font().family(), 11), 12, 216);
    setTextColour(lblStatus, QColor(0, 255, 128));

    QLabel* creditsLabel = label(Panel1, "creditsLabel", kCredits, pixelFont(font().family(), 11), 12, 234);
    // Widened to 416 pixels with its height kept.
    creditsLabel->resize(416, creditsLabel->height());
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::setWindowsDescription(const QString& description)
{
    QString text = description;
    // QLabel breaks lines at "\n", so "A\r\nB" shows as two lines without a stray carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblWindowsVersao->setText(text);
    lblWindowsVersao->adjustSize();
    // The right edge stays fixed; e.g. a label 150 pixels wide moves to x 282.
    lblWindowsVersao->move(kWindowsVersionRight - lblWindowsVersao->width(), 203);
}

void TfrmSplash::FormCreate()
{
    const QString company = QString::fromStdString(
        settings::LeRegistro(settings::kSettingsKey, settings::kCompanyValue));
    // An empty or blank stored name keeps the placeholder visible.
    if (hasCompanyName(company)) {
        lblNomeEmpresa->setText(company);
        lblNomeEmpresa->adjustSize();
    }
    // Built from the current flags, so the stay-on-top hint set in the constructor is kept.
    setWindowFlags(captionlessFlags(windowFlags()));
    setWindowsDescription(QString::fromStdString(sysinfo::DescricaoWindows()));
}

void TfrmSplash::FormShow()
{
    // Centres only while the opens-centred mark set in the constructor is still on.
    if (toolkit::opensCentred(*this))
        toolkit::centreOnScreen(*this);
}

toolkit::TCloseAction TfrmSplash::FormClose(toolkit::TCloseAction)
{
    return toolkit::caFree;
}

} // namespace vorlu::forms
