// What spelling marks cost: opening a 10 MB letter, and the wait per keystroke typed into a 1 MB
// letter, each in a window with the spelling check and in one without it (the same window with
// the check taken out), in interleaved rounds. Run it headless:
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

namespace {

QByteArray makeLetter(qsizetype size)
{
    // English with a few misspelt words, a Japanese note in code page 932, CR LF.
    const QByteArray line("Dear Mr. Carter, thank you for your leter of 3 May about the order; we recieve "
                          "it with thanks. \x94\x71\x8C\x5B\x81\x40\x82\xB2\x98\x41\x97\x8D\r\n");
    QByteArray letter;
    letter.reserve(size + line.size());
    while (letter.size() < size)
        letter.append(line);
    return letter;
}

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

void openLetter(TForm1 &form, const QString &path, QElapsedTimer *clock)
{
    ModalAnswerer answer;
    answer.then(chooseFile(path));
    // The dialog is not timed: the clock starts when it is answered.
    const auto started = QObject::connect(form.OpenDialog, &QDialog::accepted, [clock] { clock->start(); });
    form.action(QStringLiteral("FileOpen"))->trigger();
    QObject::disconnect(started);
}

// From the answered dialog until the letter is in and its first screen painted.
double openSeconds(bool checking, const QString &path)
{
    auto form = makeForm(checking);
    QElapsedTimer clock;
    openLetter(*form, path, &clock);
    form->Memo->viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    form->Memo->document()->setModified(false);
    return seconds;
}

// Milliseconds from each key press until the letter has been painted again, in the middle of
// the letter: the median of a round of typing, and its longest.
Stats typingMilliseconds(bool checking, const QString &path)
{
    auto form = makeForm(checking);
    QElapsedTimer unused;
    openLetter(*form, path, &unused);
    QPlainTextEdit *memo = form->Memo;
    QTextCursor middle(memo->document()->findBlockByNumber(memo->document()->blockCount() / 2));
    memo->setTextCursor(middle);
    memo->ensureCursorVisible();
    memo->setFocus();
    memo->viewport()->repaint();
    QCoreApplication::processEvents();

    const QString typed = QStringLiteral("We recieve your order and will ship it tomorow. ");
    QList<double> waits;
    for (int round = 0; round < 4; ++round) {
        for (QChar c : typed) {
            QElapsedTimer clock;
            clock.start();
            QTest::keyClicks(memo, QString(c));
            memo->viewport()->repaint();
            waits << clock.nsecsElapsed() / 1e6;
        }
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(memo, Qt::Key_Backspace);
            memo->viewport()->repaint();
            waits << clock.nsecsElapsed() / 1e6;
        }
        QTest::keyClick(memo, Qt::Key_Return);
        memo->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    memo->document()->setModified(false);
    return statsOf(waits);
}

void report(const char *what, const char *unit, const QList<double> &without, const QList<double> &with)
{
    const Stats off = statsOf(without);
    const Stats on = statsOf(with);
    std::printf("%s (%s)\n", what, unit);
    std::printf("  %-20s median %9.3f  min %9.3f  max %9.3f\n", "without checking", off.median, off.min, off.max);
    std::printf("  %-20s median %9.3f  min %9.3f  max %9.3f\n", "with checking", on.median, on.min, on.max);
    std::printf("  ratio with/without  %.3f\n", on.median / off.median);
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("letter10.txt"));
    const QString small = dir.filePath(QStringLiteral("letter1.txt"));
    writeFileBytes(big, makeLetter(qsizetype(10) << 20));
    writeFileBytes(small, makeLetter(qsizetype(1) << 20));
    makeForm(true);   // the dictionaries are read once a run, before any round

    QList<double> openWithout, openWith, typingWithout, typingWith, longestWithout, longestWith;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates, so that neither always finds the caches warm.
        for (bool checking : {round % 2 == 0, round % 2 != 0}) {
            if (only != "typing")
                (checking ? openWith : openWithout) << openSeconds(checking, big);
            if (only != "open") {
                const Stats typing = typingMilliseconds(checking, small);
                (checking ? typingWith : typingWithout) << typing.median;
                (checking ? longestWith : longestWithout) << typing.max;
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    std::printf("%d rounds, interleaved\n", rounds);
    if (only != "typing")
        report("open a 10 MB letter, until its first screen is painted", "s", openWithout, openWith);
    if (only != "open") {
        report("typing in a 1 MB letter, median wait per keystroke of each round", "ms", typingWithout, typingWith);
        report("typing in a 1 MB letter, longest wait per keystroke of each round", "ms", longestWithout,
               longestWith);
    }
    return 0;
}
