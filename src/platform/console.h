#pragma once

#include <QString>
#include <QStringList>

// Text in and out of the console programs (kyvtool, dawgkyv), the same in every console.
//
// A Windows console shows bytes in its own code page (850 in a French console, 1252 or
// 65001 where the user chose it), which is not the program's: bytes written as they are
// come out as "Ã©" or "‚". Text for a console is therefore handed to it as characters;
// text for a file or a pipe is UTF-8. Elsewhere, text goes out in the locale's encoding.
namespace console {

// The arguments after the program's name, as typed: on Windows from the wide command
// line, so that a file name with characters outside the ANSI code page ("Łódź.txt")
// reaches the program whole instead of with "?" in their place.
QStringList arguments(int argc, char *argv[]);

// Writes the text, then a line end, to the standard output or error stream.
void printLine(const QString &text);
void printErrorLine(const QString &text);

} // namespace console
