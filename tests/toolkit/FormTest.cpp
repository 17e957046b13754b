/*
 * Exercises the TForm life cycle and its helpers with real widgets. It checks the order of the
 * create, placement restore, show, close query, placement save, close and destroy hooks, and what
 * each close action and each failing hook leaves behind. It also covers the FormGlobal holder that
 * makes a form on demand and empties when the form is destroyed, the results ShowModal returns,
 * and the tag, tab-stop and Enter-as-Tab keyboard rules. TfrmProbe appends each hook call to a log
 * owned by the fixture. The global frmProbe is shared by all tests, so cleanup frees it and lets
 * deferred deletion run before the next one.
 */
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/FormGlobal.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

using namespace vorlu::toolkit;
using vorlu::toolkit::testing::RecordingDialogs;

namespace {

// Records the order of everything that happens to it.
class TfrmProbe : public TForm {
public:
    // Points at the fixture's log; each overridden hook appends its name in call order.
    QStringList* log;
    // Returned by FormClose; with caFree a plain close frees the form once the event loop runs.
    TCloseAction action = caFree;
    bool allowClose = true;
    bool failShow = false;
    bool failClose = false;
    // Set by FormShow from the native window, so a test can tell whether the window was already
    // visible while the hook ran.
    bool windowShownDuringShow = true;
    QPushButton* btnOk;
    QPushButton* btnConfirmar;
    QLineEdit* txtCampo;

