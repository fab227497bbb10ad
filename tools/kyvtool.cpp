// Makes and checks word-list files: Base64 text, in lines of 76 characters, of a zlib
// stream of the words in capitals A to Z, separated by commas.
#include "dawgkyv.h"
#include "dawgkyv/filelook.h"
#include "platform/console.h"
#include "platform/fileerror.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

void err(const QString &text)
{
    console::printErrorLine(text);
}

// Capitals A to Z only: accents and ligatures are folded (É→E, Ç→C, Œ→OE, Æ→AE), and
// an entry that still holds anything else (apostrophe, hyphen, digit) gives nothing, and
// that character in `bad`.
std::optional<QString> foldWord(QString word, QChar *bad = nullptr)
{
    word = word.trimmed();
    word.replace(QChar(0x0152), QLatin1String("OE")).replace(QChar(0x0153), QLatin1String("oe"));
    word.replace(QChar(0x00C6), QLatin1String("AE")).replace(QChar(0x00E6), QLatin1String("ae"));
    const QString decomposed = word.toUpper().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c < u'A' || c > u'Z') {
            if (bad)
                *bad = c;
            return std::nullopt;
        }
        out.append(c);
    }
    return out;
}

// No word is this long; a longer first cell is left out without being kept in memory.
constexpr qsizetype kMaxLine = 256;

// Eight-bit encodings of French lists. Windows-1252 is the usual one; lists from old DOS
// programs come in code page 850, and from old Macs in Mac Roman.
enum class Encoding {
    Guess, // UTF-8 line by line, else Windows-1252 (and CP850 or Mac Roman recognised)
    Utf8,
    Windows1252,
    Cp850,
    MacRoman,
};

struct EncodingName
{
    const char *option; // after --encodage
    const char *shown;
    Encoding encoding;
};

constexpr EncodingName kEncodings[] = {
    {"utf-8", "UTF-8", Encoding::Utf8},
    {"windows-1252", "Windows-1252", Encoding::Windows1252},
    {"cp850", "CP850 (DOS)", Encoding::Cp850},
    {"macintosh", "Mac Roman", Encoding::MacRoman},
};

const EncodingName &nameOf(Encoding encoding)
{
    for (const EncodingName &n : kEncodings) {
        if (n.encoding == encoding)
            return n;
    }
    return kEncodings[1];
}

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

// The three eight-bit encodings, in the order of EncodingVotes.
constexpr const char16_t *kTables[] = {kCp1252, kCp850, kMacRoman};
constexpr Encoding kTableEncodings[] = {Encoding::Windows1252, Encoding::Cp850, Encoding::MacRoman};

QString fromEightBit(QByteArrayView bytes, const char16_t *table)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const char16_t mapped = u >= 0x80 ? table[u - 0x80] : char16_t(u);
        *o++ = QChar(mapped ? mapped : char16_t(0xFFFD));
    }
    return out;
}

bool isFrenchLetter(QChar c)
{
    static const QString letters = QStringLiteral("àâæçèéêëîïôœùûüÿÀÂÆÇÈÉÊËÎÏÔŒÙÛÜŸ");
    return letters.contains(c);
}

// Read in the wrong eight-bit encoding, a French accented letter lands on punctuation
// or on a letter French does not use, or on a capital inside a word in small letters:
// « zèbre » in CP850 reads « zŠbre » in Windows-1252, « cœur » in Mac Roman « cÏur ».
// Each encoding counts the bytes it reads as French letters of the line's case.
struct EncodingVotes
{
    qsizetype score[3] = {};
    QByteArray example[3]; // the first line that reads better than in Windows-1252

