#pragma once

#include <QFileDevice>
#include <QString>

// French causes for failed file operations. The system's own texts (strerror, Qt's
// errorString()) are English; every place that tells the user why a file could not be
// read or written asks here instead, so the same failure reads the same everywhere.
namespace fileerror {

// The cause for a system error number (errno), e.g. "accès refusé". Never empty.
QString fromErrno(int error);

// The cause for a file that failed to open, read or write. `savedErrno` is errno taken
// right after the failing call, or 0 when the platform does not set it (Windows): the
// cause then comes from Qt's error kind.
QString fromFile(const QFileDevice &file, int savedErrno);

} // namespace fileerror
