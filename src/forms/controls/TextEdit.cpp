/*
 * Converts user-entered text to the field's character case before LineField inserts it.
 */
#include "forms/controls/TextEdit.h"

namespace vorlu::controls {

TextEdit::TextEdit(QWidget* parent)
    : LineField(parent)
{
}

void TextEdit::insertTyped(const QString& text)
{
    LineField::insertTyped(inCase(text));
}

} // namespace vorlu::controls
