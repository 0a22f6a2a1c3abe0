// What spelling marks cost: opening a 10 MB letter, and the wait per keystroke typed into a 1 MB
// letter with marked words on every line and into one without, each in a window with the spelling
// check and in one without it (the same window with the check taken out), in interleaved rounds;
// and how long the context menu waits for its suggestions. Each time is taken twice: on the wall
// clock, and as the processor time of the window's thread, which other programs on a busy machine
// disturb less. Run it headless:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_spelling [rounds] [open|typing]
#include "app/form1.h"
#include "document/spelling.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// English, a Japanese note in code page 932, CR LF; with `misspelt`, two marked words a line.
QByteArray makeLetter(qsizetype size, bool misspelt)
{
    const QByteArray line = QByteArray("Dear Mr. Carter, thank you for your ") + (misspelt ? "leter" : "letter")
        + " of 3 May about the order; we " + (misspelt ? "recieve" : "receive")
        + " it with thanks. \x94\x71\x8C\x5B\x81\x40\x82\xB2\x98\x41\x97\x8D\r\n";
    QByteArray letter;
    letter.reserve(size + line.size());
    while (letter.size() < size)
        letter.append(line);
    return letter;
}

class Clock
{
public:
    void start()
    {
        m_wall.start();
        m_thread = threadSeconds();
    }
    double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
    double threadMs() const { return (threadSeconds() - m_thread) * 1e3; }

private:
    static double threadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec / 1e9;
    }
    QElapsedTimer m_wall;
    double m_thread = 0;
};

struct Times {
    QList<double> wall;
    QList<double> thread;
};

struct Stats {
    double median;
    double min;
    double max;
};

Stats statsOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.first(), values.last()};
}

// A shown window, with its spelling check ready or taken out.
std::unique_ptr<TForm1> makeForm(bool checking)
{
    auto form = std::make_unique<TForm1>();
    if (!checking) {
        delete form->Spelling;
        form->Spelling = nullptr;
    }
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::fprintf(stderr, "the window was not shown\n");
    while (checking && !form->Spelling->isLoaded())
        QTest::qWait(10);
    if (checking && !form->Spelling->isChecking())
        std::fprintf(stderr, "no dictionary: the check does nothing here\n");
    return form;
}

void openLetter(TForm1 &form, const QString &path, Clock *clock)
{
    ModalAnswerer answer;
    answer.then(chooseFile(path));
    // The dialog is not timed: the clock starts when it is answered.
    const auto started = QObject::connect(form.OpenDialog.get(), &QDialog::accepted, [clock] { clock->start(); });
    form.action(QStringLiteral("FileOpen"))->trigger();
    QObject::disconnect(started);
}

// What a key or a letter leaves for the window's next turn is part of the wait: that turn, then
// the letter painted.
void settleAndPaint(QPlainTextEdit *memo)
{
    QCoreApplication::processEvents();
    memo->viewport()->repaint();
}

// From the answered dialog until the letter is in and its first screen painted, in seconds.
void timeOpen(bool checking, const QString &path, Times &times)
{
    auto form = makeForm(checking);
    Clock clock;
    openLetter(*form, path, &clock);
    settleAndPaint(form->Memo);
    times.wall << clock.wallMs() / 1e3;
    times.thread << clock.threadMs() / 1e3;
    form->Memo->document()->setModified(false);
}

