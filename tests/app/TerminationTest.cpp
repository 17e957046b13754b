// The real program, started as a desktop session starts it, ended by the signals a logout, a
// service manager, kill, timeout or a terminal send: it must end promptly and cleanly, with
// 128 + the signal's number, also after the database engine has been loaded and while a modal
// wait is open.

#include "app/StartupTestSupport.h"
#include "TestDatabase.h"

#include "data/Connection.h"
#include "toolkit/testing/QtTestMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

#include <signal.h>

using namespace vorlu;

namespace {

// The program binary on the offscreen platform with Qt's painting log on: the log names each
// window drawn. The record screen is drawn by the event loop once the start-up sequence is
// over (connected); the location dialog by its modal wait.
class RunningProgram {
public:
    RunningProgram()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
        // Leaks at exit are checked in process by the other tests of the end of the program.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(VORLU_PROGRAM), QStringList());
    }

    ~RunningProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits until the window with that object name is drawn; false after the time is up or
    // when the program ended.
    bool waitForDrawing(const QString& objectName, int milliseconds = 60000)
    {
        const QString marker = QStringLiteral("name=\"%1\"").arg(objectName);
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromLocal8Bit(process_.readLine());
                log_ += line;
                if (line.contains(QStringLiteral("Drawing")) && line.contains(marker))
                    return true;
            }
            if (process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
        return false;
    }

    QProcess& process() { return process_; }
    QString log() { return log_ + QString::fromLocal8Bit(process_.readAll()); }

private:
    QProcess process_;
    QString log_;
};

} // namespace

class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signalEndsTheConnectedProgram_data();
    void signalEndsTheConnectedProgram();
    void signalEndsTheLocationDialog();

private:
    // Sends the signal and checks the program ends within a few seconds with 128 + its number.
    void checkEndsOn(RunningProgram& program, int signal);

    std::unique_ptr<testing::TempSettings> settings_;
};

void TerminationTest::init()
{
    settings_ = std::make_unique<testing::TempSettings>();
}

void TerminationTest::cleanup()
{
    settings_.reset();
}

void TerminationTest::checkEndsOn(RunningProgram& program, int signal)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(::kill(static_cast<pid_t>(program.process().processId()), signal), 0);
    const bool ended = program.process().waitForFinished(5000);
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after signal %2").arg(elapsed.elapsed()).arg(signal)));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 128 + signal);
    qInfo("ended %lld ms after signal %d", static_cast<long long>(elapsed.elapsed()), signal);
}

void TerminationTest::signalEndsTheConnectedProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("window"); // drawn when the signal is sent
    QTest::newRow("SIGTERM") << SIGTERM << "frmPaciente";
    QTest::newRow("SIGINT") << SIGINT << "frmPaciente";
    QTest::newRow("SIGHUP") << SIGHUP << "frmPaciente";
    // Connected, in the splash's pause, which processes no messages.
    QTest::newRow("SIGTERM in the splash pause") << SIGTERM << "frmSplash";
}

void TerminationTest::signalEndsTheConnectedProgram()
{
    QFETCH(int, signal);
    QFETCH(QString, window);
    testing::TempDatabase database;
    testing::storeText("CaminhoBD", database.location());
    {
        RunningProgram program;
        QVERIFY2(program.waitForDrawing(window), qPrintable(program.log()));
        QVERIFY2(!program.log().contains(QStringLiteral("frmBD")), "the program did not connect");
        checkEndsOn(program, signal);
    }
    // The engine let go of the database: another user opens it at once.
    data::Connection connection;
    connection.setDatabaseName(database.location());
    connection.open();
    QVERIFY(connection.connected());
    connection.close();
}

void TerminationTest::signalEndsTheLocationDialog()
{
    // No location stored: the first attempt fails (the engine is loaded all the same) and the
    // location dialog waits modally.
    RunningProgram program;
    QVERIFY2(program.waitForDrawing(QStringLiteral("frmBD")), qPrintable(program.log()));
    checkEndsOn(program, SIGTERM);
    // The dialog ended unanswered: nothing was stored.
    QVERIFY(!testing::settingsKeyExists());
}

VORLU_QTEST_MAIN(TerminationTest)
#include "TerminationTest.moc"
