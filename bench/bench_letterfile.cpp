// Opening letters through the real window beside reading and decoding the same file alone.
// Every round runs the two in turn (the order alternates), the first round only warms up; each
// figure is the median of the rounds with their min and max. The open is timed from the moment
// the Open dialog is answered until the letter is in and the editor has painted it; the longest
// wait is the longest time the window's events waited meanwhile; the peak memory is the
// process's peak resident memory during the open above what it held before, and the memory
// after the open what it holds once the letter is in, each divided by the file's size. A key is
// the window thread's processor time for typing one letter in the middle of the letter, with the
// editor painted after it, once a first key there has brought those lines into view (the
// dictionaries that load meanwhile on threads of their own are not counted): the median of five
// keys, and the slowest. In a letter of many lines, a key now and then costs a pass over all of
// them: Qt looks for the widest line again when the widest one narrows. The recovery wait is the
// longest the window's events waited from the last key until the modified letter was in its
// recovery file, which is written a moment after typing pauses.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_letterfile [rounds] [letter ...]
#include "app/form1.h"
#include "document/letterfile.h"
#include "document/recovery.h"
#include "document/spelling.h"
#include "platform/cp932.h"
#include "lettertext.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>
#include <time.h>

namespace {

QByteArray cp932(const QString &text)
{
    return Cp932::encode(text).bytes;
}

// Appends whole units, so the result can run past the size by up to one unit less a byte; the
// reserve allows for that. The unit must not be empty, or the loop would never end.
QByteArray repeatedTo(const QByteArray &unit, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + unit.size());
    while (bytes.size() < size)
        bytes.append(unit);
    return bytes;
}

// The bytes are made only when make is called, so main() holds one letter at a time and skips
// building those not chosen.
struct Letter {
    const char *name;
    std::function<QByteArray()> make;
};

const QByteArray kEnglishLine("Dear Mr. Carter, thank you for your letter of 3 May about the order.\r\n");
const QByteArray kMixedLine = "Dear Mr. Carter, thank you for your letter of 3 May about the order. " +
                              cp932(QStringLiteral("敬具　ご連絡ありがとうございます。ｱｲｳ")) + "\r\n";
const QByteArray kJapaneseLine = cp932(QStringLiteral("拝啓　時下ますますご清栄のこととお慶び申し上げます。")) + "\r\n";

std::vector<Letter> letters()
{
    constexpr qsizetype MiB = qsizetype(1) << 20;
    return {
        {"mixed-1MB", [] { return repeatedTo(kMixedLine, 1000000); }},
        {"mixed-10MB", [] { return repeatedTo(kMixedLine, 10000000); }},
        {"English-50MB", [] { return repeatedTo(kEnglishLine, 50000000); }},
        {"Japanese-50MB", [] { return repeatedTo(kJapaneseLine, 50000000); }},
        {"mixed-50MB", [] { return repeatedTo(kMixedLine, 50000000); }},
        {"mixed-64MiB", [] { return repeatedTo(kMixedLine, 64 * MiB).left(64 * MiB); }},
        {"line-English-words-1MiB", [] { return repeatedTo("letter ", MiB).left(MiB); }},
        {"line-English-unbreakable-1MiB", [] { return QByteArray(MiB, 'x'); }},
        {"line-Japanese-1MiB", [] { return repeatedTo(cp932(QStringLiteral("手紙をありがとうございました。")), MiB).left(MiB); }},
        {"line-Japanese-unbreakable-1MiB", [] { return repeatedTo(cp932(QStringLiteral("ー")), MiB); }},
        {"line-English-words-4MiB", [] { return repeatedTo("letter ", 4 * MiB).left(4 * MiB); }},
        {"line-English-words-32MiB", [] { return repeatedTo("letter ", 32 * MiB).left(32 * MiB); }},
        {"line-Japanese-32MiB", [] { return repeatedTo(cp932(QStringLiteral("手紙をありがとうございました。")), 32 * MiB).left(32 * MiB); }},
    };
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

// Needs at least one value. The default three rounds give the second smallest; an even count gives
// the upper of the two middle values.
Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The field must include its colon, because the number is read from what follows: "VmRSS:   12345
// kB" gives 12345. An unreadable file or a missing field gives 0.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Forgets the peak so far: from here on the peak counts from the memory held now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 here sets VmHWM back to the present resident size. If the file can't be
    // opened, the earlier peak stays.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct OpenRun {
    double seconds = 0;
    double longestWait = 0;
    double peakBytes = 0;
    double afterBytes = 0;
    double keySeconds = 0;
    double slowestKeySeconds = 0;
    double recoveryWait = 0;
    // Stays true when the caller asked for no check.
    bool sameLetter = true;
};

// Typing in the middle of the letter, where a long line is: each key's processor time, in order.
std::vector<double> secondsPerKey(TForm1 &form)
{
    constexpr int Keys = 5;
    QTextCursor middle(form.Memo->document());
    middle.setPosition(form.Memo->document()->characterCount() / 2);
    form.Memo->setTextCursor(middle);
    form.Memo->ensureCursorVisible();
    // The first key there also lays out and checks the lines that come into view.
    QTest::keyClick(form.Memo, Qt::Key_A);
    form.Memo->viewport()->repaint();
    std::vector<double> seconds;
    for (int i = 0; i < Keys; ++i) {
        const double start = processorSeconds();
        QTest::keyClick(form.Memo, Qt::Key_A);
        form.Memo->viewport()->repaint();
        seconds.push_back(processorSeconds() - start);
    }
    return seconds;
}

