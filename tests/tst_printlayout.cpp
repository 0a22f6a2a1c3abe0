/*
 * Table-driven checks of two pieces of print arithmetic: LetterPrintLayout, which turns a type
 * size and a device's figures into row heights and line positions, and SendingLayout, which
 * spreads rows over pages and finds a letter's closing, title and margins. Each table slot fills
 * rows of inputs and expected results, and the slot of the same name without "_data" fetches one
 * row at a time and compares. The helpers blankRows() and shown() translate between short strings
 * and the lists SendingLayout works with, so that a page break can be read straight from a table
 * row.
 */
#include "printing/letterprintlayout.h"
#include "printing/sendinglayout.h"

#include <QtTest>

#include <climits>
#include <stdexcept>

// Qt Test runs the private slots in the order declared. It finds a table by its name, the test's
// own name plus "_data", so the two must be renamed together.
class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void placements_data();
    void placements();
    void rowHeightOutOfRangeIsRefused();

    void sendingPages_data();
    void sendingPages();
    void sendingClosing_data();
    void sendingClosing();
    void sendingTitle_data();
    void sendingTitle();
    void sendingMargins_data();
    void sendingMargins();
};

namespace {

// Rows written as one character each: "x" text, "." blank, "K" the first row kept together.
QList<bool> blankRows(const QString &rows)
{
    QList<bool> blank;
    // Only "." makes a blank row; any other character counts as text.
    for (QChar row : rows)
        blank.append(row == QLatin1Char('.'));
    return blank;
}

// The placements as "page:row", "-" for a dropped row.
QString shown(const QList<SendingLayout::Placement> &placed)
{
    QStringList parts;
    // Page numbers start at 1, which leaves page 0 free to mark a row that is not printed. The row
    // number counts from 0 within its page.
    for (const SendingLayout::Placement &place : placed)
        parts << (place.page == 0 ? QStringLiteral("-") : QStringLiteral("%1:%2").arg(place.page).arg(place.row));
    return parts.join(QLatin1Char(' '));
}

}

void TestPrintLayout::figures_data()
{
    QTest::addColumn<int>("S");
    QTest::addColumn<int>("Y");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("h");
    // R is 64 bits wide because the last row below expects INT_MIN - 4, which an int cannot hold.
    // QTEST needs the column's type to be exactly that of the value tested, hence the qint64()
    // around the numbers.
    QTest::addColumn<qint64>("R");

    // The expected figures fit b = S * Y / 72 rounded to the nearest unit, h = 7 * b / 5 cut to a
    // whole number, and R = H / h - 4 with the quotient cut too. Here 12 * 600 / 72 = 100, 7 * 100
    // / 5 = 140, and 6600 / 140 gives 47, less 4 is 43.
    QTest::newRow("600 dpi letter paper") << 12 << 600 << 6600 << 5100 << 100 << 140 << qint64(43);
    QTest::newRow("203 dpi: 33.83 rounds up") << 12 << 203 << 2200 << 1700 << 34 << 47 << qint64(42);
    // 12 * 135 / 72 is exactly 22.5 and must give 23. Then 7 * 23 / 5 = 32.2 is cut to 32, so the
    // two steps round differently.
    QTest::newRow("135 dpi: a half rounds up") << 12 << 135 << 1500 << 1100 << 23 << 32 << qint64(42);
    QTest::newRow("300 dpi") << 12 << 300 << 3300 << 2550 << 50 << 70 << qint64(43);
    QTest::newRow("96 dpi") << 12 << 96 << 1056 << 816 << 16 << 22 << qint64(44);
    QTest::newRow("negative size: only its magnitude counts") << -12 << 135 << 1500 << 1100 << 23 << 32 << qint64(42);
    // S * Y is 10,000,000,000 here, so the product needs 64 bits although b and h both fit in an
    // int again.
    QTest::newRow("a product past 32 bits") << 1000000 << 10000 << 2000000000 << 1000 << 138888889 << 194444444
                                            << qint64(6);
    // No whole row of 140 fits into 100 units, so R is 0 - 4. A negative R is a valid result, and
    // the placement table below relies on it.
    QTest::newRow("page too short for any row") << 12 << 600 << 100 << 5100 << 100 << 140 << qint64(-4);
    QTest::newRow("one-unit rows on the lowest height") << 1 << 36 << INT_MIN << 100 << 1 << 1 << qint64(INT_MIN) - 4;
}

