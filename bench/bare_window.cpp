// The floor for the start-up benchmark: a bare Qt window with a menu and an edit, nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Open"));
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.resize(871, 506);
    window.show();
    return app.exec();
}
