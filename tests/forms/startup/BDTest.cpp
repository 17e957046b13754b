// The database location dialog on its own: its look, its keys and its two buttons, tested
// against real embedded databases.

#include "app/StartupTestSupport.h"
#include "TestDatabase.h"

#include "forms/startup/untBD.h"
#include "toolkit/FormStorage.h"
#include "toolkit/testing/ModalDriver.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vorlu;
using forms::frmBD;
using forms::TfrmBD;
using toolkit::testing::RecordingDialogs;
using toolkit::testing::whenModalOpens;

class BDTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test slot. It gives the test fresh temporary settings and a new recorder
    // for message boxes, then makes sure the global frmBD holder has a dialog for the test to use.
    void init();
    void cleanup();

    void looksAsDesigned();
    void tabOrderIsFieldThenConfirmThenCancel();
    void enterAndEscapeDoNotEndIt();
    void cancelGivesNoWithoutAnyTest();
    void goodLocationGivesYesAndTheFieldOutlivesTheWait();
    void emptyLocationShowsThePlainBoxAndStays();

private:
    // Shows the dialog modally and runs act while it waits; cancels it if act did not end it.
    toolkit::TModalResult runModal(const std::function<void(TfrmBD&)>& act);

    std::unique_ptr<testing::TempSettings> settings_;
    std::unique_ptr<RecordingDialogs> dialogs_;
};

void BDTest::init()
{
    settings_ = std::make_unique<testing::TempSettings>();
    dialogs_ = std::make_unique<RecordingDialogs>();
    frmBD.ensure();
}

