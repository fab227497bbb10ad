#include "helpviewer.h"

#include <QDir>

#ifndef BRIVANE_HELP_VIEWER
#define BRIVANE_HELP_VIEWER "hh.exe"
#endif

namespace {
QString &viewer()
{
    static QString program = QStringLiteral(BRIVANE_HELP_VIEWER);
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
