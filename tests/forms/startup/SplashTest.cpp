// The splash on its own: the company area, the window style, its fixed layout and the system
// description's right edge.

#include "app/StartupTestSupport.h"

#include "forms/startup/untSplash.h"
#include "platform/Registry.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace vorlu;
using forms::frmSplash;
using forms::TfrmSplash;

// Each test runs against new temporary settings, and cleanup frees the splash before those
// settings are dropped.
class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void companyArea_data();
    void companyArea();
    void companyOfAnotherTypeFailsTheCreation();
    void flagsClearOnlyTheTitleBar();
    void windowIsFixedBorderlessOnTopCentred();
    void layoutAndTexts();
    void systemDescriptionKeepsItsRightEdge_data();
    void systemDescriptionKeepsItsRightEdge();

private:
    // Holds the temporary settings for the current test; storeText and storeNumber write the
    // Empresa value that the splash reads at creation.
    std::unique_ptr<testing::TempSettings> settings_;
};

void SplashTest::init()
{
    settings_ = std::make_unique<testing::TempSettings>();
}

void SplashTest::cleanup()
{
    if (frmSplash)
        frmSplash->Free();
    // Free only queues the deletion; the flush runs it, so the emptiness check holds.
    testing::flushDeferredDeletes();
    QVERIFY(frmSplash.isEmpty());
    settings_.reset();
}

void SplashTest::companyArea_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("shown");
    // Shown whenever there is no usable company name.
    const QString placeholder = QStringLiteral("{Usuário}\n{Empresa}");
    // No stored value at all, which differs from the next row, where an empty string is stored.
    QTest::newRow("no value") << false << QString() << placeholder;
    QTest::newRow("empty") << true << QString() << placeholder;
    // Blanks, tabs and line breaks alone count as no name.
    QTest::newRow("blanks and control characters") << true << QStringLiteral(" \t \r\n ") << placeholder;
    QTest::newRow("name") << true << QStringLiteral("Clínica Bem Nutrir") << QStringLiteral("Clínica Bem Nutrir");
    // A name with real text is shown verbatim; its surrounding blanks are not trimmed.
    QTest::newRow("leading and trailing blanks kept")
        << true << QStringLiteral("   Clínica Bem Nutrir  ") << QStringLiteral("   Clínica Bem Nutrir  ");
}

void SplashTest::companyArea()
{
    QFETCH(bool, stored);
    QFETCH(QString, company);
    QFETCH(QString, shown);
    if (stored)
        testing::storeText("Empresa", company.toStdString());
    frmSplash.ensure();
    QCOMPARE(frmSplash->lblNomeEmpresa->text(), shown);
    // The company area keeps its place whatever text it holds.
    QCOMPARE(frmSplash->lblNomeEmpresa->pos(), QPoint(12, 90));
}

void SplashTest::companyOfAnotherTypeFailsTheCreation()
{
    // A number where text is expected makes creation throw, so no splash is left behind.
    testing::storeNumber("Empresa", 7);
    const int formsBefore = int(toolkit::TForm::forms().size());
    try {
        frmSplash.ensure();
        QFAIL("the splash was created");
    } catch (const platform::RegistryTypeError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Tipo de dados inválido para 'Empresa'"));
    }
    QVERIFY(frmSplash.isEmpty());
    // The failed construction leaves no partly built form registered.
    QCOMPARE(int(toolkit::TForm::forms().size()), formsBefore);
}

void SplashTest::flagsClearOnlyTheTitleBar()
{
    // Clears the title and close hints, adds frameless, and keeps stays-on-top together with the
    // plain window type.
    const Qt::WindowFlags flags = forms::captionlessFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    // The mask isolates the window type bits, which must still say Window.
    QCOMPARE(Qt::WindowType(int(flags & Qt::WindowType_Mask)), Qt::Window);
}

