#pragma once

#include <QString>

// The help viewer is fixed when the program is built (BRIVANE_HELP_VIEWER): "hh.exe"
// on Windows, a CHM viewer of the distribution elsewhere. On Windows a bare name is
// taken from the Windows folder, never searched for.
QString helpViewerProgram();
// Lets the tests put a stand-in in the viewer's place.
void setHelpViewerProgram(const QString &program);

// "doc" and "brivane.chm" under the working directory, with the platform's separator
// (".\doc\brivane.chm" on Windows).
QString helpFilePath();