    void add(QByteArrayView line)
    {
        bool lower = false, upper = false;
        for (const char c : line) {
            lower = lower || (c >= 'a' && c <= 'z');
            upper = upper || (c >= 'A' && c <= 'Z');
        }
        qsizetype here[3] = {};
        for (int t = 0; t < 3; ++t) {
            for (const char c : line) {
                const auto u = static_cast<unsigned char>(c);
                if (u < 0x80)
                    continue;
                const QChar letter(kTables[t][u - 0x80]);
                if (!isFrenchLetter(letter) || (lower && !upper && !letter.isLower()) ||
                    (upper && !lower && !letter.isUpper()))
                    continue;
                ++here[t];
            }
            score[t] += here[t];
            // Best a line that Windows-1252 turns into another word, as ZSBRE for zèbre.
            if (t > 0 && here[t] > here[0] &&
                (example[t].isEmpty() || (!foldWord(fromEightBit(example[t], kCp1252)) &&
                                          foldWord(fromEightBit(line, kCp1252)))))
                example[t] = line.toByteArray();
        }
    }

    // The encoding the lines read best in, when it is not Windows-1252 (CP850 on a tie).
    std::optional<int> better() const
    {
        const int best = score[2] > score[1] ? 2 : 1;
        if (score[best] > score[0])
            return best;
        return std::nullopt;
    }
};

// Cells and what was left out of them.
struct MakeCounts
{
    qsizetype lines = 0;
    qsizetype blank = 0;
    qsizetype notLetters = 0;
    qsizetype nul = 0;
    qsizetype tooLong = 0;
    qsizetype notUtf8 = 0; // with --encodage utf-8
    qsizetype repeats = 0;
    qsizetype cp1252 = 0;
    // Lines of several columns, as a spreadsheet saves them: the first column is the word.
    qsizetype columnsCut = 0;
    QMap<char, qsizetype> separators;
    // The first character that is no letter, in the lines left out for it, by its name.
    QMap<QString, qsizetype> notLetterSeen;
};

// A character as the user knows it, for telling what a line held besides letters.
QString characterName(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'«':
    case u'»':
    case u'“':
    case u'”':
        return QStringLiteral("guillemets");
    case u';':
        return QStringLiteral("point-virgule");
    case u',':
        return QStringLiteral("virgule");
    case u'\t':
        return QStringLiteral("tabulation");
    case u'\'':
    case u'’':
        return QStringLiteral("apostrophe");
    case u'-':
        return QStringLiteral("trait d'union");
    case u'.':
        return QStringLiteral("point");
    case u'\r':
    case u'\n':
        return QStringLiteral("retour à la ligne");
    case 0xFFFD:
        return QStringLiteral("caractère illisible");
    default:
        break;
    }
    if (c.isDigit())
        return QStringLiteral("chiffre");
    if (c.isSpace())
        return QStringLiteral("espace");
    return QStringLiteral("« %1 »").arg(c);
}

QString separatorsName(const QMap<char, qsizetype> &separators)
{
    QStringList names;
    for (auto it = separators.cbegin(); it != separators.cend(); ++it) {
        if (it.key() == '\t')
            names << QStringLiteral("des tabulations");
        else if (it.key() == ';')
            names << QStringLiteral("des points-virgules");
        else
            names << QStringLiteral("des virgules");
    }
    return names.join(QStringLiteral(" ou "));
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    if (!y.exists())
        return false;
    if (x.canonicalFilePath() == y.canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat sx = {}, sy = {};
    return ::stat(QFile::encodeName(a).constData(), &sx) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sy) == 0 && sx.st_dev == sy.st_dev &&
           sx.st_ino == sy.st_ino;
#else
    return false;
#endif
}

