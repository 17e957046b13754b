/*
 * A multi-line editor that converts typed, committed and pasted text to the field's character case
 * before QPlainTextEdit inserts it. It keeps the text the program set, so that text can be read
 * back unchanged until the user edits. setText() turns line breaks into LF for the editor, and
 * text() turns every break back into CR LF.
 */
#include "forms/controls/Memo.h"

#include "forms/controls/LineField.h"
#include "toolkit/Controls.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>

namespace vorlu::controls {

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    toolkit::setWantsEnter(this, true);
}

QString Memo::text() const
{
    // The program's text is returned only while the document is unmodified. setText() clears that
    // flag after setPlainText(), so the first user edit switches reading over to the document.
    if (programText_ && !isModified())
        return *programText_;
    // The raw text keeps every character as typed (toPlainText would turn no-break spaces into
    // blanks); blocks and soft line breaks both become a line break.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void Memo::setText(const QString& text)
{
    QString lines = text;
    // CR LF is replaced first, so any CR left afterwards is a break of its own. In the other
    // order, "a\r\nb" would gain an empty line between a and b.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    setPlainText(lines);
    document()->setModified(false);
    programText_ = text;
}

bool Memo::isModified() const
{
    return document()->isModified();
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    // Only keys that type printable text are rebuilt with converted text. Control keys and
    // shortcuts reach the editor unchanged.
    if (charCase() == CharCase::Normal || !typesText(*event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent converted(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), inCase(event->text()),
                        event->isAutoRepeat(), event->count());
    QPlainTextEdit::keyPressEvent(&converted);
    event->setAccepted(converted.isAccepted());
}

void Memo::inputMethodEvent(QInputMethodEvent* event)
{
    if (charCase() == CharCase::Normal || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent converted(event->preeditString(), event->attributes());
    converted.setCommitString(inCase(event->commitString()), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&converted);
}

void Memo::insertFromMimeData(const QMimeData* source)
{
    // Pasting, dropping and the middle-button paste all come this way.
    if (charCase() == CharCase::Normal || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A fresh QMimeData holding only the converted text is passed on; any other formats in the
    // source are left out.
    QMimeData converted;
    converted.setText(inCase(source->text()));
    QPlainTextEdit::insertFromMimeData(&converted);
}

} // namespace vorlu::controls