void SplashTest::windowIsFixedBorderlessOnTopCentred()
{
    frmSplash.ensure();
    TfrmSplash& splash = *frmSplash;
    QCOMPARE(splash.size(), QSize(455, 256));
    // Equal minimum and maximum sizes fix the splash at 455x256.
    QCOMPARE(splash.minimumSize(), splash.maximumSize());
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!splash.windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);

    // Every font in pixels: the layout does not follow the screen's pixels per inch.
    for (QLabel* label : splash.findChildren<QLabel*>())
        QVERIFY2(label->font().pixelSize() > 0, qPrintable(label->objectName()));

    splash.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A tolerance of one pixel, because the odd width of 455 cannot be centred exactly.
    QVERIFY(std::abs(splash.frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(std::abs(splash.frameGeometry().center().y() - area.center().y()) <= 1);
    QCOMPARE(splash.size(), QSize(455, 256));
    splash.close();
}

void SplashTest::layoutAndTexts()
{
    frmSplash.ensure();
    TfrmSplash& splash = *frmSplash;
    const auto* Panel1 = splash.findChild<QFrame*>(QStringLiteral("Panel1"));
    const auto* Image1 = splash.findChild<QWidget*>(QStringLiteral("Image1"));
    const auto* Label1 = splash.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* Label2 = splash.findChild<QLabel*>(QStringLiteral("Label2"));
    const auto* moduleTitle = splash.findChild<QLabel*>(QStringLiteral("moduleTitle"));
    const auto* lblVersao = splash.findChild<QLabel*>(QStringLiteral("lblVersao"));
    const auto* creditsLabel = splash.findChild<QLabel*>(QStringLiteral("creditsLabel"));
    QVERIFY(Panel1 && Image1 && Label1 && Label2 && moduleTitle && lblVersao && creditsLabel);
    QCOMPARE(Panel1->geometry(), QRect(0, 0, 455, 256));
    QCOMPARE(Panel1->frameShape(), QFrame::Box);
    QCOMPARE(Panel1->frameShadow(), QFrame::Plain);
    QCOMPARE(Panel1->palette().color(QPalette::Window), QColor(Qt::white));
    // The picture extends past the panel on every side, and the panel clips it.
    QCOMPARE(Image1->geometry(), QRect(-36, -25, 785, 473));
    // The picture must load from the application's resources.
    QVERIFY(!QPixmap(QStringLiteral(":/pictures/splash.png")).isNull());

    QCOMPARE(Label1->text(), QStringLiteral("Sistema para Elaboração de Plano Alimentar"));
    QCOMPARE(Label1->geometry(), QRect(18, 7, 417, 32));
    QCOMPARE(Label1->font().pixelSize(), 19);
    QVERIFY(Label1->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(Label2->text(),
             QStringLiteral("Base para o Desenvolvimento do Programa\nGUIA ALIMENTAR PARA A POPULAÇÃO BRASILEIRA"));
    QCOMPARE(Label2->pos(), QPoint(46, 29));
    QCOMPARE(Label2->font().pixelSize(), 13);
    QCOMPARE(splash.lblNomeEmpresa->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    QCOMPARE(moduleTitle->text(), QStringLiteral("Módulo Secretária"));
    QCOMPARE(moduleTitle->pos(), QPoint(57, 115));
    QCOMPARE(moduleTitle->font().pixelSize(), 35);
    QVERIFY(moduleTitle->font().bold() && moduleTitle->font().underline());
    QCOMPARE(lblVersao->text(), QStringLiteral("v 1.0"));
    QCOMPARE(lblVersao->pos(), QPoint(373, 171));
    QCOMPARE(lblVersao->font().pixelSize(), 24);
    QCOMPARE(splash.lblStatus->text(), QStringLiteral("Status"));
    QCOMPARE(splash.lblStatus->pos(), QPoint(12, 216));
    QCOMPARE(splash.lblStatus->palette().color(QPalette::WindowText), QColor(0, 255, 128));
    QCOMPARE(creditsLabel->geometry().topLeft(), QPoint(12, 234));
    QCOMPARE(creditsLabel->width(), 416);
    QVERIFY(!creditsLabel->text().isEmpty());
    QVERIFY(!creditsLabel->text().contains(QLatin1Char('\n')));
    // The credits fit on one line within the 416-pixel width.
    QVERIFY(creditsLabel->fontMetrics().horizontalAdvance(creditsLabel->text()) <= 416);

    // Filled at creation with the running system's own description, never a Windows name
    // this system does not run.
    QVERIFY(!splash.lblWindowsVersao->text().isEmpty());
#ifndef _WIN32
    QVERIFY(!splash.lblWindowsVersao->text().contains(QStringLiteral("Microsoft Windows")));
#endif
}

// One description fits on a single line, while the other carries its service pack after a CRLF.
void SplashTest::systemDescriptionKeepsItsRightEdge_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << QStringLiteral("Microsoft Windows 2000 Server 5.00.2195 Server Advanced Server") << 1;
    QTest::newRow("service pack on a second line")
        << QStringLiteral("Microsoft Windows XP 5.01.2600\r\nService Pack 3 Professional Personal") << 2;
}

void SplashTest::systemDescriptionKeepsItsRightEdge()
{
    QFETCH(QString, description);
    QFETCH(int, lines);
    frmSplash.ensure();
    QLabel* label = frmSplash->lblWindowsVersao;
    // Sets a one-character text first to measure the height of a single line.
    frmSplash->setWindowsDescription(QStringLiteral("x"));
    const int oneLineHeight = label->height();
    frmSplash->setWindowsDescription(description);

    // Whatever the width, the right edge stays at 432, so a longer text grows the label leftward.
    QCOMPARE(label->geometry().x() + label->width(), 432);
    QCOMPARE(label->y(), 203);
    QVERIFY(label->alignment().testFlag(Qt::AlignRight));
    QCOMPARE(label->text().count(QLatin1Char('\n')) + 1, lines);
    // CRLF becomes a single line feed, so the lines count one per newline.
    QVERIFY(!label->text().contains(QLatin1Char('\r')));
    QVERIFY(label->height() >= oneLineHeight * lines);
    // The label is at least as wide as the first line of the description.
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(description.section(QStringLiteral("\r\n"), 0, 0)));
}

VORLU_QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
