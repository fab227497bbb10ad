#pragma once

#include "block.h"

#include <QString>

#include <cstddef>
#include <memory>

// The two encodings of the file, exposed for the word-list tool, the benchmarks and the
// fuzzer. Each throws DicoError(path, cause) on failure.
namespace dawgkyv {

// Decodes Base64 in place; returns the decoded length. Characters outside the
// alphabet and "=" are skipped; a final group lacking its padding, a lone final
// character or a misplaced "=" is an error.
std::size_t decodeBase64InPlace(char *data, std::size_t size, const QString &path);

// Inflates exactly one zlib stream, checksum verified; returns the text and sets size.
std::unique_ptr<char[]> inflateZlib(const char *data, std::size_t size, std::size_t &outSize,
                                    const QString &path);

// The same, into a block with room left behind the text for the word set's table.
TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path);

} // namespace dawgkyv
