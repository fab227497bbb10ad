#pragma once

#include "dawgkyv.h"
#include "version.h"

#include <QLatin1String>
#include <QString>

#include <memory>

// The program's whole configuration, fixed at build time.

// The one word list of the run. Empty until initSettings() has loaded it; tests may
// put a list of their own in its place.
extern std::unique_ptr<const Dico> KYV;

inline constexpr QLatin1String LOGNAME("brivane-log-");
inline constexpr QLatin1String LOGDIR("verif");
inline constexpr int TIMER = 10; // seconds
// From project() in CMakeLists.txt.
inline constexpr QLatin1String myVERSION(BRIVANE_VERSION);

// Loads KYV from "kyv8.gli" in the working directory. Called once from main, before
// the application object exists; throws DicoError when the list cannot be loaded.
void initSettings();

// The working folder as the program started in it, absolute. The folder may be
// deleted and made again while the program runs; "." would then name the deleted one
// for good, and the current path read then is empty. rememberStartupFolder() takes it,
// from main, before anything else; until then startupFolder() is the current one.
void rememberStartupFolder();
QString startupFolder();
