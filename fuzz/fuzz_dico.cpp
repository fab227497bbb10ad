// libFuzzer target: arbitrary bytes as a word-list file. The loader must either load
// them or throw DicoError, never crash, and it must agree with a second, plain
// reading of the format (zlib's own inflate and a group-by-group Base64 decoder):
// a file that reading accepts must load, any other must be refused. When the file
// loads, find() is checked against the words of the inflated text. The same bytes
// are then also loaded as the text of a well-made file.
#include "dawgkyv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_dico: %s\n", what);
    std::abort();
}

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 64;
    return -1;
}

// Keeps the alphabet and "=", then takes groups of four: "=" may only end a group, as
// "xx==" or "xxx=", and the last group must be whole.
bool referenceBase64(const std::uint8_t *data, std::size_t size, std::string &out)
{
    std::vector<int> symbols;
    for (std::size_t i = 0; i < size; ++i) {
        const int v = base64Value(data[i]);
        if (v >= 0)
            symbols.push_back(v);
    }
    if (symbols.size() % 4 != 0)
        return false;
    for (std::size_t g = 0; g < symbols.size(); g += 4) {
        const int *s = &symbols[g];
        int chars = 0;
        while (chars < 4 && s[chars] != 64)
            ++chars;
        for (int k = chars; k < 4; ++k) {
            if (s[k] != 64)
                return false;
        }
        if (chars < 2)
            return false;
        std::uint32_t acc = 0;
        for (int k = 0; k < 4; ++k)
            acc = (acc << 6) | std::uint32_t(k < chars ? s[k] : 0);
        out += char(acc >> 16);
        if (chars >= 3)
            out += char(acc >> 8);
        if (chars == 4)
            out += char(acc);
    }
    return true;
}

// One whole zlib stream, no preset dictionary, checksum checked, nothing behind it.
bool referenceInflate(const std::string &packed, std::string &text)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        fail("inflateInit failed");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    z.avail_in = uInt(packed.size());
    char chunk[16384];
    int rc = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        text.append(chunk, sizeof chunk - z.avail_out);
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ok;
}

// The file is written once per input and removed after it: on a memory file system
// that costs a quarter of what it costs on a disk-backed /tmp, which would otherwise
// bound the rate.
QString listPath()
{
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    const QString base = shm ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QStringLiteral("/fuzz_dico-%1.gli").arg(getpid());
}

std::string upper(std::string_view w)
{
    std::string u(w);
    for (char &c : u) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return u;
}

bool ascii(std::string_view w)
{
    for (char c : w) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

void writeList(const std::string &nativePath, const void *data, std::size_t size)
{
    std::FILE *f = std::fopen(nativePath.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        fail("cannot write the word-list file");
}

// size() counts the distinct words of `text`; find() answers, for each word (the first
// and last always among them), the same word lower-cased, one letter longer and one
// shorter, words never listed, and runs of entries joined by commas, whether the
// upper-cased probe is a word.
void checkWords(const Dico &dico, const std::string &text)
{
    std::unordered_set<std::string_view> words;
    std::vector<std::string_view> order;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view w = std::string_view(text).substr(start, comma - start);
        if (words.insert(w).second)
            order.push_back(w);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (dico.size() != words.size())
        fail("size() differs from the number of distinct words");

    std::vector<std::string> probes = {"", "A", "AA", "ZYTHUMS", "maison"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i >= 32 && i + 1 != order.size())
            continue;
        const std::string_view w = order[i];
        std::string lower(w);
        for (char &c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        probes.emplace_back(w);
        probes.push_back(lower);
        probes.push_back(std::string(w) + "S");
        if (!w.empty())
            probes.emplace_back(w.substr(0, w.size() - 1));
        // Runs of entries with their commas are never an entry, although their bytes
        // stand in the text exactly so.
        if (i + 1 < order.size()) {
            probes.push_back(std::string(w) + ',' + std::string(order[i + 1]));
            probes.push_back(std::string(w) + ',');
            probes.push_back(',' + std::string(w));
        }
    }
    // Every run of two and three neighbouring pieces of the text as it stands.
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        pieces.push_back(std::string_view(text).substr(from, comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    for (std::size_t i = 0; i + 1 < pieces.size() && i < 256; ++i) {
        probes.push_back(std::string(pieces[i]) + ',' + std::string(pieces[i + 1]));
        if (i + 2 < pieces.size())
            probes.push_back(std::string(pieces[i]) + ',' + std::string(pieces[i + 1]) + ',' +
                             std::string(pieces[i + 2]));
    }
    for (const std::string &p : probes) {
        if (!ascii(p))
            continue;
        const bool expected = words.count(upper(p)) > 0;
        if (dico.find(QString::fromLatin1(p.data(), qsizetype(p.size()))) != expected)
            fail("find() disagrees with the words of the text");
    }
}

std::string toBase64Lines(const std::string &bytes)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t acc = 0;
        for (std::size_t k = 0; k < 3; ++k)
            acc = (acc << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(acc >> (18 - 6 * k)) & 63] : '=';
        if ((column += 4) == 76) {
            out += '\n';
            column = 0;
        }
    }
    return out;
}

} // namespace

// Each input is used twice: as the bytes of a word-list file, and as the inflated
// text of a well-made file. Mutated bytes rarely make an undamaged zlib stream, so
// without the second use the word set itself would only ever see the seeds' texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = listPath();
    static const std::string nativePath = QFile::encodeName(path).toStdString();
    struct Remove
    {
        ~Remove() { std::remove(nativePath.c_str()); }
    } remove;

    writeList(nativePath, data, size);
    std::string packed, text;
    const bool valid = referenceBase64(data, size, packed) && referenceInflate(packed, text);
    try {
        const Dico dico(path);
        if (!valid)
            fail("a file that breaks the format was loaded");
        checkWords(dico, text);
    } catch (const DicoError &) {
        if (valid)
            fail("a file that follows the format was refused");
    }

    text.assign(reinterpret_cast<const char *>(data), size);
    uLongf packedSize = compressBound(uLong(size));
    packed.resize(packedSize);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(text.data()), uLong(size),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        fail("compress2 failed");
    packed.resize(packedSize);
    const std::string file = toBase64Lines(packed);
    writeList(nativePath, file.data(), file.size());
    try {
        const Dico dico(path);
        checkWords(dico, text);
    } catch (const DicoError &) {
        fail("a well-made file was refused");
    }
    return 0;
}
