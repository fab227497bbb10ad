#pragma once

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

// True for a key press the keyboard made by itself, with Enter or Escape held down.
// Those never change what the windows show: each step of a check or of a judgement
// needs a press of its own.
bool isRepeatedCommandKey(const QEvent *event);
