#include "app/fonts.h"

#include <QFont>
#include <QGuiApplication>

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

QList<FontStandIn> windowsFontStandIns()
{
    // "Microsoft Sans Serif" is the outline font Windows itself puts in the place of "MS
    // Sans Serif", with the same widths. Georgia is the Windows serif closest to
    // Bookman's wide, sturdy letters; Times New Roman is narrower still. "Comic Sans MS"
    // ships with Windows and needs nothing.
    return {
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial")}},
        {QStringLiteral("Bookman Old Style"),
         {QStringLiteral("Georgia"), QStringLiteral("Times New Roman")}},
    };
}

void registerFontSubstitutes()
{
#ifdef Q_OS_WIN
    registerFontSubstitutes(windowsFontStandIns());
    requireOutlineFonts();
#else
    registerFontSubstitutes(formFontStandIns());
#endif
}

void registerFontSubstitutes(const QList<FontStandIn> &standIns)
{
    // Qt draws with a family itself whenever it can and turns to its substitutes only
    // when it cannot, so a stand-in never replaces a real family. Asking first whether
    // each family is installed would make Qt read the whole font list before the window
    // is even built.
    for (const FontStandIn &s : standIns)
        QFont::insertSubstitutions(s.family, s.standIns);
}

void requireOutlineFonts()
{
    // The application font is the one every widget's font inherits what it does not set
    // itself, and no form sets a style strategy.
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::ForceOutline));
    QGuiApplication::setFont(font);
}
