#include "filelook.h"

namespace dawgkyv {

QString documentKind(QByteArrayView start)
{
    auto has = [&](const char *prefix, qsizetype size) {
        return start.startsWith(QByteArrayView(prefix, size));
    };
    if (has("\xFF\xFE\0\0", 4) || has("\0\0\xFE\xFF", 4))
        return QStringLiteral("texte en UTF-32");
    if (has("PK\x03\x04", 4))
        return QStringLiteral("classeur ou document compressé, comme un fichier .xlsx, .ods ou "
                              ".docx");
    if (has("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return QStringLiteral("classeur ou document d'Office, comme un fichier .xls ou .doc");
    if (has("%PDF-", 5))
        return QStringLiteral("document PDF");
    if (has("{\\rtf", 5))
        return QStringLiteral("texte mis en forme (RTF)");
    return {};
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

// Lines of a word-list file are 76 characters long, as kyvtool and most Base64 encoders
// write them, or one single line; words are far shorter.
constexpr qsizetype kShortLine = 40;

} // namespace

FileLook lookOf(QByteArrayView head, std::size_t total)
{
    const bool whole = total <= std::size_t(head.size());
    if (total == 0)
        return {Look::Empty, {}};
    const QString document = documentKind(head);
    if (!document.isEmpty())
        return {Look::Document, document};
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") ||
        head.startsWith("\xEF\xBB\xBF"))
        return {Look::Text, {}};
    bool blank = true;
    bool foreign = false; // a character no Base64 text holds
    // Short lines of letters only: words. A short line with digits, "+", "/" or "=" is
    // more likely the end of a small Base64 text.
    qsizetype lines = 0, shortLines = 0, length = 0;
    bool coded = false;
    for (const char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && !isBlank(c))
            return {}; // control characters: not text
        if (c == '\n' || c == '\r') {
            if (length > 0) {
                ++lines;
                shortLines += length < kShortLine && !coded;
            }
            length = 0;
            coded = false;
            continue;
        }
        ++length;
        coded = coded || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        blank = blank && isBlank(c);
        foreign = foreign || (!isBlank(c) && !isBase64(c));
    }
    // The last line counts when the head holds it whole.
    if (whole && length > 0) {
        ++lines;
        shortLines += length < kShortLine && !coded;
    }
    if (blank)
        return {whole ? Look::Empty : Look::Unknown, {}};
    if (foreign || (lines > 0 && shortLines * 2 > lines))
        return {Look::Text, {}};
    return {};
}

} // namespace dawgkyv
