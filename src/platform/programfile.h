#pragma once

#include <QString>

// The running program's own file, as the system names it, in Windows' separators:
// usable before the application object exists, unlike
// QCoreApplication::applicationFilePath(). Windows only; empty elsewhere, and when the
// system does not say.
QString programFilePath();
