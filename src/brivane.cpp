#include "ui/Brivane.h"
#include "brivane_rc.h"
#include "fonts.h"
#include "init.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Pictures first, then the word list: both before the application object, and in
    // this order, explicitly, rather than through static initialisation.
    registerResources();
    try {
        initSettings();
    } catch (const DicoError &e) {
        return reportStartupFailure(argc, argv, e.message());
    }

    QApplication app(argc, argv);
    // Before any window: a widget whose font has already been resolved keeps the
    // fallback it got.
    registerFontSubstitutes();
    mainWindow w;
    w.show();
    return app.exec();
}
