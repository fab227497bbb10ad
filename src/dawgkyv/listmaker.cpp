/*
 * Turns a text, or a table saved as text, into folded words without repeats, and tells in French
 * what happened on the way. readWords() looks at the first bytes, converts UTF-16 to UTF-8 and
 * feeds a FirstCells, whose records go one by one to a Reader; the Reader decodes, folds and
 * compares each cell, and notes what it leaves out. All of it ends in one WordsRead, whose outcome
 * says whether the words can be used. The functions that write notes, refusals and the file of
 * left-out lines work from that finished result alone.
 */
#include "listmaker.h"

#include "advice.h"
#include "filelook.h"
#include "firstcells.h"
#include "fold.h"
#include "platform/fileerror.h"

#include <QFileDevice>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace dawgkyv {

namespace {

// How the words' file is read, from its first bytes.
enum class TextKind {
    Bytes,   // UTF-8 or an eight-bit encoding, line by line (a UTF-8 mark is skipped)
    Utf16LE, // "Texte Unicode" of Windows programs: UTF-16 after its mark FF FE
    Utf16BE,
    NotText, // what cannot be read as a list of words; `why` says what it seems to be
};

// The verdict on the file's start. `why` is filled only for NotText, and markSize is above zero
// only when a byte-order mark was found.
struct Detected
{
    TextKind kind = TextKind::Bytes;
    qsizetype markSize = 0; // bytes of the byte-order mark, skipped
    QString why;
};

// Enough of a file's start to know a byte-order mark or a document's signature.
constexpr qsizetype kSniffSize = 8;

// Text without a mark, in UTF-16 or UTF-32, has a zero byte beside almost every letter;
// a list of words has none, or a stray one in a damaged line.
bool mostlyZeros(QByteArrayView block)
{
    // One zero in ten bytes is the limit: 100 in a start of 1000 bytes, but a single one in a text
    // of 8. Without the isEmpty() test an empty file would pass it too, since 0 >= 0, and be
    // refused as no text instead of ending as NoWords.
    return !block.isEmpty() && block.count('\0') * 10 >= block.size();
}

Detected detectText(QByteArrayView start)
{
    // Signatures go before marks: the UTF-32 mark FF FE 00 00 begins with the UTF-16 one, FF FE,
    // and would be taken for it.
    const QString document = documentKind(start);
    if (!document.isEmpty())
        return {TextKind::NotText, 0, document};
    if (start.startsWith("\xEF\xBB\xBF"))
        return {TextKind::Bytes, 3, {}};
    if (start.startsWith("\xFF\xFE"))
        return {TextKind::Utf16LE, 2, {}};
    if (start.startsWith("\xFE\xFF"))
        return {TextKind::Utf16BE, 2, {}};
    // This has to come after the marks, because UTF-16 that does have its mark is just as full of
    // zeros and can be read.
    if (mostlyZeros(start))
        return {TextKind::NotText, 0,
                QStringLiteral("octets nuls : texte en UTF-16 sans sa marque au début, ou "
                               "fichier qui n'est pas du texte")};
    return {};
}

// Names a column heading is given in French lists, folded.
bool isHeadingName(const QString &word)
{
    // These are compared with what foldWord() gives, so they must be capitals without accents: «
    // Entrée » arrives here as ENTREE.
    static const QSet<QString> names{
        QStringLiteral("MOT"),     QStringLiteral("MOTS"),     QStringLiteral("WORD"),
        QStringLiteral("WORDS"),   QStringLiteral("LISTE"),    QStringLiteral("ENTREE"),
        QStringLiteral("ENTREES"), QStringLiteral("TERME"),    QStringLiteral("TERMES"),
        QStringLiteral("VOCABLE"), QStringLiteral("VOCABLES"), QStringLiteral("LEMME")};
    return names.contains(word);
}

// A capital, then small letters only: « Mot », « Définition ».
bool isTitleCase(const QString &text)
{
    const QString t = text.trimmed();
    // The size test comes first so that at(0) stays inside the text; it also means that a single
    // letter is no title.
    if (t.size() < 2 || !t.at(0).isUpper())
        return false;
    return std::all_of(t.cbegin() + 1, t.cend(), [](QChar c) { return c.isLower(); });
}

// One character that is no small letter is enough to fail: « aujourd'hui » does, for its
// apostrophe. A blank text fails by its own test, as all_of() is true of nothing.
bool isSmallLetters(const QString &text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLower(); });
}

