#pragma once

#include "base64.h"
#include "block.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// The two encodings of the file, exposed for the word-list tool, the benchmarks and the
// fuzzer: Base64 (base64.h) and, here, zlib, inflated into the blocks that the word set
// then keeps. Each throws DicoError(path, cause) on failure.
namespace dawgkyv {

// Inflates exactly one zlib stream, checksum verified, into a block with room left
// behind the text for the word set's table; sets outSize to the text's size.
TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path);

// Inflates the stream read by readPacked: into the room before it in its own block
// when the text fits there, else into a new block as inflateZlibToBlock does.
TextBlock inflatePacked(PackedStream &packed, std::size_t &outSize, const QString &path);

} // namespace dawgkyv
