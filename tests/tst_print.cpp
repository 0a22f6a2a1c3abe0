#include "app/form1.h"
#include "printing/letterprintlayout.h"
#include "printing/printerdialogs.h"
#include "printing/printerselection.h"
#include "printing/printtext.h"

#include "pdftext.h"
#include "testutil.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Letter paper without margins at 600 dpi: W = 5100, H = 6600, and with the editor's 12 points
// h = 140 and R = 43, so page 1 holds 38 lines and every later page 39.
constexpr int Dpi = 600;
const QPageLayout LetterPaper(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
const LetterPrintLayout Layout(12, Dpi, 6600, 5100);

double points(qint64 deviceUnits)
{
    return deviceUnits * 72.0 / Dpi;
}

// The question box, checked as the user sees it, answered with the given button.
ModalAnswerer::Answer answerQuestion(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "expected the question box");
        QCOMPARE(box->windowTitle(), QStringLiteral("ファイルの印刷"));
        QCOMPARE(box->text(), QStringLiteral("印刷を開始します。よろしいですか？"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::Ok));
        press(button)(modal);
    };
}

// The print dialog, checked for what it must not offer, with copies set when asked, then
// confirmed or dismissed.
ModalAnswerer::Answer answerPrintDialog(bool confirm, int copies = 0)
{
    return [confirm, copies](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        QVERIFY2(dialog, "expected the print dialog");
        // The PDF printers are last in the list, without Qt's box for the file.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        QVERIFY2(printers && printers->count() > 1, "the print dialog lists no printer");
        QCOMPARE(printers->itemText(printers->count() - 2), QStringLiteral("PDF ファイル"));
        QCOMPARE(printers->itemText(printers->count() - 1), QStringLiteral("PDF ファイル（送付用）"));
        for (const char *name : {"filename", "lOutput", "fileBrowser"}) {
            auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(widget && widget->isHidden(), name);
        }
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintSelection));
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
        QVERIFY(dialog->testOption(QAbstractPrintDialog::PrintCollateCopies));
        QCOMPARE(dialog->printRange(), QAbstractPrintDialog::AllPages);
        // Qt shows these with CUPS whatever the options say; they must stay hidden at every
        // showing, also when the user unfolds the dialog's options.
        for (const char *name : {"gbPrintRange", "pageSetCombo", "pageSetLabel", "reverse"}) {
            auto *widget = dialog->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(widget, name);
            QVERIFY2(widget->isHidden(), name);
        }
        if (copies > 0) {
            auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
            QVERIFY2(spin, "the print dialog has no copies box");
            spin->setValue(copies);
        }
        // As the Print button does, with Qt's checks first.
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY2(buttons && buttons->button(QDialogButtonBox::Ok), "the print dialog has no Print button");
        if (confirm)
            buttons->button(QDialogButtonBox::Ok)->click();
        else
            dialog->reject();
    };
}

ModalAnswerer::Answer answerSetupDialog(bool confirm, const std::function<void(PrinterSetupBox *)> &choose = {})
{
    return [confirm, choose](QWidget *modal) {
        auto *dialog = qobject_cast<PrinterSetupBox *>(modal);
        QVERIFY2(dialog, "expected the printer setup dialog");
        if (choose)
            choose(dialog);
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
    };
}

std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(Dpi);
    printer->setPageLayout(LetterPaper);
    return printer;
}

