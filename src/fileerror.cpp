/*
 * Turns the outcome of a failed file operation into a short French cause that a caller can put in
 * a message. There are two sources, tried in order: a non-zero errno goes through the first table,
 * and Qt's error kind is consulted when that number is 0. Both functions depend on their arguments
 * alone and do not read the global errno, so the caller must save it before another call
 * overwrites it.
 */
#include "fileerror.h"

#include <QCoreApplication>

#include <cerrno>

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
    // Guarded because not every platform's errno.h defines this number; an unguarded label would
    // not compile there.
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
    // The return stays outside the guard, so EBUSY keeps its text where ETXTBSY does not exist.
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
        // Keeps the result non-empty for unlisted numbers, and the number lets the cause be looked
        // up: 9999 gives "erreur système n° 9999".
        return QStringLiteral("erreur système n° %1").arg(error);
    }
}

QString fromFile(const QFileDevice &file, int savedErrno)
{
    // errno goes first because it is more precise: opening a missing file with ENOENT saved gives
    // "fichier ou dossier introuvable", where OpenError would say just "ouverture impossible".
    if (savedErrno != 0)
        return fromErrno(savedErrno);
    // With no default label, compilers that check enum switches can point out an error kind left
    // unlisted.
    switch (file.error()) {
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
    // Reached when the value matches no case above, so the caller still gets a text.
    return QStringLiteral("erreur non précisée");
}

} // namespace fileerror
