// Stands in for the help viewer: records its arguments in the working directory it
// inherited, then waits to be terminated (a minute at most, so that nothing lingers).
#include <QCoreApplication>
#include <QFile>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile out(QStringLiteral("viewer-%1.args").arg(QCoreApplication::applicationPid()));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QCoreApplication::arguments().mid(1).join(QLatin1Char('\n')).toUtf8());
        out.close();
    }
    QThread::sleep(60);
    return 0;
}