// Why `output` may not be written to: the list replaces a regular file or makes a new
// one, and a device, a pipe or a folder under that name is left as it is. Empty when
// it may.
QString notAFileToReplace(const QString &output)
{
#ifdef Q_OS_UNIX
    struct stat st = {};
    if (::stat(QFile::encodeName(output).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("c'est un dossier");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("c'est un périphérique");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("c'est un tube nommé");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
#else
    const QFileInfo info(output);
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("c'est un dossier");
    return QStringLiteral("ce n'est pas un fichier ordinaire");
#endif
}

// What was left out, and why, on the error stream: a list that loses a third of its
// lines must not look complete.
void printNotes(const MakeCounts &c)
{
    if (c.cp1252) {
        err(QStringLiteral("Encodage : %1 ligne(s) n'étaient pas en UTF-8 et ont été lues en "
                           "Windows-1252 (Latin-1).")
                .arg(c.cp1252));
    }
    if (c.columnsCut) {
        err(QStringLiteral("%1 ligne(s) à plusieurs colonnes (séparées par %2) : seule la "
                           "première colonne a été lue.")
                .arg(c.columnsCut)
                .arg(separatorsName(c.separators)));
    }
    const qsizetype left = c.blank + c.notLetters + c.nul + c.tooLong + c.notUtf8;
    if (left) {
        QStringList why;
        if (c.notLetters) {
            // What was seen, the most frequent first.
            QList<std::pair<qsizetype, QString>> seen;
            for (auto it = c.notLetterSeen.cbegin(); it != c.notLetterSeen.cend(); ++it)
                seen.append({it.value(), it.key()});
            std::stable_sort(seen.begin(), seen.end(),
                             [](const auto &a, const auto &b) { return a.first > b.first; });
            QStringList kinds;
            for (const auto &[count, name] : seen)
                kinds << QStringLiteral("%1 : %2").arg(name, QString::number(count));
            why << QStringLiteral("%1 avec autre chose que des lettres (%2)")
                       .arg(c.notLetters)
                       .arg(kinds.join(QStringLiteral(", ")));
        }
        if (c.blank)
            why << QStringLiteral("%1 vide(s)").arg(c.blank);
        if (c.nul)
            why << QStringLiteral("%1 avec un caractère nul").arg(c.nul);
        if (c.tooLong)
            why << QStringLiteral("%1 de plus de %2 octets").arg(c.tooLong).arg(kMaxLine);
        if (c.notUtf8)
            why << QStringLiteral("%1 qui n'étaient pas en UTF-8").arg(c.notUtf8);
        err(QStringLiteral("%1 ligne(s) sur %2 laissée(s) de côté : %3.")
                .arg(left)
                .arg(c.lines)
                .arg(why.join(QStringLiteral(", "))));
    }
    if (c.repeats)
        err(QStringLiteral("%1 doublon(s) écrit(s) une seule fois.").arg(c.repeats));
}

// How the words' file is read, from its first bytes.
enum class TextKind {
    Bytes,   // UTF-8 or an eight-bit encoding, line by line (a UTF-8 mark is skipped)
    Utf16LE, // "Texte Unicode" of Windows programs: UTF-16 after its mark FF FE
    Utf16BE,
    NotText, // what kyvtool cannot read as a list of words; `why` says what it seems to be
};

struct Detected
{
    TextKind kind = TextKind::Bytes;
    qsizetype markSize = 0; // bytes of the byte-order mark, skipped
    QString why;
};

// Enough of a file's start to know a byte-order mark or a document's signature.
constexpr qsizetype kSniffSize = 8;

Detected detectText(const QByteArray &start)
{
    const QString document = dawgkyv::documentKind(start);
    if (!document.isEmpty())
        return {TextKind::NotText, 0, document};
    if (start.startsWith("\xEF\xBB\xBF"))
        return {TextKind::Bytes, 3, {}};
    if (start.startsWith("\xFF\xFE"))
        return {TextKind::Utf16LE, 2, {}};
    if (start.startsWith("\xFE\xFF"))
        return {TextKind::Utf16BE, 2, {}};
    return {};
}

// Text without a mark, in UTF-16 or UTF-32, has a zero byte beside almost every letter;
// a list of words has none, or a stray one in a damaged line.
bool mostlyZeros(const QByteArray &block)
{
    return !block.isEmpty() && block.count('\0') * 10 >= block.size();
}

void explainNotText(const QString &input, const QString &why)
{
    err(QStringLiteral("« %1 » n'est pas une liste de mots en texte que kyvtool sait lire (%2).")
            .arg(input, why));
    err(QStringLiteral("Enregistrez-la en texte, un mot par ligne : dans le Bloc-notes, "
                       "« Enregistrer sous » avec l'encodage « UTF-8 » ou « ANSI ». D'un "
                       "tableur, les mots dans la première colonne : dans LibreOffice Calc, "
                       "« Enregistrer sous » au type « Texte CSV (.csv) » ; dans Excel, "
                       "« Enregistrer sous » au type « CSV UTF-8 (délimité par des virgules) » "
                       "ou « Texte Unicode »."));
}

// Cuts the text into lines (ended by LF, CR LF or CR alone, as old Macs saved them) and
// keeps the first cell of each: the whole line in a list of words; the first column of a
// table saved as text, with a tab, ";" or "," between its cells and maybe each cell in
// double quotes, a quote inside one doubled, as LibreOffice and Excel write them. A line
// break inside quotes belongs to its cell. No cell beyond the first is kept in memory.
class FirstCells
{
public:
    struct Record
    {
        QByteArray cell;
        char separator = 0; // the first one met after the first cell, if any
        bool tooLong = false;
    };

    template <typename OnRecord> void feed(const char *data, qsizetype size, OnRecord &&onRecord)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = data[i];
            if (m_afterCr) {
                m_afterCr = false;
                if (c == '\n')
                    continue; // CR LF: one line end
            }
            const bool lineEnd = c == '\n' || c == '\r';
            if (lineEnd) {
                ++m_line;
                m_afterCr = c == '\r';
            }
            switch (m_state) {
            case State::CellStart:
                if (c == '"') {
                    m_state = State::Quoted;
                    break;
                }
                m_state = State::Plain;
                [[fallthrough]];
            case State::Plain:
                if (lineEnd)
                    endRecord(onRecord);
                else if (isSeparator(c))
                    startRest(c);
                else
                    append(c);
                break;
            case State::Quoted:
                if (c == '"')
                    m_state = State::QuoteInQuoted;
                else
                    append(c);
                break;
            case State::QuoteInQuoted:
                if (c == '"') {
                    append(c);
                    m_state = State::Quoted;
                } else if (lineEnd) {
                    endRecord(onRecord);
                } else if (isSeparator(c)) {
                    startRest(c);
                } else {
                    append(c);
                    m_state = State::Plain;
                }
                break;
            case State::RestStart:
                if (c == '"') {
                    m_state = State::RestQuoted;
                    break;
                }
                m_state = State::RestPlain;
                [[fallthrough]];
            case State::RestPlain:
                if (lineEnd)
                    endRecord(onRecord);
                else if (isSeparator(c))
                    m_state = State::RestStart;
                break;
            case State::RestQuoted:
                if (c == '"')
                    m_state = State::RestQuoteInQuoted;
                break;
            case State::RestQuoteInQuoted:
                if (c == '"')
                    m_state = State::RestQuoted;
                else if (lineEnd)
                    endRecord(onRecord);
                else
                    m_state = isSeparator(c) ? State::RestStart : State::RestPlain;
                break;
            }
        }
    }

    // The last line, when the text does not end with a line break.
    template <typename OnRecord> void finish(OnRecord &&onRecord)
    {
        if (m_state == State::Quoted || m_state == State::RestQuoted)
            m_openQuoteLine = m_recordLine;
        if (m_state != State::CellStart)
            endRecord(onRecord);
    }

    // The line of a quote never closed: the rest of the text was one cell. 0 if none.
    qsizetype openQuoteLine() const { return m_openQuoteLine; }
    // Lines counted so far, as a text editor numbers them.
    qsizetype line() const { return m_line; }

private:
    enum class State {
        CellStart,
        Plain,
        Quoted,
        QuoteInQuoted,
        RestStart,
        RestPlain,
        RestQuoted,
        RestQuoteInQuoted,
    };

    static bool isSeparator(char c) { return c == '\t' || c == ';' || c == ','; }

    void append(char c)
    {
        if (m_record.tooLong)
            return;
        if (m_record.cell.size() >= kMaxLine) {
            m_record.tooLong = true;
            m_record.cell.clear();
            return;
        }
        m_record.cell.append(c);
    }

    void startRest(char separator)
    {
        m_record.separator = separator;
        m_state = State::RestStart;
    }

    template <typename OnRecord> void endRecord(OnRecord &onRecord)
    {
        onRecord(m_record);
        m_record = {};
        m_state = State::CellStart;
        m_recordLine = m_line;
    }

    State m_state = State::CellStart;
    bool m_afterCr = false;
    Record m_record;
    qsizetype m_line = 1;
    qsizetype m_recordLine = 1;
    qsizetype m_openQuoteLine = 0;
};

