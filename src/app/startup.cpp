#include "app/startup.h"

#include "app/qttranslation.h"
#include "dawgkyv.h"
#include "dawgkyv/advice.h"
#include "init.h"
#include "log/rescuefile.h"
#include "platform/console.h"
#include "platform/programfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <utility>

// X11 and Wayland systems, where the display is named by the environment or Qt's
// command-line options, and one that does not answer makes Qt abort the process.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define BRIVANE_NAMED_DISPLAY 1
#else
#define BRIVANE_NAMED_DISPLAY 0
#endif

namespace {

// Creating the application object with no display to talk to aborts the process,
// so on X11 and Wayland systems look for one first.
bool displayReachable()
{
#if BRIVANE_NAMED_DISPLAY
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<HeldMessage> &heldMessages()
{
    static QList<HeldMessage> messages;
    return messages;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

#if BRIVANE_NAMED_DISPLAY
// Where Qt's option `name` (-name or --name, as Qt reads both) stands in argv, followed
// by its value; 0 when it is not there.
int optionIndex(int argc, char **argv, const char *name)
{
    int found = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (arg[1] == '-')
            ++arg;
        if (qstrcmp(arg + 1, name) == 0)
            found = i; // the last one given wins, as in Qt
    }
    return found;
}
#endif

bool sameFolder(const QString &a, const QString &b)
{
    const QString x = QFileInfo(a).canonicalFilePath();
    const QString y = QFileInfo(b).canonicalFilePath();
#ifdef Q_OS_WIN
    return !x.isEmpty() && x.compare(y, Qt::CaseInsensitive) == 0;
#else
    return !x.isEmpty() && x == y;
#endif
}

// The folder of the running program, without the application object.
QString programFolder()
{
    const QString program = programFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

// The running program's own folder, also off Windows, where kyvtool stands beside it.
QString executableFolder()
{
#ifdef Q_OS_LINUX
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
#else
    return programFolder();
#endif
}

} // namespace

QString startupAdvice(const QString &workingFolder, bool listMissingInProgramFolder,
                      const QString &installedWorkingFolder)
{
    const QString here = QDir::toNativeSeparators(workingFolder);
    if (!listMissingInProgramFolder) {
        // Started from a desktop menu, the user never chose that folder: name it.
        return QStringLiteral("Placez un fichier « kyv8.gli » valide dans le dossier de travail "
                              "du programme, « %1 », puis relancez-le.")
            .arg(here);
    }
    // The installer puts the program where a user may not write, and its list and
    // logs in a working folder of their own: sending them to the program's folder
    // would be wrong, and Windows would refuse the copy.
    if (!installedWorkingFolder.isEmpty()) {
        return QStringLiteral("Brivane-8 a été lancé depuis son dossier d'installation, « %1 », "
                              "qui n'est pas son dossier de travail. Lancez-le depuis son "
                              "raccourci « Brivane-8 » du menu Démarrer : il s'ouvre alors dans "
                              "son dossier de travail, « %2 », où doit se trouver le fichier "
                              "« kyv8.gli ».")
            .arg(here, QDir::toNativeSeparators(installedWorkingFolder));
    }
    return QStringLiteral("Placez un fichier « kyv8.gli » valide dans le dossier de travail de "
                          "Brivane-8, puis relancez-le.\n\nInstallé par son installateur, "
                          "Brivane-8 se lance depuis son raccourci « Brivane-8 » du menu "
                          "Démarrer, qui l'ouvre dans son dossier de travail. Décompressé d'une "
                          "archive zip, il a pour dossier de travail le dossier de l'archive, "
                          "« %1 ».")
        .arg(here);
}

QString installedWorkingFolder()
{
#ifdef Q_OS_WIN
    for (const char *root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        const QSettings key(QLatin1String(root) + QLatin1String("\\Software\\Brivane-8"),
                            QSettings::NativeFormat);
        const QString folder = key.value(QStringLiteral("DossierDeTravail")).toString().trimmed();
        if (!folder.isEmpty())
            return folder;
    }
#endif
    return {};
}

PlatformFallback offerPlatformFallback(int argc, char **argv)
{
    PlatformFallback fallback;
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#if BRIVANE_NAMED_DISPLAY
    fallback.wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    fallback.chosen = qgetenv("QT_QPA_PLATFORM");
    const int platformAt = optionIndex(argc, argv, "platform");
    if (const int displayAt = optionIndex(argc, argv, "display"))
        fallback.displayOption = argv[displayAt + 1];
    if (platformAt)
        fallback.platformOption = argv[platformAt + 1];
    const QByteArray &asked = platformAt ? fallback.platformOption : fallback.chosen;
    // Also with no display named at all: Qt would abort just the same.
    fallback.offered = !asked.contains("offscreen") && !asked.startsWith("minimal");
    if (fallback.offered) {
        QByteArray wanted = fallback.chosen;
        if (wanted.isEmpty())
            wanted = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? "wayland;xcb" : "xcb";
        qputenv("QT_QPA_PLATFORM", wanted + ";offscreen");
        if (platformAt) {
            // Qt reads the option in place of the environment, so the fallback goes
            // there too; the new value must outlive the application object.
            static QByteArray option;
            option = fallback.platformOption + ";offscreen";
            argv[platformAt + 1] = option.data();
        }
        // Qt complains in English on its way to the fallback; what it says is kept and
        // passed on only when the display answered after all.
        heldMessages().clear();
        previousHandler() = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                heldMessages().append({type, QByteArray(context.category), text});
            });
    }
#endif
    return fallback;
}