void TestPrintLayout::figures()
{
    QFETCH(int, S);
    QFETCH(int, Y);
    QFETCH(int, H);
    QFETCH(int, W);
    const LetterPrintLayout layout(S, Y, H, W);
    // QTEST compares with the column of that name in the current table row, so b, h and R need no
    // QFETCH.
    QTEST(layout.baseHeight(), "b");
    QTEST(layout.rowHeight(), "h");
    QTEST(layout.rowsPerPage(), "R");
    const QRect header = layout.headerRect();
    QCOMPARE(header.x(), 20);
    // The header takes the second row from the top, from h to 2h, and runs from x = 20 to the
    // right edge of the page.
    QCOMPARE(header.y(), layout.rowHeight());
    QCOMPARE(header.x() + header.width(), W);
    QCOMPARE(header.y() + header.height(), 2 * layout.rowHeight());
}

void TestPrintLayout::placements_data()
{
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("line");  // from 1, as a reader counts them
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("y");

    // 12 points at 600 dpi: h = 140; H = 6600 gives R = 43.
    QTest::newRow("line 1 in row 5") << 6600 << 1 << qint64(1) << qint64(700);
    QTest::newRow("line 2") << 6600 << 2 << qint64(1) << qint64(840);
    QTest::newRow("line 38, last of page 1, row 42") << 6600 << 38 << qint64(1) << qint64(5880);
    QTest::newRow("line 39 begins page 2 in row 4") << 6600 << 39 << qint64(2) << qint64(560);
    QTest::newRow("line 77, last of page 2") << 6600 << 77 << qint64(2) << qint64(5880);
    QTest::newRow("line 78 begins page 3") << 6600 << 78 << qint64(3) << qint64(560);
    // R = 5: page 1 holds the header only, every later page one line in row 4.
    QTest::newRow("R=5: line 1 on page 2") << 1260 << 1 << qint64(2) << qint64(560);
    QTest::newRow("R=5: line 3 on page 4") << 1260 << 3 << qint64(4) << qint64(560);
    // R = 6: one line on page 1, then two a page.
    QTest::newRow("R=6: line 1 in row 5") << 1400 << 1 << qint64(1) << qint64(700);
    QTest::newRow("R=6: line 2 on page 2") << 1400 << 2 << qint64(2) << qint64(560);
    QTest::newRow("R=6: line 3 in row 5 of page 2") << 1400 << 3 << qint64(2) << qint64(700);
    QTest::newRow("R=6: line 4 on page 3") << 1400 << 4 << qint64(3) << qint64(560);
    // R <= 4: no page break ever; the lines run on past the bottom.
    QTest::newRow("R=4: line 1 in row 5") << 1120 << 1 << qint64(1) << qint64(700);
    QTest::newRow("R=4: line 100 still on page 1") << 1120 << 100 << qint64(1) << qint64(104 * 140);
    QTest::newRow("R=-4: line 50 on page 1") << 100 << 50 << qint64(1) << qint64(54 * 140);
    // A page shorter than five rows and millions of lines: the top edges, and at the end the row
    // counter itself, pass 2^31.
    QTest::newRow("R=-4: line 20 million, past 2^31 units down") << 100 << 20000000 << qint64(1)
                                                                  << qint64(20000004) * 140;
    QTest::newRow("R=4: the last line an editor can count") << 1120 << INT_MAX << qint64(1)
                                                             << (qint64(INT_MAX) + 4) * 140;
    QTest::newRow("R=5: line 3 million on page 3000001") << 1260 << 3000000 << qint64(3000001) << qint64(560);
    // After the single line on page 1, 2147483646 lines remain, two to a page. They fill
    // 1073741823 pages, so the last line is the second one, in row 5, on page 1073741824.
    QTest::newRow("R=6: the last line an editor can count") << 1400 << INT_MAX << qint64(1073741824)
                                                             << qint64(700);
}

