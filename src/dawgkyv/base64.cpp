#include "base64.h"

#include "checked.h"
#include "error.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// True when none of the 16 bytes at `p` is a Base64 character or "=": line ends,
// spaces, NUL bytes, whatever a file is padded with, all skipped alike.
inline bool noBase64In16(const char *p)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Letters of either case: (v | 0x20) - 'a' below 26, compared as signed bytes
    // shifted by 128.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(char(128 - 'a'))),
                                          _mm_set1_epi8(char(-128 + 26)));
    // "/" and the digits, "/" to "9", then "+" and "=".
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(128 - '/'))),
                                         _mm_set1_epi8(char(-128 + 11)));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(v, _mm_set1_epi8('=')));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)) == 0;
#else
    bool none = true;
    for (int k = 0; k < 16; ++k)
        none &= kBase64[static_cast<unsigned char>(p[k])] == kSkip;
    return none;
#endif
}

} // namespace

namespace dawgkyv {

std::size_t Base64Decoder::feed(const char *in, std::size_t size, char *out)
{
    std::size_t written = 0;
    std::uint32_t acc = m_acc;
    int chars = m_chars;
    int pads = m_pads;
    const auto misplacedPad = [this] {
        return damagedList(m_path, QStringLiteral("Base64 invalide (« = » mal placé)"));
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
            // Runs of skipped bytes (a file padded with NUL bytes, a sparse one, blank
            // lines, spaces) pass sixteen at a time.
            while (size - i > 16 && noBase64In16(in + i + 1))
                i += 16;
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
        throw damagedList(m_path, QStringLiteral("fin de Base64 tronquée (un caractère isolé)"));
    if (m_chars != 0)
        throw damagedList(m_path, QStringLiteral("fin de Base64 sans remplissage"));
}

} // namespace dawgkyv
