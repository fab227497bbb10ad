#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Words as the lists hold them: capitals A to Z, nothing else.
namespace dawgkyv {

// Accents and ligatures folded (É→E, Ç→C, Œ→OE, Æ→AE), blanks around it trimmed. An
// entry that still holds anything else (apostrophe, hyphen, digit) gives nothing, and
// that character in `bad`.
std::optional<QString> foldWord(QString word, QChar *bad = nullptr);

// A character as a user knows it ("apostrophe", "chiffre", "« ½ »"), for telling what a
// left-out line held besides letters.
QString characterName(QChar c);

} // namespace dawgkyv
