#pragma once

#include "dawgkyv/codecs.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

// The word list's two encodings in the shape the benchmarks time them: the whole text
// decoded at once, and the stream inflated into a buffer of its own. The program reads
// and decodes in pieces instead (readPacked, inflatePacked).
namespace bench {

// Decodes Base64 in place; returns the decoded length. Throws DicoError as the loader
// does.
inline std::size_t decodeBase64InPlace(char *data, std::size_t size, const QString &path)
{
    dawgkyv::Base64Decoder decoder(path);
    const std::size_t out = decoder.feed(data, size, data);
    decoder.finish();
    return out;
}

// Inflates exactly one zlib stream, checksum verified; returns the text and sets size.
inline std::unique_ptr<char[]> inflateZlib(const char *data, std::size_t size, std::size_t &outSize,
                                           const QString &path)
{
    const dawgkyv::TextBlock block = dawgkyv::inflateZlibToBlock(data, size, outSize, path);
    std::unique_ptr<char[]> text(new char[std::max<std::size_t>(outSize, 1)]);
    std::memcpy(text.get(), block.data(), outSize);
    return text;
}

} // namespace bench
