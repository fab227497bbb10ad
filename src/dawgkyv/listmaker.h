#pragma once

#include "encodings.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Making a list: the words of a text file or of a table saved as text (first column),
// in any of the encodings a French list comes in, folded to capitals A to Z, and an
// account of every line that gave no word. The list file itself is listwriter's.
namespace dawgkyv {

enum class LeftOutReason { NotLetters, Blank, Nul, TooLong, NotUtf8 };

struct LeftOutLine
{
    qsizetype line = 0; // as a text editor numbers them
    LeftOutReason reason = LeftOutReason::Blank;
    QString text; // the first cell as read; empty when too long to keep
    QString what; // NotLetters: the first character that is no letter, by its name
};

// A line that held several words, of which only the first was kept.
struct CrowdedLine
{
    qsizetype line = 0;
    QString text;
    qsizetype others = 0; // words after the first
    bool more = false;    // and maybe more, past what was kept of the line
};

struct WordsRead
{
    enum class Outcome {
        Words,         // `words` holds at least one word
        NoWords,       // read through, nothing usable
        NotText,       // a document, or text without its mark: `notText` says which
        OpenQuote,     // quotes opened at `openQuoteLine` never closed
        OtherEncoding, // the lines read better in `otherEncoding`
        ReadError,     // `readError` is the French cause
    };
    Outcome outcome = Outcome::NoWords;
    QString notText;
    qsizetype openQuoteLine = 0;
    Encoding otherEncoding = Encoding::Guess;
    std::optional<Encoding> alsoPossible; // reads just as well as otherEncoding
    QByteArray example;                   // a line of the file that shows it
    QString readError;

    QStringList words; // capitals, each once, in the order of the file
    qsizetype lines = 0;
    qsizetype repeats = 0;
    qsizetype windows1252Lines = 0; // not UTF-8, read as Windows-1252
    qsizetype isoLines = 0;         // not UTF-8, read as ISO-8859-15 for its œ or Œ
    qsizetype columnsCut = 0;       // lines of several columns: the first one read
    QMap<char, qsizetype> separators;
    QList<LeftOutLine> leftOut; // every line that gave no word, in order
    // The first line's cell, when it looks like a column's heading (« Mot ») and became
    // a word; empty otherwise.
    QString header;
    QString headerWord;
    QList<CrowdedLine> crowded;
};

// Reads the whole of `in` (a file or a pipe, opened for reading). `encoding` is the one
// the user named, or Encoding::Guess.
WordsRead readWords(QIODevice &in, Encoding encoding);

// What the user is told about the lines that gave no word, the heading, the lines of
// several words, the encodings met: French sentences for the error stream, each naming
// at most `examples` lines of a kind.
QStringList readingNotes(const WordsRead &read, qsizetype examples = 3);

// Why a line gave no word, as --rejets writes it.
QString leftOutReasonText(const LeftOutLine &line);

// Every line that gave no word, one a line: its number, a tab, why, a tab, the line.
QByteArray leftOutFile(const WordsRead &read);

// Why no list was made, for an outcome other than Words, with what to do: `input` and
// `output` as the user named them, for the commands it gives.
QStringList refusalMessage(const WordsRead &read, const QString &input, const QString &output);

} // namespace dawgkyv
