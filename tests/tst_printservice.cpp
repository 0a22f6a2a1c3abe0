// The print command against a real print service: a CUPS scheduler of this test's own, with the
// two cups-pdf queues that tests/setup_cups.sh sets up in a temporary folder, started before the
// tests and stopped after them. The PDF files the queues write are read back and checked.

#include "app/form1.h"
#include "printing/letterprintlayout.h"
#include "printing/printerdialogs.h"
#include "printing/printerselection.h"

#include "pdftext.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {

const QString DefaultQueue = QStringLiteral("CorvanaPDF");
const QString OtherQueue = QStringLiteral("CorvanaDraft");
const char ChildArgument[] = "--child-without-printers";
const char NoDefaultArgument[] = "--child-without-default";

// The scheduler, its socket and the folder its queues write into; set up by main() before
// anything asks CUPS, since the CUPS client keeps its server for the life of a process.
struct PrivateScheduler {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/corvana-cups-XXXXXX")};
    QProcess process;
    QString unusable;  // why the scheduler cannot run here; empty when it runs

    QString socket() const { return dir.filePath(QStringLiteral("cups.sock")); }
    QString outputFolder() const { return dir.filePath(QStringLiteral("pdf")); }
};
PrivateScheduler *scheduler = nullptr;

QString lpstat(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("lpstat"), arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Starts the scheduler and waits until it answers; on failure, says why.
void startScheduler(PrivateScheduler &cups)
{
    if (!cups.dir.isValid()) {
        cups.unusable = QStringLiteral("no temporary folder");
        return;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(cups.socket()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(cups.dir.filePath(QStringLiteral("client"))));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    cups.process.setProcessChannelMode(QProcess::SeparateChannels);
    cups.process.start(QFINDTESTDATA("setup_cups.sh"), {QStringLiteral("run"), cups.dir.path()});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (cups.process.state() == QProcess::NotRunning) {
            cups.process.waitForFinished();
            const QString why = QString::fromLocal8Bit(cups.process.readAllStandardError()).trimmed();
            cups.unusable = why.isEmpty() ? QStringLiteral("the CUPS scheduler ended at once") : why;
            return;
        }
        if (QFileInfo::exists(cups.socket()) && lpstat({QStringLiteral("-r")}).contains(QLatin1String("scheduler is running")))
            return;
        cups.process.waitForFinished(200);
    }
    cups.unusable = QStringLiteral("the CUPS scheduler did not answer within 30 s: ")
        + QString::fromLocal8Bit(cups.process.readAllStandardError()).trimmed();
    cups.process.kill();
    cups.process.waitForFinished();
}

void stopScheduler(PrivateScheduler &cups)
{
    if (cups.process.state() == QProcess::NotRunning)
        return;
    cups.process.terminate();
    if (!cups.process.waitForFinished(30000)) {
        cups.process.kill();
        cups.process.waitForFinished();
    }
}

// Why the print service cannot be used here; empty when it can. A test that needs it skips
// itself with this reason.
QString serviceMissing()
{
    if (!scheduler->unusable.isEmpty())
        return scheduler->unusable;
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!installed.contains(DefaultQueue) || !installed.contains(OtherQueue))
        return QStringLiteral("the scheduler has no %1 and %2 queues").arg(DefaultQueue, OtherQueue);
    if (QPrinterInfo::defaultPrinterName() != DefaultQueue)
        return QStringLiteral("%1 is not the scheduler's default printer but \"%2\"")
            .arg(DefaultQueue, QPrinterInfo::defaultPrinterName());
    return QString();
}

