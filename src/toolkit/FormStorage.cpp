/*
 * Connects a form to its stored window placement. formWindow() reads a live widget into a
 * settings::FormWindow, frameMargins() converts between the client rectangle Qt reports and the
 * frame rectangle the settings keep, and applyRestore() writes a planned restore back into the
 * widget. attachFormStorage() ties these together: one shared state, holding the settings store
 * and the last minimised and maximised positions read, is captured by both placement hooks. The
 * restore hook must run before the first save for real positions to be carried; until then, saves
 * write the unset -1 positions.
 */
#include "toolkit/FormStorage.h"

#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace vorlu::toolkit {

namespace {

// The centring flag lives as a dynamic Qt property, so any QWidget can carry it; a widget that
// never had it set reads false.
constexpr char kOpensCentredProperty[] = "vorluOpensCentred";

// Windows reports -1 for a minimised or maximised position that was never set.
constexpr settings::PlacementPoint kUnsetPosition{-1, -1};

// The frame around the client area; zero before the window system has framed the window.
QMargins frameMargins(const QWidget& window)
{
    // Each margin is the distance between the frame's edge and the client area's edge, e.g. frame
    // left 100 and client left 108 give a left margin of 8.
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool isFixedSize(const QWidget& form)
{
    // A form whose minimum and maximum sizes match cannot be resized, so a restore leaves its size
    // alone.
    return form.minimumSize() == form.maximumSize();
}

QScreen* primaryScreen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

void setOpensCentred(QWidget& form, bool on)
{
    form.setProperty(kOpensCentredProperty, on);
}

bool opensCentred(const QWidget& form)
{
    return form.property(kOpensCentredProperty).toBool();
}

void centreOnScreen(QWidget& window)
{
    // Without a primary screen the window stays where it is.
    QScreen* screen = primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QSize frame = window.size().grownBy(margins);
    // Centres the frame, not the client area: an 800x600 client with margins 8,31,8,8 is an
    // 816x639 frame, and in a 1920x1040 area at the origin it moves to (552, 200) because
    // (1040-639)/2 rounds down.
    window.move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

settings::FormWindow formWindow(const QWidget& form, const settings::WindowPlacement* carried)
{
    settings::FormWindow window;
    settings::WindowPlacement& placement = window.placement;
    // Minimised takes precedence over maximised when both report true.
    placement.flags = 0;
    placement.showCmd = form.isMinimized()   ? settings::show_cmd::kMinimized
                        : form.isMaximized() ? settings::show_cmd::kMaximized
                                             : settings::show_cmd::kNormal;
    // Qt does not know these positions, so they come from the last restore; with no carried
    // placement both stay unset.
    placement.minPosition = carried ? carried->minPosition : kUnsetPosition;
    placement.maxPosition = carried ? carried->maxPosition : kUnsetPosition;

    // Minimised or maximised, the rectangle kept is the one the window is restored to.
    QRect client = form.geometry();
    // An invalid normalGeometry (never shown normal) falls back to the current geometry.
    if ((form.isMinimized() || form.isMaximized()) && form.normalGeometry().isValid())
        client = form.normalGeometry();
    const QRect frame = client.marginsAdded(frameMargins(form));
    // Stored as left, top, then left plus width and top plus height, one past Qt's inclusive
    // right() and bottom(): a frame at (10, 20) sized 300x200 becomes 10, 20, 310, 220.
    placement.normalRect = {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};

    if (QScreen* screen = primaryScreen()) {
        window.screenWidth = screen->geometry().width();
        window.screenHeight = screen->geometry().height();
        window.pixelsPerInch = qRound(screen->logicalDotsPerInch());
    }
    window.fixedSize = isFixedSize(form);
    window.centred = opensCentred(form);
    const VorluApplication* app = VorluApplication::instance();
    // A null application instance counts as not the main window.
    window.mainWindow = app && app->mainForm() == &form;
    // The application counts as minimised only through its main window.
    window.applicationMinimized = window.mainWindow && form.isMinimized();
    return window;
}

void applyRestore(QWidget& form, const settings::PlacementRestore& restore)
{
    // A restore may carry only a show state and no rectangle; then size and position are left as
    // they are.
    if (restore.placement) {
        if (restore.leaveCentring)
            setOpensCentred(form, false);
        const settings::PlacementRect& rect = restore.placement->normalRect;
        // The stored width and height are the frame's, so the margins are taken off to get the
        // client size to resize to.
        if (!isFixedSize(form)) {
            const QMargins margins = frameMargins(form);
            form.resize(rect.width() - margins.left() - margins.right(), rect.height() - margins.top() - margins.bottom());
        }
        form.move(rect.left, rect.top);
        // Until the window manager has framed the window (before its first show there), a move
        // places the client area; the stored corner is the frame's, so ask for the frame there.
        if (QWindow* window = form.windowHandle(); window && frameMargins(form).isNull())
            window->setFramePosition(QPoint(rect.left, rect.top));
    }
    // Runs after the move, so a form still flagged centred ends up centred whatever position was
    // stored; leaveCentring clears the flag first so the stored position holds.
    if (opensCentred(form))
        centreOnScreen(form);

    // Clears both minimised and maximised bits first so a Normal plan really returns the window to
    // normal, while other state bits such as full screen are kept.
    Qt::WindowStates state = form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (restore.state) {
    case settings::FormShowState::Normal: break;
    case settings::FormShowState::Minimized: state |= Qt::WindowMinimized; break;
    case settings::FormShowState::Maximized: state |= Qt::WindowMaximized; break;
    }
    // The main window's taskbar entry stands for the whole application here.
    if (restore.minimizeApplication)
        state |= Qt::WindowMinimized;
    // Setting an unchanged state is skipped.
    if (state != form.windowState())
        form.setWindowState(state);
}

void attachFormStorage(TForm& form, std::string section, std::filesystem::path file)
{
    // Shared by both hooks through a shared_ptr, so the store and the carried positions live as
    // long as either hook is held by the form.
    struct Storage {
        settings::FormStorage storage;
        settings::WindowPlacement carried;
    };
    auto state = std::make_shared<Storage>(Storage{settings::FormStorage(std::move(section), std::move(file)), {}});
    // Until a restore reads real positions, saves record them as unset.
    state->carried.minPosition = kUnsetPosition;
    state->carried.maxPosition = kUnsetPosition;

    form.setPlacementHooks(
        [state](TForm& shown) {
            // The restore plan is computed from the window as it is now, with the positions
            // carried from earlier restores.
            const auto plan = state->storage.restore(formWindow(shown, &state->carried));
            // A settings file that could not be read was set aside by the store; the user is told
            // where its copy went before the window appears.
            if (const auto copy = state->storage.takeSetAside()) {
                MessageDlg(QStringLiteral("O arquivo de posições das janelas não pôde ser lido e foi guardado como %1. "
                                          "As janelas voltam às posições originais.")
                               .arg(QString::fromStdString(copy->string())),
                           mtWarning, mbOK);
            }
            // No plan means nothing stored for this section; a centred form is still centred so
            // its first show is the same as without storage.
            if (!plan) {
                if (opensCentred(shown))
                    centreOnScreen(shown);
                return;
            }
            if (plan->placement) {
                // Kept so later saves write back the positions this restore read rather than -1.
                state->carried.minPosition = plan->placement->minPosition;
                state->carried.maxPosition = plan->placement->maxPosition;
            }
            applyRestore(shown, *plan);
        },
        [state](TForm& closing, bool destroying) {
            // Both save paths read the window the same way; only the store call differs, so the
            // store can tell a close from a destruction.
            const settings::FormWindow window = formWindow(closing, &state->carried);
            if (destroying)
                state->storage.saveAtDestruction(window);
            else
                state->storage.saveAtCloseRequest(window);
        });
}

} // namespace vorlu::toolkit
