/*
 * Creates files that never replace another and forces them to disk. After a failed open, callers
 * pass the system's code to nameTaken() to choose between trying another name and giving up.
 */
#include "log/filesync.h"

#include "platform/fileerror.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace filesync {

bool syncToDisk(QFile &file)
{
    // The sync below covers only what has left QFile's own buffer.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void syncFolder([[maybe_unused]] const QString &path)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder (EINVAL); the file is synced all the same.
    ::fsync(fd);
    ::close(fd);
#endif
}

bool openNewForAppending(QFile &file)
{
    // A code left by an earlier call must not pass for this open's.
    fileerror::clearLastError();
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly |
                     QIODevice::Text | QIODevice::Unbuffered);
}

bool nameTaken(int error, const QString &path)
{
#ifdef Q_OS_WIN
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        return true;
#else
    if (error == EEXIST)
        return true;
#endif
    const QFileInfo there(path);
    // exists() follows links, so a dangling one shows only through isSymLink().
    return there.exists() || there.isSymLink();
}

} // namespace filesync
