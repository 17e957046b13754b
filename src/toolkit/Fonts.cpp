/*
 * Registers Qt font substitution lists, so that a face named by a form that is not installed
 * resolves to the first installed face in its list, tried in order.
 */
#include "toolkit/Fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace vorlu::toolkit {

void installFontSubstitutes()
{
    // The function-local static runs the registrations exactly once, and its initialisation is
    // thread-safe under C++ rules; later calls only read the flag.
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("Bookman Old Style"),
                                   {QStringLiteral("URW Bookman"), QStringLiteral("TeX Gyre Bonum"),
                                    QStringLiteral("DejaVu Serif")});
        return true;
    }();
    (void)installed;
}

} // namespace vorlu::toolkit
