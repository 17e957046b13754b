#pragma once

#include <QString>

namespace vorlu::controls {

// What a field does to the letters typed into it (the `CharCase` of an edit or memo). Text the
// program puts into the field is never converted: a stored value is shown as it is.
enum class CharCase { Normal, Upper, Lower };

// The text with each letter converted, one character for one (so a typed "ß" stays "ß" instead
// of growing into "SS" and moving the cursor). A letter the database could store keeps its form
// where the converted one could not be stored: "µ" would become the Greek "Μ" and "ƒ" the
// hooked "Ƒ", which Windows-1252 has no byte for. The record screen's fields and the search
// box both convert by this rule.
QString applyCharCase(const QString& text, CharCase charCase);

// The `CharCase` property of a field (an edit or a memo) that converts what the user types.
class CharCaseProperty {
public:
    void setCharCase(CharCase charCase) { charCase_ = charCase; }
    CharCase charCase() const { return charCase_; }

protected:
    // Text the user put in, converted by the field's case.
    QString inCase(const QString& typed) const { return applyCharCase(typed, charCase_); }

private:
    CharCase charCase_ = CharCase::Normal;
};

} // namespace vorlu::controls
