#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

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

} // namespace

int reportStartupFailure(int &argc, char **argv, const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!displayReachable())
        return 1;
    // A display that is named but does not answer makes Qt abort the process: offer it
    // the offscreen platform to fall back on, so the run still ends with status 1. Qt's
    // own complaints on the way are English; the French cause is already out.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const bool fallback = !chosen.contains("offscreen");
    if (fallback) {
        QByteArray wanted = chosen;
        if (wanted.isEmpty())
            wanted = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? "wayland;xcb" : "xcb";
        qputenv("QT_QPA_PLATFORM", wanted + ";offscreen");
    }
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        if (fallback) {
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("(Affichage injoignable : ce message ne peut pas être "
                                        "montré dans une fenêtre.)")
                             .toLocal8Bit()
                             .constData());
        }
        return 1;
    }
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