    explicit TfrmProbe(QStringList* events)
        : log(events)
    {
        btnOk = new QPushButton(QStringLiteral("OK"), this);
        btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
        txtCampo = new QLineEdit(this);
        // A click on OK ends ShowModal with mrOk.
        setButtonModalResult(btnOk, mrOk);
        // Like the location dialog: a close request, then a result of its own.
        connect(btnConfirmar, &QPushButton::clicked, this, [this] {
            close();
            setModalResult(mrYes);
        });
    }

protected:
    void FormCreate() override { *log << "create"; }
    void FormShow() override
    {
        *log << "show";
        windowShownDuringShow = windowHandle() && windowHandle()->isVisible();
        if (failShow)
            throw std::runtime_error("Falha ao mostrar");
    }
    bool CloseQuery() override
    {
        *log << "query";
        return allowClose;
    }
    TCloseAction FormClose(TCloseAction defaultAction) override
    {
        *log << (defaultAction == caHide ? "close(hide)" : "close(?)");
        if (failClose)
            throw std::runtime_error("Falha ao fechar");
        return action;
    }
    void FormDestroy() override { *log << "destroy"; }
};

// ensure() fills this holder on demand, and it reads as empty again once the form is destroyed.
FormGlobal<TfrmProbe> frmProbe;

// The hooks capture the log by reference, so it must outlive the form; the save hook's flag tells
// a save on close from the one made while destroying.
void addPlacementLog(TForm& form, QStringList& log)
{
    form.setPlacementHooks([&log](TForm&) { log << "restore"; },
                           [&log](TForm&, bool destroying) { log << (destroying ? "save(destroy)" : "save(close)"); });
}

// Lets deferred deletions (Release, caFree) run as the event loop would after a handler.
void returnToEventLoop()
{
    // processEvents alone does not run deletions posted at the current loop level, so they are
    // sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Three single-line fields, a memo and a field outside the tab order.
class TfrmFields : public TForm {
public:
    // Created with the form as parent in declaration order, before the constructor body chains
    // their tab order.
    QLineEdit* txtCodigo = new QLineEdit(this);
    QLineEdit* txtNome = new QLineEdit(this);
    QLineEdit* txtSexo = new QLineEdit(this);
    QPlainTextEdit* txtObsC = new QPlainTextEdit(this);
    QLineEdit* txtFinal = new QLineEdit(this);
    // Counts returnPressed on the code field, which shows whether Enter reached it or was taken
    // for moving focus.
    int codigoEnters = 0;

    TfrmFields()
    {
        QWidget::setTabOrder(txtCodigo, txtNome);
        QWidget::setTabOrder(txtNome, txtSexo);
        QWidget::setTabOrder(txtSexo, txtObsC);
        QWidget::setTabOrder(txtObsC, txtFinal);
        connect(txtCodigo, &QLineEdit::returnPressed, this, [this] { ++codigoEnters; });
        // Enter now moves focus along the tab order, and Shift moves it back, as the modifier
        // tests show.
        setEnterAsTab(true);
    }
};

// A form that filters events of its own and consumes none: the dialog keys still work.
class TfrmFiltering : public TfrmFields {
protected:
    // Returns false for every event, so it only observes; a test installs it on a field to check
    // that Enter still moves focus with this filter in the way.
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

} // namespace

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void init() { log.clear(); }
    // Frees any form a test left behind and runs its deferred deletion, so the next test starts
    // with frmProbe empty, as globalCreatedOnceAndClearedOnDestruction requires.
    void cleanup()
    {
        if (frmProbe)
            frmProbe->Free();
        returnToEventLoop();
    }

    void createShowAndCloseInOrder();
    void showHandlerRunsBeforeTheWindowIsVisible();
    void showErrorIsReportedAndWindowStillShows();
    void restoreErrorIsReportedAndShowGoesOn();
    void refusedCloseQuerySavesNothing();
    void closeActions_data();
    void closeActions();
    void closeHandlerErrorKeepsFormOpen();

    void globalCreatedOnceAndClearedOnDestruction();
    void createErrorReachesTheCreator();

    void modalButtonResult();
    void modalCloseRequestGivesCancel();
    void modalResultSetAfterCloseRequest();
    void modalFormFreedAfterCallerReturns();
    void modalCloseRefusedKeepsWaiting();

    void tagAndTabStop();
    void enterMovesLikeTab();
    void enterWithModifiersMovesLikeTab_data();
    void enterWithModifiersMovesLikeTab();
    void enterAsTabSwitchedOff();
    void enterAsTabWithFormsOwnEventFilter();

private:
    QStringList log;
};

void FormTest::createShowAndCloseInOrder()
{
    // ensure hands &log to the TfrmProbe constructor; FormCreate has logged "create" before the
    // placement hooks are added.
    frmProbe.ensure(&log);
    addPlacementLog(*frmProbe, log);
    frmProbe->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmProbe.get()));
    frmProbe->close();
    QVERIFY(frmProbe); // freed only once control is back in the event loop
    returnToEventLoop();
    QVERIFY(!frmProbe);
    // Placement is restored before FormShow. On close the query comes first, then the save, then
    // FormClose with caHide as its default, and the second save happens as the form is destroyed.
    QCOMPARE(log, (QStringList{"create", "restore", "show", "query", "save(close)", "close(hide)", "save(destroy)",
                               "destroy"}));
}

void FormTest::showHandlerRunsBeforeTheWindowIsVisible()
{
    frmProbe.ensure(&log);
    frmProbe->show();
    // FormShow ran while the native window was still hidden; once show() returns, the window is
    // visible.
    QVERIFY(!frmProbe->windowShownDuringShow);
    QVERIFY(frmProbe->windowHandle()->isVisible());
}

void FormTest::showErrorIsReportedAndWindowStillShows()
{
    RecordingDialogs dialogs;
    frmProbe.ensure(&log);
    frmProbe->failShow = true;
    // The throw from FormShow is reported rather than propagated, and the window is shown anyway.
    frmProbe->show();
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs.last().text, QStringLiteral("Falha ao mostrar."));
    QVERIFY(frmProbe->isVisible());
    QVERIFY(frmProbe->windowHandle()->isVisible());
}

void FormTest::restoreErrorIsReportedAndShowGoesOn()
{
    RecordingDialogs dialogs;
    frmProbe.ensure(&log);
    // Only the restore side is set. Its throw is reported and FormShow still runs, and no
    // "restore" entry appears because this hook logs nothing.
    frmProbe->setPlacementHooks([](TForm&) { throw std::runtime_error("Impossível gravar para Vorlu.INI"); },
                                nullptr);
    frmProbe->show();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Impossível gravar para Vorlu.INI.")});
    QCOMPARE(log, (QStringList{"create", "show"}));
}

