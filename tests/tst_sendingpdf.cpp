// The PDF printer for sending: the letter laid out as one sends it, read back from the PDF.

#include "app/form1.h"
#include "datafiles/linepairs.h"
#include "datafiles/templates.h"
#include "platform/appdirs.h"
#include "printing/sendinglayout.h"
#include "printing/printerselection.h"
#include "printing/sendingjob.h"

#include "pdftext.h"
#include "testutil.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString SendingPrinter = QStringLiteral("PDF ファイル（送付用）");

// A cover letter of some 260 words, as a user writes one from a template.
const QString CoverLetter = QStringLiteral(
    "Akiko Tanaka\n"
    "2-14-3 Minami-Aoyama, Minato-ku\n"
    "Tokyo 107-0062, Japan\n"
    "akiko.tanaka@example.jp\n"
    "\n"
    "March 2, 2027\n"
    "\n"
    "Ms. Laura Bennett\n"
    "Hiring Manager\n"
    "Northfield Trading Company\n"
    "450 Harbor Street\n"
    "Seattle, WA 98101\n"
    "\n"
    "Subject: Application for the Position of Export Coordinator\n"
    "\n"
    "Dear Ms. Bennett,\n"
    "\n"
    "I am writing to apply for the position of Export Coordinator advertised on your company's website. "
    "With five years of experience in international logistics at a Tokyo trading firm, I believe I can "
    "contribute to your team from the first day.\n"
    "\n"
    "In my current role, I coordinate shipments between Japan and the United States, prepare customs "
    "documents, and negotiate freight rates with carriers. Last year I introduced a shared schedule for our "
    "suppliers that reduced late deliveries by thirty percent. I also work closely with our sales staff to "
    "answer customer questions quickly and accurately.\n"
    "\n"
    "I am fluent in Japanese and English, and I have a TOEIC score of 945. I enjoy solving problems under "
    "tight deadlines, and colleagues often say that I stay calm and organized when plans change. I am also "
    "at home with spreadsheets.\n"
    "\n"
    "Northfield's growing business with Asian partners is especially attractive to me. I would welcome the "
    "chance to help build strong relationships with your suppliers in Japan and to support your expansion "
    "in the region.\n"
    "\n"
    "I have enclosed my resume for your review. I would be grateful for the opportunity to discuss how my "
    "experience could benefit your company. I am available for an interview by video call at any time "
    "that is convenient for you.\n"
    "\n"
    "Thank you very much for your time and consideration.\n"
    "\n"
    "Sincerely,\n"
    "\n"
    "Akiko Tanaka\n");

double points(double millimetres)
{
    return millimetres * 72 / 25.4;
}

QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words as the PDF holds them, page by page and row by row.
QStringList wordsOf(const PdfText &pdf)
{
    QStringList words;
    for (const PdfRow &row : pdf.rows()) {
        for (const PdfWord &word : row.words)
            words << word.text;
    }
    return words;
}

std::unique_ptr<QPrinter> pdfPrinterOn(const QPageSize &paper, QPageLayout::Orientation orientation)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageLayout(QPageLayout(paper, orientation, QMarginsF(3.5, 3.5, 3.5, 3.5), QPageLayout::Millimeter));
    return printer;
}

// The rows of text one page holds, as the job works them out.
int rowsPerPage(const QPageSize &paper, double marginMm)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const double height = paper.size(QPageSize::Millimeter).height() - 2 * marginMm;
    const double units = height * printer.resolution() / 25.4;
    return int(units / QFontMetricsF(sendingFont(), &printer).lineSpacing());
}

struct Sending {
    explicit Sending(const QPageSize &paper = QPageSize(QPageSize::A4),
                     QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Printer = new PrinterSelection(pdfPrinterOn(paper, orientation), &form);
        pdf = dir.filePath(QStringLiteral("letter.pdf"));
    }

    // Print, with the PDF printer for sending chosen in the print dialog, or the plain one.
    PdfText print(const QString &letter, bool forSending = true)
    {
        form.Memo->setPlainText(letter);
        // The PDF dialog asks before it replaces a file.
        QFile::remove(pdf);
        ModalAnswerer answer;
        answer.then(press(QMessageBox::Ok))
            .then([forSending](QWidget *modal) {
                auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printers"));
                QVERIFY(printers);
                QCOMPARE(printers->itemText(printers->count() - 1), SendingPrinter);
                printers->setCurrentIndex(printers->count() - (forSending ? 1 : 2));
                modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            })
            .then(chooseFile(pdf));
        form.action(QStringLiteral("FilePrint"))->trigger();
        [&] { QVERIFY(answer.allAnswered()); }();
        PdfText text = readPdfText(pdf);
        if (!text.ok)
            qWarning("%s", qPrintable(text.error));
        return text;
    }