// Takes off the quotes around a table cell and halves the doubled ones inside: "a ""b""" becomes a
// "b". A lone quote is under two characters and stays as it is.
QString unquoted(QString cell)
{
    cell = cell.trimmed();
    if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"'))
        cell = cell.mid(1, cell.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return cell.trimmed();
}

// The map is sorted by character, so the names come as tab, comma, semicolon whatever their order
// in the file. Any other key would be called a comma; FirstCells gives only these three.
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

// A line as the user wrote it, shortened for a message.
QString shown(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A text of 60 characters is shown whole; one of 61 becomes 57 and the ellipsis, 58 in all.
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("…");
    return t;
}

// Gathers the records of one file. They must come in file order, since the heading is judged on
// the first two, and finish() comes last and once: it moves the result out.
class Reader
{
public:
    explicit Reader(Encoding encoding) : m_encoding(encoding) {}

    // A record is left out, counted as a repeat or kept as a new word. The early returns also skip
    // watchHeading(), so a first line that is too long, blank or undecodable is never taken for a
    // heading.
    void take(const FirstCells::Record &record)
    {
        // This counts records, not line breaks: a quoted cell with a line break inside adds one
        // here, while record.line follows the lines of a text editor.
        ++m_read.lines;
        if (record.separator) {
            ++m_read.columnsCut;
            ++m_read.separators[record.separator];
        }
        if (record.tooLong) {
            leaveOut(record.line, LeftOutReason::TooLong, {});
            return;
        }
        const QByteArray &cell = record.cell;
        if (cell.contains('\0')) {
            // Latin-1 gives a character for any byte, which is enough to show the cell; the zero
            // bytes become spaces.
            leaveOut(record.line, LeftOutReason::Nul,
                     QString::fromLatin1(QByteArray(cell).replace('\0', ' ')));
            return;
        }
        QString text;
        if (m_encoding == Encoding::Guess || m_encoding == Encoding::Utf8) {
            // Stateless makes a sequence cut short at the end of the cell an error, instead of
            // bytes held back for a next call. The decoding happens in the assignment, so
            // hasError() must be asked after it.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8(cell);
            if (utf8.hasError()) {
                if (m_encoding == Encoding::Utf8) {
                    // When UTF-8 was asked for by name there is no fallback: Windows-1252 serves
                    // only to show the line in the messages.
                    leaveOut(record.line, LeftOutReason::NotUtf8,
                             fromEightBit(cell, Encoding::Windows1252));
                    return;
                }
                // Lists from clubs often come in Windows-1252; a line that is not UTF-8
                // is read as such, line by line, so that a pipe needs no second pass.
                bool iso = false;
                text = fromWindowsLine(cell, &iso);
                // The votes need the bytes as they were in the file, not the text just decoded,
                // because each encoding is tried on them.
                m_votes.add(cell);
                ++(iso ? m_read.isoLines : m_read.windows1252Lines);
            }
        } else {
            text = fromEightBit(cell, m_encoding);
        }
        // foldWord() would accept a blank cell and give an empty word, so blanks are caught before
        // it.
        if (text.trimmed().isEmpty()) {
            leaveOut(record.line, LeftOutReason::Blank, text);
            return;
        }
        QChar bad;
        const std::optional<QString> word = foldWord(text, &bad);
        // foldWord() sets `bad` whenever it gives nothing, so there is a character to name here.
        if (!word) {
            leaveOut(record.line, LeftOutReason::NotLetters, text, characterName(bad));
        } else if (m_seen.contains(*word)) {
            // Words are compared once folded: « été » and « Été » are both ETE, and the second is
            // a repeat.
            ++m_read.repeats;
        } else {
            // The set and the list grow together: the set finds repeats, the list keeps the order
            // in which words first appear.
            m_seen.insert(*word);
            m_read.words.append(*word);
            // Only commas and semicolons count here: a line cut at a tab is never reported as
            // holding several words.
            if (record.separator == ',' || record.separator == ';')
                lookForOtherWords(record, text);
        }
        // This runs even when the cell was a repeat or did not fold, because the second line has
        // to settle a guess made on the first.
        watchHeading(record, text, word);
    }

    // Settles the outcome, the gravest first: an open quote has swallowed the rest of the file
    // into one cell, and a wrong encoding spoils the words. Both return before the words are
    // looked at. An openQuoteLine of 0 means that every quote was closed.
    WordsRead finish(qsizetype openQuoteLine)
    {
        if (openQuoteLine) {
            m_read.outcome = WordsRead::Outcome::OpenQuote;
            m_read.openQuoteLine = openQuoteLine;
            return std::move(m_read);
        }
        if (const std::optional<Encoding> better = m_votes.better()) {
            m_read.outcome = WordsRead::Outcome::OtherEncoding;
            m_read.otherEncoding = *better;
            m_read.alsoPossible = m_votes.alsoPossible();
            m_read.example = m_votes.example(*better);
            return std::move(m_read);
        }
        // A single line of words: a list written across instead of down.
        if (m_read.lines == 1 && m_firstCrowded)
            m_read.crowded.append(*m_firstCrowded);
        // IfNextSmall is still there when the file had no second line, or when that line was left
        // out before watchHeading(). The guess was never confirmed, so what was noted of the
        // heading is dropped.
        if (m_heading != Heading::Sure) {
            m_read.header.clear();
            m_read.headerWord.clear();
        }
        m_read.outcome =
            m_read.words.isEmpty() ? WordsRead::Outcome::NoWords : WordsRead::Outcome::Words;
        return std::move(m_read);
    }

private:
    void leaveOut(qsizetype line, LeftOutReason reason, const QString &text,
                  const QString &what = {})
    {
        m_read.leftOut.append({line, reason, text, what});
    }

    // « été, hiver, automne »: words after the first, each a word, and a space after the
    // separator, as a person types them (a spreadsheet never writes one). On a file of a
    // single line, the space is not needed.
    void lookForOtherWords(const FirstCells::Record &record, const QString &first)
    {
        // FirstCells stops filling `rest` at kRestKept bytes, so a full one may have gone on.
        // `more` then turns the count of words into « au moins ».
        const bool more = record.rest.size() >= kRestKept;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString rest = utf8(record.rest);
        if (utf8.hasError())
            rest = fromWindowsLine(record.rest);
        QStringList cells = rest.split(QLatin1Char(record.separator));
        // The last cell may be half a word, and would be counted or refused wrongly. When it is
        // the only cell there is nothing else to judge by, and it is kept.
        if (more && cells.size() > 1)
            cells.removeLast(); // cut short
        qsizetype others = 0;
        for (const QString &cell : cells) {
            // Empty cells say nothing either way: « mot;; » has no other words, and ends at the
            // test for zero below.
            if (unquoted(cell).isEmpty())
                continue;
            // One cell that does not fold makes the line a row of a table: in « chat, animal à
            // poils » the second cell stops at the space between its words, and nothing is
            // reported.
            if (!foldWord(unquoted(cell)))
                return;
            ++others;
        }
        if (others == 0)
            return;
        const CrowdedLine crowded{
            record.line, first.trimmed() + QLatin1Char(record.separator) + rest, others, more};
        // Without the space, as in « été,hiver », the line is only set aside: finish() reports it
        // if no other line followed.
        if (rest.startsWith(u' '))
            m_read.crowded.append(crowded);
        else if (m_read.lines == 1)
            m_firstCrowded = crowded;
    }

    // The first line's cell is a heading when it bears a heading's name, or when a table
    // begins with it written « Mot » and the next line's cell is in small letters.
    void watchHeading(const FirstCells::Record &record, const QString &text,
                      const std::optional<QString> &word)
    {
        // take() has already counted the record, so 1 means the first one.
        if (m_read.lines == 1) {
            if (!word)
                return;
            // « Mots » folds to MOTS, a known name, and is sure at once. « Définition;Sens » is
            // only a guess, since a list may well begin with a capital, and waits for the second
            // line.
            if (isHeadingName(*word))
                m_heading = Heading::Sure;
            else if (record.separator && isTitleCase(text))
                m_heading = Heading::IfNextSmall;
            if (m_heading != Heading::None) {
                // Noted for a mere guess too, as this record is gone when the next one comes;
                // finish() clears both fields unless the heading became sure.
                m_read.header = text.trimmed();
                m_read.headerWord = *word;
            }
            return;
        }
        // After « Définition », « chat » confirms the heading and « Chien » cancels it. Later
        // lines change nothing.
        if (m_read.lines == 2 && m_heading == Heading::IfNextSmall)
            m_heading = isSmallLetters(text) ? Heading::Sure : Heading::None;
    }

    Encoding m_encoding;
    WordsRead m_read;
    // Holds the same words as m_read.words, for a quick search.
    QSet<QString> m_seen;
    // Fed only under Encoding::Guess, with lines that are not UTF-8: an encoding asked for by name
    // gathers no votes.
    EncodingVotes m_votes;
    // A first line that seems to hold several words, but with no space after its separator.
    std::optional<CrowdedLine> m_firstCrowded;
    // IfNextSmall is a guess made on the first line, which the second turns into Sure or None.
    enum class Heading { None, IfNextSmall, Sure };
    Heading m_heading = Heading::None;
};

// The part of the summary for one reason. `n` is the caller's count of the lines left out for it;
// `read` serves only to detail NotLetters by the character that stopped each line.
QString reasonCount(LeftOutReason reason, qsizetype n, const WordsRead &read)
{
    switch (reason) {
    case LeftOutReason::NotLetters: {
        // What was seen, the most frequent first.
        QMap<QString, qsizetype> seenBy;
        for (const LeftOutLine &l : read.leftOut) {
            if (l.reason == LeftOutReason::NotLetters)
                ++seenBy[l.what];
        }
        QList<std::pair<qsizetype, QString>> seen;
        for (auto it = seenBy.cbegin(); it != seenBy.cend(); ++it)
            seen.append({it.value(), it.key()});
        // The pairs come from a map sorted by name and the sort is stable, so kinds seen equally
        // often stay in the order of their names.
        std::stable_sort(seen.begin(), seen.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList kinds;
        for (const auto &[count, name] : seen)
            kinds << QStringLiteral("%1 : %2").arg(name, QString::number(count));
        // Three lines stopped by an apostrophe and one by a digit give « 4 avec autre chose que
        // des lettres (apostrophe : 3, chiffre : 1) ».
        return QStringLiteral("%1 avec autre chose que des lettres (%2)")
            .arg(n)
            .arg(kinds.join(QStringLiteral(", ")));
    }
    case LeftOutReason::Blank:
        return QStringLiteral("%1 vide(s)").arg(n);
    case LeftOutReason::Nul:
        return QStringLiteral("%1 avec un caractère nul").arg(n);
    case LeftOutReason::TooLong:
        return QStringLiteral("%1 de plus de %2 octets").arg(n).arg(kMaxLine);
    case LeftOutReason::NotUtf8:
        return QStringLiteral("%1 qui n'étaient pas en UTF-8").arg(n);
    }
    return {};
}

QString reasonTitle(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::NotLetters:
        return QStringLiteral("autre chose que des lettres");
    case LeftOutReason::Blank:
        return QStringLiteral("vides");
    case LeftOutReason::Nul:
        return QStringLiteral("caractère nul");
    case LeftOutReason::TooLong:
        return QStringLiteral("trop longues");
    case LeftOutReason::NotUtf8:
        return QStringLiteral("pas en UTF-8");
    }
    return {};
}

QString lineExample(const LeftOutLine &l)
{
    // FirstCells did not keep the text of a cell that was too long, and a blank one has nothing to
    // show: the line number must do.
    if (l.reason == LeftOutReason::TooLong || l.reason == LeftOutReason::Blank)
        return QStringLiteral("ligne %1").arg(l.line);
    // The texts go into a single arg() call, which fills all the places at once: a « %3 » in the
    // user's own line stays as it was written.
    if (l.reason == LeftOutReason::NotLetters)
        return QStringLiteral("ligne %1 « %2 » (%3)")
            .arg(QString::number(l.line), shown(l.text), l.what);
    return QStringLiteral("ligne %1 « %2 »").arg(QString::number(l.line), shown(l.text));
}

// The order in which the notes give the reasons. A reason missing from this list would count in
// the total of left-out lines without being explained.
constexpr LeftOutReason kReasons[] = {LeftOutReason::NotLetters, LeftOutReason::Blank,
                                      LeftOutReason::Nul, LeftOutReason::TooLong,
                                      LeftOutReason::NotUtf8};

} // namespace