void FormTest::refusedCloseQuerySavesNothing()
{
    frmProbe.ensure(&log);
    addPlacementLog(*frmProbe, log);
    frmProbe->allowClose = false;
    frmProbe->show();
    // CloseQuery returned false, so close() reports failure, and neither the save hook nor
    // FormClose runs.
    QVERIFY(!frmProbe->close());
    returnToEventLoop();
    QVERIFY(frmProbe && frmProbe->isVisible());
    QCOMPARE(log, (QStringList{"create", "restore", "show", "query"}));
}

void FormTest::closeActions_data()
{
    // Kept as int so the columns need no metatype for TCloseAction; the value is converted back
    // when used.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("alive");

    QTest::newRow("caNone keeps it") << int(caNone) << true << true;
    QTest::newRow("caHide hides it") << int(caHide) << false << true;
    QTest::newRow("caFree frees it") << int(caFree) << false << false;
}

void FormTest::closeActions()
{
    QFETCH(int, action);
    QFETCH(bool, visible);
    QFETCH(bool, alive);

    frmProbe.ensure(&log);
    frmProbe->action = TCloseAction(action);
    frmProbe->show();
    frmProbe->close();
    returnToEventLoop();
    QCOMPARE(bool(frmProbe), alive);
    if (alive)
        QCOMPARE(frmProbe->isVisible(), visible);
    // Only caFree goes on to FormDestroy.
    QCOMPARE(log.contains("destroy"), !alive);
}

void FormTest::closeHandlerErrorKeepsFormOpen()
{
    RecordingDialogs dialogs;
    frmProbe.ensure(&log);
    frmProbe->failClose = true;
    frmProbe->show();
    frmProbe->close();
    returnToEventLoop();
    // A throw from FormClose is reported and cancels the close, so the form stays alive and
    // visible.
    QVERIFY(frmProbe && frmProbe->isVisible());
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Falha ao fechar.")});
}

void FormTest::globalCreatedOnceAndClearedOnDestruction()
{
    QVERIFY(frmProbe.isEmpty());
    TfrmProbe* first = frmProbe.ensure(&log);
    QCOMPARE(frmProbe.ensure(&log), first); // not created again while it exists
    QCOMPARE(log, QStringList{"create"});

    first->show();
    first->close();
    returnToEventLoop();
    // With the default caFree, the close freed the form and the holder emptied itself.
    QVERIFY(frmProbe.isEmpty());

    // A later ensure builds a fresh form, so FormCreate runs a second time.
    frmProbe.ensure(&log);
    QVERIFY(frmProbe);
    QCOMPARE(log.count("create"), 2);
}

void FormTest::createErrorReachesTheCreator()
{
    struct TfrmBroken : TForm {
        void FormCreate() override { throw std::runtime_error("Tipo de dados inválido para 'Empresa'"); }
    };
    FormGlobal<TfrmBroken> frmBroken;
    const int formsBefore = int(TForm::forms().size());
    // A FormCreate failure is not reported like the other hooks' failures; it is thrown out of
    // ensure to its caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, frmBroken.ensure());
    QVERIFY(frmBroken.isEmpty());
    QCOMPARE(int(TForm::forms().size()), formsBefore); // the half-made form is gone
}

void FormTest::modalButtonResult()
{
    frmProbe.ensure(&log);
    frmProbe->action = caHide;
    // The zero timer fires inside ShowModal's own event loop and clicks OK while the modal call
    // waits.
    QTimer::singleShot(0, [] { QTest::mouseClick(frmProbe->btnOk, Qt::LeftButton); });
    QCOMPARE(frmProbe->ShowModal(), mrOk);
    QVERIFY(!frmProbe->isVisible());
    QVERIFY(!frmProbe->inModalLoop());
    QCOMPARE(log, (QStringList{"create", "show", "query", "close(hide)"}));
}

