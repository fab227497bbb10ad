#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace {

// Creating the application object with no display to talk to aborts the process,
// so on X11 and Wayland systems look for one first.
bool displayReachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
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

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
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

} // namespace

PlatformFallback offerPlatformFallback(int argc, char **argv)
{
    PlatformFallback fallback;
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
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
    std::fprintf(stderr, "%s\n",
                 QStringLiteral("Impossible d'ouvrir la fenêtre de Brivane-8 : %1.")
                     .arg(why)
                     .toLocal8Bit()
                     .constData());
    return 1;
}

int reportStartupFailure(int &argc, char **argv, const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!displayReachable())
        return 1;
    PlatformFallback fallback = offerPlatformFallback(argc, argv);
    QApplication app(argc, argv);
    if (fellBackToOffscreen(fallback)) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("(Affichage injoignable : ce message ne peut pas être "
                                    "montré dans une fenêtre.)")
                         .toLocal8Bit()
                         .constData());
        return 1;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        return 1;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brivane-8 : erreur"), message,
                    QMessageBox::Ok);
    // Started from the desktop menu, the user never chose that folder: name it.
    box.setInformativeText(
        QStringLiteral("Placez un fichier « kyv8.gli » valide dans le dossier de travail du "
                       "programme, « %1 », puis relancez-le.")
            .arg(QDir::toNativeSeparators(QDir::currentPath())));
    box.exec();
    return 1;
}
