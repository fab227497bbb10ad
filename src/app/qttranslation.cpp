#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QTranslator>

// Q_INIT_RESOURCE must stand outside any namespace (see brivane_rc.cpp). The catalogue's
// unit is built without its static initialiser (src/CMakeLists.txt): only programs that
// show windows register it, when they need it.
static void initCatalogue()
{
    Q_INIT_RESOURCE(brivane_qt_fr);
}

bool installQtTranslation()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    static const bool registered = (initCatalogue(), true);
    Q_UNUSED(registered);
    // One per application object: the tests make and remove several.
    if (app->findChild<QTranslator *>(QStringLiteral("qtbase_fr"), Qt::FindDirectChildrenOnly))
        return true;
    // Stored uncompressed, the catalogue is read in place, without a copy.
    auto *translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtbase_fr"));
    if (!translator->load(QStringLiteral(":/translations/qtbase_fr.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
