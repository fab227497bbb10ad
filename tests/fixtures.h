#pragma once

#include <QByteArray>
#include <QString>

namespace fixtures {

// zlib stream of `text`, made with zlib itself.
QByteArray zlibStream(const QByteArray &text);

// Base64 text of `bytes`; broken into lines of `lineLength` characters ending with
// `lineEnd` when lineLength > 0.
QByteArray base64(const QByteArray &bytes, int lineLength = 0, const QByteArray &lineEnd = "\n");

// A whole word-list file for `text` (comma-separated words), on one line.
QByteArray wordListFile(const QByteArray &text);

// Writes `content` to `path`; fails the current test when it cannot.
bool writeFile(const QString &path, const QByteArray &content);

} // namespace fixtures