// A shown main window, so that the editor wraps its lines at its width, whose printer selection
// starts on a PDF file on letter paper at 600 dpi.
struct Printing {
    explicit Printing(const QString &name = QStringLiteral("out.pdf"))
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        pdf = dir.filePath(name);
        form.Printer = new PrinterSelection(pdfPrinter(pdf), &form);
    }

    // The print command, answered OK and confirmed.
    void print(int copies = 0)
    {
        ModalAnswerer answer;
        // The PDF printer asks for its file each time, and before it replaces one.
        QFile::remove(pdf);
        answer.then(answerQuestion(QMessageBox::Ok)).then(answerPrintDialog(true, copies)).then(chooseFile(pdf));
        form.action(QStringLiteral("FilePrint"))->trigger();
        QVERIFY(answer.allAnswered());
    }

    PdfText printed() const
    {
        PdfText text = readPdfText(pdf);
        if (!text.ok)
            qWarning("%s", qPrintable(text.error));
        return text;
    }

    void saveAs(const QString &path)
    {
        ModalAnswerer answer;
        answer.then(chooseFile(path));
        form.action(QStringLiteral("FileSaveAs"))->trigger();
        QVERIFY(answer.allAnswered());
    }

    void open(const QString &path)
    {
        ModalAnswerer answer;
        answer.then(chooseFile(path));
        form.action(QStringLiteral("FileOpen"))->trigger();
        QVERIFY(answer.allAnswered());
    }

    TForm1 form;
    QTemporaryDir dir;
    QString pdf;
};

// The editor's screen lines, found by moving a cursor along them as the arrow keys do.
QStringList screenLines(QPlainTextEdit *editor)
{
    QStringList lines;
    QTextCursor cursor(editor->document());
    forever {
        cursor.movePosition(QTextCursor::StartOfLine);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        lines << cursor.selectedText();
        cursor.clearSelection();
        if (!cursor.movePosition(QTextCursor::Down))
            break;
    }
    return lines;
}

// Pixels with ink in a rectangle of page 1, in device units at 600 dpi.
int inkIn(const QString &pdf, const QRect &area)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    const int status = QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
         QStringLiteral("1"), QStringLiteral("-x"), QString::number(area.x()), QStringLiteral("-y"),
         QString::number(area.y()), QStringLiteral("-W"), QString::number(area.width()), QStringLiteral("-H"),
         QString::number(area.height()), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, stem});
    if (status != 0)
        return -1;
    const QImage image(stem + QStringLiteral(".pgm"));
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    }
    return ink;
}

// The header's row: page 1, centred on the header rectangle, inside its band.
void verifyHeader(const PdfRow &row, const QString &name)
{
    QCOMPARE(row.page, 1);
    QCOMPARE(row.text, name);
    const QRect rect = Layout.headerRect();
    QVERIFY2(std::abs((row.xMin + row.xMax) / 2 - points(rect.x() + rect.width() / 2)) < 0.5,
             qPrintable(QStringLiteral("header from %1 to %2").arg(row.xMin).arg(row.xMax)));
    QVERIFY(row.yMin >= points(rect.y()) - 0.5);
    QVERIFY(row.yMax <= points(rect.y() + rect.height()) + 0.5);
}

}

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void linesGoWhereTheLayoutPutsThem_data();
    void linesGoWhereTheLayoutPutsThem();
    void wrappedParagraphPrintsAsTheEditorShowsIt();
    void lineOfSeveralDisplayParagraphsPrintsWhole();
    void tabIsDrawnAsOneBlank();
    void inkIsBlackWhateverTheColourScheme_data();
    void inkIsBlackWhateverTheColourScheme();
    void headerAndTitleNameTheCurrentDocument_data();
    void headerAndTitleNameTheCurrentDocument();
    void longNameIsCentredAndCut();
    void notConfirmedPrintsNothing_data();
    void notConfirmedPrintsNothing();
    void copiesReachThePrinterPagesAreDrawnOnce();
    void setupDialogSharesTheSelection();
    void linesAreReadAsTheJobGoesOn();
    void printerDialogsRefusedWhilePrinting();
    void surfaceThatCannotBeMade();
    void usableDefault_data();
    void usableDefault();
    void pdfPrinterWithoutAnyPrinter();
    void pdfFileNotChosenPrintsNothing();
};

