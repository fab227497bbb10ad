/*
 * Reduces a word to the capitals A to Z by way of Unicode decomposition, and names in French a
 * character that stops it. foldWord() gives up at the first character it cannot fold and hands it
 * back, ready for characterName().
 */
#include "fold.h"

namespace dawgkyv {

std::optional<QString> foldWord(QString word, QChar *bad)
{
    word = word.trimmed();
    // Œ and Æ have no Unicode decomposition, so they are spelled out before the accented letters
    // are split.
    word.replace(QChar(0x0152), QLatin1String("OE")).replace(QChar(0x0153), QLatin1String("oe"));
    word.replace(QChar(0x00C6), QLatin1String("AE")).replace(QChar(0x00E6), QLatin1String("ae"));
    const QString decomposed = word.toUpper().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // « É » is now E followed by U+0301: dropping the mark leaves E.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c < u'A' || c > u'Z') {
            if (bad)
                *bad = c;
            return std::nullopt;
        }
        out.append(c);
    }
    // A blank entry comes out as an empty string, not as nullopt: callers must test for it.
    return out;
}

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

} // namespace dawgkyv
