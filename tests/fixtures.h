#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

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

// Makes `dir` the working directory (windows write their logs there) and loads a word
// list of `words` as the program's KYV.
bool useWordList(const QTemporaryDir &dir, const QByteArray &words);

// `count` words of `length` random capitals, from a fixed seed.
QList<QByteArray> randomWords(int count, int length, quint32 seed);

// A fresh folder for each test function's word lists, the loader's memory share taken
// again from the machine's memory (a test may assume another machine).
class ListFolder
{
public:
    // From init(): false when no temporary folder can be made.
    bool renew();
    QString folder() const { return m_dir->path(); }
    QString path(const QString &name = QStringLiteral("kyv8.gli")) const
    {
        return m_dir->filePath(name);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A fresh working folder for each test function, so that "verif" starts out absent.
class WorkFolder
{
public:
    // From init(): false when it cannot be made or entered.
    bool enter();
    // From cleanup(): left, and removed.
    void leave();
    QString path() const { return m_dir->path(); }
    QString filePath(const QString &name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The C library's English text for an error number that `message` holds, if any: none
// may reach a French user.
QString englishIn(const QString &message);

#ifdef Q_OS_LINUX
// Lowers the largest file this process may write, as a full disk would stop it: a
// write is cut at the limit, then refused (EFBIG). Put back on leaving.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
#endif

} // namespace fixtures
