#pragma once

#include <QFileDevice>
#include <QString>

// French causes for failed file operations. The system's own texts (strerror, Qt's
// errorString()) are English; every place that tells the user why a file could not be
// read or written asks here instead, so the same failure reads the same everywhere.
namespace fileerror {

// The cause for a system error number (errno), e.g. "accès refusé". Never empty.
QString fromErrno(int error);

// The cause for a Windows system error code (GetLastError()). Never empty.
QString fromWindowsError(unsigned long error);

// The system's own error code, read right after a failing call and cleared right
// before it: errno, and on Windows, where Qt's file calls go to the Win32 API and leave
// errno alone, GetLastError().
int lastError();
void clearLastError();

// The cause for a code that lastError() returned (errno, or GetLastError() on Windows).
QString fromSystem(int savedError);

// The cause for a file that failed to open, read or write. `savedError` is lastError()
// taken right after the failing call, or 0 when there is none: the cause then comes
// from Qt's error kind.
QString fromFile(const QFileDevice &file, int savedError);

} // namespace fileerror
