#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A family the forms name, and the freely licensed families that stand in for it, best
// first.
struct FontStandIn
{
    QString family;
    QStringList standIns;
};

// The forms were drawn on Windows with "MS Sans Serif", "Comic Sans MS" and "Bookman Old
// Style"; other systems lack them, and their own fallback (DejaVu Sans on Debian) is
// wide enough to push text out of the fixed-size fields.
QList<FontStandIn> formFontStandIns();

// Registers each stand-in as a substitute for its family when that family is missing.
// Needs the application object, and must run before any window is built. Does nothing
// on Windows, which has the forms' fonts.
void registerFontSubstitutes();
// The same for the given families, on any platform.
void registerFontSubstitutes(const QList<FontStandIn> &standIns);
