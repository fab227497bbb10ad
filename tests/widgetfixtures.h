#pragma once

// What the window tests share: typing and keys as players use them, and what a field
// shows, read from its pixels.

#include <QStringList>

class QImage;
class QLineEdit;
class QWidget;

namespace fixtures {

// keyClicks() takes ASCII only; other characters arrive as key events carrying text.
void typeText(QWidget *w, const QString &text);

// Plays a script of user actions on a line edit: "t:<text>" types, "enter", "esc",
// "bs" (Backspace), "undo" (Ctrl+Z), "p:<text>" pastes (clipboard, Ctrl+V),
// "repeat enter" / "repeat esc" (one auto-repeated press of a key held down),
// "x11 repeat enter" (a held Enter's repeat as X11 sends it: release and press with one
// time stamp), "x11 second enter" (a player's own release and press, 90 ms apart),
// "enter@<ms>" (a press and release of Enter whose events carry that time stamp, as the
// platform's are). Returns false, with a test failure, on an unknown step.
bool play(QLineEdit *field, const QStringList &steps);

// Columns of `field`, as drawn, that hold black (text) pixels, counted from each side
// to the first one, along the middle rows: how much room the text leaves on either
// side. Both are -1 when nothing black is drawn.
struct Gaps
{
    int left = -1;
    int right = -1;
};
Gaps textGaps(QWidget *field);

// Contrast ratio between the most common colour of `img` (the background) and the
// colour farthest from it (the text): 1 for nothing to see, 21 for black on white.
double textContrast(const QImage &img);

// Opens `field`'s right-click menu as a right click would, and checks that every entry,
// highlighted in turn, reads at 3:1 contrast at least; closes it again.
bool checkFieldMenu(QLineEdit *field);

} // namespace fixtures
