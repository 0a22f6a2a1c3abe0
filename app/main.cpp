#include "app/commandline.h"
#include "app/form1.h"
#include "platform/qttranslation.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvana"));
    QApplication::setDesktopFileName(QStringLiteral("corvana"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/data/icons/corvana.svg")));
    installQtTranslation();

    TForm1 Form1;
    // Log-off and shutdown ask the same close check; a refusal keeps the session from ending.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &Form1, [&Form1](QSessionManager &manager) {
        if (!manager.allowsInteraction())
            return;
        bool canClose = true;
        Form1.FormCloseQuery(&Form1, canClose);
        if (!canClose)
            manager.cancel();
        manager.release();
    });
    Form1.show();
    Form1.activateWindow();
    openCommandLineFile(Form1, QCoreApplication::arguments());
    return app.exec();
}
