// The least any loader of a word-list file has to do: read the file, decode its
// Base64 and inflate its zlib stream into one buffer, checksum verified. No set is
// built and Qt is not linked, so the process time of this program is the floor the
// real loader is measured against.
//
// The file is read the way Dico reads it (open, fstat, one read of the whole size);
// the Base64 decoder is the same table-driven, in-place kind; zlib is the reference
// inflater that the loader's libdeflate replaces. With --libdeflate the same work is
// done with libdeflate instead, to show what the inflater alone is worth.
#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::int8_t kSkip = -1;
constexpr std::int8_t kPad = -2;

constexpr std::array<std::int8_t, 256> makeTable()
{
    std::array<std::int8_t, 256> t{};
    for (auto &v : t)
        v = kSkip;
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    t['='] = kPad;
    return t;
}

constexpr auto kTable = makeTable();

int fail(const char *what)
{
    std::fprintf(stderr, "floor: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    bool useLibdeflate = false;
    const char *path = "kyv8.gli";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--libdeflate") == 0)
            useLibdeflate = true;
        else
            path = argv[i];
    }
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return fail("cannot open the file");
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0)
        return fail("cannot stat the file");
    const std::size_t size = std::size_t(st.st_size);
    std::unique_ptr<char[]> raw(new char[size + 1]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, raw.get() + got, size - got);
        if (n <= 0)
            return fail("cannot read the file");
        got += std::size_t(n);
    }
    close(fd);

    // Base64, in place, with the same rules on padding as the loader.
    char *data = raw.get();
    std::size_t out = 0;
    std::uint32_t acc = 0;
    int chars = 0;
    int pads = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::int8_t v = kTable[static_cast<unsigned char>(data[i])];
        if (v == kSkip)
            continue;
        if (v == kPad) {
            if (chars < 2)
                return fail("misplaced padding");
            if (chars + ++pads == 4) {
                acc <<= 6 * pads;
                data[out++] = char(acc >> 16);
                if (chars == 3)
                    data[out++] = char(acc >> 8);
                acc = 0;
                chars = pads = 0;
            }
            continue;
        }
        if (pads)
            return fail("misplaced padding");
        acc = (acc << 6) | std::uint32_t(v);
        if (++chars == 4) {
            data[out++] = char(acc >> 16);
            data[out++] = char(acc >> 8);
            data[out++] = char(acc);
            acc = 0;
            chars = 0;
        }
    }
    if (chars != 0)
        return fail("Base64 text ends without its padding");

    std::size_t capacity = out * 8 > 65536 ? out * 8 : 65536;
    char *text = static_cast<char *>(std::malloc(capacity));
    if (!text)
        return fail("out of memory");
    if (useLibdeflate) {
        libdeflate_decompressor *d = libdeflate_alloc_decompressor();
        std::size_t inUsed = 0;
        std::size_t textSize = 0;
        libdeflate_result r;
        while ((r = libdeflate_zlib_decompress_ex(d, data, out, text, capacity, &inUsed,
                                                  &textSize)) == LIBDEFLATE_INSUFFICIENT_SPACE) {
            capacity *= 2;
            std::free(text);
            text = static_cast<char *>(std::malloc(capacity));
            if (!text)
                return fail("out of memory");
        }
        libdeflate_free_decompressor(d);
        if (r != LIBDEFLATE_SUCCESS || inUsed != out)
            return fail("not one whole, undamaged zlib stream");
        std::printf("%zu bytes inflated\n", textSize);
        std::free(text);
        return 0;
    }

    // zlib checks the Adler-32 checksum before it reports the end of the stream.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail("inflateInit failed");
    z.next_in = reinterpret_cast<Bytef *>(data);
    z.avail_in = uInt(out);
    int rc = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(text + z.total_out);
        z.avail_out = uInt(capacity - z.total_out);
        rc = inflate(&z, Z_FINISH);
        if (rc != Z_BUF_ERROR || z.avail_out != 0)
            break;
        capacity *= 2;
        char *bigger = static_cast<char *>(std::realloc(text, capacity));
        if (!bigger)
            return fail("out of memory");
        text = bigger;
    }
    const std::size_t textSize = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.avail_in != 0)
        return fail("not one whole, undamaged zlib stream");
    std::printf("%zu bytes inflated\n", textSize);
    std::free(text);
    return 0;
}