void TestPrint::linesGoWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("pages");

    QTest::newRow("100 lines on three pages") << numberedLines(100) << 3;
    QTest::newRow("38 lines fill page 1") << numberedLines(38) << 1;
    QTest::newRow("the 39th line begins page 2") << numberedLines(39) << 2;
    QTest::newRow("a line break at the end adds no row") << numberedLines(38) + "\n" << 1;
    QTest::newRow("two line breaks at the end add one blank row") << numberedLines(38) + "\n\n" << 2;
    QTest::newRow("empty letter: one page") << QString() << 1;
    QTest::newRow("untouched letter: one empty line") << QStringLiteral("\n") << 1;
    QTest::newRow("blank lines keep their rows") << QStringLiteral("L001\n\n\nL004\n") << 1;
}

void TestPrint::linesGoWhereTheLayoutPutsThem()
{
    QFETCH(QString, letter);
    QFETCH(int, pages);
    Printing printing;
    printing.form.Memo->setPlainText(letter);
    printing.print();
    const PdfText text = printing.printed();
    QVERIFY(text.ok);
    QCOMPARE(text.pages, pages);
    QCOMPARE(text.pageHeight, 792.0);

    const QList<PdfRow> rows = text.rows();
    const QStringList lines = letter.split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), int(std::count_if(lines.begin(), lines.end(), [](const QString &l) { return !l.isEmpty(); })));
    // The same font on every row: its box sits at the same offset from the row's top edge.
    std::optional<double> offset;
    for (const PdfRow &row : rows) {
        const int j = int(lines.indexOf(row.text));
        QVERIFY2(j >= 0, qPrintable(row.text));
        const LetterPrintLayout::Placement place = Layout.place(j);
        QCOMPARE(row.page, int(place.page));
        QVERIFY2(row.xMin >= 0 && row.xMin < 2, qPrintable(QString::number(row.xMin)));
        QVERIFY(row.yMin >= points(place.y) - 0.5);
        QVERIFY(row.yMax <= points(place.y + Layout.rowHeight()) + 0.5);
        if (!offset)
            offset = row.yMin - points(place.y);
        QVERIFY2(std::abs(row.yMin - points(place.y) - *offset) < 0.01, qPrintable(row.text));
    }
}

void TestPrint::wrappedParagraphPrintsAsTheEditorShowsIt()
{
    Printing printing;
    QPlainTextEdit *memo = printing.form.Memo;
    const QStringList words = QStringLiteral(
        "Thank you very much for your kind letter of the twelfth of May and for the beautiful photographs "
        "of the garden that you sent with it; we were delighted to hear that the roses did so well this year "
        "and we hope to visit you soon")
                                  .split(QLatin1Char(' '));
    QString paragraph;
    for (const QString &word : words) {
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        memo->setPlainText(paragraph);
        if (screenLines(memo).size() == 3)
            break;
    }
    memo->setPlainText(paragraph + QStringLiteral(" and"));
    const QStringList shown = screenLines(memo);
    QCOMPARE(shown.size(), 3);

    printing.print();
    const QList<PdfRow> rows = printing.printed().rows();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i].text, shown[i].simplified());
        QVERIFY(std::abs(rows[i].yMin - rows[0].yMin - points(i * Layout.rowHeight())) < 0.01);
    }
}

// A line that shows as several display paragraphs prints as the editor shows it, all of it.
void TestPrint::lineOfSeveralDisplayParagraphsPrintsWhole()
{
    Printing printing;
    const QString line = QStringLiteral("Thank you for your letter of 3 May. ").repeated(340);
    const QString file = printing.dir.filePath(QStringLiteral("long.txt"));
    writeFileBytes(file, line.toLatin1());
    printing.open(file);
    QPlainTextEdit *memo = printing.form.Memo;
    QCOMPARE(memo->document()->blockCount(), 2);
    const QStringList shown = screenLines(memo);

    printing.print();
    QList<PdfRow> rows = printing.printed().rows();
    QCOMPARE(rows.size(), shown.size() + 1);
    verifyHeader(rows.takeFirst(), file);
    QStringList printed;
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].text, shown[i].simplified());
        printed << rows[i].text;
    }
    QCOMPARE(printed.join(u' '), line.simplified());
    QVERIFY(rows.constLast().page > 2);
}

