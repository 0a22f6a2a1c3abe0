// Printing a 1,000-line letter to PDF through the print command's own job, against a plain
// QPainter loop that draws the same lines, in the same font, at the same places, into the same
// kind of PDF printer; and the same letter laid out for sending, beside the job. Usage:
// bench_print [rounds]
#include "app/form1.h"
#include "printing/letterjob.h"
#include "printing/letterprintlayout.h"
#include "printing/printerselection.h"
#include "printing/sendingjob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Lines = 1000;
constexpr int Dpi = 600;

// Short lines, English and Japanese, none wider than the editor, so that the editor's lines are
// the text's lines and both loops draw the same thing.
QStringList letterLines()
{
    const QStringList pieces = {
        QStringLiteral("Dear Mr. Thompson, thank you for your letter."),
        QStringLiteral("We look forward to meeting you in Osaka."),
        QStringLiteral("拝啓　時下ますますご清栄のこととお慶び申し上げます。"),
        QStringLiteral("The samples will be sent on 12 May."),
        QString(),
        QStringLiteral("Yours sincerely,"),
    };
    QStringList lines;
    for (int i = 0; i < Lines; ++i)
        lines << pieces.at(i % pieces.size());
    return lines;
}

std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(Dpi);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return printer;
}

// The floor: what any program printing the same page must do. One painter; the header in the
// surface's own font, then one text call per line at its baseline in the letter's font, and a
// new page when the layout says so.
void plainLoop(QPrinter &printer, const QFont &font, const QString &header, const QStringList &lines)
{
    const LetterPrintLayout layout(font.pointSize(), printer.logicalDpiY(), printer.height(), printer.width());
    QPainter painter(&printer);
    painter.drawText(layout.headerRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, header);
    painter.setFont(font);
    const qreal ascent = QFontMetricsF(font, &printer).ascent();
    qint64 page = 1;
    for (int j = 0; j < lines.size(); ++j) {
        const LetterPrintLayout::Placement place = layout.place(j);
        if (place.page != page) {
            printer.newPage();
            page = place.page;
        }
        painter.drawText(QPointF(0, place.y + ascent), lines.at(j));
    }
}

// The pages of a PDF that Qt wrote: its page tree names their count once.
int sendingPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/Type /Pages");
    const qsizetype count = at < 0 ? -1 : bytes.indexOf("/Count ", at);
    return count < 0 ? 0 : bytes.mid(count + 7, 12).split('\n').constFirst().trimmed().toInt();
}

struct Runs {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
};

template <class F>
double timed(F &&run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e6;
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QStringList lines = letterLines();

    TForm1 form;
    form.show();
    QApplication::processEvents();
    form.Memo->setPlainText(lines.join(QLatin1Char('\n')));
    const QString ours = dir.filePath(QStringLiteral("letter.pdf"));
    form.Printer = new PrinterSelection(pdfPrinter(ours), &form);
    const QString name = dir.filePath(QStringLiteral("thanks.txt"));

    const QString floorPdf = dir.filePath(QStringLiteral("plain.pdf"));
    const std::unique_ptr<QPrinter> floorPrinter = pdfPrinter(floorPdf);
    QFont font = form.Memo->font();
    font.setPointSize(12);

    // How long the window waits for its events while a job runs: the longest gap between two
    // passes of a timer that fires whenever events run.
    double longestWait = 0;
    QElapsedTimer sincePass;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (sincePass.isValid())
            longestWait = std::max(longestWait, sincePass.nsecsElapsed() / 1e6);
        sincePass.start();
    });

    auto printOurs = [&] { printLetter(*form.Printer, *form.Memo, name); };
    auto printFloor = [&] { plainLoop(*floorPrinter, font, name, lines); };
    const QString sendingPdf = dir.filePath(QStringLiteral("sending.pdf"));
    PrinterSelection sending(pdfPrinter(sendingPdf), nullptr);
    const QString letter = lines.join(QLatin1Char('\n'));
    auto printSending = [&] { printLetterForSending(sending, letter, name); };

    printOurs();
    printFloor();
    printSending();
    Runs ourRuns, floorRuns, sendingRuns;
    std::vector<double> ratios, sendingRatios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0, c = 0;
        auto runOurs = [&] {
            sincePass.invalidate();
            pass.start();
            a = timed(printOurs);
            pass.stop();
        };
        auto runFloor = [&] { b = timed(printFloor); };
        auto runSending = [&] { c = timed(printSending); };
        // The order rotates, so that none always meets a warm or a cold cache.
        std::vector<std::function<void()>> order = {runOurs, runFloor, runSending};
        std::rotate(order.begin(), order.begin() + round % 3, order.end());
        for (const auto &run : order)
            run();
        ourRuns.ms.push_back(a);
        floorRuns.ms.push_back(b);
        sendingRuns.ms.push_back(c);
        ratios.push_back(a / b);
        sendingRatios.push_back(c / a);
    }
    Runs ratioRuns{ratios};
    Runs sendingRatioRuns{sendingRatios};

    const qint64 pages = LetterPrintLayout(12, Dpi, 11 * Dpi, 17 * Dpi / 2).place(Lines - 1).page;
    std::printf("print %d lines (%lld pages at %d dpi) to PDF, %d rounds after one warm-up, ms: median [min, max]\n",
                Lines, static_cast<long long>(pages), Dpi, rounds);
    std::printf("  print command's job   %7.2f [%7.2f, %7.2f]   %lld bytes\n", ourRuns.median(), ourRuns.min(),
                ourRuns.max(), static_cast<long long>(QFileInfo(ours).size()));
    std::printf("  plain QPainter loop   %7.2f [%7.2f, %7.2f]   %lld bytes\n", floorRuns.median(), floorRuns.min(),
                floorRuns.max(), static_cast<long long>(QFileInfo(floorPdf).size()));
    std::printf("  ratio job / loop      %7.2fx [%.2fx, %.2fx] (per round)\n", ratioRuns.median(), ratioRuns.min(),
                ratioRuns.max());
    std::printf("  PDF for sending       %7.2f [%7.2f, %7.2f]   %lld bytes, %s pages\n", sendingRuns.median(),
                sendingRuns.min(), sendingRuns.max(), static_cast<long long>(QFileInfo(sendingPdf).size()),
                qPrintable(QString::number(sendingPageCount(sendingPdf))));
    std::printf("  ratio sending / job   %7.2fx [%.2fx, %.2fx] (per round)\n", sendingRatioRuns.median(),
                sendingRatioRuns.min(), sendingRatioRuns.max());
    std::printf("  longest wait for the window's events during a job: %.1f ms\n", longestWait);
    return 0;
}
