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
    const auto takeLine = [&](QByteArray line) {
        ++counts.lines;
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
    // Read in pieces: a file of one huge line must not be held whole.
    QByteArray line;
    bool skipping = false;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            err(QStringLiteral("Lecture impossible de « %1 » : %2.")
                    .arg(input, fileerror::fromFile(in, 0)));
            return 1;
        }
        if (got == 0)
            break;
        qsizetype from = 0;
        while (from < got) {
            const char *nl = static_cast<const char *>(std::memchr(chunk + from, '\n', got - from));
            const qsizetype end = nl ? nl - chunk : got;
            if (!skipping) {
                line.append(chunk + from, end - from);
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
                skipping = false;
            } else {
                takeLine(line);
            }
            line.clear();
            from = end + 1;
        }
    }
    if (skipping) {
        ++counts.lines;
        ++counts.tooLong;
    } else if (!line.isEmpty()) {
        takeLine(line);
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
                       "d'un mot par ligne (UTF-8, ou Windows-1252)\n"
                       "  kyvtool check kyv8.gli            affiche le nombre de mots, ou "
                       "l'erreur de chargement"));
    return 2;
}