// A tab takes the place of one character, as a space does, not the width of a tab stop.
void TestPrint::inkIsBlackWhateverTheColourScheme_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::newRow("light") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("dark") << QColor(0xeb, 0xeb, 0xeb) << QColor(0x2a, 0x2a, 0x2a);
}

// The letter's body prints in black, as its header does, whatever colours the screen uses.
void TestPrint::inkIsBlackWhateverTheColourScheme()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const QPalette saved = QApplication::palette();
    QPalette scheme = saved;
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        scheme.setColor(role, text);
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        scheme.setColor(role, background);
    QApplication::setPalette(scheme);
    const auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });

    Printing printing;
    QCOMPARE(printing.form.Memo->palette().color(QPalette::Text), text);
    printing.form.Memo->setPlainText(QStringLiteral("WWWWWWWWWW"));
    printing.print();
    const LetterPrintLayout::Placement line = Layout.place(0);
    // Ten capital Ws at 12 points hold some thousands of black pixels at 600 dpi.
    QVERIFY(inkIn(printing.pdf, QRect(0, int(line.y), 2000, Layout.rowHeight())) > 2000);
}

void TestPrint::tabIsDrawnAsOneBlank()
{
    Printing printing;
    printing.form.Memo->setPlainText(QStringLiteral("ab\tcd\nab cd"));
    printing.print();
    const QList<PdfRow> rows = printing.printed().rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].words.size(), 2);
    QCOMPARE(rows[1].words.size(), 2);
    QVERIFY2(std::abs(rows[0].words[1].xMin - rows[1].words[1].xMin) < 0.01,
             qPrintable(QStringLiteral("%1 against %2").arg(rows[0].words[1].xMin).arg(rows[1].words[1].xMin)));
}

void TestPrint::headerAndTitleNameTheCurrentDocument_data()
{
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("named");  // which file heads the print-out, if any

    QTest::newRow("never saved") << "" << "";
    QTest::newRow("saved as") << "saveAs first" << "first";
    QTest::newRow("opened") << "open first" << "first";
    QTest::newRow("opened, then saved under another name") << "open first,saveAs second" << "second";
    QTest::newRow("opened, then New") << "open first,new" << "";
    QTest::newRow("saved, then an Open dismissed") << "saveAs first,cancelOpen" << "first";
    QTest::newRow("opened, then a template loaded") << "open first,template" << "";
    QTest::newRow("template loaded, then saved") << "open first,template,saveAs second" << "second";
}

void TestPrint::headerAndTitleNameTheCurrentDocument()
{
    QFETCH(QString, story);
    QFETCH(QString, named);
    Printing printing;
    // Long enough that "Corvana - " and the path pass 31 bytes, so the title is cut.
    const QString folder = printing.dir.filePath(QStringLiteral("letters to friends"));
    QVERIFY(QDir().mkpath(folder));
    auto path = [&folder](const QString &name) { return folder + QLatin1Char('/') + name + QStringLiteral(".txt"); };
    writeFileBytes(path(QStringLiteral("first")), "Dear Ann,\r\n");
    printing.form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    printing.form.Memo->document()->setModified(false);

    for (const QString &step : story.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("saveAs")) {
            printing.saveAs(path(parts[1]));
        } else if (parts[0] == QLatin1String("open")) {
            printing.open(path(parts[1]));
        } else if (parts[0] == QLatin1String("new")) {
            printing.form.action(QStringLiteral("FileNew"))->trigger();
            printing.form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
        } else if (parts[0] == QLatin1String("template")) {
            // A template whose letter is the one line the print-out is checked for.
            const QString file = printing.dir.filePath(QStringLiteral("one.etemp"));
            writeFileBytes(file, "Dear Ann,\r\n");
            ModalAnswerer answer;
            answer.then(chooseFile(file));
            printing.form.action(QStringLiteral("TempLoad"))->trigger();
            QVERIFY(answer.allAnswered());
            printing.form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
        } else if (parts[0] == QLatin1String("cancelOpen")) {
            ModalAnswerer answer;
            answer.then(cancelDialog());
            printing.form.action(QStringLiteral("FileOpen"))->trigger();
            QVERIFY(answer.allAnswered());
        }
    }
    const QString name = named.isEmpty() ? QString() : path(named);
    QCOMPARE(printing.form.documentName(), name);

    printing.print();
    const PdfText text = printing.printed();
    QVERIFY(text.ok);
    QCOMPARE(text.pages, 1);
    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.size(), name.isEmpty() ? 1 : 2);
    QCOMPARE(rows.last().text, QStringLiteral("Dear Ann,"));
    if (!name.isEmpty())
        verifyHeader(rows.first(), name);
    const QString title = QStringLiteral("Corvana - ") + name;
    QCOMPARE(pdfInfoField(printing.pdf, QStringLiteral("Title")), title.left(31).trimmed());
}

