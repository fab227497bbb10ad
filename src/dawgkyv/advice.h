#pragma once

#include "filelook.h"

#include <QString>

class DicoError;

// What the user is told to do to make, remake or check a list: the one place for these
// texts, whether kyvtool, the loader's message or the start-up box says them. A command
// given here never names as the list to write a file that is no list: it names a file
// called *.gli (with --remplacer when it exists, which keeps the old one), or kyv8.gli.
namespace dawgkyv {

// "kyvtool", "kyvtool.exe" on Windows.
QString toolName();

// `path` as a command line needs it: quoted when it holds a space or a quote (in the
// Windows way there, in the shell's way elsewhere, "~/" left outside the quotes).
QString quotedPath(const QString &path);

// "kyvtool make [OPTIONS ]INPUT OUTPUT", and "kyvtool check LIST", the paths quoted.
QString makeCommand(const QString &options, const QString &input, const QString &output);
QString checkCommand(const QString &list);

// Whether `path` names a word-list file by its name: *.gli.
bool isListName(const QString &path);

// For a file that is not a list of words in text: how to save one from Notepad or a
// spreadsheet (LibreOffice Calc, Excel).
QString saveAsTextAdvice();

// What to do with the file `path` that does not load, by what it looks like: how to make
// a list of it or remake it, then how to check the list.
QString remedy(const FileLook &look, const QString &path);

// For a list that failed to load: remedy() for a file that was read but is no list, then
// the technical detail, each on a line of its own; empty when the file could not be read
// at all (its cause says what to do).
QString listAdvice(const DicoError &error);

// How to make a list to try the program with, while the official one has not come:
// with kyvtool, from Debian's French word list (wfrench) or, on Windows, from a text
// file of words; the help and LISEZMOI say more. `workingFolder` is where the list goes,
// `homeFolder` the user's own (to write "~" for it), `programFolder` the program's own
// (where kyvtool is beside it, or empty when unknown).
QString trialAdvice(const QString &workingFolder, const QString &homeFolder,
                    const QString &programFolder);

} // namespace dawgkyv
