// Window placement on a real X server with a window manager (scripts/with-wm): there a window
// has a frame around its client area, the frame's corner is what the placement file keeps, and
// the frame must come back where it was. Offscreen, windows have no frame and this cannot show.

#include "app/ProgramSession.h"

#include "app/StartupSequence.h"
#include "app/Program.h"
#include "data/Connection.h"
#include "data/Transaction.h"
#include "forms/paciente/untPaciente.h"
#include "forms/search/untLocalizaPaciente.h"
#include "toolkit/testing/QtTestMain.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace vorlu;
using forms::frmLocalizaPaciente;
using forms::frmPaciente;

class PlacementUnderWmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordScreenComesBackWithItsFrameWhereItWas();
    void searchDialogComesBackWithItsFrameWhereItWas();

private:
    // Shows a window, moves its frame to `corner`, closes it, shows it anew and checks that
    // its frame and client area are where they were.
    void roundTrip(const std::function<QWidget*()>& open, const std::function<void(QWidget&)>& close,
                   QPoint corner);

    std::unique_ptr<testing::ProgramSession> session_;
};

namespace {

// Shown, mapped and decorated by the window manager: the frame's extents are known.
bool framed(const QWidget& window)
{
    return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed() &&
           window.frameGeometry() != window.geometry();
}

QString placementOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QStringLiteral("frame at %1,%2, client area at %3,%4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(client.x())
        .arg(client.y());
}

} // namespace

void PlacementUnderWmTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a window manager (run through scripts/with-wm)");
}

void PlacementUnderWmTest::init()
{
    session_ = std::make_unique<testing::ProgramSession>();
}

void PlacementUnderWmTest::cleanup()
{
    if (frmLocalizaPaciente)
        frmLocalizaPaciente->Free();
    if (frmPaciente)
        frmPaciente->Free();
    testing::flushDeferredDeletes();
    session_.reset();
}

void PlacementUnderWmTest::roundTrip(const std::function<QWidget*()>& open, const std::function<void(QWidget&)>& close,
                                     QPoint corner)
{
    QWidget* first = open();
    QTRY_VERIFY2_WITH_TIMEOUT(framed(*first), qPrintable(placementOf(*first)), 10000);
    first->move(corner); // once framed, a move places the frame
    QTRY_COMPARE_WITH_TIMEOUT(first->frameGeometry().topLeft(), corner, 10000);
    const QRect frame = first->frameGeometry();
    const QRect client = first->geometry();
    QVERIFY2(client.top() > frame.top(), "the window manager gave the window no title bar");
    close(*first);
    testing::flushDeferredDeletes();

    QWidget* second = open();
    QTRY_VERIFY2_WITH_TIMEOUT(framed(*second), qPrintable(placementOf(*second)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(second->frameGeometry(), frame, 3000);
    // Still there once the window manager is done with it.
    QTest::qWait(300);
    QCOMPARE(second->frameGeometry(), frame);
    QCOMPARE(second->geometry(), client);
    QCOMPARE(second->pos(), corner);
    close(*second);
}

void PlacementUnderWmTest::recordScreenComesBackWithItsFrameWhereItWas()
{
    const auto open = []() -> QWidget* {
        frmPaciente.ensure();
        app::startupSequenceOf(*frmPaciente).setSplashPause(std::chrono::milliseconds(0));
        app::startupSequenceOf(*frmPaciente).setTerminate([] { QFAIL("the start-up ended the program"); });
        frmPaciente->show();
        return frmPaciente.get();
    };
    const auto close = [this](QWidget& screen) {
        session_->dialogs.answer(toolkit::mrYes); // "Tem certeza de que deseja encerrar o programa"
        screen.close();
        testing::flushDeferredDeletes();
        QVERIFY(frmPaciente.isEmpty());
    };
    roundTrip(open, close, QPoint(174, 77));
}

void PlacementUnderWmTest::searchDialogComesBackWithItsFrameWhereItWas()
{
    data::Connection connection;
    connection.setDatabaseName(session_->database.location());
    data::Transaction transaction(connection);
    connection.open();
    const auto open = [&]() -> QWidget* {
        auto* dialog = frmLocalizaPaciente.create(connection, transaction, [](std::int32_t) {});
        dialog->show();
        return dialog;
    };
    const auto close = [](QWidget& dialog) {
        static_cast<forms::TfrmLocalizaPaciente&>(dialog).btnCancelar->click();
        testing::flushDeferredDeletes();
        QVERIFY(frmLocalizaPaciente.isEmpty());
    };
    roundTrip(open, close, QPoint(301, 211));
}

VORLU_QTEST_MAIN(PlacementUnderWmTest)
#include "PlacementUnderWmTest.moc"
