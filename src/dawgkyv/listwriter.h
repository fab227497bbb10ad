#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writing a list: the file format that the reader (base64, codecs, wordset) reads back,
// its fingerprint, and the rules that keep a list already there from being lost.
namespace dawgkyv {

// A whole word-list file for `words` (capitals, each once): Base64 text, in lines of 76
// characters each ending with a line break, of a zlib stream of the words joined by
// commas.
QByteArray listFileText(const QStringList &words);

// Eight hexadecimal digits that tell one set of words from another: the start of the
// SHA-256 of the distinct words, sorted, each followed by a line break. Two lists of the
// same words have the same one, in whatever order and however they were made.
QString fingerprint(QList<QByteArray> words);

// Where a list is about to be written, and what is there already.
struct OutputPlan
{
    // Non-empty: nothing may be written there; the French reason and what to do.
    QString refusal;
    // The file to write: the output, or the file that it links to.
    QString target;
    // With --remplacer, where the file already there is kept: "<target>.ancien", or the
    // first of "<target>.ancien2", "…3" and on that is free. Empty when there is none.
    QString keptAs;
    // What is there already ("une liste de 12 mots (empreinte …)"); empty when nothing.
    QString existing;
};

// Looks at `output` before a list of `input` is made: refuses the input itself, what is
// not a regular file, and a file already there unless `replace` (--remplacer).
OutputPlan planOutput(const QString &input, const QString &output, bool replace);

struct WriteResult
{
    bool written = false;
    QString error;  // French, when not written
    QString keptAs; // where the file that was there is kept, if any
};

// Writes `content` as planned: into a new temporary file of the target's folder, synced
// to the disk, then renamed over the target, so that a list is never left half written.
// A file already there is first kept under plan.keptAs (a new name: never written over).
WriteResult writeList(const OutputPlan &plan, const QByteArray &content);

// Why the new file `path` (--rejets) may not be written beside the list `output`: it
// exists, or it is the list itself. Empty when it may, and when `path` is empty.
QString refuseNewFile(const QString &path, const QString &output);

// Writes `content` to `path`, which must not exist yet: never over anything.
WriteResult writeNewFile(const QString &path, const QByteArray &content);

} // namespace dawgkyv
