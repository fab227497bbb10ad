/* Stands in for a program an ordinary account put where an earlier installation had
 * its uninstaller: started, it leaves a mark, C:\lance-par-erreur.txt, with its command
 * line, and ends with status 0. The installer must never start it. */
#include <windows.h>

int main(void)
{
    HANDLE mark = CreateFileW(L"C:\\lance-par-erreur.txt", FILE_APPEND_DATA, FILE_SHARE_READ, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (mark != INVALID_HANDLE_VALUE) {
        const char *line = GetCommandLineA();
        DWORD written = 0;
        WriteFile(mark, line, lstrlenA(line), &written, NULL);
        WriteFile(mark, "\r\n", 2, &written, NULL);
        CloseHandle(mark);
    }
    return 0;
}
