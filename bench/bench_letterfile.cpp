// Opening letters through the real window beside reading and decoding the same file alone.
// Every round runs the two in turn (the order alternates), the first round only warms up; each
// figure is the median of the rounds with their min and max. The open is timed from the moment
// the Open dialog is answered until the letter is in and the editor has painted it; the longest
// wait is the longest time the window's events waited meanwhile; the peak memory is the
// process's peak resident memory during the open above what it held before, divided by the
// file's size.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_letterfile [rounds] [letter ...]
#include "app/form1.h"
#include "document/letterfile.h"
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
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>

namespace {

QByteArray cp932(const QString &text)
{
    return Cp932::encode(text).bytes;
}

QByteArray repeatedTo(const QByteArray &unit, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + unit.size());
    while (bytes.size() < size)
        bytes.append(unit);
    return bytes;
}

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
        // Where one paragraph's measure, which Qt takes in one go, nears the half-second wait.
        {"line-English-words-4MiB", [] { return repeatedTo("letter ", 4 * MiB).left(4 * MiB); }},
    };
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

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
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct OpenRun {
    double seconds = 0;
    double longestWait = 0;
    double peakBytes = 0;
    bool sameLetter = true;
};

OpenRun openThroughWindow(const QString &path, bool check)
{
    OpenRun run;
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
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
    if (check) {
        const QByteArray file = readFileBytes(path);
        run.sameLetter = LetterFile::fromEditorText(form.letterText()) == normalizeLineBreaks(file);
    }
    return run;
}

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
    std::printf("%-31s %22s %22s %18s %20s %22s\n", "letter", "open s", "read+decode s", "open/read+decode",
                "longest wait s", "peak memory / file");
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
        std::vector<double> open, decode, ratio, wait, memory;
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
        const Stats o = statsOf(open), d = statsOf(decode), r = statsOf(ratio), w = statsOf(wait), m = statsOf(memory);
        std::printf("%-31s %6.3f [%6.3f-%6.3f] %6.3f [%6.3f-%6.3f] %6.1f [%5.1f-%5.1f] %6.3f [%5.3f-%5.3f] "
                    "%6.2f [%5.2f-%5.2f]%s\n",
                    letter.name, o.median, o.min, o.max, d.median, d.min, d.max, r.median, r.min, r.max, w.median,
                    w.min, w.max, m.median, m.min, m.max, same ? "" : "  THE OPENED LETTER DIFFERS FROM THE FILE");
        std::fflush(stdout);
    }
    return 0;
}
