#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A family the forms name, and the families that stand in for it, best first.
struct FontStandIn
{
    QString family;
    QStringList standIns;
};

// The forms were drawn on Windows with "MS Sans Serif", "Comic Sans MS" and "Bookman Old
// Style"; other systems lack them, and their own fallback (DejaVu Sans on Debian) is
// wide enough to push text out of the fixed-size fields. These are freely licensed
// stand-ins from the distribution.
QList<FontStandIn> formFontStandIns();

// On Windows itself "MS Sans Serif" is a bitmap font (sserife.fon) with nothing larger
// than 24 pixels, and "Bookman Old Style" comes with Office, not with Windows. These
// stand-ins are scalable fonts that every Windows 10 and 11 has.
QList<FontStandIn> windowsFontStandIns();

// Registers the stand-ins of this platform as substitutes for their family. Qt uses a
// substitute only where the family itself cannot serve: where it is missing, and on
// Windows also where it is a bitmap font, as it requires outline fonts there
// (requireOutlineFonts(), so on Windows this needs the application object). Must run
// before any window is built: a widget whose font has already been resolved keeps the
// fallback it got. Cheap: it reads no font list.
void registerFontSubstitutes();
// The same for the given families, on any platform.
void registerFontSubstitutes(const QList<FontStandIn> &standIns);

// Makes every widget's font skip bitmap fonts, so that a family that exists only as
// a bitmap font falls to its substitutes instead of being drawn at the nearest bitmap
// size (12 pixels for a 36-point verdict). Scalable families are drawn as before.
// Needs the application object.
void requireOutlineFonts();