// Runs after each test slot. It tears down in the reverse order of init, so the dialog is freed
// while the recorder and settings it may touch still exist.
void BDTest::cleanup()
{
    // A modal driver whose window never opened must not act on the next test's window.
    for (QTimer* driver : qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        delete driver;
    if (frmBD)
        frmBD->Free();
    // Free does not delete the dialog at once. The holder only becomes empty once deferred
    // deletions have run, which the next line checks.
    testing::flushDeferredDeletes();
    QVERIFY(frmBD.isEmpty());
    dialogs_.reset();
    settings_.reset();
}

toolkit::TModalResult BDTest::runModal(const std::function<void(TfrmBD&)>& act)
{
    // If a window other than TfrmBD opens, it is closed and act is never run. If act leaves
    // ModalResult at mrNone, clicking Nao ends the wait, so ShowModal still returns, with mrNo.
    whenModalOpens([act](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmBD*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        act(*dialog);
        if (dialog->ModalResult() == toolkit::mrNone)
            dialog->Nao->click();
    });
    return frmBD->ShowModal();
}

void BDTest::looksAsDesigned()
{
    TfrmBD& dialog = *frmBD;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuração do Caminho do Banco de Dados"));
    QCOMPARE(dialog.size(), QSize(584, 123));
    // Equal minimum and maximum sizes mean the dialog cannot be resized away from 584 by 123.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    // The dialog has a title bar but no close, menu, minimise, maximise or help buttons. This
    // leaves Sim and Nao as the only ways to end it.
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        QVERIFY(!flags.testFlag(button));

    const auto* Label1 = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* Label2 = dialog.findChild<QLabel*>(QStringLiteral("Label2"));
    const auto* Label3 = dialog.findChild<QLabel*>(QStringLiteral("Label3"));
    QVERIFY(Label1 && Label2 && Label3);
    QCOMPARE(Label2->text(), QStringLiteral("Banco de Dados não Configurado ou não Acessível"));
    QCOMPARE(Label2->geometry(), QRect(8, 7, 569, 20));
    QVERIFY(Label2->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(Label2->font().pixelSize(), 16);
    QVERIFY(Label2->font().bold() && Label2->font().underline());

    QCOMPARE(Label3->text(), QStringLiteral("Não se esqueça de liberar a porta TCPIP 3050 no firewall do servidor"));
    QCOMPARE(Label3->geometry(), QRect(8, 29, 569, 20));
    QVERIFY(Label3->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(Label3->font().bold() && Label3->font().underline());
    QCOMPARE(Label3->palette().color(QPalette::WindowText), QColor(Qt::red));

    QCOMPARE(Label1->text(), QStringLiteral("Caminho do Banco de Dados:"));
    QCOMPARE(Label1->pos(), QPoint(8, 61));
    QCOMPARE(dialog.txtCaminho->geometry(), QRect(160, 57, 417, 21));
    QCOMPARE(dialog.Sim->text(), QStringLiteral("Confirmar"));
    QCOMPARE(dialog.Sim->geometry(), QRect(328, 89, 121, 25));
    QCOMPARE(dialog.Nao->text(), QStringLiteral("Cancelar"));
    QCOMPARE(dialog.Nao->geometry(), QRect(456, 89, 121, 25));
    // Neither button is the default, so Return in the field clicks nothing.
    // enterAndEscapeDoNotEndIt relies on this.
    QVERIFY(!dialog.Sim->isDefault() && !dialog.Nao->isDefault());

    // Opens centred on the screen.
    dialog.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack allows for rounding when the frame or the screen area has an odd width or
    // height.
    QVERIFY(std::abs(dialog.frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(std::abs(dialog.frameGeometry().center().y() - area.center().y()) <= 1);
    dialog.hide();
}

void BDTest::tabOrderIsFieldThenConfirmThenCancel()
{
    QList<QWidget*> order;
    QWidget* widget = frmBD->txtCaminho;
    // Qt's focus chain is a cycle, so walking from txtCaminho ends back at it. Only widgets that
    // accept Tab focus are kept, which leaves out the labels.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget;
        widget = widget->nextInFocusChain();
    } while (widget != frmBD->txtCaminho);
    QCOMPARE(order, (QList<QWidget*>{frmBD->txtCaminho, frmBD->Sim, frmBD->Nao}));
}

void BDTest::enterAndEscapeDoNotEndIt()
{
    bool stillWaiting = false;
    const auto result = runModal([&](TfrmBD& dialog) {
        dialog.txtCaminho->setFocus();
        QTest::keyClick(dialog.txtCaminho, Qt::Key_Return);
        QTest::keyClick(dialog.txtCaminho, Qt::Key_Enter);
        QTest::keyClick(dialog.txtCaminho, Qt::Key_Escape);
        // This is read inside act, because by the time runModal returns the dialog has been ended
        // by the fallback Nao click.
        stillWaiting = dialog.ModalResult() == toolkit::mrNone && dialog.isVisible();
    });
    QVERIFY(stillWaiting);
    // mrNo here comes from runModal's fallback click, not from any of the keys.
    QCOMPARE(result, toolkit::mrNo);
    QVERIFY(dialogs_->isEmpty()); // Enter tested nothing
}

void BDTest::cancelGivesNoWithoutAnyTest()
{
    testing::TempDatabase database;
    const auto result = runModal([&](TfrmBD& dialog) {
        // The location points at a real database. Cancel must ignore it rather than test it.
        dialog.txtCaminho->setText(QString::fromStdString(database.location()));
        dialog.Nao->click();
    });
    QCOMPARE(result, toolkit::mrNo);
    QVERIFY(!frmBD->BD.connected());
    // Both checks show that the location was never even handed to BD.
    QVERIFY(frmBD->BD.databaseName().empty());
    QVERIFY(dialogs_->isEmpty());
}

void BDTest::goodLocationGivesYesAndTheFieldOutlivesTheWait()
{
    testing::TempDatabase database;
    const QString location = QString::fromStdString(database.location());
    // setText fills the field without typing, and clicking Sim then tries the location.
    const auto result = runModal([&](TfrmBD& dialog) {
        dialog.txtCaminho->setText(location);
        dialog.Sim->click();
    });
    QCOMPARE(result, toolkit::mrYes);
    // Freed only after the caller has read the confirmed location.
    QVERIFY(frmBD);
    // The field can still be read after ShowModal returns, as long as deferred deletions have not
    // yet run.
    QCOMPARE(frmBD->txtCaminho->text(), location);
    QVERIFY(frmBD->BD.connected());
    QVERIFY(dialogs_->isEmpty());
    testing::flushDeferredDeletes();
    QVERIFY(frmBD.isEmpty());
}

void BDTest::emptyLocationShowsThePlainBoxAndStays()
{
    bool stayed = false;
    // The result is not checked: once act returns, the fallback Nao click gives mrNo.
    runModal([&](TfrmBD& dialog) {
        dialog.Sim->click();
        // Clicking Sim with an empty field leaves the dialog waiting and the field untouched.
        stayed = dialog.ModalResult() == toolkit::mrNone && dialog.txtCaminho->text().isEmpty();
    });
    QVERIFY(stayed);
    // Exactly one box was shown for the single Sim click.
    QCOMPARE(dialogs_->count(), qsizetype(1));
    const auto& box = dialogs_->last();
    QCOMPARE(box.source, toolkit::MessageSource::SystemMessageBox);
    QCOMPARE(box.title, QStringLiteral("A conexão com o Banco de Dados não foi Estabelecida."));
    QCOMPARE(box.text, QStringLiteral("Por favor verifique se o caminho foi Informado Corretamente e se a porta TCPIP "
                                      "3050 esta Liberada no Servidor."));
    QCOMPARE(box.kind, toolkit::mtError);
    // The box has no owner widget, unlike a box parented to the dialog.
    QVERIFY(box.owner.isNull());
}

VORLU_QTEST_MAIN(BDTest)
#include "BDTest.moc"
