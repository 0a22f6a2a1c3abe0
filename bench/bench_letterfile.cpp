// Opens and saves letters of 1, 10 and 50 MB through the real window, and times iconv on the same
// files for scale. Run it headless: QT_QPA_PLATFORM=offscreen build/bin/bench_letterfile
#include "app/form1.h"
#include "document/letterfile.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray makeLetter(qsizetype size)
{
    // An English letter line, a Japanese note in code page 932, half-width kana, CR LF.
    const QByteArray line("Dear Mr. Carter, thank you for your letter of 3 May about the order. "
                          "\x94\x71\x8C\x5B\x81\x40\x82\xB2\x98\x41\x97\x8D\x82\xA0\x82\xE8\x82\xAA\x82\xC6"
                          "\x82\xA4\x82\xB2\x82\xB4\x82\xA2\x82\xDC\x82\xB7\x81\x42\xB1\xB2\xB3\r\n");
    QByteArray letter;
    letter.reserve(size + line.size());
    while (letter.size() < size)
        letter.append(line);
    return letter;
}

double iconvSeconds(const QString &path)
{
    QProcess iconv;
    iconv.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    iconv.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%8s %10s %12s %12s %10s %10s %12s\n", "size", "open s", "read+decode", "longest wait",
                "save s", "iconv s", "open/iconv");
    for (int megabytes : {1, 10, 50}) {
        const QString path = dir.filePath(QStringLiteral("letter%1.txt").arg(megabytes));
        writeFileBytes(path, makeLetter(qsizetype(megabytes) << 20));

        TForm1 form;
        form.show();
        ModalAnswerer answer;
        answer.then(chooseFile(path));
        // The dialog itself is not timed: the clock starts when it is answered. A timer that
        // should fire every millisecond measures the longest time the window's events waited.
        QElapsedTimer opening;
        QElapsedTimer sinceTick;
        qint64 longestWait = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestWait = qMax(longestWait, sinceTick.nsecsElapsed());
            sinceTick.start();
        });
        QObject::connect(form.OpenDialog, &QDialog::accepted, [&] {
            opening.start();
            sinceTick.start();
            tick.start();
        });
        form.action(QStringLiteral("FileOpen"))->trigger();
        const double open = opening.nsecsElapsed() / 1e9;
        longestWait = qMax(longestWait, sinceTick.nsecsElapsed());
        tick.stop();

        const double readDecode = secondsOf([&] { LetterFile::toEditorText(LetterFile::read(path)); });
        const double save = secondsOf([&] { form.action(QStringLiteral("FileSave"))->trigger(); });
        const double iconv = iconvSeconds(path);
        std::printf("%6d MB %10.3f %12.3f %12.3f %10.3f %10.3f %12.2f\n", megabytes, open, readDecode,
                    longestWait / 1e9, save, iconv, open / iconv);
        if (readFileBytes(path) != makeLetter(qsizetype(megabytes) << 20))
            std::printf("  the saved file differs from the opened one\n");
    }
    return 0;
}
