#pragma once

// The word list: the one header the windows include. The word-list file's whole home is
// dawgkyv/:
// - diagnosis: filelook (what a file seems to be, from its first bytes: its Look says
//   which remedy applies) and advice (the remedies, and all else the user is told to do
//   with a list: the one place for those texts, for DicoError::message(), start-up and
//   kyvtool alike);
// - reading, each layer using only those before it: error (DicoError) and checked
//   (arithmetic that cannot wrap), base64 (the outer encoding), block (memory, and
//   reading the file, decoded as it comes), codecs (zlib, inflated into blocks), wordset
//   (the table, its hash and its sizing);
// - making: fold (words to capitals A to Z), encodings (French eight-bit encodings),
//   firstcells (tables saved as text), listmaker (a file's words and what was left
//   out), listwriter (the format the reader reads, the fingerprint, a list never lost).
// Below them all, platform/ gives the French causes of system errors; beside them, log/
// is the judgement log.
#include "dawgkyv/codecs.h"
#include "dawgkyv/error.h"
#include "dawgkyv/wordset.h"

#include <QString>

#include <cstddef>

class Dico
{
public:
    // Reads, decodes and inflates the whole file; throws DicoError on any failure, out
    // of memory included, and then keeps nothing.
    explicit Dico(const QString &path = QStringLiteral("kyv8.gli"));

    // True when the upper-cased word is one of the list's entries, exactly.
    bool find(const QString &mot) const;

    // Number of distinct entries, the empty word included when the text makes one.
    std::size_t size() const { return dico.size(); }

    // The list's fingerprint (listwriter.h): the same for two lists of the same words.
    QString fingerprint() const;

private:
    WordSet dico;
};