// Reads `in` to its end, 64 KB at a time. A chunk may stop anywhere, in a line or in a character,
// because FirstCells and the UTF-16 decoder carry their state over to the next.
WordsRead readWords(QIODevice &in, Encoding encoding)
{
    Reader reader(encoding);
    FirstCells cells;
    const auto take = [&](const FirstCells::Record &record) { reader.take(record); };
    // Starts from a new WordsRead, so that words taken before the error are not handed over as if
    // they were the whole list.
    const auto readFailed = [&] {
        WordsRead failed;
        failed.outcome = WordsRead::Outcome::ReadError;
        auto *file = qobject_cast<QFileDevice *>(&in);
        failed.readError = file ? fileerror::fromFile(*file, 0) : in.errorString();
        return failed;
    };
    char chunk[64 * 1024];
    // The first bytes tell how the text is written; a pipe may give them bit by bit.
    qint64 got = 0;
    while (got < kSniffSize) {
        // Each read is added after the one before and may fill the whole chunk, so `got` often
        // ends far above kSniffSize, or below it for a tiny file.
        const qint64 more = in.read(chunk + got, qint64(sizeof chunk) - got);
        if (more < 0)
            return readFailed();
        // Zero is taken for the end of the data, here and in the loop below, so `in` must be a
        // device that waits for its bytes.
        if (more == 0)
            break;
        got += more;
    }
    // The whole first read is passed on, not just kSniffSize bytes: the more bytes there are, the
    // less a stray zero weighs in mostlyZeros().
    const Detected detected = detectText(QByteArrayView(chunk, got));
    if (detected.kind == TextKind::NotText) {
        WordsRead refused;
        refused.outcome = WordsRead::Outcome::NotText;
        refused.notText = detected.why;
        return refused;
    }
    // UTF-16 becomes UTF-8 as it comes, so that lines are cut and read as in any list.
    std::optional<QStringDecoder> utf16;
    // The decoder outlives the loop's turns on purpose: when a chunk stops between the two bytes
    // of a character, it holds the first until the next chunk.
    if (detected.kind == TextKind::Utf16LE)
        utf16.emplace(QStringDecoder::Utf16LE);
    else if (detected.kind == TextKind::Utf16BE)
        utf16.emplace(QStringDecoder::Utf16BE);
    // This overrides even an encoding the caller asked for. No record has been taken yet, so
    // nothing is lost, and `take` refers to the variable, so it reaches the new Reader.
    if (utf16 || detected.markSize > 0)
        reader = Reader(Encoding::Guess); // the mark tells the encoding: UTF-8 throughout
    // The first turn of the loop uses the bytes already read to detect the text, less the mark;
    // the later ones start at 0.
    qsizetype from = detected.markSize;
    qint64 utf16Bytes = 0;
    for (;;) {
        if (utf16) {
            // The decoder holds a last odd byte without reporting it, so only this count reveals
            // it. The U+FFFD then fed after the loop makes foldWord() refuse the last line, if it
            // falls in the first cell.
            utf16Bytes += got - from;
            const QByteArray utf8 =
                QString((*utf16)(QByteArrayView(chunk + from, got - from))).toUtf8();
            cells.feed(utf8.constData(), utf8.size(), take);
        } else {
            cells.feed(chunk + from, got - from, take);
        }
        got = in.read(chunk, sizeof chunk);
        from = 0;
        if (got < 0)
            return readFailed();
        if (got == 0)
            break;
    }
    // An odd byte left at the end is half a character, and the last line no word.
    if (utf16 && utf16Bytes % 2 != 0)
        cells.feed("\xEF\xBF\xBD", 3, take);
    // Hands over a last line that has no line break, and must run before openQuoteLine(), whose
    // value it sets.
    cells.finish(take);
    return reader.finish(cells.openQuoteLine());
}

