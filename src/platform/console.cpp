/*
 * One write() serves both output streams: on Windows it asks the system whether the stream is a
 * console, and sends characters or UTF-8 bytes accordingly. The print functions add the line end
 * and pick the stream, while arguments() works independently of them.
 */
#include "platform/console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace console {

namespace {

void write(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so its success is what marks a console.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // What the C library still holds must come out first.
        std::fflush(stream);
        const auto *chars = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            // Older consoles refuse long writes.
            const DWORD chunk = DWORD(qMin<qsizetype>(left, 8192));
            DWORD written = 0;
            // With complete writes, 20000 units go out as 8192, 8192 and 3616. A write of nothing
            // ends the loop, which would otherwise never finish.
            if (!WriteConsoleW(handle, chars, chunk, &written, nullptr) || written == 0)
                return;
            chars += written;
            left -= written;
        }
        return;
    }
    const QByteArray bytes = text.toUtf8();
#else
    const QByteArray bytes = text.toLocal8Bit();
#endif
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

QStringList arguments(int argc, char *argv[])
{
    QStringList args;
#ifdef Q_OS_WIN
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void printLine(const QString &text)
{
    write(stdout, text + u'\n');
}

void printErrorLine(const QString &text)
{
    write(stderr, text + u'\n');
    std::fflush(stderr);
}

} // namespace console
