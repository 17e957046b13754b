/*
 * Checks how the toolkit turns an exception escaping an event handler into an error report. It
 * covers the rule that closes a message with a full stop, the decoding of exception text, and
 * reports raised from slots, widget event overrides, posted events, timers, event filters and
 * non-standard throws. Most tests install a RecordingDialogs, which records each report as a
 * MessageRequest so the test can count and inspect reports after driving real Qt input or the
 * event loop. The last test installs none; it inspects the real message box through whenModalOpens
 * and closes it with Escape.
 */
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "toolkit/Application.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/Guarded.h"
#include "toolkit/testing/ModalDriver.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace vorlu::toolkit;
using vorlu::toolkit::testing::RecordingDialogs;
using vorlu::toolkit::testing::pressKey;
using vorlu::toolkit::testing::whenModalOpens;

namespace {

const QString kTitle = QStringLiteral("Vorlu - Módulo Secretária");

// A widget whose own event handlers fail, each through the guarded entry as the program's do.
class FailingWidget : public QWidget {
public:
    // Counts entries into the key handler, so a test can show the handler ran exactly once before
    // it threw.
    int keysSeen = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        // guarded catches the throw inside the handler, so the event returns normally and exactly
        // one report is recorded, as eventOverrideErrorIsReported expects.
        guarded([] { throw std::runtime_error("Falha no clique"); });
    }
    void keyPressEvent(QKeyEvent*) override
    {
        guarded([this] {
            ++keysSeen;
            throw std::runtime_error("Falha na tecla");
        });
    }
};

// An object whose event() override fails on a posted event.
class FailingReceiver : public QObject {
public:
    // Registered once at static initialization, so the posted event has a type of its own that no
    // built-in event shares.
    static inline const QEvent::Type kType = QEvent::Type(QEvent::registerEventType());

protected:
    bool event(QEvent* e) override
    {
        // Stays false when the lambda throws, so the failed event counts as not handled; every
        // other event type falls through to QObject::event.
        bool handled = false;
        guarded([&] {
            if (e->type() == kType)
                throw std::runtime_error("Falha no evento");
            handled = QObject::event(e);
        });
        return handled;
    }
};

// Expects exactly one report, so callers must clear the recording between reports; it also pins
// the error kind, the program title and a lone OK button.
void checkReport(const RecordingDialogs& dialogs, const QString& text)
{
    QCOMPARE(dialogs.count(), 1);
    const MessageRequest& report = dialogs.last();
    QCOMPARE(report.source, MessageSource::ErrorReport);
    QCOMPARE(report.kind, mtError);
    QCOMPARE(report.title, kTitle);
    QCOMPARE(report.text, text);
    QCOMPARE(report.buttons, TMsgDlgButtons(mbOK));
}

} // namespace

class ErrorReportTest : public QObject {
    Q_OBJECT

private slots:
    void fullStopRule_data();
    void fullStopRule();
    void exceptionTextIsUtf8();

    void slotErrorIsReportedAndLoopGoesOn();
    void eventOverrideErrorIsReported();
    void postedEventErrorIsReported();
    void timerErrorIsReportedAndTimerKeepsRunning();
    void eventFilterErrorIsReported();
    void nonStandardExceptionIsReported();

    void realReportBox();
};

// The rows follow one rule: a full stop is added only when the last character's code is above '.'.
// So '/', '?', digits, letters and a character beyond the basic plane get one, while '-', ',',
// quotes, ')', '!', blanks and line breaks, all below it, do not, and an empty text stays empty.
void ErrorReportTest::fullStopRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Falha ao abrir" << "Falha ao abrir.";
    QTest::newRow("full stop") << "Falha ao abrir." << "Falha ao abrir.";
    QTest::newRow("exclamation") << "Falha!" << "Falha!";
    QTest::newRow("blank") << "Falha " << "Falha ";
    QTest::newRow("digit") << "Código 42" << "Código 42.";
    QTest::newRow("accented letter") << "Não é possível continuar até" << "Não é possível continuar até.";
    QTest::newRow("question mark (above the full stop)") << "Tem certeza?" << "Tem certeza?.";
    QTest::newRow("slash (just above)") << "C:/dados/" << "C:/dados/.";
    QTest::newRow("hyphen (just below)") << "abc-" << "abc-";
    QTest::newRow("comma") << "abc," << "abc,";
    QTest::newRow("closing quote") << "Tipo de dados inválido para 'CaminhoBD'" << "Tipo de dados inválido para 'CaminhoBD'";
    QTest::newRow("closing parenthesis") << "erro (335544345)" << "erro (335544345)";
    QTest::newRow("line break") << "linha\n" << "linha\n";
    QTest::newRow("character outside the basic plane") << "fim 😀" << "fim 😀.";
    QTest::newRow("empty") << "" << "";
}

void ErrorReportTest::fullStopRule()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(errorReportText(text), shown);
}

// The narrow message is read as UTF-8, so each accented letter comes back as one character rather
// than as its two bytes.
void ErrorReportTest::exceptionTextIsUtf8()
{
    QCOMPARE(exceptionText(std::make_exception_ptr(std::runtime_error("Impossível gravar para Vorlu.INI"))),
             QStringLiteral("Impossível gravar para Vorlu.INI"));
}

