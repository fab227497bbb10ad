#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

// A word list that could not be loaded. `what()` holds the UTF-8 form of message().
class DicoError : public std::runtime_error
{
public:
    DicoError(const QString &path, const QString &cause);

    QString path() const { return m_path; }
    QString cause() const { return m_cause; }
    // French, names the file and the cause: fit for the error stream and a message box.
    QString message() const;

private:
    QString m_path;
    QString m_cause;
};

// Set of words that lives inside one text buffer: every entry is a position in the
// inflated text, where a word runs up to the next comma or the end of the text. The
// table is an open-addressing array of 32-bit slots sized once, so a list of hundreds
// of thousands of words costs its text plus four bytes a slot, with no allocation per
// word.
class WordSet
{
public:
    WordSet() = default;
    // Takes the buffer holding `size` bytes of comma-separated words.
    WordSet(std::unique_ptr<char[]> text, std::size_t size);

    bool contains(std::string_view word) const;
    std::size_t size() const { return m_count; }

private:
    std::string_view wordAt(std::uint32_t slot) const;
    bool matches(std::uint32_t slot, std::string_view word) const;
    std::uint32_t indexFor(std::uint64_t hash) const;
    std::uint32_t tagFor(std::uint64_t hash) const;

    std::unique_ptr<char[]> m_text;
    std::size_t m_textSize = 0;
    std::unique_ptr<std::uint32_t[]> m_slots;
    std::uint32_t m_capacity = 0;
    std::size_t m_count = 0;
    // Lists under 16 MiB keep 8 bits of each word's hash in the slot's top byte, so a
    // probe rarely touches the text of a word that cannot match.
    bool m_tagged = false;
};

class Dico
{
public:
    // Reads, decodes and inflates the whole file; throws DicoError on any failure and
    // then keeps nothing.
    explicit Dico(const QString &path = QStringLiteral("kyv8.gli"));

    // True when the upper-cased word is one of the list's entries, exactly.
    bool find(const QString &mot) const;

    // Number of distinct entries, the empty word included when the text makes one.
    std::size_t size() const { return dico.size(); }

private:
    WordSet dico;
};

namespace dawgkyv {
// The three layers of the file, exposed for the word-list tool, the benchmarks and
// the fuzzer. Each throws DicoError(path, cause) on failure.

// Decodes Base64 in place; returns the decoded length. Characters outside the
// alphabet and "=" are skipped; a final group lacking its padding, a lone final
// character or a misplaced "=" is an error.
std::size_t decodeBase64InPlace(char *data, std::size_t size, const QString &path);

// Inflates exactly one zlib stream, checksum verified; returns the text and sets size.
std::unique_ptr<char[]> inflateZlib(const char *data, std::size_t size, std::size_t &outSize,
                                    const QString &path);
} // namespace dawgkyv