OpenRun openThroughWindow(const QString &path, bool check)
{
    OpenRun run;
    TForm1 form;
    form.show();
    // The spelling dictionaries come in once the window is first painted; they are not the letter's.
    QElapsedTimer waiting;
    waiting.start();
    while (!form.Spelling->isLoaded() && waiting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ModalAnswerer answer;
    answer.then(chooseFile(path));
    QElapsedTimer opening;
    QElapsedTimer sinceTick;
    qint64 longestWait = 0;
    qint64 baseKiB = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWait = qMax(longestWait, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    QObject::connect(form.OpenDialog.get(), &QDialog::accepted, [&] {
        malloc_trim(0);
        resetPeakMemory();
        baseKiB = statusKiB("VmRSS:");
        opening.start();
        sinceTick.start();
        tick.start();
    });
    form.action(QStringLiteral("FileOpen"))->trigger();
    form.Memo->viewport()->repaint();
    run.seconds = opening.nsecsElapsed() / 1e9;
    longestWait = qMax(longestWait, sinceTick.nsecsElapsed());
    run.longestWait = longestWait / 1e9;
    run.peakBytes = double(statusKiB("VmHWM:") - baseKiB) * 1024;
    tick.stop();
    malloc_trim(0);
    run.afterBytes = double(statusKiB("VmRSS:") - baseKiB) * 1024;
    if (check) {
        const QByteArray file = readFileBytes(path);
        run.sameLetter = LetterFile::fromEditorText(form.letterText()) == normalizeLineBreaks(file);
    }
    std::vector<double> keys = secondsPerKey(form);
    std::sort(keys.begin(), keys.end());
    run.keySeconds = keys[keys.size() / 2];
    run.slowestKeySeconds = keys.back();

    longestWait = 0;
    sinceTick.start();
    tick.start();
    QElapsedTimer keeping;
    keeping.start();
    while (!QFile::exists(form.Recovery->letterFile()) && keeping.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    run.recoveryWait = longestWait / 1e9;
    return run;
}

// The reference for the open: the same reader, taken in pieces of up to 131,072 that are dropped
// as soon as they are counted, with no window or editor.
double readAndDecode(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    bool fileEmpty = true;
    LetterFile::EditorTextReader letter(LetterFile::readText(path, &fileEmpty));
    qsizetype units = 0;
    while (!letter.atEnd())
        units += letter.nextPiece(qsizetype(1) << 17).size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The count starts at zero and only grows, so this returns the time; the test makes the result
    // depend on the decoded pieces.
    return units >= 0 ? seconds : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    int rounds = 3;
    QStringList chosen;
    for (const QString &argument : arguments) {
        bool number = false;
        const int value = argument.toInt(&number);
        if (number)
            rounds = qMax(1, value);
        else
            chosen.append(argument);
    }

    QTemporaryDir dir;
    std::printf("median of %d interleaved rounds [min-max] after one warm-up\n", rounds);
    std::printf("%-31s %22s %22s %18s %20s %22s %22s %20s %20s %22s\n", "letter", "open s", "read+decode s", "open/read+decode",
                "longest wait s", "peak memory / file", "memory after / file", "key ms", "slowest key ms", "recovery wait ms");
    for (const Letter &letter : letters()) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(letter.name)))
            continue;
        const QString path = dir.filePath(QStringLiteral("letter.txt"));
        qint64 size = 0;
        {
            const QByteArray bytes = letter.make();
            size = bytes.size();
            writeFileBytes(path, bytes);
        }
        std::vector<double> open, decode, ratio, wait, memory, after, key, slowest, keeping;
        bool same = true;
        for (int round = 0; round <= rounds; ++round) {
            double openSeconds = 0;
            double decodeSeconds = 0;
            const auto runOpen = [&] {
                const OpenRun run = openThroughWindow(path, round == 0);
                same = same && run.sameLetter;
                openSeconds = run.seconds;
                if (round > 0) {
                    wait.push_back(run.longestWait);
                    memory.push_back(run.peakBytes / double(size));
                    after.push_back(run.afterBytes / double(size));
                    key.push_back(run.keySeconds * 1000);
                    slowest.push_back(run.slowestKeySeconds * 1000);
                    keeping.push_back(run.recoveryWait * 1000);
                }
            };
            const auto runDecode = [&] { decodeSeconds = readAndDecode(path); };
            if (round % 2) {
                runOpen();
                runDecode();
            } else {
                runDecode();
                runOpen();
            }
            if (round > 0) {
                open.push_back(openSeconds);
                decode.push_back(decodeSeconds);
                ratio.push_back(openSeconds / decodeSeconds);
            }
        }
        const Stats o = statsOf(open), d = statsOf(decode), r = statsOf(ratio), w = statsOf(wait), m = statsOf(memory),
                    a = statsOf(after), k = statsOf(key), sk = statsOf(slowest), rw = statsOf(keeping);
        std::printf("%-31s %6.3f [%6.3f-%6.3f] %6.3f [%6.3f-%6.3f] %6.1f [%5.1f-%5.1f] %6.3f [%5.3f-%5.3f] "
                    "%6.2f [%5.2f-%5.2f] %6.2f [%5.2f-%5.2f] %6.1f [%5.1f-%5.1f] %6.1f [%5.1f-%5.1f] %6.1f [%5.1f-%5.1f]%s\n",
                    letter.name, o.median, o.min, o.max, d.median, d.min, d.max, r.median, r.min, r.max, w.median,
                    w.min, w.max, m.median, m.min, m.max, a.median, a.min, a.max, k.median, k.min, k.max, sk.median, sk.min, sk.max,
                    rw.median, rw.min, rw.max, same ? "" : "  THE OPENED LETTER DIFFERS FROM THE FILE");
        std::fflush(stdout);
    }
    return 0;
}