void FormTest::modalCloseRequestGivesCancel()
{
    frmProbe.ensure(&log);
    frmProbe->action = caHide;
    QTimer::singleShot(0, [] { frmProbe->close(); });
    // A close request with no modal result set ends ShowModal with mrCancel.
    QCOMPARE(frmProbe->ShowModal(), mrCancel);
}

void FormTest::modalResultSetAfterCloseRequest()
{
    frmProbe.ensure(&log);
    frmProbe->action = caHide;
    QTimer::singleShot(0, [] { frmProbe->btnConfirmar->click(); });
    // Confirmar closes first and sets mrYes afterwards; that later result wins over the mrCancel
    // the close alone would give.
    QCOMPARE(frmProbe->ShowModal(), mrYes);
}

void FormTest::modalFormFreedAfterCallerReturns()
{
    frmProbe.ensure(&log);
    frmProbe->action = caFree;
    int result = mrNone;
    QString readAfterwards;
    bool aliveAfterWait = false;
    // The caller is a handler, as the start-up handler is.
    QTimer::singleShot(0, [&] {
        // This inner timer fires inside ShowModal's loop; it fills the field and then confirms.
        QTimer::singleShot(0, [] {
            frmProbe->txtCampo->setText(QStringLiteral("C:/dados/VORLU.FDB"));
            QTest::mouseClick(frmProbe->btnConfirmar, Qt::LeftButton);
        });
        result = frmProbe->ShowModal();
        // Even with caFree the form is still alive when ShowModal returns, so the caller can read
        // its fields; it is freed only after the outer handler returns to the loop.
        aliveAfterWait = bool(frmProbe);
        if (aliveAfterWait)
            readAfterwards = frmProbe->txtCampo->text();
    });
    QTRY_VERIFY(result != mrNone);
    QCOMPARE(result, mrYes);
    QVERIFY(aliveAfterWait);
    QCOMPARE(readAfterwards, QStringLiteral("C:/dados/VORLU.FDB"));
    // Spins the loop until the deferred deletion has run and the holder is empty.
    QTRY_VERIFY(frmProbe.isEmpty());
    QCOMPARE(log.last(), QStringLiteral("destroy"));
}

void FormTest::modalCloseRefusedKeepsWaiting()
{
    frmProbe.ensure(&log);
    frmProbe->action = caHide;
    frmProbe->allowClose = false;
    bool stillWaiting = false;
    QTimer::singleShot(0, [&] {
        // CloseQuery refuses this close, so the modal loop keeps running.
        frmProbe->close();
        QTimer::singleShot(0, [&] {
            // Checked one loop turn after the refused close; then closing is allowed, and OK ends
            // the wait.
            stillWaiting = frmProbe->inModalLoop() && frmProbe->isVisible();
            frmProbe->allowClose = true;
            QTest::mouseClick(frmProbe->btnOk, Qt::LeftButton);
        });
    });
    QCOMPARE(frmProbe->ShowModal(), mrOk);
    QVERIFY(stillWaiting);
}

void FormTest::tagAndTabStop()
{
    QLineEdit edit;
    QCOMPARE(tag(&edit), 0);
    setTag(&edit, kTagKeepsEnter);
    // kTagKeepsEnter is 65536; setting the tag to 0 clears it again.
    QCOMPARE(tag(&edit), 65536);
    setTag(&edit, 0);
    QCOMPARE(tag(&edit), 0);

    QVERIFY(isTabStop(&edit));
    setTabStop(&edit, false);
    QVERIFY(!isTabStop(&edit));
    QVERIFY(edit.focusPolicy() & Qt::ClickFocus); // still takes a click
    setTabStop(&edit, true);
    // Turning the tab stop back on gives StrongFocus.
    QCOMPARE(edit.focusPolicy(), Qt::StrongFocus);
}

