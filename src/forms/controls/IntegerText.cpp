/*
 * Limits text to digits and one leading sign, and reads a text as an int. A text that the filter
 * would change reads as 0, as does one that parseWholeNumber() gives no value for.
 */
#include "forms/controls/IntegerText.h"

#include "platform/WholeNumber.h"

namespace vorlu::controls {

namespace {
bool isSign(QChar ch)
{
    return ch == u'+' || ch == u'-';
}

bool hasSign(const QString& text)
{
    return text.contains(u'+') || text.contains(u'-');
}
} // namespace

// A sign passes only at the very start: nothing before the insertion point, nothing accepted yet
// from this piece, and no sign anywhere after it. Typing "-" before "5" gives "-5"; the piece "5-"
// gives "5".
QString filterIntegerTyping(const QString& before, const QString& typed, const QString& after)
{
    QString accepted;
    for (QChar ch : typed) {
        if (ch >= u'0' && ch <= u'9')
            accepted += ch;
        else if (isSign(ch) && before.isEmpty() && accepted.isEmpty() && !hasSign(after))
            accepted += ch;
    }
    return accepted;
}

QString filterIntegerText(const QString& text)
{
    return filterIntegerTyping(QString(), text, QString());
}

int integerValue(const QString& text)
{
    // Only what the filter lets through reads as a number ("+5", "-5", "007").
    if (filterIntegerText(text) != text)
        return 0;
    return platform::parseWholeNumber<int>(text.toStdString(), {.plusSign = true}).value_or(0);
}

} // namespace vorlu::controls