void TestPrint::longNameIsCentredAndCut()
{
    Printing printing;
    const QString name = printing.dir.filePath(QString(150, QLatin1Char('w')) + QStringLiteral(".txt"));
    printing.form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    printing.saveAs(name);
    printing.print();
    const QList<PdfRow> rows = printing.printed().rows();
    QCOMPARE(rows.size(), 2);
    // Centred, the name runs past both sides of the page: what is left is the middle of it.
    const PdfRow &header = rows.first();
    QCOMPARE(header.text, QString(header.text.size(), QLatin1Char('w')));
    QVERIFY(header.text.size() < 150);
    QVERIFY(header.xMin < 3 && header.xMax > 609);
    // Nothing is drawn left of the header rectangle's left edge, 20 device units in.
    const QRect band = Layout.headerRect();
    QCOMPARE(inkIn(printing.pdf, QRect(0, band.y(), band.x(), band.height())), 0);
    QVERIFY(inkIn(printing.pdf, QRect(band.x(), band.y(), 100, band.height())) > 0);
}

void TestPrint::notConfirmedPrintsNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("question answered Cancel") << 0;
    QTest::newRow("question closed with Esc") << 1;
    QTest::newRow("print dialog dismissed") << 2;
}

void TestPrint::notConfirmedPrintsNothing()
{
    QFETCH(int, how);
    Printing printing;
    printing.form.Memo->setPlainText(numberedLines(3));
    ModalAnswerer answer;
    if (how == 0)
        answer.then(answerQuestion(QMessageBox::Cancel));
    else if (how == 1)
        answer.then(closeBox());
    else
        answer.then(answerQuestion(QMessageBox::Ok)).then(answerPrintDialog(false, 5));
    printing.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), how == 2 ? 2 : 1);
    QVERIFY(!QFile::exists(printing.pdf));
    QCOMPARE(printing.form.Printer->current().copyCount(), 1);
}

// The program draws every page once; the number of copies goes to the printer with its settings.
void TestPrint::copiesReachThePrinterPagesAreDrawnOnce()
{
    Printing printing;
    printing.form.Memo->setPlainText(numberedLines(50));
    printing.print(3);
    QCOMPARE(printing.printed().pages, 2);
    QCOMPARE(printing.form.Printer->current().copyCount(), 3);

    // The next print dialog opens on three copies.
    ModalAnswerer answer;
    answer.then(answerQuestion(QMessageBox::Ok)).then([](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->printer()->copyCount(), 3);
        dialog->reject();
    });
    printing.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
}

