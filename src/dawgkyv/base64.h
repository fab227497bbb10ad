#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The file's outer encoding, below the reading of the file (block), which decodes each
// piece as it comes. Throws DicoError(path, cause) on failure.
namespace dawgkyv {

// Base64 text decoded piece by piece, as it is read: a group of four characters may
// straddle two pieces. Characters outside the alphabet and "=" are skipped.
class Base64Decoder
{
public:
    explicit Base64Decoder(const QString &path) : m_path(path) {}
    // Decodes `size` characters to `out`, which may be `in` itself (the output never
    // overtakes the input); returns the bytes written, at most 3 * (size + 3) / 4.
    // Throws on a misplaced "=".
    std::size_t feed(const char *in, std::size_t size, char *out);
    // Throws when the text ended inside a group: without its padding, or one character.
    void finish() const;

private:
    QString m_path;
    std::uint32_t m_acc = 0;
    int m_chars = 0; // alphabet characters in the current group
    int m_pads = 0;  // "=" seen in the current group
};

} // namespace dawgkyv