QStringList pdfsWritten()
{
    return QDir(scheduler->outputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

int completedJobs(const QString &queue)
{
    return int(lpstat({QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size());
}

// The file a job wrote once the queue has finished with it; empty after two minutes without.
QString awaitNewPdf(const QStringList &before)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000) {
        QStringList fresh = pdfsWritten();
        for (const QString &old : before)
            fresh.removeAll(old);
        if (!fresh.isEmpty() && lpstat({QStringLiteral("-o")}).trimmed().isEmpty())
            return QDir(scheduler->outputFolder()).filePath(fresh.constFirst());
        QTest::qWait(200);
    }
    return QString();
}

// cups-pdf names its file after the job: characters other than letters, digits and ".+-_"
// become "_", and a short extension is dropped.
QString fileNameForTitle(const QString &title)
{
    QString name = title;
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !QStringLiteral(".+-_").contains(c))
            c = QLatin1Char('_');
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && name.size() - dot - 1 <= 3)
        name.truncate(dot);
    return name;
}

ModalAnswerer::Answer confirmPrintDialog(const QString &printerShown, const QString &choose = QString(),
                                         int copies = 0, bool pickPages = false)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        QVERIFY2(dialog, "expected the print dialog");
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        QVERIFY2(printers, "the print dialog has no printer list");
        QCOMPARE(printers->currentText(), printerShown);
        // The PDF printer always comes after the system's printers.
        QCOMPARE(printers->itemText(printers->count() - 2), QStringLiteral("PDF ファイル"));
        QCOMPARE(printers->itemText(printers->count() - 1), QStringLiteral("PDF ファイル（送付用）"));
        QVERIFY(printers->findText(DefaultQueue) >= 0 && printers->findText(DefaultQueue) < printers->count() - 3);
        if (!choose.isEmpty())
            printers->setCurrentIndex(printers->findText(choose));
        if (copies > 0)
            dialog->findChild<QSpinBox *>(QStringLiteral("copies"))->setValue(copies);
        if (pickPages) {
            // Hidden from the user, but Qt would still hand a page range and a page set chosen
            // here to CUPS: page 2 alone, and of that only the even pages.
            auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
            auto *pageSet = dialog->findChild<QComboBox *>(QStringLiteral("pageSetCombo"));
            QVERIFY(range && from && to && pageSet);
            QVERIFY(range->parentWidget()->isHidden() && pageSet->isHidden());
            range->setChecked(true);
            from->setValue(2);
            to->setValue(2);
            pageSet->setCurrentIndex(pageSet->count() - 1);
        }
        dialog->accept();
    };
}

}

class TestPrintService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsThroughTheDefaultQueue();
    void copiesAreMadeByThePrintService();
    void bothDialogsShareThePrinterChoice();
    void pdfPrinterBesideTheQueues();
    void noPrinterInstalled();
    void queuesWithoutDefault();

private:
    QString printCommand(TForm1 &form, const ModalAnswerer::Answer &printDialog);

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/corvana-cups-XXXXXX")};
    QStringList m_written;
};

void TestPrintService::init()
{
    QVERIFY(m_dir.isValid());
}

void TestPrintService::cleanup()
{
    for (const QString &pdf : std::as_const(m_written))
        QFile::remove(pdf);
    m_written.clear();
}

// The print command, answered OK and with the given answer for the print dialog; the PDF file
// the queue wrote for it.
QString TestPrintService::printCommand(TForm1 &form, const ModalAnswerer::Answer &printDialog)
{
    const QStringList before = pdfsWritten();
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok)).then(printDialog);
    form.action(QStringLiteral("FilePrint"))->trigger();
    [&] { QVERIFY(answer.allAnswered()); }();
    const QString pdf = awaitNewPdf(before);
    [&] { QVERIFY2(!pdf.isEmpty(), "the queue wrote no PDF file within two minutes"); }();
    m_written << pdf;
    return pdf;
}

