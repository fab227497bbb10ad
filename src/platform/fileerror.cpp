/*
 * Turns error codes into French causes, with fromErrno() holding most of the wording.
 * fromWindowsError() maps a Windows code to the matching errno value where one fits, and has its
 * own text where none does. A caller clears the last error, makes the file call, saves lastError()
 * at once and passes it to fromFile(), which goes through fromSystem() to the table of the
 * platform. Qt's own error kind is consulted only when the saved code is 0.
 */
#include "platform/fileerror.h"

#include <QCoreApplication>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace fileerror {

QString fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("fichier ou dossier introuvable");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("le support est en lecture seule");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier, pas un fichier");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
#ifdef EDQUOT
    // Guarded because not every platform's errno.h defines this code; the same holds for the other
    // guarded cases.
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
#endif
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENAMETOOLONG:
        return QStringLiteral("nom de fichier trop long");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("trop de liens symboliques (boucle de liens ?)");
#endif
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie (support endommagé ou retiré ?)");
    case EFBIG:
        return QStringLiteral("fichier trop grand");
    // Shares its text with ETXTBSY where that exists. Windows sharing and lock violations end up
    // here too, through fromWindowsError().
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("fichier occupé par un autre programme");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("périphérique absent ou inutilisable");
    case EINVAL:
        return QStringLiteral("opération impossible sur ce fichier");
    case EAGAIN:
        return QStringLiteral("fichier momentanément indisponible");
    default:
        // An unlisted code still gives a text, with its number: 9999 gives "erreur système n°
        // 9999".
        return QStringLiteral("erreur système n° %1").arg(error);
    }
}

QString fromWindowsError(unsigned long error)
{
    // The codes of winerror.h, spelt out so that the mapping builds and is tested
    // everywhere.
    switch (error) {
    case 2: // ERROR_FILE_NOT_FOUND
        return fromErrno(ENOENT);
    case 3: // ERROR_PATH_NOT_FOUND: also when a part of the path is a file
        // Has its own text because neither ENOENT's nor ENOTDIR's covers both possible causes.
        return QStringLiteral("un élément du chemin n'existe pas ou n'est pas un dossier");
    case 4: // ERROR_TOO_MANY_OPEN_FILES
        return fromErrno(EMFILE);
    case 5:    // ERROR_ACCESS_DENIED
    case 1314: // ERROR_PRIVILEGE_NOT_HELD
        return fromErrno(EACCES);
    case 8:  // ERROR_NOT_ENOUGH_MEMORY
    case 14: // ERROR_OUTOFMEMORY
        return fromErrno(ENOMEM);
    case 15: // ERROR_INVALID_DRIVE
    case 21: // ERROR_NOT_READY
        return QStringLiteral("lecteur absent ou pas prêt");
    case 19: // ERROR_WRITE_PROTECT
        return fromErrno(EROFS);
    case 32: // ERROR_SHARING_VIOLATION
    case 33: // ERROR_LOCK_VIOLATION
        return fromErrno(EBUSY);
    case 39:  // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        return fromErrno(ENOSPC);
    case 53: // ERROR_BAD_NETPATH
    case 67: // ERROR_BAD_NET_NAME
        return QStringLiteral("chemin réseau introuvable");
    case 80:  // ERROR_FILE_EXISTS
    case 183: // ERROR_ALREADY_EXISTS
        return fromErrno(EEXIST);
    case 123: // ERROR_INVALID_NAME
        return QStringLiteral("nom de fichier ou de dossier incorrect");
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return fromErrno(ENAMETOOLONG);
    case 23:   // ERROR_CRC
    case 1117: // ERROR_IO_DEVICE
        return fromErrno(EIO);
    default:
        // The number shown is the Windows code, not an errno value, although the wording is the
        // same as in fromErrno().
        return QStringLiteral("erreur système n° %1").arg(error);
    }
}

int lastError()
{
#ifdef Q_OS_WIN
    // The code is narrowed to int so that both platforms share one signature; fromSystem()
    // converts it back to unsigned before looking it up.
    return int(GetLastError());
#else
    return errno;
#endif
}

// A call that fails without setting a code would otherwise leave an older, unrelated one to be
// reported. After clearing, such a failure reads as 0 and fromFile() turns to Qt's error kind.
void clearLastError()
{
#ifdef Q_OS_WIN
    SetLastError(0);
#else
    errno = 0;
#endif
}

QString fromSystem(int savedError)
{
#ifdef Q_OS_WIN
    // A saved 112 becomes ENOSPC in fromWindowsError() and comes out as "plus de place sur le
    // disque".
    return fromWindowsError(unsigned(savedError));
#else
    return fromErrno(savedError);
#endif
}

QString fromFile(const QFileDevice &file, int savedError)
{
    // The system's code comes first because it is more precise: Qt's WriteError says only that
    // writing failed, where ENOSPC names the full disk.
    if (savedError != 0)
        return fromSystem(savedError);
    switch (file.error()) {
    // Reached when neither the system nor Qt recorded a failure, so the text says just that.
    case QFileDevice::NoError:
        return QStringLiteral("aucune erreur signalée");
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture");
    case QFileDevice::WriteError:
        return QStringLiteral("erreur d'écriture");
    case QFileDevice::FatalError:
        return QStringLiteral("erreur grave du système de fichiers");
    case QFileDevice::ResourceError:
        return QStringLiteral("ressources insuffisantes (disque plein ?)");
    case QFileDevice::OpenError:
        return QStringLiteral("ouverture impossible");
    case QFileDevice::AbortError:
        return QStringLiteral("opération interrompue");
    case QFileDevice::TimeOutError:
        return QStringLiteral("délai dépassé");
    case QFileDevice::UnspecifiedError:
        return QStringLiteral("erreur non précisée");
    case QFileDevice::RemoveError:
        return QStringLiteral("suppression impossible");
    case QFileDevice::RenameError:
        return QStringLiteral("renommage impossible");
    case QFileDevice::PositionError:
        return QStringLiteral("positionnement impossible dans le fichier");
    case QFileDevice::ResizeError:
        return QStringLiteral("changement de taille impossible");
    case QFileDevice::PermissionsError:
        return QStringLiteral("accès refusé");
    case QFileDevice::CopyError:
        return QStringLiteral("copie impossible");
    }
    // Catches a value that no case above names, so that the result is never empty.
    return QStringLiteral("erreur non précisée");
}

} // namespace fileerror
