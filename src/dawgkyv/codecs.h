#pragma once

#include "block.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// The two encodings of the file, exposed for the word-list tool, the benchmarks and the
// fuzzer. Each throws DicoError(path, cause) on failure.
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

// Inflates exactly one zlib stream, checksum verified, into a block with room left
// behind the text for the word set's table; sets outSize to the text's size.
TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path);

// Inflates the stream read by readPacked: into the room before it in its own block
// when the text fits there, else into a new block as inflateZlibToBlock does.
TextBlock inflatePacked(PackedStream &packed, std::size_t &outSize, const QString &path);

} // namespace dawgkyv
