// What the letter's marks cost: opening a 10 MB letter, and the wait per keystroke typed into a
// 1 MB letter with marked words on every line and into one without, each in a window with no
// marks (the same window with the spelling and grammar checks taken out), with the spelling marks
// alone (the grammar check taken out) and with both, in interleaved rounds; and how long the
// context menu waits for its suggestions. Each time is taken twice: on the wall clock, and as the
// processor time of the window's thread, which other programs on a busy machine disturb less.
// Run it headless:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_spelling [rounds] [open|typing]
#include "app/form1.h"
#include "document/lettergrammar.h"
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

// English, a Japanese note in code page 932, CR LF; with `marked`, two misspelt words and two
// grammar mistakes a line.
QByteArray makeLetter(qsizetype size, bool marked)
{
    const QByteArray line = QByteArray("Dear Mr. Carter, thank you for your ") + (marked ? "leter" : "letter")
        + " of 3 May about " + (marked ? "the the" : "the") + " order; we " + (marked ? "recieve" : "receive")
        + " it with thanks and will " + (marked ? "discuss about" : "discuss") + " the price."
        + " \x94\x71\x8C\x5B\x81\x40\x82\xB2\x98\x41\x97\x8D\r\n";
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

enum Marks { NoMarks, SpellingMarks, BothMarks };
const char *const MarksNames[] = {"no marks", "spelling", "spelling and grammar"};

// A shown window, with its checks ready or taken out.
std::unique_ptr<TForm1> makeForm(Marks marks)
{
    auto form = std::make_unique<TForm1>();
    if (marks != BothMarks) {
        delete form->Grammar;
        form->Grammar = nullptr;
    }
    if (marks == NoMarks) {
        delete form->Spelling;
        form->Spelling = nullptr;
    }
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        std::fprintf(stderr, "the window was not shown\n");
    while ((form->Spelling && !form->Spelling->isLoaded()) || (form->Grammar && !form->Grammar->isLoaded()))
        QTest::qWait(10);
    if (form->Spelling && !form->Spelling->isChecking())
        std::fprintf(stderr, "no dictionary: the spelling check does nothing here\n");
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
void timeOpen(Marks marks, const QString &path, Times &times)
{
    auto form = makeForm(marks);
    Clock clock;
    openLetter(*form, path, &clock);
    settleAndPaint(form->Memo);
    times.wall << clock.wallMs() / 1e3;
    times.thread << clock.threadMs() / 1e3;
    form->Memo->document()->setModified(false);
}

// Milliseconds from each key press until the letter has been painted again, in the middle of
// the letter: the medians of a round of typing, and the longest wall-clock wait.
void timeTyping(Marks marks, const QString &path, const QString &typed, Times &medians, QList<double> &longest)
{
    auto form = makeForm(marks);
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

void reportLine(const char *clock, const QList<double> &values, const QList<double> &reference)
{
    const Stats on = statsOf(values);
    const Stats off = statsOf(reference);
    std::printf("    %-9s median %8.3f (%8.3f..%8.3f)   against %8.3f (%8.3f..%8.3f)   ratio %.3f\n", clock,
                on.median, on.min, on.max, off.median, off.min, off.max, on.median / off.median);
}

// Each kind of marks against the one before it: spelling against none, both against spelling.
void report(const char *what, const Times (&times)[3])
{
    std::printf("%s\n", what);
    for (int marks : {SpellingMarks, BothMarks}) {
        std::printf("  %s against %s\n", MarksNames[marks], MarksNames[marks - 1]);
        reportLine("wall", times[marks].wall, times[marks - 1].wall);
        reportLine("processor", times[marks].thread, times[marks - 1].thread);
    }
}

// Milliseconds until the context menu has its suggestions for a misspelt word.
QList<double> suggestionMilliseconds()
{
    auto form = makeForm(SpellingMarks);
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
    const QString markedLetter = dir.filePath(QStringLiteral("letter1.txt"));
    const QString cleanLetter = dir.filePath(QStringLiteral("clean1.txt"));
    writeFileBytes(big, makeLetter(qsizetype(10) << 20, true));
    writeFileBytes(markedLetter, makeLetter(qsizetype(1) << 20, true));
    writeFileBytes(cleanLetter, makeLetter(qsizetype(1) << 20, false));
    makeForm(BothMarks);   // the dictionaries are read once a run, before any round
    const QString typedMarked = QStringLiteral("We will discuss about the the order and ship it tomorow. ");
    const QString typedRight = QStringLiteral("We will discuss the order and ship it tomorrow. ");

    Times open[3], marked[3], clean[3];
    QList<double> longest[3], unused;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first turns, so that none always finds the caches warm.
        for (int turn = 0; turn < 3; ++turn) {
            const auto marks = Marks((round + turn) % 3);
            if (only != "typing")
                timeOpen(marks, big, open[marks]);
            if (only != "open") {
                timeTyping(marks, markedLetter, typedMarked, marked[marks], longest[marks]);
                timeTyping(marks, cleanLetter, typedRight, clean[marks], unused);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    std::printf("%d rounds, interleaved; median (min..max) of the rounds\n", rounds);
    if (only != "typing")
        report("open a 10 MB letter until its first screen is painted, s", open);
    if (only != "open") {
        report("typing in a 1 MB letter with two misspelt words and two grammar mistakes a line, median ms per "
               "keystroke",
               marked);
        std::printf("longest wall-clock wait per keystroke, ms\n");
        for (int marks : {SpellingMarks, BothMarks}) {
            std::printf("  %s against %s\n", MarksNames[marks], MarksNames[marks - 1]);
            reportLine("wall", longest[marks], longest[marks - 1]);
        }
        report("typing in a 1 MB letter without mistakes, median ms per keystroke", clean);
        const Stats suggesting = statsOf(suggestionMilliseconds());
        std::printf("suggestions for a misspelt word, ms: median %.1f (%.1f..%.1f)\n", suggesting.median,
                    suggesting.min, suggesting.max);
    }
    return 0;
}