// Tells what was guessed, cut or left out, one note for each matter that arose, so a plain list
// gives none. `examples` limits the lines quoted, not the counts.
QStringList readingNotes(const WordsRead &read, qsizetype examples)
{
    QStringList notes;
    if (read.windows1252Lines) {
        notes << QStringLiteral("Encodage : %1 ligne(s) n'étaient pas en UTF-8 et ont été lues en "
                                "Windows-1252 (Latin-1).")
                     .arg(read.windows1252Lines);
    }
    if (read.isoLines) {
        notes << QStringLiteral("Encodage : %1 ligne(s) n'étaient pas en UTF-8 et ont été lues en "
                                "ISO-8859-15, pour leur « œ » ou « Œ ».")
                     .arg(read.isoLines);
    }
    if (read.columnsCut) {
        notes << QStringLiteral("%1 ligne(s) à plusieurs colonnes (séparées par %2) : seule la "
                                "première colonne a été lue.")
                     .arg(read.columnsCut)
                     .arg(separatorsName(read.separators));
    }
    if (!read.header.isEmpty()) {
        notes << QStringLiteral("La ligne 1, « %1 », ressemble à un titre de colonne : elle a été "
                                "écrite comme un mot (%2). Si ce n'est pas un mot de la liste, "
                                "retirez cette ligne et refaites la liste.")
                     .arg(shown(read.header), read.headerWord);
    }
    if (!read.crowded.isEmpty()) {
        QStringList lines;
        qsizetype others = 0;
        bool more = false;
        // Every line adds to the sum, quoted or not, and one line cut short is enough to make the
        // whole sum a minimum.
        for (const CrowdedLine &c : read.crowded) {
            others += c.others;
            more = more || c.more;
            if (lines.size() < examples)
                lines << QStringLiteral("ligne %1 « %2 »")
                             .arg(QString::number(c.line), shown(c.text));
        }
        if (read.crowded.size() > examples)
            lines << QStringLiteral("…");
        const QString otherWords = QStringLiteral("%1%2 autre(s) mot(s)")
                                       .arg(more ? QStringLiteral("au moins ") : QString())
                                       .arg(others);
        notes << QStringLiteral("%1 ligne(s) tenaient plusieurs mots, séparés par des virgules "
                                "ou des points-virgules (%2) : seul le premier mot de chaque "
                                "ligne a été écrit, et %3 de ces lignes ne l'ont pas été. Mettez "
                                "un mot par ligne, puis refaites la liste.")
                     .arg(read.crowded.size())
                     .arg(lines.join(QStringLiteral(", ")), otherWords);
    }
    if (!read.leftOut.isEmpty()) {
        QStringList why;
        for (const LeftOutReason reason : kReasons) {
            const qsizetype n =
                std::count_if(read.leftOut.cbegin(), read.leftOut.cend(),
                              [&](const LeftOutLine &l) { return l.reason == reason; });
            if (n)
                why << reasonCount(reason, n, read);
        }
        notes << QStringLiteral("%1 ligne(s) sur %2 laissée(s) de côté : %3.")
                     .arg(read.leftOut.size())
                     .arg(read.lines)
                     .arg(why.join(QStringLiteral(", ")));
        // After the total, a second pass gives each reason a note of its own, indented, with its
        // first lines as examples.
        for (const LeftOutReason reason : kReasons) {
            QStringList named;
            qsizetype n = 0;
            for (const LeftOutLine &l : read.leftOut) {
                if (l.reason != reason)
                    continue;
                // `n` goes on counting past the last example: with 3 examples and 5 lines, three
                // are named and n ends at 5, which brings the ellipsis.
                if (n++ < examples)
                    named << lineExample(l);
            }
            if (n == 0)
                continue;
            if (n > examples)
                named << QStringLiteral("…");
            notes << QStringLiteral("  %1 : %2")
                         .arg(reasonTitle(reason), named.join(QStringLiteral(", ")));
        }
    }
    if (read.repeats)
        notes << QStringLiteral("%1 doublon(s) écrit(s) une seule fois.").arg(read.repeats);
    return notes;
}

