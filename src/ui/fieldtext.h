#pragma once

#include <QSize>
#include <QtGlobal>

class QEvent;
class QFont;
class QLabel;
class QLineEdit;

// Gives `field` the point size of `specified` when its whole text fits its width at
// that size, else the largest whole point size at which it fits (never below a
// readable floor). The rest of `specified` (family, weight) is kept.
void fitFieldText(QLineEdit *field, const QFont &specified);

// Gives the word-wrapped `label`, plain or rich text, the point size of `specified` when
// its whole text fits `room` at that size, else the largest size at which it does, and
// makes the label at least as high as its text then needs: every line read whole, none
// cut at the label's edges, as long as the label's layout can give it `room`. The rest
// of `specified` is kept.
void fitLabelText(QLabel *label, const QFont &specified, const QSize &room);

// For a context-menu event of `field`: shows the line edit's standard edit menu in the
// platform's own menu colours, and returns true. False for any other event. The
// field's and the window's colour sheets would otherwise reach the menu, and its
// highlighted entry would be drawn white on white, or on the verdict's colour.
bool showFieldMenu(QLineEdit *field, QEvent *event);

// Room for text inside `field`, in pixels, at any font: what the line edit leaves
// once its frame, its text margins and its own side margins are taken off.
int fieldTextRoom(const QLineEdit *field);

// Tells the presses of Enter and Escape that the keyboard makes by itself, the key held
// down, from a player's own presses; those never change what the windows show, as each
// step of a check or of a judgement needs a press of its own. Qt flags them
// (QKeyEvent::isAutoRepeat) where the platform says so; under X11 it often does not,
// but there each repeat comes as a release and a press with the same time stamp, which
// no player's own release and press can share.
class HeldKeyGuard
{
public:
    // Watches every key event; true for a repeated press of Enter or Escape.
    bool isRepeat(const QEvent *event);

private:
    int m_releasedKey = 0;
    quint64 m_releasedAt = 0;
};