void ErrorReportTest::slotErrorIsReportedAndLoopGoesOn()
{
    // A statement the server refuses, behind a real button click.
    vorlu::testing::TempDatabase database;
    vorlu::data::Connection connection;
    vorlu::data::Transaction transaction(connection);
    connection.setDatabaseName(database.location());
    vorlu::data::Query query(connection, transaction);
    // The server rejects the unknown table when the query opens, so the throw leaves the click
    // handler partway through.
    query.setSql({"SELECT * FROM TABELA_INEXISTENTE"});

    RecordingDialogs dialogs;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Novo"), &window);
    int clicks = 0;
    bool after = false;
    onSignal(button, &QPushButton::clicked, &window, [&] {
        ++clicks;
        query.open();
        after = true;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // The handler stopped at the throw, so the step after query.open() never ran.
    QVERIFY(!after);
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs.last().kind, mtError);
    QCOMPARE(dialogs.last().title, kTitle);
    // The server's own message is passed through, so only the table name is checked, not its
    // wording.
    QVERIFY2(dialogs.last().text.contains(QStringLiteral("TABELA_INEXISTENTE")), qPrintable(dialogs.last().text));

    // The loop and the button go on working.
    bool later = false;
    // A zero timer that fires proves the event loop still dispatches after the failed handler.
    QTimer::singleShot(0, [&] { later = true; });
    QTRY_VERIFY(later);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(dialogs.count(), 2);
}

void ErrorReportTest::eventOverrideErrorIsReported()
{
    RecordingDialogs dialogs;
    FailingWidget widget;
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::mousePress(&widget, Qt::LeftButton);
    checkReport(dialogs, QStringLiteral("Falha no clique."));
    QTest::mouseRelease(&widget, Qt::LeftButton);

    // Cleared so that checkReport's exactly-one count applies to the key report alone.
    dialogs.clear();
    QTest::keyClick(&widget, Qt::Key_A);
    QCOMPARE(widget.keysSeen, 1);
    checkReport(dialogs, QStringLiteral("Falha na tecla."));
}

void ErrorReportTest::postedEventErrorIsReported()
{
    RecordingDialogs dialogs;
    FailingReceiver receiver;
    // Posted, not sent, so the failure happens during the event loop's own dispatch.
    QCoreApplication::postEvent(&receiver, new QEvent(FailingReceiver::kType));
    bool after = false;
    // QTRY_VERIFY spins the loop until this zero timer fires, which gives the posted event its
    // turn to be delivered.
    QTimer::singleShot(0, [&] { after = true; });
    QTRY_VERIFY(after);
    checkReport(dialogs, QStringLiteral("Falha no evento."));
}

void ErrorReportTest::timerErrorIsReportedAndTimerKeepsRunning()
{
    RecordingDialogs dialogs;
    QTimer timer;
    int ticks = 0;
    // Every tick throws; the report count matching ticks shows the timer fired again after each
    // failure.
    onSignal(&timer, &QTimer::timeout, &timer, [&] {
        ++ticks;
        throw std::runtime_error("Falha no relógio");
    });
    timer.start(1);
    QTRY_VERIFY(ticks >= 3);
    // Stopped first, so no further tick can change either count before they are compared.
    timer.stop();
    QCOMPARE(dialogs.count(), ticks);
    QCOMPARE(dialogs.last().text, QStringLiteral("Falha no relógio."));
    QCOMPARE(dialogs.last().title, kTitle);
}

void ErrorReportTest::eventFilterErrorIsReported()
{
    RecordingDialogs dialogs;
    QWidget widget;
    // The callback throws only on a key press and returns false otherwise, so show and paint
    // events pass through untouched.
    new EventHook(&widget, [](QEvent& event) {
        if (event.type() == QEvent::KeyPress)
            throw std::runtime_error("Falha no filtro");
        return false;
    });
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTest::keyClick(&widget, Qt::Key_B);
    checkReport(dialogs, QStringLiteral("Falha no filtro."));
}

void ErrorReportTest::nonStandardExceptionIsReported()
{
    RecordingDialogs dialogs;
    // An int carries no message, so the report falls back to a fixed text, which still gets its
    // full stop.
    QTimer::singleShot(0, [] { guarded([] { throw 42; }); });
    QTRY_COMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs.last().text, QStringLiteral("Erro desconhecido."));
}

// With no RecordingDialogs installed, the report opens a real QMessageBox; the whenModalOpens
// callback records its properties and then closes it with Escape.
void ErrorReportTest::realReportBox()
{
    QString title, text, iconText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        iconText = box->windowIconText();
        for (QAbstractButton* button : box->buttons())
            captions << button->text();
        (void)QTest::qWaitForWindowActive(box);
        pressKey(box, Qt::Key_Escape);
    });
    bool handlerEnded = false;
    // handlerEnded is set before the throw, so it only shows that the handler ran; the title check
    // after it waits until the box has been seen.
    QTimer::singleShot(0, [&] {
        guarded([&] {
            handlerEnded = true;
            throw std::runtime_error("Banco de dados indisponível");
        });
    });
    QTRY_VERIFY(handlerEnded);
    QTRY_COMPARE(title, kTitle);
    QCOMPARE(text, QStringLiteral("Banco de dados indisponível."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(captions, QStringList{QStringLiteral("OK")});
    // The taskbar text of the box's own entry, while its caption stays the title alone.
    QCOMPARE(iconText, kTitle);
    // After Escape no modal widget remains active, so the report left no dialog behind.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

VORLU_QTEST_MAIN(ErrorReportTest)
#include "ErrorReportTest.moc"
