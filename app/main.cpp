#include "app/commandline.h"
#include "app/form1.h"
#include "app/programend.h"
#include "platform/apptitle.h"
#include "platform/fontsetup.h"
#include "platform/qttranslation.h"

#include <QApplication>
#include <QThreadPool>
#include <QTimer>

#include <csignal>

int main(int argc, char *argv[])
{
    FontSetupAhead fonts;
#ifdef SIGXFSZ
    // Past the file-size limit a save fails like one on a full disk, instead of ending the program
    // with the letter unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setDesktopFileName(QStringLiteral("corvana"));
    installQtTranslation();

    fonts.wait();
    TForm1 Form1;
    endAsTheSystemAsks(app, Form1);
    Form1.show();
    Form1.activateWindow();
    // The title bar's picture comes a moment after the window: decoding it would hold the window back.
    QTimer::singleShot(0, &app, [] {
        QIcon icon;
        for (int size : {16, 32, 48, 64, 128})
            icon.addFile(QStringLiteral(":/icons/corvana-%1.png").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
    });
    Form1.guard([&Form1] { Form1.offerRecoveredLetters(); });
    openCommandLineFile(Form1, QCoreApplication::arguments());
    const int status = endRequested() ? 0 : app.exec();
    // Dictionaries still being read are read to the end, or told to stop, before the program ends.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
