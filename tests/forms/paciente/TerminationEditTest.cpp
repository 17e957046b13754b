// A termination signal while the record screen is editing a patient: the program ends as when
// its main window is freed, with no question asked and nothing of the edit written. Each test
// function ends the event loop for good, so CTest runs each one in a process of its own.

#include "RecordScreenFixture.h"
#include "app/StartupTestSupport.h"
#include "TestDatabase.h"

#include "app/Program.h"
#include "app/StartupSequence.h"
#include "app/TerminationWatch.h"
#include "forms/controls/IntegerEdit.h"
#include "forms/controls/TextEdit.h"
#include "forms/paciente/untPaciente.h"
#include "toolkit/Application.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

using namespace vorlu;
using namespace vorlu::testing::paciente;
using forms::frmPaciente;
using toolkit::VorluApplication;
using toolkit::testing::RecordingDialogs;

class TerminationEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalDropsTheEditInProgress();
    void signalEndsAnOpenMessageBox();

private:
    // The program's entry steps on the stored database; `inLoop` runs in the program's event
    // loop once the start-up sequence is over. Returns what Run() returned.
    int runProgram(std::function<void()> inLoop);
    // Loads patient 1, Alterar, a new name typed: the screen is editing.
    void startEditing();

    std::unique_ptr<vorlu::testing::TempSettings> settings_;
    std::unique_ptr<vorlu::testing::TempDatabase> database_;
    std::unique_ptr<Observer> observer_;
    std::unique_ptr<app::TerminationWatch> watch_;
    bool editing_ = false;
};

void TerminationEditTest::init()
{
    pinBrazilianLocale();
    settings_ = std::make_unique<vorlu::testing::TempSettings>();
    database_ = std::make_unique<vorlu::testing::TempDatabase>();
    observer_ = std::make_unique<Observer>(database_->location());
    observer_->insertPatient(1, "ANA SOUZA");
    vorlu::testing::storeText("CaminhoBD", database_->location());
    watch_ = std::make_unique<app::TerminationWatch>();
}

void TerminationEditTest::cleanup()
{
    watch_.reset();
    observer_.reset();
    database_.reset();
    settings_.reset();
}

int TerminationEditTest::runProgram(std::function<void()> inLoop)
{
    forms::TfrmPaciente* screen = app::prepareProgram(*VorluApplication::instance());
    app::startupSequenceOf(*screen).setSplashPause(std::chrono::milliseconds(0));
    app::startupSequenceOf(*screen).setPause([inLoop](std::chrono::milliseconds) { QTimer::singleShot(0, inLoop); });
    // A loop the signal did not end would run on for good.
    QTimer::singleShot(20000, [] { qFatal("the program outlived the signal"); });
    return VorluApplication::instance()->Run();
}

void TerminationEditTest::startEditing()
{
    forms::TfrmPaciente& s = *frmPaciente;
    typeInto(s.txtCodigo(), "1");
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    typeInto(s.txtNome(), "BEATRIZ LIMA");
    editing_ = s.btnConfirmar()->isEnabled() && s.txtNome()->text() == QStringLiteral("BEATRIZ LIMA");
}

void TerminationEditTest::signalDropsTheEditInProgress()
{
    RecordingDialogs dialogs;
    // Returning at all means the end was asked for: otherwise the loop would run on.
    QCOMPARE(runProgram([this] {
                 startEditing();
                 std::raise(SIGTERM);
             }),
             0);

    QVERIFY(editing_);
    QCOMPARE(watch_->exitCode(0), 128 + SIGTERM);
    QVERIFY(frmPaciente.isEmpty());
    QVERIFY(toolkit::TForm::forms().isEmpty());
    // Nobody is there to answer at logout.
    QVERIFY(dialogs.isEmpty());
    QCOMPARE(observer_->column(1, "PAC_NOM__"), std::string("ANA SOUZA"));
    // Nothing of the edit holds the row: another workstation changes it at once.
    observer_->exec("UPDATE PACIENTES SET PAC_NOM__ = 'CARLA DIAS' WHERE PAC_COD__ = 1");
    QCOMPARE(observer_->column(1, "PAC_NOM__"), std::string("CARLA DIAS"));
}

void TerminationEditTest::signalEndsAnOpenMessageBox()
{
    // The real message boxes: closing while editing shows one and waits in it.
    bool boxOpen = false;
    QCOMPARE(runProgram([&] {
                 startEditing();
                 QTimer::singleShot(0, [&] {
                     boxOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                     std::raise(SIGINT);
                 });
                 frmPaciente->close();
             }),
             0);

    QVERIFY(editing_);
    QVERIFY(boxOpen);
    QCOMPARE(watch_->exitCode(0), 128 + SIGINT);
    QVERIFY(toolkit::TForm::forms().isEmpty());
    QCOMPARE(observer_->column(1, "PAC_NOM__"), std::string("ANA SOUZA"));
}

VORLU_QTEST_MAIN(TerminationEditTest)
#include "TerminationEditTest.moc"
