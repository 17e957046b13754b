/*
 * Sends every way text enters a single-line field through the virtual insertTyped(), and follows
 * focus entry and exit through a FieldFocus. A key press goes first to keyDown listeners, then to
 * editKey(), then to paste, then to printable typing, and only what is left reaches QLineEdit.
 * canExit() decides whether the field may be left.
 */
#include "forms/controls/LineField.h"
#include "toolkit/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

namespace vorlu::controls {

bool isShortcut(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    return (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
}

bool typesText(const QKeyEvent& key)
{
    const QString text = key.text();
    if (isShortcut(key) || text.isEmpty())
        return false;
    // Any non-printable character in the key's text, such as Tab or Enter, makes it a control key,
    // so QLineEdit handles it.
    for (QChar ch : text) {
        if (!ch.isPrint())
            return false;
    }
    return true;
}

QAction* standardMenuAction(const QMenu& menu, const char* objectName, const char* caption)
{
    // Only the part of a caption before a tab is compared, since a shortcut hint can follow the
    // tab.
    const QString translated = QCoreApplication::translate("QLineEdit", caption);
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String(objectName)
            || (!action->isSeparator() && action->text().section(u'\t', 0, 0) == translated))
            return action;
    }
    return nullptr;
}

LineField::LineField(QWidget* parent)
    : QLineEdit(parent)
{
    // A drop would put text in behind the filter's back; nothing on the screen is dragged.
    setAcceptDrops(false);
}

void LineField::insertTyped(const QString& text)
{
    if (!isReadOnly() && !text.isEmpty())
        insert(text);
}

bool LineField::editKey(QKeyEvent&)
{
    return false;
}

void LineField::adjustContextMenu(QMenu&) {}

void LineField::pasteTyped()
{
    if (!isReadOnly())
        insertTyped(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void LineField::keyPressEvent(QKeyEvent* event)
{
    // The event is ignored first so that a keyDown handler's accept() can be seen. It is then
    // accepted again, so keys the field handles below count as used.
    event->ignore();
    emit keyDown(event);
    if (event->isAccepted())
        return;
    event->accept();

    if (editKey(*event))
        return;
    // Paste is taken here so that it goes through insertTyped() and not through QLineEdit's own
    // paste, which would skip the filter.
    if (event->matches(QKeySequence::Paste)) {
        pasteTyped();
        return;
    }
    if (typesText(*event)) {
        insertTyped(event->text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineField::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition is ended without its text, which then takes the typed road.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&rest);
    insertTyped(event->commitString());
}

void LineField::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction* paste = standardMenuAction(*menu, "edit-paste", "&Paste")) {
        // Dropping the line edit's own connection leaves pasteTyped() as the only thing the menu's
        // Paste runs.
        paste->disconnect();
        toolkit::onSignal(paste, &QAction::triggered, this, &LineField::pasteTyped);
    }
    adjustContextMenu(*menu);
    menu->exec(event->globalPos());
}

void LineField::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // This runs only where the platform has a selection clipboard; elsewhere QLineEdit handles the
    // middle button as usual.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // The X11 selection paste, at the place clicked.
        if (!isReadOnly()) {
            // With no selection and the cursor at the click, insertTyped() puts the text there
            // instead of replacing a selection.
            deselect();
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            insertTyped(clipboard->text(QClipboard::Selection));
        }
        // The event is accepted even when read-only, so QLineEdit's own middle-button paste never
        // runs.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Only a focus-in that FieldFocus counts as an entry calls onEntered() and emits entered().
    if (focus_.enter(*event)) {
        onEntered();
        emit entered();
    }
}

void LineField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!focus_.leaving(*event, *this))
        return;
    if (!canExit()) {
        // refusing_ stays true until a later exit is let through, and refusesExit() reports it.
        refusing_ = true;
        focus_.takeBack([this] { setFocus(Qt::OtherFocusReason); });
        emit exitRefused();
        return;
    }
    refusing_ = false;
    focus_.left();
    emit exited();
}

} // namespace vorlu::controls
