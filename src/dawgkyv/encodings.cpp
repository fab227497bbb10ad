/*
 * Decodes eight-bit text into QString through 128-entry tables for the bytes from 0x80 up, and
 * judges which of three encodings a list was most likely written in. Lines are fed one by one to
 * EncodingVotes::add, which reads each under the three candidates and adds up plausible French
 * letters; better, alsoPossible and example then answer from those totals. Scores, examples and
 * kVoted share one index, where 0 is Windows-1252, the reading that stands unless another strictly
 * beats it. Lines already taken as Windows-1252 can still fall back to ISO-8859-15 one at a time,
 * with foldWord as the judge.
 */
#include "encodings.h"

#include "fold.h"

#include <array>
#include <iterator>

namespace dawgkyv {

namespace {

// The characters of the bytes 0x80 to 0xFF (0 where the encoding has none).
constexpr char16_t kCp1252[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// Indexed by byte minus 0x80: byte 0x82 is entry 2, é. No entry is 0, so no byte from 0x80 up
// decodes to U+FFFD.
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// The same layout: é is entry 14, byte 0x8E. The order of the entries is the encoding itself, so
// one dropped or added shifts all that follow.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// ISO-8859-15 is ISO-8859-1 (byte for character) but for eight places; 0x80 to 0x9F are
// control characters there, which no list holds.
std::array<char16_t, 128> makeIso8859_15()
{
    // Zero-filled, so the entries the loop skips, bytes 0x80 to 0x9F, stay 0 and decode to U+FFFD.
    std::array<char16_t, 128> table{};
    for (int i = 0x20; i < 0x80; ++i)
        table[std::size_t(i)] = char16_t(0x80 + i);
    // Applied after the loop, which would otherwise overwrite them: byte 0xBD is entry 0x3D, first
    // ½, then œ.
    const std::pair<int, char16_t> changed[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                {0xBD, 0x0153}, {0xBE, 0x0178}};
    for (const auto &[byte, c] : changed)
        table[std::size_t(byte - 0x80)] = c;
    return table;
}

// The pointer stays valid for the whole run and is never null. Guess and Utf8 get the Windows-1252
// table, so real UTF-8 text must not be decoded through it.
const char16_t *tableOf(Encoding encoding)
{
    static const std::array<char16_t, 128> iso = makeIso8859_15();
    switch (encoding) {
    case Encoding::Cp850:
        return kCp850;
    case Encoding::MacRoman:
        return kMacRoman;
    case Encoding::Iso8859_15:
        return iso.data();
    case Encoding::Guess:
    case Encoding::Utf8:
    case Encoding::Windows1252:
        break;
    }
    return kCp1252;
}

struct EncodingName
{
    const char *option; // after --encodage; the first of each encoding is the one shown
    Encoding encoding;
};

// Guess has no row: encodingNamed can't return it, and encodingOption falls through to its default
// for it.
constexpr EncodingName kNames[] = {
    {"utf-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"windows-1252", Encoding::Windows1252},
    {"cp1252", Encoding::Windows1252},
    {"ansi", Encoding::Windows1252},
    {"iso-8859-15", Encoding::Iso8859_15},
    {"iso8859-15", Encoding::Iso8859_15},
    {"latin9", Encoding::Iso8859_15},
    {"latin-9", Encoding::Iso8859_15},
    {"cp850", Encoding::Cp850},
    {"macintosh", Encoding::MacRoman},
    {"mac-roman", Encoding::MacRoman},
};

// The three encodings that votes compare, in the order of their scores.
constexpr Encoding kVoted[] = {Encoding::Windows1252, Encoding::Cp850, Encoding::MacRoman};

// An encoding that takes no part in the vote gives 0, the same as Windows-1252.
int votedIndex(Encoding encoding)
{
    for (int i = 0; i < 3; ++i) {
        if (kVoted[i] == encoding)
            return i;
    }
    return 0;
}

// Holds accented letters and ligatures in both cases, compared exactly; plain ASCII letters are
// not in it.
bool isFrenchLetter(QChar c)
{
    static const QString letters = QStringLiteral("àâæçèéêëîïôœùûüÿÀÂÆÇÈÉÊËÎÏÔŒÙÛÜŸ");
    return letters.contains(c);
}

} // namespace

// Case is ignored but nothing is trimmed: "UTF-8" matches, " utf-8" gives nullopt.
std::optional<Encoding> encodingNamed(const QString &name)
{
    for (const EncodingName &n : kNames) {
        if (name.compare(QLatin1String(n.option), Qt::CaseInsensitive) == 0)
            return n.encoding;
    }
    return std::nullopt;
}

// Written by hand, not built from kNames: a new encoding there must be added here too.
QString knownEncodingNames()
{
    return QStringLiteral("utf-8, windows-1252, iso-8859-15 (ou latin9), cp850 et macintosh");
}

QString encodingOption(Encoding encoding)
{
    for (const EncodingName &n : kNames) {
        if (n.encoding == encoding)
            return QLatin1String(n.option);
    }
    return QStringLiteral("utf-8");
}

// For display only: "CP850 (DOS)" is not a name encodingNamed accepts.
QString encodingShown(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Cp850:
        return QStringLiteral("CP850 (DOS)");
    case Encoding::MacRoman:
        return QStringLiteral("Mac Roman");
    case Encoding::Iso8859_15:
        return QStringLiteral("ISO-8859-15");
    case Encoding::Guess:
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1252:
        break;
    }
    return QStringLiteral("Windows-1252");
}

// One character per byte, so positions in the text match those in the line. Byte 0x82 gives é as
// CP850 but U+201A as Windows-1252.
QString fromEightBit(QByteArrayView bytes, Encoding encoding)
{
    const char16_t *table = tableOf(encoding);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char c : bytes) {
        // Where char is signed, 0xE9 would be -23 and index before the table.
        const auto u = static_cast<unsigned char>(c);
        // A zero byte also maps to 0, and so comes out as U+FFFD like an unassigned one.
        const char16_t mapped = u >= 0x80 ? table[u - 0x80] : char16_t(u);
        *o++ = QChar(mapped ? mapped : char16_t(0xFFFD));
    }
    return out;
}

QString fromWindowsLine(QByteArrayView bytes, bool *iso)
{
    // Set before the early returns, so the caller's flag is defined on each path; `iso` may be
    // null.
    if (iso)
        *iso = false;
    QString text = fromEightBit(bytes, Encoding::Windows1252);
    // These bytes are ¼, ½, ¾ in Windows-1252 but Œ, œ, Ÿ in ISO-8859-15: "c\xBDur" reads "c½ur"
    // or "cœur". The other five bytes that differ do not trigger a second reading.
    const bool differs = bytes.contains('\xBC') || bytes.contains('\xBD') || bytes.contains('\xBE');
    if (!differs || foldWord(text))
        return text;
    QString other = fromEightBit(bytes, Encoding::Iso8859_15);
    // When neither reading folds, the Windows-1252 one is kept.
    if (!foldWord(other))
        return text;
    if (iso)
        *iso = true;
    return other;
}

void EncodingVotes::add(QByteArrayView line)
{
    // Only ASCII letters set the line's case; with both cases or none, the case test below is off.
    bool lower = false, upper = false;
    for (const char c : line) {
        lower = lower || (c >= 'a' && c <= 'z');
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    // Counted per line before joining the totals, because the choice of an example compares this
    // line alone.
    qsizetype here[3] = {};
    for (int t = 0; t < 3; ++t) {
        const char16_t *table = tableOf(kVoted[t]);
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80)
                continue;
            const QChar letter(table[u - 0x80]);
            // Œ, œ and ’ are where Windows-1252 alone puts them among French letters.
            if (t == 0 &&
                (letter == QChar(0x0152) || letter == QChar(0x0153) || letter == QChar(0x2019))) {
                // Counted before the case test, so whatever the line's case.
                ++here[t];
                continue;
            }
            if (!isFrenchLetter(letter) || (lower && !upper && !letter.isLower()) ||
                (upper && !lower && !letter.isUpper()))
                continue;
            ++here[t];
        }
        m_score[t] += here[t];
        // Keeps the first line that favours this encoding over Windows-1252, then swaps it at most
        // once, for a line that folds even when read as Windows-1252. The bytes are copied, as the
        // view does not own them.
        if (t > 0 && here[t] > here[0] &&
            (m_example[t].isEmpty() ||
             (!foldWord(fromEightBit(m_example[t], Encoding::Windows1252)) &&
              foldWord(fromEightBit(line, Encoding::Windows1252)))))
            m_example[t] = line.toByteArray();
    }
}

std::optional<Encoding> EncodingVotes::better() const
{
    // A tie between the two goes to CP850, and a tie with Windows-1252, as before any line is
    // added, gives nullopt. Scores 5, 9, 9 give CP850 here and Mac Roman from alsoPossible.
    const int best = m_score[2] > m_score[1] ? 2 : 1;
    if (m_score[best] > m_score[0])
        return kVoted[best];
    return std::nullopt;
}

std::optional<Encoding> EncodingVotes::alsoPossible() const
{
    const std::optional<Encoding> best = better();
    if (!best)
        return std::nullopt;
    const int b = votedIndex(*best);
    // better never returns Windows-1252, so b is 1 or 2 and 3 - b is the other.
    const int other = 3 - b;
    if (m_score[other] == m_score[b])
        return kVoted[other];
    return std::nullopt;
}

// Never empty for the encoding better returns: a higher total needs at least one line that scored
// higher.
QByteArray EncodingVotes::example(Encoding encoding) const
{
    return m_example[votedIndex(encoding)];
}

} // namespace dawgkyv