void TestPrint::setupDialogSharesTheSelection()
{
    Printing printing;
    auto chooseLegalLandscape = [](PrinterSetupBox *dialog) {
        auto *paper = dialog->findChild<QComboBox *>(QStringLiteral("paperSize"));
        QVERIFY(paper);
        int legal = -1;
        for (int i = 0; i < paper->count() && legal < 0; ++i) {
            if (paper->itemData(i).value<QPageSize>().id() == QPageSize::Legal)
                legal = i;
        }
        QVERIFY(legal >= 0);
        paper->setCurrentIndex(legal);
        dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
    };

    ModalAnswerer dismissed;
    dismissed.then(answerSetupDialog(false, chooseLegalLandscape));
    printing.form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(dismissed.allAnswered());
    QVERIFY(!printing.form.Printer->current().pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::Legal)));

    ModalAnswerer confirmed;
    confirmed.then(answerSetupDialog(true, chooseLegalLandscape));
    printing.form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(confirmed.allAnswered());
    const QPageLayout chosen = printing.form.Printer->current().pageLayout();
    QVERIFY(chosen.pageSize().isEquivalentTo(QPageSize(QPageSize::Legal)));
    QCOMPARE(chosen.orientation(), QPageLayout::Landscape);

    // The print dialog and the next setup dialog open on what was chosen.
    ModalAnswerer next;
    next.then(answerQuestion(QMessageBox::Ok))
        .then([](QWidget *modal) {
            auto *dialog = qobject_cast<QPrintDialog *>(modal);
            QVERIFY(dialog);
            QVERIFY(dialog->printer()->pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::Legal)));
            QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
            dialog->reject();
        })
        .then(answerSetupDialog(false, [](PrinterSetupBox *dialog) {
            QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("paperSize"))->currentData().value<QPageSize>().id(),
                     QPageSize::Legal);
            QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->isChecked());
        }));
    printing.form.action(QStringLiteral("FilePrint"))->trigger();
    printing.form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(next.allAnswered());
}

// Runs `act` once, at the first pass of the window's events that finds a job running after
// `skip` such passes, as a user's click would arrive while the job goes on.
class DuringJob
{
public:
    DuringJob(const TForm1 &form, int skip, std::function<void()> act) : m_form(form), m_skip(skip), m_act(std::move(act))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_form.Printer || !m_form.Printer->isPrinting() || m_skip-- > 0)
                return;
            m_timer.stop();
            m_done = true;
            m_act();
        });
        m_timer.start();
    }
    bool done() const { return m_done; }

private:
    const TForm1 &m_form;
    int m_skip;
    std::function<void()> m_act;
    QTimer m_timer;
    bool m_done = false;
};

// The window's events run while a job goes on. The number of lines is taken once; each line is
// read just before it is drawn, so an edit made while the job runs shows in the lines after it,
// and lines past the new end print empty.
void TestPrint::linesAreReadAsTheJobGoesOn()
{
    Printing printing;
    // The edit comes some 10 ms into the job: about 800 lines here, three times as many on a busy
    // machine. The letter is long enough for it to land before the new end either way.
    const int before = 9000;
    const int after = 6000;
    printing.form.Memo->setPlainText(numberedLines(before));
    // The events run first as the job begins, before any line; the second time, lines are done.
    DuringJob edit(printing.form, 1, [&printing] { printing.form.Memo->setPlainText(numberedLines(after, 5001)); });
    printing.print();
    QVERIFY(edit.done());

    const PdfText text = printing.printed();
    QCOMPARE(text.pages, int(Layout.place(before - 1).page));
    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.size(), after);
    // Lines 1 to k of the first letter, then lines k + 1 to the end of the second.
    qsizetype k = 0;
    while (k < rows.size() && rows[k].text == numberedLines(1, int(k) + 1))
        ++k;
    QVERIFY2(k > 0 && k < after, qPrintable(QStringLiteral("edited after %1 lines").arg(k)));
    for (qsizetype j = k; j < rows.size(); ++j) {
        QCOMPARE(rows[j].text, numberedLines(1, 5001 + int(j)));
        const LetterPrintLayout::Placement place = Layout.place(int(j));
        QCOMPARE(rows[j].page, int(place.page));
    }
}

