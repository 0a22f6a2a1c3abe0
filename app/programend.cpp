#include "app/programend.h"

#include "app/form1.h"
#include "document/recovery.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool ending = false;

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t wrote = ::write(signalPipe[1], &byte, 1);
}
#endif

}

bool endRequested()
{
    return ending;
}

void endAsTheSystemAsks(QApplication &app, TForm1 &form)
{
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager &manager) {
        if (!manager.allowsInteraction()) {
            form.keepLetterForEnd();
            return;
        }
        // Log-off and shutdown ask the same close check; a refusal keeps the session from ending.
        if (!form.mayClose())
            manager.cancel();
        manager.release();
    });
    // A saved state need not mean an end: the letter is on disk, and a later close still removes it.
    QObject::connect(&app, &QGuiApplication::saveStateRequest, &form, [&form](QSessionManager &manager) {
        if (!manager.allowsInteraction())
            form.Recovery->keepNow();
    });
#ifdef Q_OS_UNIX
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (ending)
            return;
        ending = true;
        form.keepLetterForEnd();
        // Every event loop ends, a question's or a dialog's too, as if it had been cancelled.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
#endif
}
