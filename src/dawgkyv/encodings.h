#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The eight-bit encodings of French word lists. Windows-1252 is the usual one, and
// ISO-8859-15 differs from it only where œ, Œ and Ÿ are; lists from old DOS programs
// come in code page 850, and from old Macs in Mac Roman. Qt Core converts none of these
// on every platform, so their tables are here.
namespace dawgkyv {

enum class Encoding {
    Guess, // UTF-8 line by line, else Windows-1252 or ISO-8859-15 (CP850, Mac Roman told)
    Utf8,
    Windows1252,
    Iso8859_15,
    Cp850,
    MacRoman,
};

// The encoding `--encodage NAME` asks for, by its usual names and aliases, in any case.
std::optional<Encoding> encodingNamed(const QString &name);
// The names encodingNamed() knows, as a French list for a message.
QString knownEncodingNames();
// The name to give after --encodage, and the one to show.
QString encodingOption(Encoding encoding);
QString encodingShown(Encoding encoding);

// `bytes` read in an eight-bit encoding; a byte it does not define becomes U+FFFD.
QString fromEightBit(QByteArrayView bytes, Encoding encoding);

// A line that is no UTF-8, read in Windows-1252, unless ISO-8859-15 makes a word of it
// where Windows-1252 does not (œ at 0xBD reads « ½ » there). `iso` tells which it was.
QString fromWindowsLine(QByteArrayView bytes, bool *iso = nullptr);

// Read in the wrong eight-bit encoding, a French accented letter lands on punctuation or
// on a letter French does not use, or on a capital inside a word in small letters:
// « zèbre » in CP850 reads « zŠbre » in Windows-1252, « cœur » in Mac Roman « cÏur ».
// Each encoding counts the bytes it reads as French letters of the line's case; œ, Œ
// and ’ count for Windows-1252 whatever the case: the letters it alone has there.
class EncodingVotes
{
public:
    void add(QByteArrayView line);
    // CP850 or Mac Roman, when the lines read better in it than in Windows-1252.
    std::optional<Encoding> better() const;
    // The other one, when it reads just as well as better().
    std::optional<Encoding> alsoPossible() const;
    // A line that reads better in `encoding` than in Windows-1252: the best one is a
    // line that Windows-1252 turns into another word, as ZSBRE for zèbre.
    QByteArray example(Encoding encoding) const;

private:
    qsizetype m_score[3] = {}; // Windows-1252, CP850, Mac Roman
    QByteArray m_example[3];
};

} // namespace dawgkyv
