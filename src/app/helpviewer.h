#pragma once

#include <QString>

// The help viewer is fixed when the program is built (BRIVANE_HELP_VIEWER): "hh.exe"
// on Windows, a CHM viewer of the distribution elsewhere. On Windows a bare name is
// taken from the Windows folder, never searched for.
QString helpViewerProgram();
// Lets the tests put a stand-in in the viewer's place.
void setHelpViewerProgram(const QString &program);

// What the user is told, in French, when the viewer `program` did not start: that it is
// missing and how to install it, or that it would not run.
QString helpViewerFailure(const QString &program);

// What the user is told, in French, when the help file `helpFile` (helpFilePath()) is not
// in the working folder `workingFolder`: which file is missing, where, and how to put it
// back.
QString helpFileMissing(const QString &helpFile, const QString &workingFolder);

// "doc" and "brivane.chm" under the working directory, with the platform's separator
// (".\doc\brivane.chm" on Windows).
QString helpFilePath();

// Windows marks every file extracted from a downloaded zip with a "Zone.Identifier"
// stream, and its help viewer then shows the contents of a marked help file but blank
// pages. Removes that mark from the help file, but only where it is the program's own
// help, unzipped with it: when the file is no link and bears exactly the mark that the
// running program's file bears. A help file downloaded by itself keeps its mark, and
// Windows' protection with it. Returns whether a mark was removed; does nothing
// elsewhere than on Windows.
bool unblockHelpFile(const QString &helpFile);

// The rule above: the help's mark is removed only when it is the program's own.
bool sameDownloadMark(const QByteArray &programMark, const QByteArray &helpMark);
