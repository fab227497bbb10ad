// A bare Qt Widgets program as small as a window that takes a word can be: a main
// window holding one line edit. Unlike emptywindow, it draws text, so it pays for the
// font database and a font like any program with a field does.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("vide"));
    window.setCentralWidget(new QLineEdit);
    window.resize(717, 351);
    window.show();
    return app.exec();
}
