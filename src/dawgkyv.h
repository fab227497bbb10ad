#pragma once

// The word list: the one header the windows include. Its layers live in dawgkyv/, each
// using only those before it: error (DicoError) and checked (arithmetic that cannot
// wrap), base64 (the outer encoding), block (memory, and reading the file, decoded as
// it comes), codecs (zlib, inflated into blocks), wordset (the table, its hash and its
// sizing). Below them all, platform/ gives the French causes of system errors.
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
