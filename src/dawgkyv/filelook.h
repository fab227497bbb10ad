#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>

// What a file seems to be from its first bytes, for telling the user what to do with a
// file that is no word list: the loader when a list fails to decode, and the list maker
// when it is given something other than text.
namespace dawgkyv {

// A workbook or document recognised by its signature (.xlsx, .ods, .docx, .xls, .doc,
// PDF, RTF) or text in UTF-32, in French ("classeur ou document …"); empty for anything
// else. Reads up to the first 8 bytes of `start`.
QString documentKind(QByteArrayView start);

// What a file is, and so which remedy applies (advice.h, remedy()).
enum class Look {
    Unknown,  // nothing to say: binary data, or a damaged list; remedy: an intact copy,
              // or the list made again, the old file kept
    Empty,    // nothing, or only blanks; remedy: as Unknown
    Text,     // plain text: words, or a table exported as text; remedy: make a list of it
    Document, // documentKind() names it; remedy: save it as text, then make a list of it
};

struct FileLook
{
    Look look = Look::Unknown;
    QString what; // the document's kind, for Look::Document
};

// From the file's first bytes `head` and its whole size `total` (head is all of it when
// total is no larger). A word-list file is Base64 in long lines of its alphabet; text
// with accents, punctuation, spaces or short lines of letters is not one.
FileLook lookOf(QByteArrayView head, std::size_t total);

// How much of the file's start lookOf() wants.
constexpr std::size_t kLookHead = 4096;

} // namespace dawgkyv
