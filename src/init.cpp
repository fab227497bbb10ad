/*
 * Owns the process-wide word list and starting folder, each filled by its own call.
 */
#include "init.h"

#include <QDir>

std::unique_ptr<const Dico> KYV;

void initSettings()
{
    KYV = std::make_unique<const Dico>();
}

namespace {
QString &rememberedFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void rememberStartupFolder()
{
    rememberedFolder() = QDir::currentPath();
}

QString startupFolder()
{
    // Also empty when currentPath() had nothing to give at startup.
    return rememberedFolder().isEmpty() ? QDir::currentPath() : rememberedFolder();
}