void TestPrintService::printsThroughTheDefaultQueue()
{
    const QString missing = serviceMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no print service: ") + missing));
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo->setPlainText(numberedLines(60));
    const QString name = m_dir.filePath(QStringLiteral("letter.txt"));
    {
        ModalAnswerer answer;
        answer.then(chooseFile(name));
        form.action(QStringLiteral("FileSaveAs"))->trigger();
        QVERIFY(answer.allAnswered());
    }

    // A page range or page set that Qt's dialog still takes is dropped: every page prints.
    const QString pdf = printCommand(form, confirmPrintDialog(DefaultQueue, QString(), 0, true));
    QVERIFY(!QTest::currentTestFailed());

    // The job's title, cut to 31 bytes, names the file.
    const QString title = (QStringLiteral("Corvana - ") + name).left(31);
    QVERIFY2(QFileInfo(pdf).fileName().startsWith(fileNameForTitle(title)),
             qPrintable(QFileInfo(pdf).fileName() + QStringLiteral(" for ") + title));

    // The layout from the printer's own figures.
    QPrinter &printer = form.Printer->current();
    QCOMPARE(printer.printerName(), DefaultQueue);
    const int dpi = printer.logicalDpiY();
    const LetterPrintLayout layout(12, dpi, printer.height(), printer.width());
    const QRectF area = printer.pageRect(QPrinter::Point);
    auto top = [&](qint64 y) { return area.top() + y * 72.0 / dpi; };

    const PdfText text = readPdfText(pdf);
    QVERIFY2(text.ok, qPrintable(text.error));
    QCOMPARE(text.pages, int(layout.place(59).page));
    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.size(), 61);
    QCOMPARE(rows.first().text, name);
    QCOMPARE(rows.first().page, 1);
    const QRect header = layout.headerRect();
    QVERIFY(std::abs((rows.first().xMin + rows.first().xMax) / 2
                     - (area.left() + (header.x() + header.width() / 2.0) * 72.0 / dpi)) < 1.0);
    QVERIFY(rows.first().yMin >= top(header.y()) - 0.5);
    const QStringList lines = numberedLines(60).split(QLatin1Char('\n'));
    const double offset = rows.at(1).yMin - top(layout.place(0).y);
    for (int j = 0; j < 60; ++j) {
        const PdfRow &row = rows.at(j + 1);
        const LetterPrintLayout::Placement place = layout.place(j);
        QCOMPARE(row.text, lines.at(j));
        QCOMPARE(row.page, int(place.page));
        QVERIFY2(std::abs(row.yMin - top(place.y) - offset) < 0.1, qPrintable(row.text));
    }
    QVERIFY(std::abs(offset) < 0.5 * layout.baseHeight() * 72.0 / dpi);
}

// The program draws its one page once; the queue makes the three copies asked for.
void TestPrintService::copiesAreMadeByThePrintService()
{
    const QString missing = serviceMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no print service: ") + missing));
    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    const QString pdf = printCommand(form, confirmPrintDialog(DefaultQueue, QString(), 3));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(form.Printer->current().copyCount(), 3);
    const PdfText text = readPdfText(pdf);
    QCOMPARE(text.pages, 3);
    for (int page = 1; page <= 3; ++page) {
        const QList<PdfRow> rows = text.rowsOnPage(page);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text, QStringLiteral("Dear Ann,"));
    }
}

// A printer chosen in the setup dialog is the one the print dialog opens on, and the other way
// round; the job goes to that printer's queue.
void TestPrintService::bothDialogsShareThePrinterChoice()
{
    const QString missing = serviceMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no print service: ") + missing));
    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    {
        ModalAnswerer answer;
        answer.then([](QWidget *modal) {
            auto *dialog = qobject_cast<PrinterSetupBox *>(modal);
            QVERIFY(dialog);
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printerName"));
            QCOMPARE(printers->currentText(), DefaultQueue);
            QCOMPARE(printers->itemText(printers->count() - 2), QStringLiteral("PDF ファイル"));
            QCOMPARE(printers->itemText(printers->count() - 1), QStringLiteral("PDF ファイル（送付用）"));
            QVERIFY(printers->findText(OtherQueue) < printers->count() - 2);
            printers->setCurrentIndex(printers->findText(OtherQueue));
            dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
            dialog->accept();
        });
        form.action(QStringLiteral("FilePrintSetup"))->trigger();
        QVERIFY(answer.allAnswered());
    }
    const int draftJobs = completedJobs(OtherQueue);
    const QString landscape = printCommand(form, confirmPrintDialog(OtherQueue));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(completedJobs(OtherQueue), draftJobs + 1);
    // The queue's paper stays upright; a landscape page is turned onto it, so the text runs
    // up the sheet.
    const PdfText turned = readPdfText(landscape);
    QVERIFY2(turned.ok, qPrintable(turned.error));
    QCOMPARE(turned.words.size(), 2);
    const PdfWord &dear = turned.words.first();
    QCOMPARE(dear.text, QStringLiteral("Dear"));
    QVERIFY2(dear.yMax - dear.yMin > 2 * (dear.xMax - dear.xMin),
             qPrintable(QStringLiteral("\"Dear\" is %1 wide, %2 high").arg(dear.xMax - dear.xMin).arg(dear.yMax - dear.yMin)));

    const int defaultJobs = completedJobs(DefaultQueue);
    printCommand(form, confirmPrintDialog(OtherQueue, DefaultQueue));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(completedJobs(DefaultQueue), defaultJobs + 1);
    ModalAnswerer answer;
    answer.then([](QWidget *modal) {
        auto *dialog = qobject_cast<PrinterSetupBox *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("printerName"))->currentText(), DefaultQueue);
        dialog->reject();
    });
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(answer.allAnswered());
}