void FormTest::enterMovesLikeTab()
{
    TfrmFields form;
    form.show();
    // Waits for an active window so that focus changes and key clicks reach the fields.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto focused = [] { return QApplication::focusWidget(); };

    // Browse mode: the code field keeps Enter for its own handler.
    setTag(form.txtCodigo, kTagKeepsEnter);
    form.txtCodigo->setFocus();
    QTest::keyClick(form.txtCodigo, Qt::Key_Return);
    // With kTagKeepsEnter set, the field keeps focus and its returnPressed handler runs.
    QCOMPARE(focused(), form.txtCodigo);
    QCOMPARE(form.codigoEnters, 1);

    // After "Novo": Enter moves on, and the field never sees the key.
    setTag(form.txtCodigo, 0);
    QTest::keyClick(form.txtCodigo, Qt::Key_Return);
    QCOMPARE(focused(), form.txtNome);
    QCOMPARE(form.codigoEnters, 1);

    // Keypad Enter, which carries KeypadModifier, moves forward just like Return.
    QTest::keyClick(form.txtNome, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(focused(), form.txtSexo);
    // Shift+Return moves back, from txtSexo to txtNome.
    QTest::keyClick(form.txtSexo, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(focused(), form.txtNome);

    // A control that is not a tab stop is passed over.
    setTabStop(form.txtSexo, false);
    // txtSexo is passed over because it is no longer a tab stop.
    QTest::keyClick(form.txtNome, Qt::Key_Return);
    QCOMPARE(focused(), form.txtObsC);

    // The memo uses Enter itself: a new line.
    QTest::keyClicks(form.txtObsC, QStringLiteral("a"));
    QTest::keyClick(form.txtObsC, Qt::Key_Return);
    QTest::keyClicks(form.txtObsC, QStringLiteral("b"));
    QCOMPARE(focused(), form.txtObsC);
    // Inside the plain-text memo, Return is typed as a line break instead of moving focus.
    QCOMPARE(form.txtObsC->toPlainText(), QStringLiteral("a\nb"));
}

void FormTest::enterWithModifiersMovesLikeTab_data()
{
    // Keys and modifiers are kept as ints so the columns need no metatype; a false forward means
    // focus is expected to move back.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forward");
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << true;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << true;
    QTest::newRow("Ctrl+Alt+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << int(keypad | Qt::ControlModifier) << true;
    QTest::newRow("Alt+keypad Enter") << int(Qt::Key_Enter) << int(keypad | Qt::AltModifier) << true;
    // Every combination that includes Shift moves back, while Ctrl and Alt leave the direction
    // forward.
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << int(keypad | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Alt+Shift+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier | Qt::ShiftModifier) << false;
}

void FormTest::enterWithModifiersMovesLikeTab()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);
    TfrmFields form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.txtNome->setFocus();
    QTest::keyClick(form.txtNome, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The cast gives the expected value the QWidget* type that focusWidget() returns, since
    // QCOMPARE needs both sides to have the same type.
    QCOMPARE(QApplication::focusWidget(), forward ? form.txtSexo : static_cast<QWidget*>(form.txtCodigo));
    // The code field was never reached, so its Enter counter stays at zero.
    QCOMPARE(form.codigoEnters, 0);

    // The code field, exempted, gets the key with its modifiers for its own handler.
    setTag(form.txtCodigo, kTagKeepsEnter);
    form.txtCodigo->setFocus();
    // With the exemption set, the field keeps focus whatever the modifiers.
    QTest::keyClick(form.txtCodigo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), form.txtCodigo);
}

void FormTest::enterAsTabSwitchedOff()
{
    TfrmFields form;
    form.setEnterAsTab(false);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.txtNome->setFocus();
    // With Enter-as-Tab switched off, the key leaves focus where it was.
    QTest::keyClick(form.txtNome, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.txtNome);
}

void FormTest::enterAsTabWithFormsOwnEventFilter()
{
    TfrmFiltering form;
    // The form's own filter sees the key on txtNome and lets it through, and focus must still move
    // forward to txtSexo.
    form.txtNome->installEventFilter(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.txtNome->setFocus();
    QTest::keyClick(form.txtNome, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.txtSexo);
}

VORLU_QTEST_MAIN(FormTest)
#include "FormTest.moc"
