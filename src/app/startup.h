#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class DicoError;
class QWidget;
struct RescuedJudgements;

// Tells the user that the program cannot start: always on the error stream, and in a
// message box where the platform can show one (on Windows the program has no console,
// and a silent exit would leave the user with nothing). The box ends with what to do:
// for a damaged list, how to remake and check it. Returns the exit status, 1.
int reportStartupFailure(int &argc, char **argv, const DicoError &error);

// What the user is told to do about a missing or unusable word list, after its cause.
// `workingFolder` is where the program looked for "kyv8.gli". `listMissingInProgramFolder`:
// that folder is the program's own and holds no list, as when brivane.exe is started
// from its installation folder instead of from its shortcut. `installedWorkingFolder`:
// the working folder that the installer set up, or empty.
QString startupAdvice(const QString &workingFolder, bool listMissingInProgramFolder,
                      const QString &installedWorkingFolder);

// The working folder that the Windows installer recorded ("DossierDeTravail" under
// Software\Brivane-8, the user's own first, then the machine's); empty when there is
// none, and elsewhere than on Windows.
QString installedWorkingFolder();

// A display that is named but does not answer makes Qt abort the process. Before the
// application object is made, offerPlatformFallback() lets Qt fall back to its
// offscreen platform instead; once it is made, fellBackToOffscreen() says whether it
// did (and restores the environment the user had, which child processes inherit).
// Qt's own command-line options -platform and -display count too: they come before the
// environment, so the fallback is offered in `argv` as well.
struct PlatformFallback
{
    QByteArray chosen;
    bool wasSet = false;
    bool offered = false;
    // The display that -display names, if any, and the platform that -platform names.
    QByteArray displayOption;
    QByteArray platformOption;
    // Set by fellBackToOffscreen(): Qt found no plugin for the platform asked for, as
    // against a display that does not answer.
    bool pluginMissing = false;
};
PlatformFallback offerPlatformFallback(int argc, char **argv);
bool fellBackToOffscreen(PlatformFallback &fallback);

// Says on the error stream, in French, that no window can be shown. Returns 1.
int reportUnreachableDisplay(const PlatformFallback &fallback);

// What became of judgements that rescue files kept for the working folder `workDir`
// (recoverRescued()): written into the log, and where, or still kept, and why. Empty
// when there were none.
QString rescuedSummary(const QList<RescuedJudgements> &rescued, const QString &workDir);

// At start-up: judgements kept from an earlier run in this working folder go into its
// log, and a box over `parent` says so.
void recoverRescuedAtStartup(QWidget *parent);