void TestPrintLayout::placements()
{
    QFETCH(int, H);
    QFETCH(int, line);
    const LetterPrintLayout layout(12, 600, H, 5100);
    // The table counts lines from 1, but place() takes an index from 0.
    const LetterPrintLayout::Placement placement = layout.place(line - 1);
    QTEST(placement.page, "page");
    QTEST(placement.y, "y");
    // The size and resolution are the same for the whole table, so h stays 140 whatever H is.
    QCOMPARE(placement.y, placement.row * 140);
    QVERIFY(placement.row >= 4);
}

// Below one device unit, or so tall that the header's bottom edge, 2h, leaves the device's
// coordinates.
void TestPrintLayout::rowHeightOutOfRangeIsRefused()
{
    // The first two give b = 0, the second because 35 / 72 is below a half. At 36 the quotient is
    // exactly a half and rounds up to 1, the smallest row height accepted.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(0, 600, 6600, 5100));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(1, 35, 6600, 5100));
    QCOMPARE(LetterPrintLayout(1, 36, 6600, 5100).rowHeight(), 1);
    // b = 1,000,000,000 and h = 1,400,000,000: 2h is past 2^31.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(1000000, 72000, 6600, 5100));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(INT_MAX, INT_MAX, INT_MAX, INT_MAX));
    // b = 500,000,000 and h = 700,000,000: the header still fits.
    const LetterPrintLayout tallest(500000, 72000, INT_MAX, 5100);
    QCOMPARE(tallest.rowHeight(), 700000000);
    // QRect::bottom() is y + height - 1, so 1 is added to get the edge itself, 2h.
    QCOMPARE(tallest.headerRect().bottom() + 1, 1400000000);
}

void TestPrintLayout::sendingPages_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("closingRow");
    QTest::addColumn<int>("perPage");
    // The first row of the block that should stay together at the end of the letter: the closing
    // row, or the last text row when closingRow is -1, and up to two text rows before it. Blank
    // rows are passed over in that count; -1 means there is no text.
    QTest::addColumn<int>("keepFrom");
    QTest::addColumn<QString>("placed");

    QTest::newRow("fits on one page") << "xx.xx.x" << 6 << 10 << 3 << "1:0 1:1 1:2 1:3 1:4 1:5 1:6";
    // Filling pages in turn would leave closing row 5 alone on page 2. The two text rows before it
    // are 3 and 2, so rows 2 to 5 move over together, the blank one included.
    QTest::newRow("closing alone would open page 2: two lines go with it")
        << "xxxx.x" << 5 << 5 << 2 << "1:0 1:1 2:0 2:1 2:2 2:3";
    // The closing in row 6 would still fit on page 1, but the signature in row 8 would not. The
    // block runs to the last row, so rows 3 to 8 move as one.
    QTest::newRow("closing and signature, blanks between")
        << "xxxxx.x.x" << 6 << 7 << 3 << "1:0 1:1 1:2 2:0 2:1 2:2 2:3 2:4 2:5";
    // The kept rows 2 to 5 are four, too many for a page of three, so they flow on. Blank row 3
    // would then open page 2 and is dropped, and row 4 takes its place at the top.
    QTest::newRow("a page does not start with a blank row") << "xxx.xx" << -1 << 3 << 2 << "1:0 1:1 1:2 - 2:0 2:1";
    QTest::newRow("no closing: the last line keeps two before it")
        << "xxxxxxx" << -1 << 5 << 4 << "1:0 1:1 1:2 1:3 2:0 2:1 2:2";
    QTest::newRow("kept rows longer than a page flow on") << "xxxxxxx" << 1 << 3 << 0 << "1:0 1:1 1:2 2:0 2:1 2:2 3:0";
    QTest::newRow("kept rows starting a page stay") << "xxxxxx" << 5 << 3 << 3 << "1:0 1:1 1:2 2:0 2:1 2:2";
    QTest::newRow("trailing blank rows are dropped") << "xx.." << 1 << 2 << 0 << "1:0 1:1 - -";
    QTest::newRow("blank rows on page 1 are kept") << "..xx" << -1 << 5 << 2 << "1:0 1:1 1:2 1:3";
    QTest::newRow("no text at all") << "..." << -1 << 2 << -1 << "- - -";
    QTest::newRow("one row to a page") << "xxx" << -1 << 1 << 0 << "1:0 2:0 3:0";
}

