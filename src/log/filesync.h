#pragma once

#include <QFile>
#include <QString>

// Putting the judgement log and its rescue files on disk, so that a power cut cannot
// take a judgement that was already shown.
namespace filesync {

// Past the C library's buffer and the system's cache.
bool syncToDisk(QFile &file);

// A new or removed file is found so after a power cut only once its parent folder's
// entry for it is on disk, which syncing the file itself does not promise on POSIX
// systems. On Windows, NTFS journals the creation with the file's own metadata, which
// syncToDisk() (FlushFileBuffers) writes out; FAT has no journal, and Windows gives no
// way to sync a folder there that an ordinary account may use.
void syncFolder(const QString &path);

// Opens `file` (its name set) only when no file of that name stands there yet, for
// appending: each write goes to the file's end as it is then, whatever else wrote or
// cut it meanwhile. Unbuffered: what cannot be written must not stay in a buffer of
// the file's, to reach the disk later behind the players' backs. Text: the platform's
// line ends.
bool openNewForAppending(QFile &file);

// The open failed because something already has that name, not for a reason that the
// next name would meet too. What stands there is looked at as well, in case the system's
// code did not survive Qt's own calls after the failure.
bool nameTaken(int error, const QString &path);

} // namespace filesync
