// The record screen's shell: the window, the close rule in both modes, and its window placement
// on the real placement file in a temporary folder.

#include "app/ProgramSession.h"

#include "forms/startup/untBD.h"
#include "app/Program.h"
#include "app/StartupSequence.h"
#include "forms/paciente/untPaciente.h"
#include "forms/startup/untSplash.h"
#include "toolkit/Application.h"
#include "toolkit/testing/QtTestMain.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>

using namespace vorlu;
using forms::frmPaciente;
using forms::TfrmPaciente;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, so the
// later find checks simply report the text as absent.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The keys of the section, in file order.
QStringList sectionKeys(const std::string& ini, const std::string& section)
{
    QStringList keys;
    std::istringstream lines(ini);
    std::string line;
    bool inside = false;
    // A file with several headers of the same section collects keys from each of them, because any
    // header line sets or clears the flag afresh.
    while (std::getline(lines, line)) {
        // Drops a trailing carriage return so files written with CRLF line ends match the same way
        // as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('[')) {
            // Any header ends the section being read, so keys under a later section are not
            // counted.
            inside = line == "[" + section + "]";
            continue;
        }
        // Only lines holding '=' count, and the key is everything before the first '=' with no
        // trimming: "NormPos(1920x1080)=1,2,3,4" gives "NormPos(1920x1080)", and "Key = v" would
        // give "Key ".
        if (inside && line.find('=') != std::string::npos)
            keys << QString::fromStdString(line.substr(0, line.find('=')));
    }
    return keys;
}

// Rounds the primary screen's logical dots per inch, so 96.0 gives 96; the tests compare this with
// the PixelsPerInch value the placement file keeps.
int currentPixelsPerInch()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

// For a 1920x1080 primary screen this returns "(1920x1080)", the suffix the placement file appends
// to its per-screen position keys.
QString screenSuffix()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

} // namespace

// Each test starts with a fresh program session from init, and cleanup frees whatever record
// screen is left before that session is destroyed.
class PacienteTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAsDesigned();
    void closeInEditModeIsRefused();
    void closeInBrowseModeAsks_data();
    void closeInBrowseModeAsks();
    void placementRoundTrip();
    void placementOfAnotherPixelsPerInchIsNotApplied_data();
    void placementOfAnotherPixelsPerInchIsNotApplied();
    void unreadablePlacementFileIsSetAside_data();
    void unreadablePlacementFileIsSetAside();

private:
    // Creates the record screen and shows it started on the test database.
    TfrmPaciente& showScreen();

    // The session whose dialogs record every message and hand out queued answers, and whose
    // settings name the placement file.
    std::unique_ptr<testing::ProgramSession> session_;
};

void PacienteTest::init()
{
    // A new session per test, so recorded dialogs and queued answers never carry over from an
    // earlier test.
    session_ = std::make_unique<testing::ProgramSession>();
}

void PacienteTest::cleanup()
{
    // Tests that closed the screen with a Yes answer have already emptied the global, so Free runs
    // only when a form is still held.
    if (frmPaciente)
        frmPaciente->Free();
    // Runs the deletions queued by Free or by a close before the session is reset, so no form
    // outlives it.
    testing::flushDeferredDeletes();
    session_.reset();
}

TfrmPaciente& PacienteTest::showScreen()
{
    // ensure creates the form only when the global is empty, so a test that already called create
    // keeps the very same instance; windowAsDesigned checks this.
    frmPaciente.ensure();
    // A zero pause keeps the splash step from delaying the test.
    app::startupSequenceOf(*frmPaciente).setSplashPause(std::chrono::milliseconds(0));
    // A start-up that would end the program fails the test instead of exiting the test process.
    app::startupSequenceOf(*frmPaciente).setTerminate([] { QFAIL("the start-up ended the program"); });
    frmPaciente->show();
    // Lets deletions queued while showing run before the screen is handed back.
    testing::flushDeferredDeletes();
    return *frmPaciente;
}