// Tells that the lines read in Windows-1252 seem to be in another encoding, with a line
// of the file read both ways, and how to name the encoding.
void explainEncoding(const QString &input, const QString &output, const EncodingVotes &votes,
                     int better)
{
    const QString name = QString::fromLatin1(nameOf(kTableEncodings[better]).shown);
    const QByteArray &line = votes.example[better];
    const QString asRead = fromEightBit(line, kCp1252).trimmed();
    const QString meant = fromEightBit(line, kTables[better]).trimmed();
    const std::optional<QString> word = foldWord(asRead);
    const QString gives = word ? QStringLiteral("donnerait le mot %1").arg(*word)
                               : QStringLiteral("ne donnerait aucun mot");
    err(QStringLiteral("« %1 » semble écrit en %2, et non en Windows-1252 : lue en Windows-1252, "
                       "la ligne « %3 » %4, alors qu'en %2 c'est « %5 ». Aucune liste n'a été "
                       "écrite.")
            .arg(input, name, asRead, gives, meant));
    // Both named when neither reads better than the other.
    const QString other = QString::fromLatin1(nameOf(kTableEncodings[3 - better]).option);
    QString also;
    if (votes.score[3 - better] == votes.score[better])
        also = QStringLiteral(", ou --encodage %1").arg(other);
    err(QStringLiteral("Indiquez l'encodage du fichier : kyvtool make --encodage %1 %2 %3%4 (ou "
                       "--encodage windows-1252 pour le lire tout de même en Windows-1252).")
            .arg(QString::fromLatin1(nameOf(kTableEncodings[better]).option), input, output, also));
}

