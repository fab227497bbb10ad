// A bare Qt Widgets program that shows one empty window: what start-up costs before
// the program does anything of its own.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("vide"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