// The reason as said of a single line, where reasonTitle() speaks of several.
QString leftOutReasonText(const LeftOutLine &line)
{
    switch (line.reason) {
    case LeftOutReason::NotLetters:
        return QStringLiteral("autre chose que des lettres (%1)").arg(line.what);
    case LeftOutReason::Blank:
        return QStringLiteral("vide");
    case LeftOutReason::Nul:
        return QStringLiteral("caractère nul");
    case LeftOutReason::TooLong:
        return QStringLiteral("plus de %1 octets").arg(kMaxLine);
    case LeftOutReason::NotUtf8:
        return QStringLiteral("pas en UTF-8");
    }
    return {};
}

// One line for each left-out line: its number, the reason and the text, with tabs between. Line
// breaks from a quoted cell become spaces to keep it so; a tab in the text stays, so only the
// first two tabs are separators.
QByteArray leftOutFile(const WordsRead &read)
{
    QByteArray out;
    for (const LeftOutLine &l : read.leftOut) {
        QString text = l.text;
        text.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += QString::number(l.line).toUtf8() + '\t' + leftOutReasonText(l).toUtf8() + '\t' +
               text.toUtf8() + '\n';
    }
    return out;
}

// What is wrong and, where there is one, the remedy. Outcome::Words leaves the switch and gives an
// empty list, as there is nothing to refuse.
QStringList refusalMessage(const WordsRead &read, const QString &input, const QString &output)
{
    switch (read.outcome) {
    case WordsRead::Outcome::Words:
        break;
    case WordsRead::Outcome::NoWords:
        // The notes follow because they say where the lines went: the file may have had many, all
        // left out.
        return QStringList{QStringLiteral("« %1 » ne contient aucun mot utilisable.").arg(input)}
               << readingNotes(read);
    case WordsRead::Outcome::NotText:
        return {QStringLiteral("« %1 » n'est pas une liste de mots en texte que kyvtool sait lire "
                               "(%2).")
                    .arg(input, read.notText),
                saveAsTextAdvice()};
    case WordsRead::Outcome::OpenQuote:
        return {QStringLiteral("« %1 » : les guillemets ouverts à la ligne %2 ne sont jamais "
                               "refermés, et tout ce qui suit ne ferait qu'une seule case du "
                               "tableau. Aucune liste n'a été écrite : corrigez cette ligne, ou "
                               "enregistrez la liste sans guillemets.")
                    .arg(input, QString::number(read.openQuoteLine))};
    case WordsRead::Outcome::OtherEncoding: {
        const QString name = encodingShown(read.otherEncoding);
        // The example is kept as bytes so that it can be read both ways. « été » in CP850 is 82 74
        // 82, which Windows-1252 reads as « ‚t‚ »: it does not fold, and the message says that it
        // would give no word.
        const QString asRead = fromEightBit(read.example, Encoding::Windows1252).trimmed();
        const QString meant = fromEightBit(read.example, read.otherEncoding).trimmed();
        const std::optional<QString> word = foldWord(asRead);
        const QString gives = word ? QStringLiteral("donnerait le mot %1").arg(*word)
                                   : QStringLiteral("ne donnerait aucun mot");
        const QString also =
            read.alsoPossible
                ? QStringLiteral(", ou --encodage %1").arg(encodingOption(*read.alsoPossible))
                : QString();
        return {
            QStringLiteral("« %1 » semble écrit en %2, et non en Windows-1252 : lue en "
                           "Windows-1252, la ligne « %3 » %4, alors qu'en %2 c'est « %5 ». "
                           "Aucune liste n'a été écrite.")
                .arg(input, name, asRead, gives, meant),
            QStringLiteral("Indiquez l'encodage du fichier : %1%2 (ou --encodage windows-1252 "
                           "pour le lire tout de même en Windows-1252).")
                .arg(makeCommand(QStringLiteral("--encodage ") + encodingOption(read.otherEncoding),
                                 input, output),
                     also)};
    }
    case WordsRead::Outcome::ReadError:
        return {QStringLiteral("Lecture impossible de « %1 » : %2.").arg(input, read.readError)};
    }
    return {};
}

} // namespace dawgkyv