int makeList(const QString &input, const QString &output, Encoding encoding)
{
    if (sameFile(input, output)) {
        err(QStringLiteral("« %1 » est aussi la liste de départ : elle serait remplacée. Donnez "
                           "un autre nom au fichier à écrire.")
                .arg(output));
        return 1;
    }
    if (const QString why = notAFileToReplace(output); !why.isEmpty()) {
        err(QStringLiteral("« %1 » n'est pas un fichier : %2. kyvtool n'écrit une liste que dans "
                           "un fichier ordinaire, qu'il crée ou remplace ; « %1 » est laissé tel "
                           "quel. Donnez le nom d'un fichier, par exemple kyv8.gli.")
                .arg(output, why));
        return 1;
    }
    QFile in(input);
    fileerror::clearLastError();
    if (!in.open(QIODevice::ReadOnly)) {
        const int openErrno = fileerror::lastError();
        err(QStringLiteral("Lecture impossible de « %1 » : %2.")
                .arg(input, fileerror::fromFile(in, openErrno)));
        return 1;
    }
    QStringList words;
    QSet<QString> seen;
    MakeCounts counts;
    EncodingVotes votes;
    const auto takeRecord = [&](const FirstCells::Record &record) {
        ++counts.lines;
        if (record.separator) {
            ++counts.columnsCut;
            ++counts.separators[record.separator];
        }
        if (record.tooLong) {
            ++counts.tooLong;
            return;
        }
        const QByteArray &cell = record.cell;
        if (cell.contains('\0')) {
            ++counts.nul;
            return;
        }
        QString text;
        if (encoding == Encoding::Guess || encoding == Encoding::Utf8) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8(cell);
            if (utf8.hasError()) {
                if (encoding == Encoding::Utf8) {
                    ++counts.notUtf8;
                    return;
                }
                // Lists from clubs often come in Windows-1252; a line that is not UTF-8
                // is read as such, line by line, so that a pipe needs no second pass.
                text = fromEightBit(cell, kCp1252);
                votes.add(cell);
                ++counts.cp1252;
            }
        } else {
            text = fromEightBit(cell, kTables[encoding == Encoding::Cp850      ? 1
                                              : encoding == Encoding::MacRoman ? 2
                                                                               : 0]);
        }
        if (text.trimmed().isEmpty()) {
            ++counts.blank;
            return;
        }
        QChar bad;
        const std::optional<QString> word = foldWord(text, &bad);
        if (!word) {
            ++counts.notLetters;
            ++counts.notLetterSeen[characterName(bad)];
        } else if (seen.contains(*word)) {
            ++counts.repeats;
        } else {
            seen.insert(*word);
            words.append(*word);
        }
    };
    FirstCells cells;
    const auto feed = [&](const char *data, qsizetype size) { cells.feed(data, size, takeRecord); };

    const auto readFailed = [&] {
        err(QStringLiteral("Lecture impossible de « %1 » : %2.")
                .arg(input, fileerror::fromFile(in, 0)));
        return 1;
    };
    char chunk[64 * 1024];
    // The first bytes tell how the text is written; a pipe may give them bit by bit.
    qint64 got = 0;
    while (got < kSniffSize) {
        const qint64 more = in.read(chunk + got, sizeof chunk - got);
        if (more < 0) {
            return readFailed();
        }
        if (more == 0)
            break;
        got += more;
    }
    Detected detected = detectText(QByteArray::fromRawData(chunk, got));
    if (detected.kind == TextKind::Bytes && mostlyZeros(QByteArray::fromRawData(chunk, got))) {
        detected = {TextKind::NotText, 0,
                    QStringLiteral("octets nuls : texte en UTF-16 sans sa marque au début, ou "
                                   "fichier qui n'est pas du texte")};
    }
    if (detected.kind == TextKind::NotText) {
        explainNotText(input, detected.why);
        return 1;
    }
    // UTF-16 becomes UTF-8 as it comes, so that lines are cut and read as in any list.
    std::optional<QStringDecoder> utf16;
    if (detected.kind == TextKind::Utf16LE)
        utf16.emplace(QStringDecoder::Utf16LE);
    else if (detected.kind == TextKind::Utf16BE)
        utf16.emplace(QStringDecoder::Utf16BE);
    if (utf16 || detected.markSize > 0)
        encoding = Encoding::Guess; // the mark tells the encoding: UTF-8 throughout
    qsizetype from = detected.markSize;
    qint64 utf16Bytes = 0;
    for (;;) {
        if (utf16) {
            utf16Bytes += got - from;
            const QByteArray utf8 =
                QString((*utf16)(QByteArrayView(chunk + from, got - from))).toUtf8();
            feed(utf8.constData(), utf8.size());
        } else {
            feed(chunk + from, got - from);
        }
        got = in.read(chunk, sizeof chunk);
        from = 0;
        if (got < 0) {
            return readFailed();
        }
        if (got == 0)
            break;
    }
    // An odd byte left at the end is half a character, and the last line no word.
    if (utf16 && utf16Bytes % 2 != 0)
        feed("\xEF\xBF\xBD", 3);
    cells.finish(takeRecord);
    if (cells.openQuoteLine()) {
        err(QStringLiteral("« %1 » : les guillemets ouverts à la ligne %2 ne sont jamais "
                           "refermés, et tout ce qui suit ne ferait qu'une seule case du "
                           "tableau. Aucune liste n'a été écrite : corrigez cette ligne, ou "
                           "enregistrez la liste sans guillemets.")
                .arg(input, QString::number(cells.openQuoteLine())));
        return 1;
    }
    if (const std::optional<int> better = votes.better()) {
        explainEncoding(input, output, votes, *better);
        return 1;
    }
    if (words.isEmpty()) {
        err(QStringLiteral("« %1 » ne contient aucun mot utilisable.").arg(input));
        printNotes(counts);
        return 1;
    }
    // qCompress writes a zlib stream behind a four-byte length of its own.
    const QByteArray packed = qCompress(words.join(QLatin1Char(',')).toLatin1(), 9).mid(4);
    const QByteArray base64 = packed.toBase64();
    QSaveFile out(output);
    fileerror::clearLastError();
    if (!out.open(QIODevice::WriteOnly)) {
        const int openErrno = fileerror::lastError();
        err(QStringLiteral("Écriture impossible de « %1 » : %2.")
                .arg(output, fileerror::fromFile(out, openErrno)));
        return 1;
    }
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        out.write(base64.mid(i, 76));
        out.write("\n");
    }
    fileerror::clearLastError();
    if (!out.commit()) {
        const int commitErrno = fileerror::lastError();
        err(QStringLiteral("Écriture impossible de « %1 » : %2.")
                .arg(output, fileerror::fromFile(out, commitErrno)));
        return 1;
    }
    console::printLine(
        words.size() == 1
            ? QStringLiteral("1 mot écrit dans %1").arg(output)
            : QStringLiteral("%1 mots écrits dans %2").arg(QString::number(words.size()), output));
    printNotes(counts);
    return 0;
}

