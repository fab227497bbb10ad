#include "platform/programfile.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#endif

QString programFilePath()
{
#ifdef Q_OS_WIN
    // A path longer than the buffer comes back cut to its size: try again, larger.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return QString::fromWCharArray(path.data(), int(length));
        path.resize(path.size() * 2);
    }
#else
    return {};
#endif
}