void TestPrintLayout::sendingPages()
{
    QFETCH(QString, rows);
    QFETCH(int, closingRow);
    QFETCH(int, perPage);
    QFETCH(int, keepFrom);
    const QList<bool> blank = blankRows(rows);
    // This runs first and ends the test on a mismatch, so paginate() is only tried with a keepFrom
    // that matched the table.
    QCOMPARE(SendingLayout::keepFrom(blank, closingRow), keepFrom);
    QTEST(shown(SendingLayout::paginate(blank, keepFrom, perPage)), "placed");
}

void TestPrintLayout::sendingClosing_data()
{
    QTest::addColumn<QStringList>("lines");
    // An index from 0 into lines, or -1 for none. The body below takes indexes 0 to 2, so what is
    // added to it starts at 3.
    QTest::addColumn<int>("closing");

    const QStringList body = {QStringLiteral("Dear Ms. Bennett,"), QString(), QStringLiteral("Thank you for your letter.")};
    QTest::newRow("Sincerely") << body + QStringList{QString(), "Sincerely,", QString(), "Akiko Tanaka"} << 4;
    QTest::newRow("British, with a title") << body + QStringList{"Yours faithfully,", "", "Akiko Tanaka", "Sales Manager",
                                                                 "Northfield Trading"} << 3;
    QTest::newRow("a closing without its comma") << body + QStringList{"Best regards", "Ken"} << 3;
    QTest::newRow("a postscript after the signature")
        << body + QStringList{"Kind regards,", "Ken", "", "P.S. See you in May."} << 3;
    QTest::newRow("a closing no list names") << body + QStringList{"Yours ever,", "Ken"} << 3;
    // The salutation ends in a comma and is short, much like a closing, but must not be taken for
    // one.
    QTest::newRow("the salutation is no closing") << QStringList{"Dear Ken,", "", "See you soon."} << -1;
    QTest::newRow("a Japanese letter") << QStringList{"拝啓", "お元気ですか。", "敬具"} << 2;
    QTest::newRow("no closing") << body << -1;
    QTest::newRow("empty") << QStringList() << -1;
}

void TestPrintLayout::sendingClosing()
{
    QFETCH(QStringList, lines);
    QTEST(SendingLayout::closingLine(lines), "closing");
}

void TestPrintLayout::sendingTitle_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("title");

    const QString saved = QStringLiteral("/home/akiko/letters/cover letter.txt");
    QTest::newRow("subject line") << QStringList{"Dear Sir,", "Subject: Order No. 1452"} << saved << "Order No. 1452";
    QTest::newRow("Re line, any case") << QStringList{"RE:  Your visit in May "} << saved << "Your visit in May";
    // The Japanese label is followed by a full-width colon, which has to end the label just as the
    // ASCII one does.
    QTest::newRow("Japanese subject") << QStringList{"件名：見積もりのお願い"} << QString() << "見積もりのお願い";
    QTest::newRow("empty subject: the file name") << QStringList{"Subject:"} << saved << "cover letter";
    QTest::newRow("no subject: the file name") << QStringList{"Dear Sir,"} << saved << "cover letter";
    // Both words begin with "Re", but no colon follows directly, so neither line is a subject.
    // With no file name to fall back on, the title stays empty.
    QTest::newRow("a word that only starts like one") << QStringList{"Regarding: none", "Research: x"} << QString() << "";
    QTest::newRow("never saved, no subject") << QStringList{"Dear Sir,"} << QString() << "";
}

void TestPrintLayout::sendingTitle()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, document);
    QTEST(SendingLayout::titleOf(lines, document), "title");
}

void TestPrintLayout::sendingMargins_data()
{
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<double>("mm");
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << 25.0;
    QTest::newRow("B5") << QPageSize(QPageSize::JisB5) << 25.0;
    // 25.4 mm is exactly one inch, the margin for the North American sizes; the metric ones get a
    // round 25 mm.
    QTest::newRow("Letter") << QPageSize(QPageSize::Letter) << 25.4;
    QTest::newRow("Legal") << QPageSize(QPageSize::Legal) << 25.4;
}

void TestPrintLayout::sendingMargins()
{
    QFETCH(QPageSize, paper);
    QFETCH(double, mm);
    QCOMPARE(SendingLayout::marginsMm(paper), QMarginsF(mm, mm, mm, mm));
}

// This main() creates no application object, so what is tested here must work without one.
QTEST_APPLESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
