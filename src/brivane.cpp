#include "ui/Brivane.h"
#include "app/appstyle.h"
#include "app/fonts.h"
#include "app/qttranslation.h"
#include "app/startup.h"
#include "brivane_rc.h"
#include "init.h"

#include <QApplication>

int main(int argc, char *argv[])
{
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
    mainWindow w;
    w.show();
    return app.exec();
}
