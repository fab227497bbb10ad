#include "codecs.h"

#include "checked.h"
#include "error.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace dawgkyv {

namespace {

struct FreeDecompressor
{
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, FreeDecompressor>;

Decompressor newDecompressor()
{
    Decompressor d(libdeflate_alloc_decompressor());
    if (!d)
        throw std::bad_alloc();
    return d;
}

constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max() - 1;

std::size_t times(std::size_t n, std::size_t k)
{
    return n > kLimit / k ? kLimit : n * k; // saturates, never wraps
}

// The deflate data behind the two-byte header (RFC 1950): deflate, a window of at most
// 32 KiB, no preset dictionary, and a check value making it a multiple of 31. Checked
// here rather than by libdeflate's zlib wrapper so that each kind of damage gets its
// own cause.
const char *deflateData(const char *data, std::size_t size, const QString &path)
{
    if (size < 2)
        throw damagedList(path, QStringLiteral("flux zlib vide ou tronqué"));
    const unsigned cmf = static_cast<unsigned char>(data[0]);
    const unsigned flg = static_cast<unsigned char>(data[1]);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0)
        throw damagedList(path,
                          QStringLiteral("en-tête zlib incorrect (ce n'est pas un flux zlib)"));
    if (flg & 0x20)
        throw damagedList(path,
                          QStringLiteral("flux zlib à dictionnaire prédéfini, non pris en charge"));
    return data + 2;
}

// One attempt into `capacity` bytes at `out`: true with the text's length in `produced`
// and its checksum verified, false when the text needs more room. Throws on damage.
bool inflateInto(libdeflate_decompressor *d, const char *deflate, std::size_t deflateSize,
                 char *out, std::size_t capacity, std::size_t &produced, const QString &path)
{
    std::size_t inUsed = 0;
    const libdeflate_result r = libdeflate_deflate_decompress_ex(d, deflate, deflateSize, out,
                                                                 capacity, &inUsed, &produced);
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE)
        return false;
    if (r != LIBDEFLATE_SUCCESS)
        throw damagedList(path, QStringLiteral("données zlib endommagées ou flux tronqué"));
    const std::size_t rest = deflateSize - inUsed;
    if (rest < 4)
        throw damagedList(path, QStringLiteral("flux zlib tronqué (somme de contrôle absente)"));
    const auto *sum = reinterpret_cast<const unsigned char *>(deflate + inUsed);
    const std::uint32_t stored = std::uint32_t(sum[0]) << 24 | std::uint32_t(sum[1]) << 16 |
                                 std::uint32_t(sum[2]) << 8 | std::uint32_t(sum[3]);
    if (libdeflate_adler32(1, out, produced) != stored)
        throw damagedList(
            path, QStringLiteral("somme de contrôle zlib incorrecte (données endommagées)"));
    if (rest > 4)
        throw damagedList(path, QStringLiteral("données en trop après le flux zlib"));
    return true;
}

// The most room a text may be given: what its offsets can address, and no more than
// the loader may hold beside the `stream` bytes it holds already. A text that needs more is
// refused, as too large or as out of memory, whichever bound is the lower.
std::size_t textCeiling(std::size_t stream)
{
    const std::size_t limit = memoryLimit();
    return std::min<std::size_t>(kLimit, limit - std::min(limit, stream));
}

[[noreturn]] void refuseLargerText(std::size_t ceiling, const QString &path)
{
    if (ceiling < kLimit)
        throw PastMemoryShare();
    throw tooLargeList(path, tooLargeCause());
}

// Inflates into blocks of their own, from `capacity` bytes of room on, four times as
// much each time the text does not fit, up to the ceiling left beside the `held` bytes
// (the stream, and whatever else the loader still holds). Each try writes all the room
// it is given, so a stream that inflates past the ceiling (a bomb) is refused after
// writing less than twice the ceiling, and holding no more than it at once.
TextBlock inflateGrowing(libdeflate_decompressor *d, const char *deflate, std::size_t deflateSize,
                         std::size_t capacity, std::size_t expected, std::size_t held,
                         std::size_t &outSize, const QString &path)
{
    const std::size_t ceiling = textCeiling(held);
    capacity = std::min(capacity, ceiling);
    for (;;) {
        TextBlock block(checkedAdd(capacity, capacity / 2), expected);
        std::size_t produced = 0;
        if (inflateInto(d, deflate, deflateSize, block.data(), capacity, produced, path)) {
            outSize = produced;
            return block;
        }
        if (capacity >= ceiling)
            refuseLargerText(ceiling, path);
        // Past half the ceiling, the next try is the last: straight to the ceiling.
        capacity = times(capacity, 4) >= ceiling / 2 ? ceiling : times(capacity, 4);
        expected = checkedAdd(capacity, capacity / 2);
    }
}

} // namespace

TextBlock inflateZlibToBlock(const char *data, std::size_t size, std::size_t &outSize,
                             const QString &path)
{
    const Decompressor d = newDecompressor();
    const char *deflate = deflateData(data, size, path);
    // zlib does not record the inflated size. Word lists shrink about four and a half
    // times; the first guess is generous because pages never written cost no memory,
    // and a stream that needs more is inflated again into a larger block. The block
    // keeps half as much again behind the text for the word set's table, and the text
    // and table of real word lists, about six times the stream, may sit on large pages.
    return inflateGrowing(d.get(), deflate, size - 2,
                          std::max<std::size_t>(times(size, 8), 64 * 1024), times(size, 6), size,
                          outSize, path);
}

TextBlock inflatePacked(PackedStream &packed, std::size_t &outSize, const QString &path)
{
    const char *data = packed.block.data() + packed.offset;
    if (packed.offset == 0)
        return inflateZlibToBlock(data, packed.size, outSize, path);
    const Decompressor d = newDecompressor();
    const char *deflate = deflateData(data, packed.size, path);
    std::size_t produced = 0;
    const std::size_t ceiling = textCeiling(packed.size);
    const std::size_t room = std::min(packed.offset, ceiling);
    if (inflateInto(d.get(), deflate, packed.size - 2, packed.block.data(), room, produced, path)) {
        outSize = produced;
        return std::move(packed.block);
    }
    if (room < packed.offset)
        refuseLargerText(ceiling, path);
    // An unusually repetitive list: the stream stays where it is while the text is
    // inflated again into a block of its own. The room the first try wrote all over is
    // given back first; where the system keeps it, it counts against the share.
    const bool roomGiven = packed.block.discard(0, packed.offset);
    const std::size_t held = checkedAdd(packed.size, roomGiven ? 0 : packed.offset);
    const std::size_t capacity = times(packed.offset, 4);
    return inflateGrowing(d.get(), deflate, packed.size - 2, capacity,
                          checkedAdd(capacity, capacity / 2), held, outSize, path);
}

} // namespace dawgkyv
