#include "fonts.h"

#include <QFont>

QList<FontStandIn> formFontStandIns()
{
    // "MS Sans Serif" sets text about as wide as Arial. Liberation Sans and Nimbus Sans
    // have Arial's advance widths; FreeSans comes within 3 %, while DejaVu Sans, the
    // usual fallback, runs 12 % wider (tools/fontwidths measures them on the forms' texts).
    // Comic Neue and URW Bookman were drawn after the other two. Debian packages:
    // fonts-liberation2, fonts-urw-base35, fonts-comic-neue (fonts-freefont-ttf).
    return {
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
          QStringLiteral("FreeSans")}},
        {QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue")}},
        {QStringLiteral("Bookman Old Style"),
         {QStringLiteral("URW Bookman"), QStringLiteral("URW Bookman L")}},
    };
}

void registerFontSubstitutes()
{
#ifndef Q_OS_WIN
    registerFontSubstitutes(formFontStandIns());
#endif
}

void registerFontSubstitutes(const QList<FontStandIn> &standIns)
{
    // Qt draws with a family itself whenever it is installed and turns to its
    // substitutes only when it is missing, so a stand-in never replaces a real family.
    // Asking first whether each family is installed would make Qt read the whole font
    // list before the window is even built.
    for (const FontStandIn &s : standIns)
        QFont::insertSubstitutions(s.family, s.standIns);
}
