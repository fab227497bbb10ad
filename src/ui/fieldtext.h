#pragma once

#include <QtGlobal>

class QEvent;
class QFont;
class QLineEdit;

// Gives `field` the point size of `specified` when its whole text fits its width at
// that size, else the largest whole point size at which it fits (never below a
// readable floor). The rest of `specified` (family, weight) is kept.
void fitFieldText(QLineEdit *field, const QFont &specified);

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
