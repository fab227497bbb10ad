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

// Registers the stand-ins as substitutes for their family, which Qt uses only where the
// family is missing. Must run before any window is built: a widget whose font has
// already been resolved keeps the fallback it got. Does nothing on Windows, which has
// the forms' fonts. Cheap: it reads no font list.
void registerFontSubstitutes();
// The same for the given families, on any platform.
void registerFontSubstitutes(const QList<FontStandIn> &standIns);
