/*
 * Makes the files and folders that tests work in, and looks for English system messages in a text.
 * A word list is compressed with zlib, turned into base64, written to disk and, in useWordList(),
 * loaded into the global KYV. The folder classes create their folder in renew() or enter(), and
 * their paths may be asked for only after that and, for WorkFolder, before leave().
 */
#include "fixtures.h"

#include "dawgkyv/block.h"
#include "init.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <cstring>

namespace fixtures {

QByteArray zlibStream(const QByteArray &text)
{
    // Holds the worst-case room on the way in and the bytes really written on the way out, hence
    // the resize below.
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                             reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()),
                             Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        qFatal("compress2 failed: %d", rc);
    out.resize(qsizetype(size));
    return out;
}

QByteArray base64(const QByteArray &bytes, int lineLength, const QByteArray &lineEnd)
{
    const QByteArray b64 = bytes.toBase64();
    if (lineLength <= 0)
        return b64;
    QByteArray out;
    // The last line may be shorter and gets its line end too: 12 characters at a length of 5 give
    // 5, 5 and 2.
    for (qsizetype i = 0; i < b64.size(); i += lineLength)
        out += b64.mid(i, lineLength) + lineEnd;
    return out;
}

QByteArray wordListFile(const QByteArray &text)
{
    return base64(zlibStream(text));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

bool useWordList(const QTemporaryDir &dir, const QByteArray &words)
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return false;
    const QString path = dir.filePath(QStringLiteral("kyv8.gli"));
    if (!writeFile(path, wordListFile(words)))
        return false;
    KYV = std::make_unique<const Dico>(path);
    return true;
}

QList<QByteArray> randomWords(int count, int length, quint32 seed)
{
    QList<QByteArray> words;
    for (int i = 0; i < count; ++i) {
        QByteArray w(length, 'A');
        for (char &c : w) {
            // Unsigned arithmetic wraps around, so a seed gives the same words on any platform.
            // The letter comes from the upper bits, as the low bits of such a generator repeat
            // quickly. Words may occur twice.
            seed = seed * 1103515245u + 12345u;
            c = char('A' + (seed >> 16) % 26);
        }
        words << w;
    }
    return words;
}

bool ListFolder::renew()
{
    dawgkyv::assumePhysicalMemory(0);
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid();
}

bool WorkFolder::enter()
{
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid() && QDir::setCurrent(m_dir->path());
}

void WorkFolder::leave()
{
    // Leaves before removing: Windows does not delete a directory that is a process's current one.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

QString englishIn(const QString &message)
{
    // Returns the first match in number order; numbers unknown to the library are passed over by
    // their "Unknown error" text.
    for (int e = 1; e < 134; ++e) {
        const QString text = QString::fromLocal8Bit(std::strerror(e));
        if (!text.startsWith(QLatin1String("Unknown error")) &&
            message.contains(text, Qt::CaseInsensitive))
            return text;
    }
    return {};
}

} // namespace fixtures
