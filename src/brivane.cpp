#include "ui/Brivane.h"
#include "app/appstyle.h"
#include "app/fonts.h"
#include "app/qttranslation.h"
#include "app/startup.h"
#include "brivane_rc.h"
#include "init.h"
#include "platform/termination.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before anything: the working folder may be deleted and made again later on.
    rememberStartupFolder();
    ignoreFileSizeSignal();
    // The account's application data folder, where refused judgements are kept, is
    // named after these: %APPDATA%\Brivane-8\brivane on Windows,
    // ~/.local/share/Brivane-8/brivane on Linux. The application's name is the
    // program's own, which the window system also knows it by.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("Brivane-8"));
    QCoreApplication::setApplicationName(QStringLiteral("brivane"));
    // Pictures first, then the word list, both before the application object. This is
    // the pictures' only registration: nothing registers them before main.
    registerResources();
    try {
        initSettings();
    } catch (const DicoError &e) {
        return reportStartupFailure(argc, argv, e);
    }

    // The menu bar stays in the window, where the form places it, rather than being
    // handed to a desktop's global menu. This also spares start-up the synchronous
    // D-Bus query for a global menu that a menu bar otherwise makes.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    PlatformFallback fallback = offerPlatformFallback(argc, argv);
    QApplication app(argc, argv);
    if (fellBackToOffscreen(fallback))
        return reportUnreachableDisplay(fallback);
    // Before any window: a widget whose font has already been resolved keeps the
    // fallback it got.
    registerFontSubstitutes();
    installAppStyle();
    // Before any window too: a widget takes Qt's texts in the language of the moment.
    installQtTranslation();
    // SIGTERM and SIGHUP: judgements that wait get one more try at the log.
    TerminationWatch termination;
    mainWindow w;
    w.show();
    recoverRescuedAtStartup(&w);
    return app.exec();
}
