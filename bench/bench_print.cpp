#include "app/form1.h"
#include "printing/letterjob.h"
#include "printing/letterprintlayout.h"
#include "printing/printerselection.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 1000;
constexpr int kRuns = 5;
constexpr int kDpi = 600;

// A letter of short lines, a few of them Japanese, none wider than the editor: 1,000 lines.
QString buildLetter()
{
    const QStringList pieces = {
        QStringLiteral("Dear Mr. Thompson, thank you for your letter."),
        QStringLiteral("We look forward to meeting you in Osaka."),
        QStringLiteral("拝啓　時下ますますご清栄のこととお慶び申し上げます。"),
        QStringLiteral("\tThe samples will be sent on 12 May."),
        QString(),
        QStringLiteral("Yours sincerely,"),
    };
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << pieces.at(i % pieces.size());
    return lines.join(QLatin1Char('\n'));
}

}

// Prints a 1,000-line letter to a PDF file at 600 dpi on letter paper through the print command's
// own job, without its dialogs. Usage: bench_print [file.pdf] (the last run's output is kept there).
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = argc > 1 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()
                                 : dir.filePath(QStringLiteral("letter.pdf"));

    TForm1 form;
    form.show();
    QApplication::processEvents();
    form.Memo->setPlainText(buildLetter());

    auto *selection = new PrinterSelection(&form);
    const QPageLayout paper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    selection->routeJobsToPdf(pdf, kDpi, paper);
    const int pages = LetterPrintLayout(12, kDpi, 11 * kDpi, 8 * kDpi + kDpi / 2).place(kLines - 1).page;
    const QString name = QDir::temp().filePath(QStringLiteral("letters/thanks.txt"));

    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        printLetter(*selection, *form.Memo, name);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        seconds.push_back(elapsed.count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double best = seconds.front();
    const double median = seconds[seconds.size() / 2];
    std::printf("letter: %d lines, %d pages at %d dpi, %lld bytes of PDF, %d runs\n", kLines, pages, kDpi,
                static_cast<long long>(QFileInfo(pdf).size()), kRuns);
    std::printf("best   %8.3f s   %8.1f pages/s\n", best, pages / best);
    std::printf("median %8.3f s   %8.1f pages/s\n", median, pages / median);
    return 0;
}
