/*
 * Converts typed letters to upper or lower case one UTF-16 unit at a time. A letter Windows-1252
 * can store is left as it is when its converted form could not be stored.
 */
#include "forms/controls/CharCase.h"

#include "data/Win1252.h"

namespace vorlu::controls {

QString applyCharCase(const QString& text, CharCase charCase)
{
    if (charCase == CharCase::Normal)
        return text;
    QString converted = text;
    for (QChar& ch : converted) {
        if (ch.isSurrogate())
            continue; // letters outside the basic plane have no single-unit case pair
        const QChar other = charCase == CharCase::Upper ? ch.toUpper() : ch.toLower();
        if (other == ch || (!data::win1252CanHold(other.unicode()) && data::win1252CanHold(ch.unicode())))
            continue;
        ch = other;
    }
    return converted;
}

} // namespace vorlu::controls
