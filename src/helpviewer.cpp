#include "helpviewer.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifndef BRIVANE_HELP_VIEWER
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
        if (length == 0 || length >= MAX_PATH)
            return {}; // never a search: without the folder, no viewer
        QString path = QString::fromWCharArray(dir, int(length));
        if (!path.endsWith(u'\\'))
            path += u'\\';
        return path + name;
    }
#endif
    return name;
}

QString &viewer()
{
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

QString helpFilePath()
{
    const QChar sep = QDir::separator();
    return QStringLiteral(".") + sep + QStringLiteral("doc") + sep + QStringLiteral("brivane.chm");
}