// Milliseconds from each key press until the letter has been painted again, in the middle of
// the letter: the medians of a round of typing, and the longest wall-clock wait.
void timeTyping(bool checking, const QString &path, const QString &typed, Times &medians, QList<double> &longest)
{
    auto form = makeForm(checking);
    Clock unused;
    openLetter(*form, path, &unused);
    QPlainTextEdit *memo = form->Memo;
    QTextCursor middle(memo->document()->findBlockByNumber(memo->document()->blockCount() / 2));
    memo->setTextCursor(middle);
    memo->ensureCursorVisible();
    memo->setFocus();
    memo->viewport()->repaint();
    QCoreApplication::processEvents();

    Times waits;
    const auto press = [&](const std::function<void()> &key) {
        Clock clock;
        clock.start();
        key();
        settleAndPaint(memo);
        waits.wall << clock.wallMs();
        waits.thread << clock.threadMs();
    };
    for (int round = 0; round < 4; ++round) {
        for (QChar c : typed)
            press([&] { QTest::keyClicks(memo, QString(c)); });
        for (int i = 0; i < 6; ++i)
            press([&] { QTest::keyClick(memo, Qt::Key_Backspace); });
        press([&] { QTest::keyClick(memo, Qt::Key_Return); });
    }
    QCoreApplication::processEvents();
    memo->document()->setModified(false);
    medians.wall << statsOf(waits.wall).median;
    medians.thread << statsOf(waits.thread).median;
    longest << statsOf(waits.wall).max;
}

void reportLine(const char *clock, const QList<double> &without, const QList<double> &with)
{
    const Stats off = statsOf(without);
    const Stats on = statsOf(with);
    std::printf("  %-9s without: median %8.3f (%8.3f..%8.3f)   with: median %8.3f (%8.3f..%8.3f)   ratio %.3f\n",
                clock, off.median, off.min, off.max, on.median, on.min, on.max, on.median / off.median);
}

void report(const char *what, const Times &without, const Times &with)
{
    std::printf("%s\n", what);
    reportLine("wall", without.wall, with.wall);
    reportLine("processor", without.thread, with.thread);
}

// Milliseconds until the context menu has its suggestions for a misspelt word.
QList<double> suggestionMilliseconds()
{
    auto form = makeForm(true);
    QList<double> waits;
    for (const char *word : {"recieve", "leter", "tomorow", "adress", "sincerly", "Thnak", "accomodation"}) {
        Clock clock;
        clock.start();
        form->Spelling->suggestions(QString::fromLatin1(word));
        waits << clock.wallMs();
    }
    return waits;
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("letter10.txt"));
    const QString marked = dir.filePath(QStringLiteral("letter1.txt"));
    const QString clean = dir.filePath(QStringLiteral("clean1.txt"));
    writeFileBytes(big, makeLetter(qsizetype(10) << 20, true));
    writeFileBytes(marked, makeLetter(qsizetype(1) << 20, true));
    writeFileBytes(clean, makeLetter(qsizetype(1) << 20, false));
    makeForm(true);   // the dictionaries are read once a run, before any round
    const QString typedMisspelt = QStringLiteral("We recieve your order and will ship it tomorow. ");
    const QString typedRight = QStringLiteral("We receive your order and will ship it tomorrow. ");

    Times openWithout, openWith, markedWithout, markedWith, cleanWithout, cleanWith;
    QList<double> longestWithout, longestWith, unused;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates, so that neither always finds the caches warm.
        for (bool checking : {round % 2 == 0, round % 2 != 0}) {
            if (only != "typing")
                timeOpen(checking, big, checking ? openWith : openWithout);
            if (only != "open") {
                timeTyping(checking, marked, typedMisspelt, checking ? markedWith : markedWithout,
                           checking ? longestWith : longestWithout);
                timeTyping(checking, clean, typedRight, checking ? cleanWith : cleanWithout, unused);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    std::printf("%d rounds, interleaved; median (min..max) of the rounds\n", rounds);
    if (only != "typing")
        report("open a 10 MB letter until its first screen is painted, s", openWithout, openWith);
    if (only != "open") {
        report("typing in a 1 MB letter with two marked words a line, median ms per keystroke", markedWithout,
               markedWith);
        std::printf("  longest wall-clock wait per keystroke, ms\n");
        reportLine("wall", longestWithout, longestWith);
        report("typing in a 1 MB letter without misspelt words, median ms per keystroke", cleanWithout,
               cleanWith);
        const Stats suggesting = statsOf(suggestionMilliseconds());
        std::printf("suggestions for a misspelt word, ms: median %.1f (%.1f..%.1f)\n", suggesting.median,
                    suggesting.min, suggesting.max);
    }
    return 0;
}
