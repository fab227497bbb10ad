// Makes and checks word-list files: Base64 text, in lines of 76 characters, of a zlib
// stream of the words in capitals A to Z, separated by commas.
#include "dawgkyv.h"
#include "platform/console.h"
#include "platform/fileerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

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
// an entry that still holds anything else (apostrophe, hyphen, digit) gives nothing.
QString foldWord(QString word)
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
        if (c < u'A' || c > u'Z')
            return {};
        out.append(c);
    }
    return out;
}

// Windows-1252 for the bytes 0x80 to 0x9F (0 where it has no character); every other
// byte is the Latin-1 character of that number.
constexpr char16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const char16_t mapped = u >= 0x80 && u < 0xA0 ? kCp1252[u - 0x80] : char16_t(u);
        *o++ = QChar(mapped ? mapped : char16_t(0xFFFD));
    }
    return out;
}

// No word is this long; a longer line is left out without being kept in memory.
constexpr qsizetype kMaxLine = 256;

struct MakeCounts
{
    qsizetype lines = 0;
    qsizetype blank = 0;
    qsizetype notLetters = 0;
    qsizetype nul = 0;
    qsizetype tooLong = 0;
    qsizetype repeats = 0;
    qsizetype cp1252 = 0;
    // Lines of several columns, tab-separated as spreadsheets save them: the first
    // column is the word.
    qsizetype columnsCut = 0;
};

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
        err(QStringLiteral("%1 ligne(s) à plusieurs colonnes (séparées par des tabulations) : "
                           "seule la première colonne a été lue.")
                .arg(c.columnsCut));
    }
    const qsizetype left = c.blank + c.notLetters + c.nul + c.tooLong;
    if (left) {
        QStringList why;
        if (c.notLetters)
            why << QStringLiteral("%1 avec autre chose que des lettres (apostrophe, trait "
                                  "d'union, chiffre…)")
                       .arg(c.notLetters);
        if (c.blank)
            why << QStringLiteral("%1 vide(s)").arg(c.blank);
        if (c.nul)
            why << QStringLiteral("%1 avec un caractère nul").arg(c.nul);
        if (c.tooLong)
            why << QStringLiteral("%1 de plus de %2 octets").arg(c.tooLong).arg(kMaxLine);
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
    Bytes,   // UTF-8 or Windows-1252, line by line (a UTF-8 mark is skipped)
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
    auto has = [&](const char *prefix, qsizetype size) {
        return start.startsWith(QByteArray::fromRawData(prefix, size));
    };
    if (has("\xFF\xFE\0\0", 4) || has("\0\0\xFE\xFF", 4))
        return {TextKind::NotText, 0, QStringLiteral("texte en UTF-32")};
    if (has("\xEF\xBB\xBF", 3))
        return {TextKind::Bytes, 3, {}};
    if (has("\xFF\xFE", 2))
        return {TextKind::Utf16LE, 2, {}};
    if (has("\xFE\xFF", 2))
        return {TextKind::Utf16BE, 2, {}};
    if (has("PK\x03\x04", 4))
        return {TextKind::NotText, 0,
                QStringLiteral("classeur ou document compressé, comme un fichier .xlsx, .ods "
                               "ou .docx")};
    if (has("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return {TextKind::NotText, 0,
                QStringLiteral("classeur ou document d'Office, comme un fichier .xls ou .doc")};
    if (has("%PDF-", 5))
        return {TextKind::NotText, 0, QStringLiteral("document PDF")};
    if (has("{\\rtf", 5))
        return {TextKind::NotText, 0, QStringLiteral("texte mis en forme (RTF)")};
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
                       "« Enregistrer sous » avec l'encodage « UTF-8 » ou « ANSI » ; dans un "
                       "tableur, « Enregistrer sous » au type « Texte (séparateur : "
                       "tabulation) » ou « Texte Unicode », les mots dans la première colonne."));
}

int makeList(const QString &input, const QString &output)
{
    if (sameFile(input, output)) {
        err(QStringLiteral("« %1 » est aussi la liste de départ : elle serait remplacée. Donnez "
                           "un autre nom au fichier à écrire.")
                .arg(output));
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
    const auto takeLine = [&](QByteArray line, bool columns) {
        ++counts.lines;
        if (columns)
            ++counts.columnsCut;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\0')) {
            ++counts.nul;
            return;
        }
        // Lists from clubs often come in Windows-1252; a line that is not UTF-8 is read
        // as such, line by line, so that a pipe needs no second pass.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(line);
        if (utf8.hasError()) {
            text = fromCp1252(line);
            ++counts.cp1252;
        }
        if (text.trimmed().isEmpty()) {
            ++counts.blank;
            return;
        }
        const QString word = foldWord(text);
        if (word.isEmpty()) {
            ++counts.notLetters;
        } else if (seen.contains(word)) {
            ++counts.repeats;
        } else {
            seen.insert(word);
            words.append(word);
        }
    };
    // Lines are cut from the text in pieces: a file of one huge line must not be held
    // whole. A line keeps its first column only, and is too long by that alone.
    QByteArray line;
    bool skipping = false; // the line is too long: the rest of it is passed over
    bool columns = false;  // a tab was met: the rest of the line is passed over
    const auto feed = [&](const char *data, qsizetype size) {
        qsizetype from = 0;
        while (from < size) {
            const char *nl = static_cast<const char *>(std::memchr(data + from, '\n', size - from));
            const qsizetype end = nl ? nl - data : size;
            if (!skipping && !columns) {
                const char *tab =
                    static_cast<const char *>(std::memchr(data + from, '\t', end - from));
                columns = tab != nullptr;
                line.append(data + from, (tab ? tab - data : end) - from);
                if (line.size() > kMaxLine) {
                    skipping = true;
                    line.clear();
                }
            }
            if (!nl)
                break;
            if (skipping) {
                ++counts.lines;
                ++counts.tooLong;
            } else {
                takeLine(line, columns);
            }
            skipping = columns = false;
            line.clear();
            from = end + 1;
        }
    };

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
    if (utf16 && utf16Bytes % 2 != 0 && !skipping && !columns)
        line += "\xEF\xBF\xBD";
    if (skipping) {
        ++counts.lines;
        ++counts.tooLong;
    } else if (!line.isEmpty() || columns) {
        takeLine(line, columns);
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
    console::printLine(QStringLiteral("%1 mots écrits dans %2").arg(words.size()).arg(output));
    printNotes(counts);
    return 0;
}

int checkList(const QString &file)
{
    try {
        const Dico dico(file);
        console::printLine(QString::number(dico.size()));
        return 0;
    } catch (const DicoError &e) {
        err(e.message());
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = console::arguments(argc, argv);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("make"))
            return makeList(args[1], args[2]);
        if (args.size() == 2 && args[0] == QLatin1String("check"))
            return checkList(args[1]);
    } catch (const std::bad_alloc &) {
        // The loader reports its own; this is the making of a list.
        err(QStringLiteral("Mémoire insuffisante pour traiter la liste."));
        return 1;
    }
    err(QStringLiteral("Usage :\n"
                       "  kyvtool make LISTE.txt kyv8.gli   écrit une liste de mots à partir "
                       "d'un mot par ligne (UTF-8, UTF-16 avec sa marque, ou Windows-1252 ; d'un "
                       "tableau, la première colonne)\n"
                       "  kyvtool check kyv8.gli            affiche le nombre de mots, ou "
                       "l'erreur de chargement"));
    return 2;
}
