#include "brivane_rc.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must stand outside any namespace: it declares the resource
// compiler's initialiser, which lives in the global namespace. The generated unit is
// built without its static initialiser (src/CMakeLists.txt), so this is the only call.
static void initBundle()
{
    Q_INIT_RESOURCE(brivane);
}

void registerResources()
{
    static const bool registered = (initBundle(), true);
    Q_UNUSED(registered);
}