int checkList(const QString &file)
{
    try {
        const Dico dico(file);
        const std::size_t n = dico.size();
        console::printLine(n <= 1 ? QStringLiteral("La liste « %1 » est valide : elle contient "
                                                   "%2 mot.")
                                        .arg(file, QString::number(n))
                                  : QStringLiteral("La liste « %1 » est valide : elle contient "
                                                   "%2 mots.")
                                        .arg(file, QString::number(n)));
        return 0;
    } catch (const DicoError &e) {
        err(e.message());
        return 1;
    }
}

struct MakeArguments
{
    QString input;
    QString output;
    Encoding encoding = Encoding::Guess;
};

// LISTE.txt kyv8.gli, with --encodage NAME (or --encodage=NAME) anywhere among them.
std::optional<MakeArguments> makeArguments(const QStringList &args)
{
    MakeArguments made;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name;
        if (args[i] == QLatin1String("--encodage") && i + 1 < args.size())
            name = args[++i];
        else if (args[i].startsWith(QLatin1String("--encodage=")))
            name = args[i].mid(11);
        else if (args[i].startsWith(QLatin1String("--")))
            return std::nullopt;
        else {
            files << args[i];
            continue;
        }
        const auto known =
            std::find_if(std::begin(kEncodings), std::end(kEncodings), [&](const EncodingName &n) {
                return name.compare(QLatin1String(n.option), Qt::CaseInsensitive) == 0;
            });
        if (known == std::end(kEncodings)) {
            err(QStringLiteral("Encodage inconnu : « %1 ». kyvtool connaît utf-8, windows-1252, "
                               "cp850 et macintosh.")
                    .arg(name));
            return std::nullopt;
        }
        made.encoding = known->encoding;
    }
    if (files.size() != 2)
        return std::nullopt;
    made.input = files[0];
    made.output = files[1];
    return made;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = console::arguments(argc, argv);
    try {
        if (!args.isEmpty() && args[0] == QLatin1String("make")) {
            if (const std::optional<MakeArguments> make = makeArguments(args.mid(1)))
                return makeList(make->input, make->output, make->encoding);
        }
        if (args.size() == 2 && args[0] == QLatin1String("check"))
            return checkList(args[1]);
    } catch (const std::bad_alloc &) {
        // The loader reports its own; this is the making of a list.
        err(QStringLiteral("Mémoire insuffisante pour traiter la liste."));
        return 1;
    }
    err(QStringLiteral("Usage :\n"
                       "  kyvtool make [--encodage ENC] LISTE.txt kyv8.gli\n"
                       "      écrit une liste de mots à partir d'un mot par ligne (UTF-8, UTF-16 "
                       "avec sa marque, ou Windows-1252) ou d'un tableau enregistré en texte "
                       "(CSV, séparateur « ; », « , » ou tabulation : la première colonne) ; "
                       "ENC : utf-8, windows-1252, cp850 ou macintosh\n"
                       "  kyvtool check kyv8.gli\n"
                       "      vérifie la liste et dit combien elle a de mots, ou pourquoi elle ne "
                       "se charge pas"));
    return 2;
}