// While a job runs the window stays usable, but a printer dialog confirmed then changes nothing.
// The second print has a dialog and a printer copy of its own: the running job goes on with its
// own, to the last line.
void TestPrint::printerDialogsRefusedWhilePrinting()
{
    Printing printing;
    printing.form.Memo->setPlainText(numberedLines(100));
    DuringJob tryBoth(printing.form, 0, [&printing] {
        printing.form.action(QStringLiteral("FilePrint"))->trigger();
        printing.form.action(QStringLiteral("FilePrintSetup"))->trigger();
    });
    ModalAnswerer answer;
    answer.then(answerQuestion(QMessageBox::Ok))
        .then(answerPrintDialog(true))
        .then(chooseFile(printing.pdf))
        .then(answerQuestion(QMessageBox::Ok))
        .then(answerPrintDialog(true, 4))
        .then(press(QMessageBox::Ok))
        .then(answerSetupDialog(true, [](PrinterSetupBox *dialog) {
            dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
        }))
        .then(press(QMessageBox::Ok));
    printing.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QVERIFY(tryBoth.done());
    QCOMPARE(answer.seen().at(5).text, QStringLiteral("Printing in progress."));
    QCOMPARE(answer.seen().at(7).text, QStringLiteral("Printing in progress."));

    QCOMPARE(printing.form.Printer->current().copyCount(), 1);
    QCOMPARE(printing.form.Printer->current().pageLayout().orientation(), QPageLayout::Portrait);
    const PdfText text = printing.printed();
    QCOMPARE(text.pages, 3);
    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.size(), 100);
    for (int j = 0; j < rows.size(); ++j) {
        QCOMPARE(rows[j].text, numberedLines(1, j + 1));
        QCOMPARE(rows[j].page, int(Layout.place(j).page));
    }
    QVERIFY(!printing.form.Printer->isPrinting());

    // Nothing of the refused print is left in use: the next print runs as usual.
    printing.form.Memo->setPlainText(numberedLines(3));
    printing.print();
    QCOMPARE(printing.printed().rows().size(), 3);
}

void TestPrint::surfaceThatCannotBeMade()
{
    Printing printing(QStringLiteral("missing/out.pdf"));
    ModalAnswerer answer;
    answer.then(answerQuestion(QMessageBox::Ok))
        .then(answerPrintDialog(true))
        .then(chooseFile(printing.pdf))
        .then(press(QMessageBox::Ok));
    printing.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().last().title, QStringLiteral("Corvana"));
    QCOMPARE(answer.seen().last().text, QStringLiteral("Cannot create file %1.").arg(printing.pdf));
    QVERIFY(!printing.form.Printer->isPrinting());

    // The failed job left nothing behind: once the folder is there, the same printer prints.
    QVERIFY(QDir(printing.dir.path()).mkdir(QStringLiteral("missing")));
    printing.print();
    QCOMPARE(printing.printed().pages, 1);
}

void TestPrint::usableDefault_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("usable");

    const QStringList installed{QStringLiteral("Office"), QStringLiteral("Home")};
    QTest::newRow("installed") << installed << "Home" << "Home";
    QTest::newRow("case differs") << installed << "home" << "";
    QTest::newRow("not installed") << installed << "Upstairs" << "";
    QTest::newRow("no default") << installed << "" << "";
    QTest::newRow("nothing installed") << QStringList() << "Home" << "";
}

void TestPrint::usableDefault()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, systemDefault);
    QTEST(PrinterSelection::usableDefault(installed, systemDefault), "usable");
}

namespace {

// The PDF printer's save dialog: what its name box held, then `path` typed and confirmed.
ModalAnswerer::Answer answerPdfDialog(QString *shown, const QString &path)
{
    return [shown, path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected the PDF file's save dialog");
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF file(*.pdf)")});
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(box);
        *shown = box->text();
        chooseFile(path)(modal);
    };
}

}

