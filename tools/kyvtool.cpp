// Makes and checks word-list files: Base64 text, in lines of 76 characters, of a zlib
// stream of the words in capitals A to Z, separated by commas.
#include "dawgkyv.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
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

int makeList(const QString &input, const QString &output)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("Lecture impossible de « %1 » : %2").arg(input, in.errorString()));
        return 1;
    }
    QStringList words;
    QSet<QString> seen;
    while (!in.atEnd()) {
        const QString word = foldWord(QString::fromUtf8(in.readLine()));
        if (!word.isEmpty() && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    if (words.isEmpty()) {
        err(QStringLiteral("« %1 » ne contient aucun mot utilisable.").arg(input));
        return 1;
    }
    // qCompress writes a zlib stream behind a four-byte length of its own.
    const QByteArray packed = qCompress(words.join(QLatin1Char(',')).toLatin1(), 9).mid(4);
    const QByteArray base64 = packed.toBase64();
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        err(QStringLiteral("Écriture impossible de « %1 » : %2").arg(output, out.errorString()));
        return 1;
    }
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        out.write(base64.mid(i, 76));
        out.write("\n");
    }
    if (!out.commit()) {
        err(QStringLiteral("Écriture impossible de « %1 » : %2").arg(output, out.errorString()));
        return 1;
    }
    std::printf("%lld mots écrits dans %s\n", static_cast<long long>(words.size()),
                output.toLocal8Bit().constData());
    return 0;
}

int checkList(const QString &file)
{
    try {
        const Dico dico(file);
        std::printf("%zu\n", dico.size());
        return 0;
    } catch (const DicoError &e) {
        err(e.message());
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    if (args.size() == 3 && args[0] == QLatin1String("make"))
        return makeList(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return checkList(args[1]);
    err(QStringLiteral("Usage :\n"
                       "  kyvtool make LISTE.txt kyv8.gli   écrit une liste de mots à partir "
                       "d'un mot par ligne (UTF-8)\n"
                       "  kyvtool check kyv8.gli            affiche le nombre de mots, ou "
                       "l'erreur de chargement"));
    return 2;
}
