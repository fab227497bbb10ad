// Stands in for a desktop's global menu: owns the D-Bus name under which such a
// desktop offers to take the menu bars of applications, and does nothing else. Prints
// "ready" once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().registerService(
            QStringLiteral("com.canonical.AppMenu.Registrar")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