void PacienteTest::windowAsDesigned()
{
    TfrmPaciente& screen = *frmPaciente.create();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Módulo Secretária - Cadastro e Manutenção de Pacientes"));
    // Size, minimum and maximum are all equal, so the window cannot be resized.
    QCOMPARE(screen.size(), QSize(792, 523));
    QCOMPARE(screen.minimumSize(), QSize(792, 523));
    QCOMPARE(screen.maximumSize(), QSize(792, 523));
    const Qt::WindowFlags flags = screen.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(screen.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(screen.Shape1()->geometry(), QRect(0, 0, 792, 523));
    QCOMPARE(screen.btnConfirmar()->geometry(), QRect(431, 480, 100, 33));
    QCOMPARE(screen.btnFechar()->geometry(), QRect(682, 480, 100, 33));

    // Created in browse mode, unconnected; creating it creates no other form.
    QVERIFY(!screen.btnConfirmar()->isEnabled());
    QVERIFY(screen.btnFechar()->isEnabled());
    QVERIFY(!screen.BancoDeDados.connected());
    QCOMPARE(screen.BancoDeDados.defaultTransaction(), &screen.Transacao);
    QVERIFY(!screen.Transacao.active());
    QCOMPARE(screen.DataServidor, 0.0);
    QVERIFY(screen.StreamFoto.empty());
    // Only the record screen is registered after creation, which shows that constructing it opens
    // no other form.
    QCOMPARE(toolkit::TForm::forms(), QList<toolkit::TForm*>{&screen});

    // The application title reaches the taskbar entry; the caption stays the window's own.
    showScreen();
    QCOMPARE(frmPaciente.get(), &screen);
    QCOMPARE(screen.windowIconText(), toolkit::VorluApplication::title());
    QCOMPARE(screen.windowTitle(), QStringLiteral("Módulo Secretária - Cadastro e Manutenção de Pacientes"));
}

void PacienteTest::closeInEditModeIsRefused()
{
    TfrmPaciente& screen = showScreen();
    // Passing true puts the screen in edit mode, which disables Fechar; the close box remains the
    // only way to ask for a close.
    screen.MudaEstadoCampos(true);
    QVERIFY(!screen.btnFechar()->isEnabled());
    screen.btnFechar()->click(); // disabled: does nothing
    QVERIFY(session_->dialogs.isEmpty());

    // Queues the answer for the single information message the refused close shows.
    session_->dialogs.answer(toolkit::mrOk);
    screen.close(); // the close box
    testing::flushDeferredDeletes();

    QVERIFY(frmPaciente);
    QVERIFY(screen.isVisible());
    QCOMPARE(session_->dialogs.count(), qsizetype(1));
    QCOMPARE(session_->dialogs.last().text, QStringLiteral("Impossível fechar a Janela com os Dados em Edição."));
    QCOMPARE(session_->dialogs.last().kind, toolkit::mtInformation);
    QCOMPARE(session_->dialogs.last().buttons, toolkit::TMsgDlgButtons(toolkit::mbOK));
    // Saved at the request, before the rule refused.
    QCOMPARE(sectionKeys(readFile(session_->settings.placementFile()), "TfrmPaciente"),
             (QStringList{"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" + screenSuffix(), "MinMaxPos",
                          "NormPos" + screenSuffix(), "NormPos", "Visible"}));
}

void PacienteTest::closeInBrowseModeAsks_data()
{
    // Both close paths, the close box and the Fechar button, must follow the same confirmation
    // rule.
    QTest::addColumn<bool>("throughFechar");
    QTest::newRow("close box") << false;
    QTest::newRow("Fechar") << true;
}

void PacienteTest::closeInBrowseModeAsks()
{
    QFETCH(bool, throughFechar);
    TfrmPaciente& screen = showScreen();
    auto requestClose = [&] {
        if (throughFechar)
            screen.btnFechar()->click();
        else
            screen.close();
        // Flushing after each request lets an accepted close finish deleting the form before
        // frmPaciente is checked.
        testing::flushDeferredDeletes();
    };

    // With No the screen stays open, yet the placement has already been saved, and it records
    // Visible=0.
    session_->dialogs.answer(toolkit::mrNo);
    requestClose();
    QVERIFY(frmPaciente);
    QVERIFY(screen.isVisible());
    QCOMPARE(session_->dialogs.count(), qsizetype(1));
    QCOMPARE(session_->dialogs.last().text, QStringLiteral("Tem certeza de que deseja encerrar o programa"));
    QCOMPARE(session_->dialogs.last().kind, toolkit::mtConfirmation);
    QCOMPARE(session_->dialogs.last().buttons, toolkit::mbYesNo);
    QVERIFY(readFile(session_->settings.placementFile()).find("Visible=0") != std::string::npos);

    // The second request asks again, making two dialogs in total, and the Yes answer closes the
    // screen and empties the global.
    session_->dialogs.answer(toolkit::mrYes);
    requestClose();
    QCOMPARE(session_->dialogs.count(), qsizetype(2));
    QVERIFY(frmPaciente.isEmpty());
}

void PacienteTest::placementRoundTrip()
{
    // Before the file exists: the designed position.
    frmPaciente.create();
    // Taken before the first show, while no placement file exists, so it is the position from the
    // design.
    const QPoint designed = frmPaciente->pos();
    TfrmPaciente& first = showScreen();
    QCOMPARE(first.pos(), designed);

    first.move(140, 90);
    // NormPos stores left, top, right and bottom, where right is left plus the frame width; for a
    // 792x523 frame the line reads "NormPos=140,90,932,613".
    const QRect frame = first.frameGeometry();
    session_->dialogs.answer(toolkit::mrYes);
    first.close();
    testing::flushDeferredDeletes();
    QVERIFY(frmPaciente.isEmpty());
    const std::string ini = readFile(session_->settings.placementFile());
    const std::string normal = QStringLiteral("NormPos=140,90,%1,%2")
                                   .arg(140 + frame.width())
                                   .arg(90 + frame.height())
                                   .toStdString();
    QVERIFY2(ini.find(normal) != std::string::npos, ini.c_str());
    QVERIFY2(ini.find("PixelsPerInch=" + std::to_string(currentPixelsPerInch())) != std::string::npos, ini.c_str());

    // Restored before the start-up handler runs: the splash pause already sees the position.
    QPoint duringStartup;
    frmPaciente.create();
    // The pause hook records the position while start-up runs, which proves the placement is
    // restored before then and not afterwards.
    app::startupSequenceOf(*frmPaciente).setPause([&](std::chrono::milliseconds) { duringStartup = frmPaciente->pos(); });
    TfrmPaciente& second = showScreen();
    QCOMPARE(duringStartup, QPoint(140, 90));
    QCOMPARE(second.pos(), QPoint(140, 90));
    QCOMPARE(second.size(), QSize(792, 523));
}

void PacienteTest::placementOfAnotherPixelsPerInchIsNotApplied_data()
{
    // The same pixels per inch restores the stored corner, while a value 24 higher leaves the
    // designed position in place.
    QTest::addColumn<int>("pixelsPerInchChange");
    QTest::addColumn<bool>("applied");
    QTest::newRow("same pixels per inch") << 0 << true;
    QTest::newRow("other pixels per inch") << 24 << false;
}

void PacienteTest::placementOfAnotherPixelsPerInchIsNotApplied()
{
    QFETCH(int, pixelsPerInchChange);
    QFETCH(bool, applied);
    // The folder may not exist yet in a fresh session, and writing the file needs it.
    std::filesystem::create_directories(session_->settings.placementFile().parent_path());
    // A stored size other than the form's own: a fixed-size form takes only left and top.
    std::ofstream(session_->settings.placementFile())
        << "[TfrmPaciente]\nFormVersion=0\nFlags=0\nShowCmd=1\nPixelsPerInch="
        << currentPixelsPerInch() + pixelsPerInchChange << "\nNormPos=300,200,1400,950\n";

    frmPaciente.create();
    const QPoint designed = frmPaciente->pos();
    TfrmPaciente& screen = showScreen();
    QCOMPARE(screen.pos(), applied ? QPoint(300, 200) : designed);
    QCOMPARE(screen.size(), QSize(792, 523));
}

void PacienteTest::unreadablePlacementFileIsSetAside_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a folder in its place") << true;
}