bool fellBackToOffscreen(PlatformFallback &fallback)
{
    if (!fallback.offered)
        return false;
    qInstallMessageHandler(previousHandler());
    // The help viewer inherits the environment: give it back as the user set it.
    if (fallback.wasSet)
        qputenv("QT_QPA_PLATFORM", fallback.chosen);
    else
        qunsetenv("QT_QPA_PLATFORM");
    const QString platform = QGuiApplication::platformName();
    const bool fell = platform == QLatin1String("offscreen");
    if (fell) {
        for (const HeldMessage &m : heldMessages()) {
            // Qt's words when it has no such plugin; a display that does not answer
            // makes it say that it could not load one it found.
            if (m.text.contains(QLatin1String("Could not find the Qt platform plugin")))
                fallback.pluginMissing = true;
        }
    } else {
        for (const HeldMessage &m : std::exchange(heldMessages(), {})) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
            qt_message_output(m.type, context, m.text);
        }
    }
    heldMessages().clear();
    return fell;
}

int reportUnreachableDisplay(const PlatformFallback &fallback)
{
    // The display that Qt tried: the one the command line names, else the environment's.
    const QByteArray display = !fallback.displayOption.isEmpty() ? fallback.displayOption
                               : qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                                   ? qgetenv("WAYLAND_DISPLAY")
                                   : qgetenv("DISPLAY");
    const QString why =
        fallback.pluginMissing
            ? QStringLiteral("le module d'affichage « %1 » est introuvable ou inutilisable")
                  .arg(QString::fromLocal8Bit(fallback.platformOption.isEmpty()
                                                  ? fallback.chosen
                                                  : fallback.platformOption))
        : display.isEmpty() ? QStringLiteral("aucun affichage n'est indiqué (DISPLAY est vide)")
                            : QStringLiteral("l'affichage « %1 » ne répond pas")
                                  .arg(QString::fromLocal8Bit(display));
    console::printErrorLine(
        QStringLiteral("Impossible d'ouvrir la fenêtre de Brivane-8 : %1.").arg(why));
    return 1;
}

int reportStartupFailure(int &argc, char **argv, const DicoError &error)
{
    const QString message = error.summary();
    const QString here = QDir::currentPath();
    bool missingInProgramFolder =
        !QFileInfo::exists(QStringLiteral("kyv8.gli")) && sameFolder(here, programFolder());
    QString installed;
    if (missingInProgramFolder) {
        installed = installedWorkingFolder();
        // An installation whose working folder is its own folder: the usual advice.
        if (sameFolder(installed, here))
            missingInProgramFolder = false;
    }
    QString advice = startupAdvice(here, missingInProgramFolder, installed);
    // No list at all yet: how to try the program meanwhile. Not for a damaged list, nor
    // where the user is sent to another folder.
    if (!missingInProgramFolder && !QFileInfo::exists(QStringLiteral("kyv8.gli")))
        advice += QStringLiteral("\n\n") +
                  dawgkyv::trialAdvice(here, QDir::homePath(), executableFolder());
    // A damaged list, or a file that is none: what it seems to be is said with its cause,
    // and the box ends with how to remake and check it.
    if (const QString remake = dawgkyv::listAdvice(error); !remake.isEmpty())
        advice += QStringLiteral("\n\n") + remake;
    console::printErrorLine(message);
    console::printErrorLine(advice);
    if (!displayReachable())
        return 1;
    PlatformFallback fallback = offerPlatformFallback(argc, argv);
    QApplication app(argc, argv);
    if (fellBackToOffscreen(fallback)) {
        console::printErrorLine(QStringLiteral("(Affichage injoignable : ce message ne peut pas "
                                               "être montré dans une fenêtre.)"));
        return 1;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        return 1;
    installQtTranslation();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brivane-8 : erreur"), message,
                    QMessageBox::Ok);
    box.setInformativeText(advice);
    box.exec();
    return 1;
}

QString rescuedSummary(const QList<RescuedJudgements> &rescued, const QString &workDir)
{
    QStringList lines;
    for (const RescuedJudgements &r : rescued) {
        const int n = r.judgements;
        if (!r.logFile.isEmpty()) {
            // Named as the organiser finds it, from the working folder.
            const QString log = QDir::toNativeSeparators(QDir(workDir).relativeFilePath(r.logFile));
            lines << (n == 1 ? QStringLiteral("Un jugement que le journal n'avait pas pu prendre, "
                                              "gardé en lieu sûr, vient d'y être écrit : « %1 ».")
                                   .arg(log)
                             : QStringLiteral("%1 jugements que le journal n'avait pas pu prendre, "
                                              "gardés en lieu sûr, viennent d'y être écrits : "
                                              "« %2 ».")
                                   .arg(n)
                                   .arg(log));
        } else {
            QString why = r.error;
            if (why.endsWith(QLatin1Char('.')))
                why.chop(1);
            lines << (n == 1 ? QStringLiteral("Un jugement gardé en lieu sûr, dans « %1 », n'a "
                                              "pas encore pu être écrit dans le journal : %2. Il "
                                              "le sera au prochain lancement de Brivane-8 ou à la "
                                              "prochaine ouverture de l'arbitrage.")
                                   .arg(QDir::toNativeSeparators(r.rescueFile), why)
                             : QStringLiteral("%1 jugements gardés en lieu sûr, dans « %2 », "
                                              "n'ont pas encore pu être écrits dans le journal : "
                                              "%3. Ils le seront au prochain lancement de "
                                              "Brivane-8 ou à la prochaine ouverture de "
                                              "l'arbitrage.")
                                   .arg(n)
                                   .arg(QDir::toNativeSeparators(r.rescueFile), why));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void recoverRescuedAtStartup(QWidget *parent)
{
    const QString summary = rescuedSummary(recoverRescued(startupFolder()), startupFolder());
    if (summary.isEmpty())
        return;
    auto *box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Brivane-8 : jugements retrouvés"),
                        summary, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
