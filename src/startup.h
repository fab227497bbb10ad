#pragma once

#include <QString>

// Tells the user that the program cannot start: always on the error stream, and in a
// message box where the platform can show one (on Windows the program has no console,
// and a silent exit would leave the user with nothing). Returns the exit status, 1.
int reportStartupFailure(int &argc, char **argv, const QString &message);
