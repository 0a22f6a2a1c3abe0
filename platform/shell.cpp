#include "platform/shell.h"

#include "platform/apptitle.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {

SystemOpener &opener()
{
    static SystemOpener current;
    return current;
}

void reportCannotOpen(const QUrl &url, QWidget *owner)
{
    const QString name = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    QMessageBox::warning(owner, ApplicationTitle,
                         QStringLiteral("%1 を開けませんでした。\n\n"
                                        "これを開くアプリケーション（ウェブブラウザ）がこのコンピュータに見つからないか、"
                                        "開くのに失敗しました。ウェブブラウザをインストールしてから、もう一度お試しください。")
                             .arg(name));
}

}

void openWithSystem(const QUrl &url, QWidget *owner)
{
    if (opener()) {
        opener()(url);
        return;
    }
    // Qt starts xdg-open and forgets it, so a desktop with no browser fails unseen. Started here,
    // its end tells whether a browser was started (startedNothing).
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            reportCannotOpen(url, owner);
        return;
    }
    // With no parent: xdg-open may wait for the browser it started, and a program that ends
    // meanwhile must not take the browser down with it. The object is let go when it finishes.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setProgram(xdgOpen);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    const QPointer<QWidget> shownOver(owner);
    auto running = std::make_shared<QElapsedTimer>();
    running->start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, url, shownOver, running](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (startedNothing(status == QProcess::NormalExit ? code : -1, running->elapsed()))
            reportCannotOpen(url, shownOver);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url, shownOver](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        reportCannotOpen(url, shownOver);
    });
    process->start();
}

// Where no desktop handles the document, xdg-open runs the browser itself and waits for it, and
// then ends with the browser's code, or with its own failure when the browser ended with one: a
// browser the user closes can end that way too. What xdg-open tells at once is its own finding
// (no browser, no such file); an end that comes later follows a browser that ran.
bool startedNothing(int exitCode, qint64 ranForMs)
{
    return exitCode != 0 && ranForMs < BrowserStartMs;
}

void setSystemOpener(SystemOpener replacement)
{
    opener() = std::move(replacement);
}