// The PDF printer chosen in the print dialog writes the file named in the save dialog itself,
// with no job for the queues; the setup dialog then opens on it, and a queue chosen there again
// prints through the print service.
void TestPrintService::pdfPrinterBesideTheQueues()
{
    const QString missing = serviceMissing();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no print service: ") + missing));
    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    const int queued = completedJobs(DefaultQueue);
    const QString pdf = m_dir.filePath(QStringLiteral("own.pdf"));
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok))
        .then(confirmPrintDialog(DefaultQueue, QStringLiteral("PDF ファイル")))
        .then(chooseFile(pdf));
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    const PdfText own = readPdfText(pdf);
    QVERIFY2(own.ok, qPrintable(own.error));
    QCOMPARE(own.rows().constFirst().text, QStringLiteral("Dear Ann,"));
    QCOMPARE(completedJobs(DefaultQueue), queued);

    // The setup dialog's paper and orientation apply to the PDF printer.
    ModalAnswerer paper;
    paper.then([](QWidget *modal) {
        auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printerName"));
        QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
        auto *sizes = modal->findChild<QComboBox *>(QStringLiteral("paperSize"));
        for (int i = 0; i < sizes->count(); ++i) {
            if (sizes->itemData(i).value<QPageSize>().id() == QPageSize::A5)
                sizes->setCurrentIndex(i);
        }
        modal->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
        qobject_cast<QDialog *>(modal)->accept();
    });
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(paper.allAnswered());
    QFile::remove(pdf);
    ModalAnswerer onA5;
    onA5.then(press(QMessageBox::Ok)).then(confirmPrintDialog(QStringLiteral("PDF ファイル"))).then(chooseFile(pdf));
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(onA5.allAnswered());
    const PdfText a5 = readPdfText(pdf);
    QVERIFY2(a5.ok, qPrintable(a5.error));
    QCOMPARE(qRound(a5.pageWidth), 595);
    QCOMPARE(qRound(a5.pageHeight), 420);

    ModalAnswerer setup;
    setup.then([](QWidget *modal) {
        auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printerName"));
        QVERIFY(printers);
        QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
        printers->setCurrentIndex(printers->findText(DefaultQueue));
        qobject_cast<QDialog *>(modal)->accept();
    });
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(setup.allAnswered());
    printCommand(form, confirmPrintDialog(DefaultQueue));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(completedJobs(DefaultQueue), queued + 1);

    // The same way back through the print dialog alone.
    ModalAnswerer toPdf;
    toPdf.then(press(QMessageBox::Ok))
        .then(confirmPrintDialog(DefaultQueue, QStringLiteral("PDF ファイル")))
        .then(chooseFile(pdf));
    QFile::remove(pdf);
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(toPdf.allAnswered());
    QVERIFY(QFile::exists(pdf));
    printCommand(form, confirmPrintDialog(QStringLiteral("PDF ファイル"), DefaultQueue));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(completedJobs(DefaultQueue), queued + 2);
}