// A machine with no printer at all: both dialogs offer the PDF printers alone and start on the
// first.
// The file is named in a save dialog, the letter's own name with ".pdf" or "letter.pdf"; the
// setup dialog's paper and orientation apply to it.
void TestPrint::pdfPrinterWithoutAnyPrinter()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTemporaryDir dir;
    form.Memo->setPlainText(numberedLines(50));

    ModalAnswerer setup;
    setup.then(answerSetupDialog(true, [](PrinterSetupBox *dialog) {
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printerName"));
        QCOMPARE(printers->count(), 2);
        QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
        auto *paper = dialog->findChild<QComboBox *>(QStringLiteral("paperSize"));
        for (int i = 0; i < paper->count(); ++i) {
            if (paper->itemData(i).value<QPageSize>().id() == QPageSize::A4)
                paper->setCurrentIndex(i);
        }
        dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->setChecked(true);
    }));
    form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(setup.allAnswered());

    // Untitled: "letter.pdf"; a name typed without its extension gets it.
    QString shown;
    ModalAnswerer answer;
    answer.then(answerQuestion(QMessageBox::Ok))
        .then([](QWidget *modal) {
            auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(printers);
            QCOMPARE(printers->currentText(), QStringLiteral("PDF ファイル"));
            answerPrintDialog(true)(modal);
        })
        .then(answerPdfDialog(&shown, dir.filePath(QStringLiteral("untitled"))));
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown, QStringLiteral("letter.pdf"));
    const PdfText untitled = readPdfText(dir.filePath(QStringLiteral("untitled.pdf")));
    QVERIFY2(untitled.ok, qPrintable(untitled.error));
    // A4 landscape: 842 by 595 points.
    QCOMPARE(qRound(untitled.pageWidth), 842);
    QCOMPARE(qRound(untitled.pageHeight), 595);
    QCOMPARE(untitled.rows().first().text, QStringLiteral("L001"));

    // A saved letter: its own name, with ".pdf"; the header names the letter.
    const QString letter = dir.filePath(QStringLiteral("thanks.txt"));
    ModalAnswerer save;
    save.then(chooseFile(letter));
    form.action(QStringLiteral("FileSaveAs"))->trigger();
    QVERIFY(save.allAnswered());
    ModalAnswerer again;
    again.then(answerQuestion(QMessageBox::Ok)).then(answerPrintDialog(true))
        .then(answerPdfDialog(&shown, dir.filePath(QStringLiteral("thanks.pdf"))));
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(again.allAnswered());
    QCOMPARE(QFileInfo(shown).fileName(), QStringLiteral("thanks.pdf"));
    const PdfText named = readPdfText(dir.filePath(QStringLiteral("thanks.pdf")));
    QVERIFY2(named.ok, qPrintable(named.error));
    QVERIFY(named.pages >= 2);
    QCOMPARE(named.rows().first().text, letter);
    QCOMPARE(pdfInfoField(dir.filePath(QStringLiteral("thanks.pdf")), QStringLiteral("Title")),
             PrintText::cutToCp932Bytes(QStringLiteral("Corvana - ") + letter, 31));
}

// Cancelling the file's dialog prints nothing; the printer chosen stays chosen.
void TestPrint::pdfFileNotChosenPrintsNothing()
{
    TForm1 form;
    QTemporaryDir dir;
    ModalAnswerer answer;
    answer.then(answerQuestion(QMessageBox::Ok)).then(answerPrintDialog(true)).then(cancelDialog());
    form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(answer.allAnswered());
    QVERIFY(form.Printer);
    QVERIFY(!form.Printer->isPrinting());
    QVERIFY(PrinterSelection::isPdfPrinter(form.Printer->current()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

int main(int argc, char *argv[])
{
    // The print dialog lists the machine's printers, and confirming it would choose one of them:
    // these tests see none, as on a machine with no print scheduler at all, so that every job
    // goes to the PDF printer.
    qputenv("CUPS_SERVER", "/nonexistent/corvana-tests/cups.sock");
    QApplication app(argc, argv);
    TestPrint test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print.moc"
