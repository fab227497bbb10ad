/*
 * Keeps the command that opens the help, words the French messages for when that fails, and on
 * Windows can lift the download mark from the help file. The viewer's name or path sits in one
 * static that the getter and setter share. The message functions start nothing: they take the
 * paths they are given and return text for the caller to show. The unblocking path reads the marks
 * of the help file and of the running program, compares them, and deletes the help's mark only on
 * a match.
 */
#include "app/helpviewer.h"

#include "platform/programfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifndef BRIVANE_HELP_VIEWER
// The build may define a bare name or a path; on Windows a value holding a slash or backslash is
// used as it stands.
#define BRIVANE_HELP_VIEWER "hh.exe"
#endif

namespace {

QString builtInViewer()
{
    const QString name = QStringLiteral(BRIVANE_HELP_VIEWER);
#ifdef Q_OS_WIN
    // Started by a bare name, Windows looks for the program in this program's folder and
    // in the working folder before its own: an "hh.exe" left in a downloaded folder would
    // run instead of the help viewer. The viewer is Windows' own, so it is named by its
    // full path in the Windows folder.
    if (!name.contains(u'\\') && !name.contains(u'/')) {
        wchar_t dir[MAX_PATH];
        const UINT length = GetSystemWindowsDirectoryW(dir, MAX_PATH);
        // On success the call returns the length without the terminating null; when the buffer is
        // too small it returns the size needed, so a result of MAX_PATH or more means that dir
        // holds no usable path.
        if (length == 0 || length >= MAX_PATH)
            return {}; // never a search: without the folder, no viewer
        QString path = QString::fromWCharArray(dir, int(length));
        // The result ends in a backslash only when the folder is a drive's root, so "C:\Windows"
        // gains one and "C:\" does not get a second.
        if (!path.endsWith(u'\\'))
            path += u'\\';
        return path + name;
    }
#endif
    return name;
}

QString &viewer()
{
    // Built on the first call and kept; the reference returned lets setHelpViewerProgram()
    // overwrite it, and builtInViewer() does not run again.
    static QString program = builtInViewer();
    return program;
}

} // namespace

QString helpViewerProgram()
{
    return viewer();
}

void setHelpViewerProgram(const QString &program)
{
    viewer() = program;
}

QString helpViewerFailure(const QString &program)
{
    const bool bare = !program.contains(u'/') && !program.contains(u'\\');
    // A bare name is looked up as a command on the search path, while a name with a separator must
    // be an existing file. The outcome only selects the message: found but not started, or not
    // found.
    const bool found =
        bare ? !QStandardPaths::findExecutable(program).isEmpty() : QFileInfo(program).isFile();
    const QString shown = QDir::toNativeSeparators(program);
    if (found) {
        return QStringLiteral("L'aide ne peut pas s'ouvrir : le visualiseur d'aide « %1 » n'a pas "
                              "pu être lancé. Vérifiez qu'il est bien installé et qu'il peut "
                              "s'exécuter.")
            .arg(shown);
    }
#ifdef Q_OS_WIN
    return QStringLiteral("L'aide ne peut pas s'ouvrir : le visualiseur d'aide de Windows, « %1 », "
                          "est introuvable. Il fait partie de Windows (Aide HTML) ; sans lui, le "
                          "fichier d'aide doc\\brivane.chm du dossier de travail s'ouvre avec un "
                          "autre lecteur de fichiers CHM.")
        .arg(shown);
#else
    // A distribution's viewer is a package of the same name (xchm on Debian).
    const QString name = QFileInfo(program).fileName();
    return QStringLiteral("L'aide ne peut pas s'ouvrir : le visualiseur d'aide « %1 » n'est pas "
                          "installé. Installez-le (sur Debian ou Ubuntu : « sudo apt install "
                          "%2 »), puis choisissez de nouveau Mode → Aide.")
        .arg(shown, name);
#endif
}

QString helpFileMissing(const QString &helpFile, const QString &workingFolder)
{
    QString file = QDir::toNativeSeparators(helpFile);
    // Drops the leading "./" for display, so "./doc/brivane.chm" is shown as "doc/brivane.chm".
    if (file.startsWith(QStringLiteral(".") + QDir::separator()))
        file = file.mid(2);
    const QString folder = QDir::toNativeSeparators(workingFolder);
#ifdef Q_OS_WIN
    return QStringLiteral("L'aide ne peut pas s'ouvrir : le fichier d'aide « %1 » manque dans le "
                          "dossier de travail de Brivane-8, « %2 ». L'installateur l'y met, et "
                          "l'archive zip le contient : réinstallez Brivane-8, ou copiez-y ce "
                          "fichier.")
        .arg(file, folder);
#else
    return QStringLiteral("L'aide ne peut pas s'ouvrir : le fichier d'aide « %1 » manque dans le "
                          "dossier de travail de Brivane-8, « %2 ». Le lanceur brivane-8 (l'entrée "
                          "de menu « Brivane-8 ») l'y relie à l'aide installée : lancez Brivane-8 "
                          "par lui, ou copiez-y ce fichier.")
        .arg(file, folder);
#endif
}

QString helpFilePath()
{
    // The path is relative, so it follows the process's current directory at the moment it is
    // used.
    const QChar sep = QDir::separator();
    return QStringLiteral(".") + sep + QStringLiteral("doc") + sep + QStringLiteral("brivane.chm");
}

namespace {

#ifdef Q_OS_WIN
// The file's download mark, empty when it has none (or the file system keeps no
// streams).
QByteArray downloadMark(const QString &file)
{
    const QString stream = QDir::toNativeSeparators(file) + QStringLiteral(":Zone.Identifier");
    HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(stream.utf16()), GENERIC_READ,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    QByteArray mark;
    char buffer[4096];
    DWORD got = 0;
    // A mark is a few lines of text; more is not one.
    while (mark.size() <= 65536 && ReadFile(handle, buffer, sizeof buffer, &got, nullptr) &&
           got > 0)
        mark.append(buffer, qsizetype(got));
    CloseHandle(handle);
    return mark;
}
#endif

} // namespace

bool sameDownloadMark(const QByteArray &programMark, const QByteArray &helpMark)
{
    // Without the empty test, two files with no mark would count as a match.
    return !helpMark.isEmpty() && helpMark.size() <= 65536 && helpMark == programMark;
}

bool unblockHelpFile(const QString &helpFile)
{
#ifdef Q_OS_WIN
    const QString path = QFileInfo(helpFile).absoluteFilePath();
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()));
    // The failure value has all bits set, so it is tested before the flags are read from it.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    const QByteArray helpMark = downloadMark(path);
    if (helpMark.isEmpty())
        return false;
    const QString program = programFilePath();
    if (program.isEmpty() || !sameDownloadMark(downloadMark(program), helpMark))
        return false;
    const QString stream = QDir::toNativeSeparators(path) + QStringLiteral(":Zone.Identifier");
    // Naming the stream deletes the mark alone; the help file and its contents stay.
    return DeleteFileW(reinterpret_cast<const wchar_t *>(stream.utf16()));
#else
    Q_UNUSED(helpFile);
    return false;
#endif
}
