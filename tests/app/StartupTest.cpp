// The record screen's start-up handler and its failure road, on real embedded databases and a
// settings store in a temporary folder. The end of the program is recorded instead of
// stopping the loop (ProgramTest covers the real end).

#include "app/StartupTestSupport.h"
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "data/ServerClock.h"
#include "data/Transaction.h"
#include "forms/startup/untBD.h"
#include "app/Program.h"
#include "app/StartupSequence.h"
#include "forms/paciente/untPaciente.h"
#include "forms/startup/untSplash.h"
#include "settings/Registro.h"
#include "toolkit/testing/ModalDriver.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

using namespace vorlu;
using namespace std::chrono_literals;
using forms::frmBD;
using forms::frmPaciente;
using forms::frmSplash;
using forms::TfrmBD;
using toolkit::MessageSource;
using toolkit::testing::RecordingDialogs;
using toolkit::testing::whenModalOpens;

namespace {

// Texts the tests compare against what the program shows, so a wording change in the program must
// be repeated here.
const QString kSuccess =
    QStringLiteral("O caminho do Banco de Dados foi Configurado com Sucesso, entre novamente no Programa para Utilizá-lo");
const QString kFailureTitle = QStringLiteral("A conexão com o Banco de Dados não foi Estabelecida.");
const QString kFailureText =
    QStringLiteral("Por favor verifique se o caminho foi Informado Corretamente e se a porta TCPIP 3050 esta Liberada no Servidor.");

// What the location dialog looked like when it opened, and what became of it.
struct DialogVisit {
    // Set only when the location dialog itself opened; other modal windows do not count.
    bool opened = false;
    // The location field's text as the dialog opened, before `act` typed anything.
    QString field;
};

// Answers the location dialog once it opens: `act` types and clicks; the dialog is cancelled
// afterwards if it is still waiting, so a failing test never hangs.
void onLocationDialog(DialogVisit& visit, std::function<void(TfrmBD&)> act)
{
    // Captures `visit` by reference, so the DialogVisit must outlive the modal wait; the test
    // keeps it on its own stack across show().
    whenModalOpens([&visit, act = std::move(act)](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmBD*>(modal);
        // Any other modal window is closed at once so it cannot block the start-up waiting for an
        // answer.
        if (!dialog) {
            modal->close();
            return;
        }
        visit.opened = true;
        visit.field = dialog->txtCaminho->text();
        act(*dialog);
        // If `act` left the dialog without a result, Nao is clicked so the modal wait ends and the
        // test can finish.
        if (dialog->ModalResult() == toolkit::mrNone)
            dialog->Nao->click();
    });
}

// Fills the location field and presses Sim, which tests the location; the dialog stays open when
// the test fails.
void type(TfrmBD& dialog, const QString& text)
{
    dialog.txtCaminho->setText(text);
    dialog.Sim->click();
}

// Only boxes raised as system message boxes, each as "title | text" so one comparison checks both.
QStringList systemBoxes(const RecordingDialogs& dialogs)
{
    QStringList boxes;
    for (const auto& box : dialogs.messages()) {
        if (box.source == MessageSource::SystemMessageBox)
            boxes << box.title + " | " + box.text;
    }
    return boxes;
}

// Everything else: the program's own message dialogs and error-report boxes.
QStringList otherBoxes(const RecordingDialogs& dialogs)
{
    QStringList boxes;
    for (const auto& box : dialogs.messages()) {
        if (box.source != MessageSource::SystemMessageBox)
            boxes << box.title + " | " + box.text;
    }
    return boxes;
}

// The file's bytes; nullopt when it does not exist.
std::optional<std::string> fileContent(const std::filesystem::path& file)
{
    // Returning nullopt for a missing file lets a test compare "no file before" with "no file
    // after".
    if (!std::filesystem::exists(file))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opens its own connection to read the server's clock independently of the record screen; the
// transaction and query are bound before the database name is set and the connection opened.
data::DateTime serverClock(const std::string& location)
{
    data::Connection connection;
    data::Transaction transaction(connection);
    data::Query query(connection, transaction);
    connection.setDatabaseName(location);
    connection.open();
    return data::readServerClock(query);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunAsksAndSavesTheLocation();
    void failedLocationIsShownAndCancelLeavesEverything_data();
    void failedLocationIsShownAndCancelLeavesEverything();
    void blanksAreTestedAndSavedAsTyped();
    void failedAttemptsThenAGoodOne();
    void successfulStartShowsTheSplash();
    void dataServidorIsTheServersClockNotTheWorkstations();
    void locationOfAnotherTypeGoesToTheErrorReport();
    void splashFailureTakesTheFailureRoad();
    void failureAfterConfirmationStopsTheRoad();
    void unreadableSettingsFileIsSetAsideAndTheStartIsAFirstRun_data();
    void unreadableSettingsFileIsSetAsideAndTheStartIsAFirstRun();
    void pauseProcessesNoMessages();

private:
    // Only valid between createScreen() and the screen's Free(); frmPaciente reads empty
    // afterwards.
    forms::TfrmPaciente& screen() { return *frmPaciente; }
    void createScreen();

    std::unique_ptr<testing::TempSettings> settings_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    // Every pause the start-up asked for, in order; the pause itself is not taken.
    std::vector<std::chrono::milliseconds> pauses_;
    // Run inside each recorded pause, so a test can inspect the splash while it is up.
    std::function<void()> duringPause_;
    // Counts requests to end the program; the event loop is never actually stopped.
    int terminations_ = 0;
    std::optional<QByteArray> previousTz_;
};

// Fresh settings and dialogs come first so the screen created last sees this test's settings.
void StartupTest::init()
{
    settings_ = std::make_unique<testing::TempSettings>();
    dialogs_ = std::make_unique<RecordingDialogs>();
    pauses_.clear();
    duringPause_ = nullptr;
    terminations_ = 0;
    createScreen();
}

// Replaces the splash pause and the program's end with recorders before any show, so show()
// returns to the test instead of sleeping or quitting.
void StartupTest::createScreen()
{
    frmPaciente.create();
    app::startupSequenceOf(screen()).setPause([this](std::chrono::milliseconds duration) {
        pauses_.push_back(duration);
        if (duringPause_)
            duringPause_();
    });
    app::startupSequenceOf(screen()).setTerminate([this] { ++terminations_; });
}

void StartupTest::cleanup()
{
    // A modal driver whose window never opened must not act on the next test's window.
    for (QTimer* driver : qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        delete driver;
    // A test may already have freed the screen.
    if (frmPaciente)
        frmPaciente->Free();
    // Forms released with deferred deletion are only gone after this, so the checks below would
    // fail without it.
    testing::flushDeferredDeletes();
    // Neither the location dialog nor the splash may outlive a test.
    QVERIFY(frmBD.isEmpty());
    QVERIFY(frmSplash.isEmpty());
    dialogs_.reset();
    settings_.reset();
}

// First run: no settings key, an empty field, a working location typed, so it is saved, a success
// box shown and the program asked to end.
void StartupTest::firstRunAsksAndSavesTheLocation()
{
    testing::TempDatabase database;
    QVERIFY(!testing::settingsKeyExists());

    DialogVisit visit;
    onLocationDialog(visit, [&](TfrmBD& dialog) { type(dialog, QString::fromStdString(database.location())); });
    screen().show();

    QVERIFY(visit.opened);
    QCOMPARE(visit.field, QString());
    QCOMPARE(testing::storedText("CaminhoBD"), std::optional(database.location()));
    QCOMPARE(otherBoxes(*dialogs_), QStringList{"Atenção | " + kSuccess});
    QCOMPARE(dialogs_->last().kind, toolkit::mtWarning);
    QCOMPARE(dialogs_->last().buttons, toolkit::TMsgDlgButtons(toolkit::mbOK));
    QCOMPARE(terminations_, 1);
    QVERIFY(screen().BancoDeDados.connected());
    QCOMPARE(screen().BancoDeDados.databaseName(), database.location());
    // The first-run road ends the program after the success box, so the splash pause is never
    // reached.
    QVERIFY(pauses_.empty()); // no splash on this road
}

void StartupTest::failedLocationIsShownAndCancelLeavesEverything_data()
{
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<QString>("location");
    // No key at all: the dialog opens with an empty field.
    QTest::newRow("no settings key") << false << QString();
    // A stored path that cannot be opened.
    QTest::newRow("refused location") << true << QStringLiteral("/nenhuma/pasta/banco.fdb");
    // A marker, replaced in the test by a real file holding no database.
    QTest::newRow("not a database") << true << QStringLiteral("__FILE__");
}

void StartupTest::failedLocationIsShownAndCancelLeavesEverything()
{
    QFETCH(bool, keyExists);
    QFETCH(QString, location);
    if (location == "__FILE__") {
        // A file that exists but holds no database.
        location = QString::fromStdString((settings_->registryFile().parent_path().parent_path() / "texto.fdb").string());
        std::ofstream(location.toStdString()) << "not a database\n";
    }
    if (keyExists)
        testing::storeText("CaminhoBD", location.toStdString());
    // Snapshot of the settings file so the test can prove Cancel wrote nothing, not even the same
    // content.
    const std::optional<std::string> fileBefore = fileContent(settings_->registryFile());

    DialogVisit visit;
    onLocationDialog(visit, [](TfrmBD& dialog) { dialog.Nao->click(); });
    screen().show();

    QVERIFY(visit.opened);
    // The dialog offers what was stored, or an empty text when no key existed.
    QCOMPARE(visit.field, location);
    QVERIFY(dialogs_->isEmpty());
    QCOMPARE(terminations_, 1);
    QVERIFY(!screen().BancoDeDados.connected());
    QCOMPARE(testing::settingsKeyExists(), keyExists);
    if (keyExists)
        QCOMPARE(testing::storedText("CaminhoBD"), std::optional(location.toStdString()));
    // Byte-for-byte equal, or still missing when it was missing before.
    QVERIFY(fileContent(settings_->registryFile()) == fileBefore);
}

void StartupTest::blanksAreTestedAndSavedAsTyped()
{
    testing::TempDatabase database;
    // Leading and trailing blanks around a valid location: the connection is tried and the key
    // saved without trimming.
    const QString typed = "  " + QString::fromStdString(database.location()) + "   ";
    DialogVisit visit;
    onLocationDialog(visit, [&](TfrmBD& dialog) { type(dialog, typed); });
    screen().show();

    QVERIFY(visit.opened);
    QCOMPARE(testing::storedText("CaminhoBD"), std::optional(typed.toStdString()));
    QCOMPARE(screen().BancoDeDados.databaseName(), typed.toStdString());
    QCOMPARE(otherBoxes(*dialogs_), QStringList{"Atenção | " + kSuccess});
    // A location that works with its blanks raises no failure box.
    QVERIFY(systemBoxes(*dialogs_).isEmpty());
}

void StartupTest::failedAttemptsThenAGoodOne()
{
    testing::TempDatabase database;
    // A refused location is stored, so the dialog opens on it.
    testing::storeText("CaminhoBD", "/nenhuma/pasta/banco.fdb");
    QStringList boxesAfterEachAttempt;
    bool stayedOpen = true;
    DialogVisit visit;
    onLocationDialog(visit, [&](TfrmBD& dialog) {
        // Three locations that each fail to connect; each must leave the dialog open with the
        // typed text unchanged.
        for (const QString& attempt : {QString(), QStringLiteral("/nenhuma/pasta/banco.fdb"),
                                       QStringLiteral("127.0.0.1/1:/banco.fdb")}) {
            type(dialog, attempt);
            // Recorded after each attempt so a count of 1, 2, 3 proves exactly one failure box per
            // attempt.
            boxesAfterEachAttempt << QString::number(systemBoxes(*dialogs_).size());
            stayedOpen = stayedOpen && dialog.ModalResult() == toolkit::mrNone && dialog.txtCaminho->text() == attempt;
        }
        // The fourth, working location ends the dialog the normal way.
        type(dialog, QString::fromStdString(database.location()));
    });
    screen().show();

    QVERIFY(visit.opened);
    QCOMPARE(boxesAfterEachAttempt, (QStringList{"1", "2", "3"}));
    QVERIFY(stayedOpen);
    const QString box = kFailureTitle + " | " + kFailureText;
    QCOMPARE(systemBoxes(*dialogs_), (QStringList{box, box, box}));
    for (const auto& request : dialogs_->messages()) {
        if (request.source != MessageSource::SystemMessageBox)
            continue;
        QCOMPARE(request.kind, toolkit::mtError);
        QCOMPARE(request.buttons, toolkit::TMsgDlgButtons(toolkit::mbOK));
        // The failure boxes have no owner window.
        QVERIFY(request.owner.isNull());
    }
    QCOMPARE(otherBoxes(*dialogs_), QStringList{"Atenção | " + kSuccess});
    QCOMPARE(testing::storedText("CaminhoBD"), std::optional(database.location()));
    QCOMPARE(terminations_, 1);
}

void StartupTest::successfulStartShowsTheSplash()
{
    testing::TempDatabase database;
    testing::storeText("CaminhoBD", database.location());

    // What the splash looked like during the pause, copied out because the splash is gone by the
    // time show() returns.
    struct {
        bool exists = false, visible = false, exposed = false, onTop = false;
        QString status;
        bool screenConnected = false;
    } seen;
    duringPause_ = [&] {
        seen.exists = bool(frmSplash);
        if (!frmSplash)
            return;
        seen.visible = frmSplash->isVisible();
        // Exposed means the window system has drawn it, not only that Qt marked it visible.
        seen.exposed = frmSplash->windowHandle() && frmSplash->windowHandle()->isExposed();
        seen.onTop = frmSplash->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.status = frmSplash->lblStatus->text();
        seen.screenConnected = screen().BancoDeDados.connected();
    };
    const double before = testing::workstationNow();
    screen().show();
    const double after = testing::workstationNow();

    // Exactly one pause, of two seconds, on the successful road.
    QCOMPARE(pauses_, std::vector{std::chrono::milliseconds(2000)});
    QVERIFY(seen.exists);
    QVERIFY(seen.visible);
    QVERIFY(seen.exposed); // pending messages were processed before the pause
    QVERIFY(seen.onTop);
    QCOMPARE(seen.status, QStringLiteral("Conectando ao Banco de Dados..."));
    QVERIFY(seen.screenConnected);

    // Shown, connected, in browse mode; the splash closed itself.
    QVERIFY(screen().isVisible());
    QVERIFY(screen().BancoDeDados.connected());
    QVERIFY(!screen().btnConfirmar()->isEnabled());
    QVERIFY(screen().btnFechar()->isEnabled());
    QVERIFY(dialogs_->isEmpty());
    QCOMPARE(terminations_, 0);
    QVERIFY(frmBD.isEmpty());
    // The splash freed itself with deferred deletion, so it only reads empty after the flush.
    testing::flushDeferredDeletes();
    QVERIFY(frmSplash.isEmpty());
    // The embedded engine shares this machine's clock: only a sanity check here.
    QVERIFY(screen().DataServidor >= before - 2.0 / 86400 && screen().DataServidor <= after + 2.0 / 86400);
    // The clock statement started the one transaction and left its result open.
    QVERIFY(screen().Transacao.active());
    QVERIFY(screen().store().qryAuxiliar.active());
}

void StartupTest::dataServidorIsTheServersClockNotTheWorkstations()
{
    // Needs a separate server with its own clock; an embedded engine would share the test's clock.
    if (!testing::TestServer::available()) {
        if (testing::TestServer::required())
            QFAIL("VORLU_REQUIRE_SERVER is set but VORLU_TEST_SERVER is not");
        QSKIP("no loopback Firebird server (VORLU_TEST_SERVER)");
    }
    testing::ServerDatabase database;
    testing::storeText("CaminhoBD", database.location());

    // Put this workstation's clock twelve hours away from the server's: the server keeps the
    // time zone it was started in, TZ moves only this process's local time.
    const std::optional<QByteArray> previousTz =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    // Converts the Unix time to the same day-count scale as the server clock, takes the difference
    // and rounds it to whole hours, giving the server's offset from UTC.
    const double serverOffsetHours =
        std::round((serverClock(database.location()) - (double(std::time(nullptr)) / 86400.0 + 25569.0)) * 24.0);
    // Chooses an offset twelve hours away that stays within -12..+12: server -3 gives +9, server
    // +2 gives -10, server 0 gives +12.
    const int workstationOffset = int(serverOffsetHours) <= 0 ? int(serverOffsetHours) + 12 : int(serverOffsetHours) - 12;
    // POSIX writes the offset west of Greenwich: "WKS-5" is five hours ahead of UTC.
    const QByteArray tz = "WKS" + QByteArray(workstationOffset >= 0 ? "-" : "+") + QByteArray::number(std::abs(workstationOffset));
    qputenv("TZ", tz);
    // Restores TZ, or removes it if it was unset, and reloads the zone even when a check fails and
    // the test returns early.
    auto restoreTz = qScopeGuard([&] {
        if (previousTz)
            qputenv("TZ", *previousTz);
        else
            qunsetenv("TZ");
        testing::reloadTimeZone();
    });
    // Changing TZ alone does not move local time in this process until the zone is reloaded.
    testing::reloadTimeZone();

    const double serverBefore = serverClock(database.location());
    const double workstation = testing::workstationNow();
    // Without a gap larger than six hours the test could not tell the two clocks apart.
    QVERIFY2(std::abs(workstation - serverBefore) > 6.0 / 24, "the workstation's clock could not be set apart");
    screen().show();
    const double serverAfter = serverClock(database.location());

    QVERIFY(screen().BancoDeDados.connected());
    QCOMPARE(pauses_.size(), std::size_t(1));
    const double second = 1.0 / 86400;
    // DataServidor must lie between two server readings taken around the show, with a second of
    // slack each side.
    QVERIFY(screen().DataServidor >= serverBefore - second);
    QVERIFY(screen().DataServidor <= serverAfter + second);
    // Still far from the workstation's clock, so the value cannot have come from it.
    QVERIFY(std::abs(screen().DataServidor - testing::workstationNow()) > 6.0 / 24);
    // A timestamp, not a date: the time of day is kept.
    QVERIFY(screen().DataServidor != std::floor(screen().DataServidor));
}

void StartupTest::locationOfAnotherTypeGoesToTheErrorReport()
{
    // A number where text is expected: the start-up fails while reading the key, before any
    // dialog.
    testing::storeNumber("CaminhoBD", 3050);
    DialogVisit visit;
    onLocationDialog(visit, [](TfrmBD& dialog) { dialog.Nao->click(); });
    screen().show();

    QVERIFY(!visit.opened);
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs_->last().title, QStringLiteral("Vorlu - Módulo Secretária"));
    // Its last character sorts below the full stop, so none is appended.
    QCOMPARE(dialogs_->last().text, QStringLiteral("Tipo de dados inválido para 'CaminhoBD'"));
    QCOMPARE(terminations_, 0);
    QVERIFY(pauses_.empty());
    QVERIFY(!screen().BancoDeDados.connected());
    // Unlike the other failures, this one shows the screen and neither ends the program nor opens
    // the dialog.
    QVERIFY(screen().isVisible()); // shown without a connection
}

void StartupTest::splashFailureTakesTheFailureRoad()
{
    testing::TempDatabase database;
    testing::storeText("CaminhoBD", database.location());
    // The Empresa value stored as a number is what sets this start apart from
    // successfulStartShowsTheSplash.
    testing::storeNumber("Empresa", 1);

    DialogVisit visit;
    onLocationDialog(visit, [](TfrmBD& dialog) { dialog.Sim->click(); });
    screen().show();

    // Connected and clock read, then the splash failed: the very location is offered again.
    QVERIFY(visit.opened);
    QCOMPARE(visit.field, QString::fromStdString(database.location()));
    // The splash failed before any pause was taken.
    QVERIFY(pauses_.empty());
    QCOMPARE(otherBoxes(*dialogs_), QStringList{"Atenção | " + kSuccess});
    QCOMPARE(terminations_, 1);
    QVERIFY(screen().BancoDeDados.connected());
    QCOMPARE(testing::storedText("CaminhoBD"), std::optional(database.location()));
}

void StartupTest::failureAfterConfirmationStopsTheRoad()
{
    testing::TempDatabase database;
    DialogVisit visit;
    // Not a valid registry export, so the next save cannot read it back.
    std::string brokenFile = "this is no registry export\n";
    onLocationDialog(visit, [&](TfrmBD& dialog) {
        // The settings store breaks while the dialog is open: saving the location fails.
        std::filesystem::create_directories(settings_->registryFile().parent_path());
        // Written from inside the dialog, after the start-up has read its settings, so only the
        // save of the confirmed location meets the broken file.
        std::ofstream(settings_->registryFile(), std::ios::trunc) << brokenFile;
        type(dialog, QString::fromStdString(database.location()));
    });
    screen().show();

    QVERIFY(visit.opened);
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QCOMPARE(terminations_, 0); // the program is not ended, no success message
    QVERIFY(!screen().BancoDeDados.connected());
    // The failed save leaves the broken file as it was rather than replacing it.
    QCOMPARE(fileContent(settings_->registryFile()), std::optional(brokenFile));
}

void StartupTest::unreadableSettingsFileIsSetAsideAndTheStartIsAFirstRun_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QByteArray>("bytes");
    // Bytes that are no text at all.
    QTest::newRow("binary garbage") << "write" << QByteArray("\x7f" "ELF\x02\x01\x00\x00\xff\xfe\x00\x9c\x01", 13);
    // A valid start cut off in the middle of a value.
    QTest::newRow("half-written") << "write"
                                  << QByteArray("Windows Registry Editor Version 5.00\n\n"
                                                "[HKEY_CURRENT_USER\\SOFTWARE\\Vorlu\\Vorlu10]\n"
                                                "\"CaminhoBD\"=\"servidor:/dados/VOR");
    // No header line and an unquoted key and value.
    QTest::newRow("edited by hand") << "write"
                                    << QByteArray("[HKEY_CURRENT_USER\\SOFTWARE\\Vorlu\\Vorlu10]\n"
                                                  "CaminhoBD=/dados/VORLU.FDB\n");
    // Valid content, but the file cannot be opened for reading.
    QTest::newRow("no read permission") << "chmod"
                                        << QByteArray("Windows Registry Editor Version 5.00\n\n");
    // A directory with content where the file should be, so it cannot be opened as a file.
    QTest::newRow("a folder in its place") << "folder" << QByteArray();
}

void StartupTest::unreadableSettingsFileIsSetAsideAndTheStartIsAFirstRun()
{
    QFETCH(QString, spoil);
    QFETCH(QByteArray, bytes);
    // Root reads files regardless of their permission bits, so this row cannot fail the read
    // there.
    if (spoil == "chmod" && !testing::permissionsBind())
        QSKIP("running as root: a file without read permission is still read");
    const std::filesystem::path file = settings_->registryFile();
    if (spoil == "folder") {
        std::filesystem::create_directories(file / "dentro");
    } else {
        testing::writeBytes(file, bytes.toStdString());
        if (spoil == "chmod")
            std::filesystem::permissions(file, std::filesystem::perms::none);
    }

    testing::TempDatabase database;
    QStringList boxesWhenTheDialogOpened;
    DialogVisit visit;
    onLocationDialog(visit, [&](TfrmBD& dialog) {
        // Captured when the dialog opens, to prove the set-aside notice came before it.
        boxesWhenTheDialogOpened = otherBoxes(*dialogs_);
        type(dialog, QString::fromStdString(database.location()));
    });
    screen().show();

    // Kept aside beside it, bytes and all, and named to the user once, before the dialog.
    const auto copies = testing::setAsideCopies(file);
    QCOMPARE(copies.size(), std::size_t(1));
    if (spoil == "folder") {
        QVERIFY(std::filesystem::is_directory(copies.front() / "dentro"));
    } else {
        // The copy keeps the original's missing permissions; read permission is given back so its
        // content can be compared.
        std::filesystem::permissions(copies.front(), std::filesystem::perms::owner_read);
        QCOMPARE(fileContent(copies.front()), std::optional(bytes.toStdString()));
    }
    // Exactly one notice, and it names the copy's path.
    QCOMPARE(boxesWhenTheDialogOpened.size(), 1);
    QCOMPARE(boxesWhenTheDialogOpened.front(),
             "Atenção | O arquivo de configurações não pôde ser lido e foi guardado como " +
                 QString::fromStdString(copies.front().string()) + ". Informe novamente o caminho do Banco de Dados.");
    QCOMPARE(dialogs_->messages().front().kind, toolkit::mtWarning);

    // Then a first run: an empty location offered, and a fresh file holding the confirmed one.
    QVERIFY(visit.opened);
    QCOMPARE(visit.field, QString());
    QCOMPARE(testing::storedText("CaminhoBD"), std::optional(database.location()));
    QCOMPARE(otherBoxes(*dialogs_).size(), 2);
    QCOMPARE(otherBoxes(*dialogs_).back(), "Atenção | " + kSuccess);
    QCOMPARE(terminations_, 1);

    // The next start reads the fresh file and says nothing of the copy.
    frmPaciente->Free();
    testing::flushDeferredDeletes();
    dialogs_->clear();
    createScreen();
    screen().show();
    QVERIFY(dialogs_->isEmpty());
    QVERIFY(screen().BancoDeDados.connected());
    QCOMPARE(testing::setAsideCopies(file).size(), std::size_t(1));
}

// The queued call must not run during the pause; it runs only once events are processed explicitly
// afterwards.
void StartupTest::pauseProcessesNoMessages()
{
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    const auto start = std::chrono::steady_clock::now();
    app::sleepWithoutMessages(30ms);
    // The pause really waits at least its length.
    QVERIFY(std::chrono::steady_clock::now() - start >= 30ms);
    QVERIFY(!ran);
    QCoreApplication::processEvents();
    QVERIFY(ran);
}

VORLU_QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