void PacienteTest::unreadablePlacementFileIsSetAside()
{
    QFETCH(bool, folder);
    // Root reads a file even without read permission, so the permission case cannot fail to read
    // there.
    if (!folder && !testing::permissionsBind())
        QSKIP("running as root: a file without read permission is still read");
    const std::filesystem::path file = session_->settings.placementFile();
    const std::string stored = "[TfrmPaciente]\nFormVersion=0\nShowCmd=1\nPixelsPerInch=" +
                               std::to_string(currentPixelsPerInch()) + "\nNormPos=300,200,1400,950\n";
    if (folder) {
        // A non-empty folder at the file's path, so the path exists but cannot be read as a file.
        std::filesystem::create_directories(file / "dentro");
    } else {
        testing::writeBytes(file, stored);
        // The file exists with the expected contents, but nobody may read it.
        std::filesystem::permissions(file, std::filesystem::perms::none);
    }

    frmPaciente.create();
    const QPoint designed = frmPaciente->pos();
    TfrmPaciente& screen = showScreen();

    // The designed place, and the user told once where the copy is.
    QCOMPARE(screen.pos(), designed);
    // Exactly one set-aside copy is made, and the warning names its path.
    const auto copies = testing::setAsideCopies(file);
    QCOMPARE(copies.size(), std::size_t(1));
    QCOMPARE(session_->dialogs.texts(),
             QStringList{"O arquivo de posições das janelas não pôde ser lido e foi guardado como " +
                         QString::fromStdString(copies.front().string()) + ". As janelas voltam às posições originais."});
    QCOMPARE(session_->dialogs.last().kind, toolkit::mtWarning);
    if (!folder) {
        // Restoring owner read on the copy lets the test show it kept the original bytes
        // unchanged.
        std::filesystem::permissions(copies.front(), std::filesystem::perms::owner_read);
        QCOMPARE(readFile(copies.front()), stored);
    }

    // Closing writes a fresh file, which the next start reads without a word.
    screen.move(140, 90);
    // Clears the start-up warning so the later empty check covers only the second start.
    session_->dialogs.clear();
    session_->dialogs.answer(toolkit::mrYes);
    screen.close();
    testing::flushDeferredDeletes();
    QVERIFY(frmPaciente.isEmpty());
    // The fresh file is written at the original path, which the setting aside has freed, whether a
    // file or a folder stood there.
    QVERIFY(readFile(file).find("[TfrmPaciente]") != std::string::npos);
    session_->dialogs.clear();
    // The global is empty after the close, so showScreen creates a new form that reads the fresh
    // file.
    TfrmPaciente& again = showScreen();
    QCOMPARE(again.pos(), QPoint(140, 90));
    QVERIFY(session_->dialogs.isEmpty());
}

VORLU_QTEST_MAIN(PacienteTest)
#include "PacienteTest.moc"
