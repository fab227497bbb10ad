#include "base64.h"

#include "checked.h"
#include "error.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::int8_t kSkip = -1;
constexpr std::int8_t kPad = -2;

constexpr std::array<std::int8_t, 256> makeBase64Table()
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

constexpr auto kBase64 = makeBase64Table();

} // namespace

namespace dawgkyv {

std::size_t Base64Decoder::feed(const char *in, std::size_t size, char *out)
{
    std::size_t written = 0;
    std::uint32_t acc = m_acc;
    int chars = m_chars;
    int pads = m_pads;
    const auto misplacedPad = [this] {
        return DicoError(m_path, QStringLiteral("Base64 invalide (« = » mal placé)"));
    };
    for (std::size_t i = 0; i < size; ++i) {
        // Most of a file is whole groups of four alphabet characters between line
        // breaks: decode those in one step.
        while (chars == 0 && size - i >= 4) {
            const auto *u = reinterpret_cast<const unsigned char *>(in + i);
            const int a = kBase64[u[0]], b = kBase64[u[1]], c = kBase64[u[2]], d = kBase64[u[3]];
            if ((a | b | c | d) < 0)
                break;
            const std::uint32_t group = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                        std::uint32_t(c) << 6 | std::uint32_t(d);
            out[written++] = static_cast<char>(group >> 16);
            out[written++] = static_cast<char>(group >> 8);
            out[written++] = static_cast<char>(group);
            i += 4;
        }
        if (i == size)
            break;
        const std::int8_t v = kBase64[static_cast<unsigned char>(in[i])];
        if (v == kSkip) {
            // NUL bytes (a file padded with them, or a sparse one) pass eight at a time.
            while (size - i > 8 && loadLittle64(in + i + 1, 8) == 0)
                i += 8;
            continue;
        }
        if (v == kPad) {
            if (chars < 2)
                throw misplacedPad();
            if (chars + ++pads == 4) {
                acc <<= 6 * pads;
                out[written++] = static_cast<char>(acc >> 16);
                if (chars == 3)
                    out[written++] = static_cast<char>(acc >> 8);
                acc = 0;
                chars = pads = 0;
            }
            continue;
        }
        if (pads)
            throw misplacedPad();
        acc = (acc << 6) | std::uint32_t(v);
        if (++chars == 4) {
            out[written++] = static_cast<char>(acc >> 16);
            out[written++] = static_cast<char>(acc >> 8);
            out[written++] = static_cast<char>(acc);
            acc = 0;
            chars = 0;
        }
    }
    m_acc = acc;
    m_chars = chars;
    m_pads = pads;
    return written;
}

void Base64Decoder::finish() const
{
    if (m_chars == 1 && m_pads == 0)
        throw DicoError(m_path, QStringLiteral("fin de Base64 tronquée (un caractère isolé)"));
    if (m_chars != 0)
        throw DicoError(m_path, QStringLiteral("fin de Base64 sans remplissage"));
}

} // namespace dawgkyv