    TForm1 form;
    QTemporaryDir dir;
    QString pdf;
};

}

class TestSendingPdf : public QObject
{
    Q_OBJECT

private slots:
    void coverLetterOnOnePage();
    void marginsOfThePaper_data();
    void marginsOfThePaper();
    void closingKeepsTheLinesBeforeIt();
    void laterPagesAreNumbered();
    void titleFromTheFileName();
    void japaneseAndLongWords();
    void choiceIsKeptAndSharedWithSetup();
    void plainPdfKeepsTheFixedLayout();
    void shippedTemplatesCloseAsLettersDo_data();
    void shippedTemplatesCloseAsLettersDo();
};

// One page of A4, no header and no path, every word once and in order, the lines wrapped at the
// page's width, Liberation Serif embedded, the title from the subject line.
void TestSendingPdf::coverLetterOnOnePage()
{
    QVERIFY(wordsOf(CoverLetter).size() >= 260);
    Sending sending;
    const PdfText text = sending.print(CoverLetter);
    QVERIFY(text.ok);
    QCOMPARE(text.pages, 1);
    QCOMPARE(qRound(text.pageWidth), 595);
    QCOMPARE(wordsOf(text), wordsOf(CoverLetter));

    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.first().text, QStringLiteral("Akiko Tanaka"));
    double right = 0;
    for (const PdfRow &row : rows) {
        QVERIFY2(!row.text.contains(sending.dir.path()), qPrintable(row.text));
        QVERIFY2(row.xMin >= points(25) - 0.5 && row.xMax <= 595 - points(25) + 0.5, qPrintable(row.text));
        QVERIFY2(row.yMin >= points(25) - 1 && row.yMax <= 842 - points(25) + 0.5, qPrintable(row.text));
        right = std::max(right, row.xMax);
    }
    // Wrapped at the page's text width, not at the editor's.
    QVERIFY2(right > 595 - points(25) - 30, qPrintable(QString::number(right)));
    // The closing with the signature under it, the blank line between them kept.
    const int closing = int(std::find_if(rows.begin(), rows.end(), [](const PdfRow &row) {
                                return row.text == QLatin1String("Sincerely,");
                            }) - rows.begin());
    QCOMPARE(closing, int(rows.size()) - 2);
    QVERIFY(rows.last().yMin - rows.at(closing).yMin > 1.5 * (rows.last().yMax - rows.last().yMin));

    QCOMPARE(pdfInfoField(sending.pdf, QStringLiteral("Title")),
             QStringLiteral("Application for the Position of Export Coordinator"));
    QString error;
    const QString fonts = QString::fromUtf8(runPoppler(QStringLiteral("pdffonts"), {sending.pdf}, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(fonts.contains(QLatin1String("LiberationSerif")), qPrintable(fonts));
    const QStringList fontRows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fontRows.isEmpty());
    for (const QString &row : fontRows) {
        const QStringList columns = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type encoding emb sub uni object ID: "emb" is the fourth column from the end.
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QLatin1String("yes"), qPrintable(row));
    }
}

void TestSendingPdf::marginsOfThePaper_data()
{
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("margin");  // points
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << false << points(25);
    QTest::newRow("A4 landscape") << QPageSize(QPageSize::A4) << true << points(25);
    QTest::newRow("Letter") << QPageSize(QPageSize::Letter) << false << 72.0;
    QTest::newRow("A5") << QPageSize(QPageSize::A5) << false << points(25);
}