// A machine with no print scheduler at all: both dialogs offer the PDF printers alone, and start
// on the first.
void TestPrintService::noPrinterInstalled()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), m_dir.filePath(QStringLiteral("no-such-cups.sock")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildArgument)});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray log = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, log.constData());
}

// Queues but no default among them: the user's default names a queue the scheduler does not
// have. Run in a process of its own, which takes its default at its first look.
void TestPrintService::queuesWithoutDefault()
{
    if (const QString missing = serviceMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PRINTER"), QStringLiteral("CorvanaGone"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(NoDefaultArgument), m_dir.path()});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray log = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, log.constData());
}

// Both dialogs open on the PDF printer with the queues before it, and it prints: no
// "There is no default printer currently selected".
class ChildWithoutDefault : public QObject
{
    Q_OBJECT

public:
    explicit ChildWithoutDefault(QString folder) : m_folder(std::move(folder)) {}

private slots:
    void pdfPrinterChosenWithTheQueuesBeside();

private:
    QString m_folder;
};

void ChildWithoutDefault::pdfPrinterChosenWithTheQueuesBeside()
{
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    QVERIFY2(installed.contains(DefaultQueue) && installed.contains(OtherQueue), qPrintable(installed.join(u' ')));
    QVERIFY(PrinterSelection::usableDefault(installed, QPrinterInfo::defaultPrinterName()).isEmpty());

    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    const auto listsTheQueues = [](QComboBox *printers) {
        QVERIFY(printers);
        QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
        QVERIFY(printers->findText(DefaultQueue) >= 0 && printers->findText(OtherQueue) >= 0);
    };
    ModalAnswerer setup;
    setup.then([&](QWidget *modal) {
        listsTheQueues(modal->findChild<QComboBox *>(QStringLiteral("printerName")));
        qobject_cast<QDialog *>(modal)->reject();
    });
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(setup.allAnswered());
    QCOMPARE(setup.seen().size(), 1);

    const QString pdf = m_folder + QStringLiteral("/no-default.pdf");
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok))
        .then([&](QWidget *modal) {
            listsTheQueues(modal->findChild<QComboBox *>(QStringLiteral("printers")));
            qobject_cast<QDialog *>(modal)->accept();
        })
        .then(chooseFile(pdf));
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 3);
    const PdfText text = readPdfText(pdf);
    QVERIFY2(text.ok, qPrintable(text.error));
    QCOMPARE(text.rows().constLast().text, QStringLiteral("Dear Ann,"));
}

class ChildWithoutPrinters : public QObject
{
    Q_OBJECT

private slots:
    void onlyThePdfPrinter();
};

void ChildWithoutPrinters::onlyThePdfPrinter()
{
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    TForm1 form;
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok))
        .then([](QWidget *modal) {
            auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(printers);
            QCOMPARE(printers->count(), 2);
            QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
            qobject_cast<QDialog *>(modal)->reject();
        })
        .then([](QWidget *modal) {
            auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printerName"));
            QVERIFY(printers);
            QCOMPARE(printers->count(), 2);
            QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
            qobject_cast<QDialog *>(modal)->reject();
        });
    form.action(QStringLiteral("FilePrint"))->trigger();
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 3);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], ChildArgument) == 0) {
        ChildWithoutPrinters child;
        return QTest::qExec(&child, 1, argv);
    }
    if (argc > 2 && qstrcmp(argv[1], NoDefaultArgument) == 0) {
        ChildWithoutDefault child(QString::fromLocal8Bit(argv[2]));
        return QTest::qExec(&child, 1, argv);
    }
    QTEST_SET_MAIN_SOURCE_PATH
    PrivateScheduler cups;
    scheduler = &cups;
    startScheduler(cups);
    TestPrintService test;
    const int failed = QTest::qExec(&test, argc, argv);
    stopScheduler(cups);
    return failed;
}

#include "tst_printservice.moc"