// The left and top edges of the text sit on the margins, and the text's right edge reaches close
// to the right margin without passing it.
void TestSendingPdf::marginsOfThePaper()
{
    QFETCH(QPageSize, paper);
    QFETCH(bool, landscape);
    QFETCH(double, margin);
    Sending sending(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QString line = QStringLiteral("Wide words fill the width of the page from one margin to the other. ").repeated(6);
    const PdfText text = sending.print(line + QStringLiteral("\n"));
    QVERIFY(text.ok);
    const QSizeF size = paper.size(QPageSize::Point);
    QCOMPARE(qRound(text.pageWidth), qRound(landscape ? size.height() : size.width()));
    const QList<PdfRow> rows = text.rows();
    QVERIFY(rows.size() >= 2);
    QVERIFY2(std::abs(rows.first().xMin - margin) < 1, qPrintable(QString::number(rows.first().xMin)));
    QVERIFY2(rows.first().yMin >= margin - 1 && rows.first().yMin < margin + 6, qPrintable(QString::number(rows.first().yMin)));
    for (const PdfRow &row : rows) {
        QVERIFY2(std::abs(row.xMin - margin) < 1, qPrintable(row.text));
        QVERIFY2(row.xMax <= text.pageWidth - margin + 0.5, qPrintable(row.text));
    }
    QVERIFY(rows.first().xMax > text.pageWidth - margin - 60);
    QCOMPARE(wordsOf(text), wordsOf(line));
}

// A letter whose closing and signature would fall onto page 2 alone: the two lines before the
// closing go with them.
void TestSendingPdf::closingKeepsTheLinesBeforeIt()
{
    const int rows = rowsPerPage(QPageSize(QPageSize::A4), 25);
    QVERIFY(rows > 10);
    // rows - 1 body lines and a blank fill page 1; "Sincerely,", a blank and the name follow.
    const QString letter = numberedLines(rows - 1) + QStringLiteral("\n\nSincerely,\n\nAkiko Tanaka\n");
    Sending sending;
    const PdfText text = sending.print(letter);
    QVERIFY(text.ok);
    QCOMPARE(text.pages, 2);
    QCOMPARE(wordsOf(text), wordsOf(letter) << QStringLiteral("2"));
    QStringList second;
    for (const PdfRow &row : text.rowsOnPage(2))
        second << row.text;
    QCOMPARE(second, (QStringList{QStringLiteral("L%1").arg(rows - 2, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("L%1").arg(rows - 1, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("Sincerely,"), QStringLiteral("Akiko Tanaka"), QStringLiteral("2")}));
}

// "2" and on at the foot of each page after the first, centred; a page does not start with a
// blank line.
void TestSendingPdf::laterPagesAreNumbered()
{
    const int rows = rowsPerPage(QPageSize(QPageSize::A4), 25);
    QString letter;
    for (int i = 1; i <= 2 * rows + 5; ++i)
        letter += (i % 4 == 0 ? QString() : QStringLiteral("Line%1").arg(i)) + QLatin1Char('\n');
    Sending sending;
    const PdfText text = sending.print(letter);
    QVERIFY(text.ok);
    QCOMPARE(text.pages, 3);
    for (int page = 1; page <= 3; ++page) {
        const QList<PdfRow> onPage = text.rowsOnPage(page);
        const PdfRow &last = onPage.constLast();
        if (page == 1) {
            QVERIFY2(last.yMax <= 842 - points(25) + 0.5, qPrintable(last.text));
            continue;
        }
        QCOMPARE(last.text, QString::number(page));
        QVERIFY(last.yMin > 842 - points(25));
        QVERIFY(std::abs((last.xMin + last.xMax) / 2 - 595 / 2.0) < 1);
        QVERIFY2(std::abs(onPage.first().yMin - text.rowsOnPage(1).first().yMin) < 0.5, qPrintable(onPage.first().text));
    }
    QStringList expected = wordsOf(letter);
    QStringList got = wordsOf(text);
    got.removeAll(QStringLiteral("2"));
    got.removeAll(QStringLiteral("3"));
    QCOMPARE(got, expected);
}

void TestSendingPdf::titleFromTheFileName()
{
    Sending sending;
    const QString saved = sending.dir.filePath(QStringLiteral("thanks to the Smiths.txt"));
    sending.form.Memo->setPlainText(QStringLiteral("Dear Mr. and Mrs. Smith,\n"));
    ModalAnswerer answer;
    answer.then(chooseFile(saved));
    sending.form.action(QStringLiteral("FileSaveAs"))->trigger();
    QVERIFY(answer.allAnswered());
    const PdfText text = sending.print(QStringLiteral("Dear Mr. and Mrs. Smith,\n"));
    QVERIFY(text.ok);
    QCOMPARE(pdfInfoField(sending.pdf, QStringLiteral("Title")), QStringLiteral("thanks to the Smiths"));
    QCOMPARE(text.rows().size(), 1);
}

// Japanese is drawn in a Japanese font and wraps between its characters; a word longer than the
// line is broken rather than run past the margin.
void TestSendingPdf::japaneseAndLongWords()
{
    Sending sending;
    const QString japanese = QStringLiteral("ホームステイでお世話になりました。").repeated(8);
    const QString longWord = QString(200, QLatin1Char('x'));
    const PdfText text = sending.print(japanese + QStringLiteral("\n\n") + longWord + QStringLiteral("\n"));
    QVERIFY(text.ok);
    QString joined;
    for (const PdfRow &row : text.rows()) {
        QVERIFY2(row.xMax <= 595 - points(25) + 0.5, qPrintable(row.text));
        joined += row.text;
    }
    QVERIFY(text.rows().size() >= 4);
    QCOMPARE(joined.remove(QLatin1Char(' ')), japanese + longWord);
}

// The PDF printer for sending stays chosen: the next print dialog and printer setup open on it,
// and a dismissed dialog keeps it; the plain PDF printer chosen in setup is what the print
// dialog then opens on.
void TestSendingPdf::choiceIsKeptAndSharedWithSetup()
{
    Sending sending;
    QVERIFY(sending.print(QStringLiteral("Dear Ann,\n")).ok);
    QVERIFY(sending.form.Printer->isForSending());
    QString shownInSetup, shownInPrint;
    ModalAnswerer first;
    first.then(press(QMessageBox::Ok)).then([&](QWidget *modal) {
        shownInPrint = modal->findChild<QComboBox *>(QStringLiteral("printers"))->currentText();
        qobject_cast<QDialog *>(modal)->reject();
    });
    sending.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(first.allAnswered());
    QCOMPARE(shownInPrint, SendingPrinter);
    QVERIFY(sending.form.Printer->isForSending());

    ModalAnswerer answer;
    answer.then([&](QWidget *modal) {
        shownInSetup = modal->findChild<QComboBox *>(QStringLiteral("printerName"))->currentText();
        auto *printers = modal->findChild<QComboBox *>(QStringLiteral("printerName"));
        printers->setCurrentIndex(printers->count() - 2);
        qobject_cast<QDialog *>(modal)->accept();
    });
    sending.form.action(QStringLiteral("FilePrintSetup"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(shownInSetup, SendingPrinter);
    QVERIFY(!sending.form.Printer->isForSending());
    QVERIFY(PrinterSelection::isPdfPrinter(sending.form.Printer->current()));

    ModalAnswerer again;
    again.then(press(QMessageBox::Ok)).then([&](QWidget *modal) {
        shownInPrint = modal->findChild<QComboBox *>(QStringLiteral("printers"))->currentText();
        qobject_cast<QDialog *>(modal)->reject();
    });
    sending.form.action(QStringLiteral("FilePrint"))->trigger();
    QVERIFY(again.allAnswered());
    QCOMPARE(shownInPrint, QStringLiteral("PDF ファイル"));
}

// After a PDF for sending, the plain PDF printer prints as before: the header with the path,
// the letter at the left edge of the printer's own printable area, in the editor's font.
void TestSendingPdf::plainPdfKeepsTheFixedLayout()
{
    Sending sending;
    QVERIFY(sending.print(CoverLetter).ok);
    const QString saved = sending.dir.filePath(QStringLiteral("cover.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(saved));
    sending.form.action(QStringLiteral("FileSaveAs"))->trigger();
    QVERIFY(answer.allAnswered());
    const PdfText text = sending.print(QStringLiteral("Dear Ms. Bennett,\n"), false);
    QVERIFY(text.ok);
    QVERIFY(!sending.form.Printer->isForSending());
    const QList<PdfRow> rows = text.rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().text, saved);
    QCOMPARE(rows.last().text, QStringLiteral("Dear Ms. Bennett,"));
    QVERIFY2(std::abs(rows.last().xMin - points(3.5)) < 2, qPrintable(QString::number(rows.last().xMin)));
    QString error;
    const QString fonts = QString::fromUtf8(runPoppler(QStringLiteral("pdffonts"), {sending.pdf}, &error));
    QVERIFY2(!fonts.contains(QLatin1String("LiberationSerif")), qPrintable(fonts));
}

void TestSendingPdf::shippedTemplatesCloseAsLettersDo_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : shippedFiles(AppDirs::templatesDir(), QStringLiteral("*.etemp")))
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

// The closing of every letter the program ships is found, so that the PDF for sending keeps it
// with its signature and the lines before it: below the body, with the signature under it.
void TestSendingPdf::shippedTemplatesCloseAsLettersDo()
{
    QFETCH(QString, file);
    std::array<jetemplate, TemplateLines> pairs;
    ReadLinePairs(file, pairs, &jetemplate::EngLine, &jetemplate::JapLine);
    QStringList lines;
    for (const jetemplate &pair : pairs)
        lines << LinePairs::text(pair.EngLine);
    // A document such as a statement of purpose greets nobody and has no closing.
    static const QRegularExpression greeting(QStringLiteral("^(Dear |To Whom |Hi |Hello )"));
    if (std::none_of(lines.begin(), lines.end(), [](const QString &line) { return greeting.match(line).hasMatch(); }))
        QSKIP("no salutation: not a letter");
    const int closing = SendingLayout::closingLine(lines);
    // A postscript and the enclosure line may follow the signature.
    static const QRegularExpression afterSignature(QStringLiteral("^(P\\.S\\.|Enc)"));
    int lastOfBody = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (wordsOf(lines.at(i)).size() > 8 && !afterSignature.match(lines.at(i)).hasMatch())
            lastOfBody = i;
    }
    QVERIFY2(closing > lastOfBody && lastOfBody > 0, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(std::any_of(lines.begin() + closing + 1, lines.end(), [](const QString &line) { return !line.trimmed().isEmpty(); }));
}

int main(int argc, char *argv[])
{
    // No print scheduler: the print dialog lists the PDF printers alone.
    qputenv("CUPS_SERVER", "/nonexistent/corvana-tests/cups.sock");
    QApplication app(argc, argv);
    TestSendingPdf test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sendingpdf.moc"
