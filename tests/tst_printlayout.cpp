#include "printing/letterprintlayout.h"

#include <QtTest>

#include <stdexcept>

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void placements_data();
    void placements();
    void rowsAgreeWithPlacements_data();
    void rowsAgreeWithPlacements();
    void rowHeightBelowOneIsRefused();
};

void TestPrintLayout::figures_data()
{
    QTest::addColumn<int>("S");
    QTest::addColumn<int>("Y");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("R");

    QTest::newRow("600 dpi letter paper") << 12 << 600 << 6600 << 5100 << 100 << 140 << 43;
    QTest::newRow("203 dpi: 33.83 rounds up") << 12 << 203 << 2200 << 1700 << 34 << 47 << 42;
    QTest::newRow("135 dpi: a half rounds up") << 12 << 135 << 1500 << 1100 << 23 << 32 << 42;
    QTest::newRow("300 dpi") << 12 << 300 << 3300 << 2550 << 50 << 70 << 43;
    QTest::newRow("96 dpi") << 12 << 96 << 1056 << 816 << 16 << 22 << 44;
    QTest::newRow("negative size: only its magnitude counts") << -12 << 135 << 1500 << 1100 << 23 << 32 << 42;
    QTest::newRow("a product past 32 bits") << 1000000 << 10000 << 2000000000 << 1000 << 138888889 << 194444444 << 6;
    QTest::newRow("page too short for any row") << 12 << 600 << 100 << 5100 << 100 << 140 << -4;
}

void TestPrintLayout::figures()
{
    QFETCH(int, S);
    QFETCH(int, Y);
    QFETCH(int, H);
    QFETCH(int, W);
    const LetterPrintLayout layout(S, Y, H, W);
    QTEST(layout.baseHeight(), "b");
    QTEST(layout.rowHeight(), "h");
    QTEST(layout.rowsPerPage(), "R");
    const QRect header = layout.headerRect();
    QCOMPARE(header.x(), 20);
    QCOMPARE(header.y(), layout.rowHeight());
    QCOMPARE(header.x() + header.width(), W);
    QCOMPARE(header.y() + header.height(), 2 * layout.rowHeight());
}

void TestPrintLayout::placements_data()
{
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("line");  // from 1, as a reader counts them
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("y");

    // 12 points at 600 dpi: h = 140; H = 6600 gives R = 43.
    QTest::newRow("line 1 in row 5") << 6600 << 1 << 1 << 700;
    QTest::newRow("line 2") << 6600 << 2 << 1 << 840;
    QTest::newRow("line 38, last of page 1, row 42") << 6600 << 38 << 1 << 5880;
    QTest::newRow("line 39 begins page 2 in row 4") << 6600 << 39 << 2 << 560;
    QTest::newRow("line 77, last of page 2") << 6600 << 77 << 2 << 5880;
    QTest::newRow("line 78 begins page 3") << 6600 << 78 << 3 << 560;
    // R = 5: page 1 holds the header only, every later page one line in row 4.
    QTest::newRow("R=5: line 1 on page 2") << 1260 << 1 << 2 << 560;
    QTest::newRow("R=5: line 3 on page 4") << 1260 << 3 << 4 << 560;
    // R = 6: one line on page 1, then two a page.
    QTest::newRow("R=6: line 1 in row 5") << 1400 << 1 << 1 << 700;
    QTest::newRow("R=6: line 2 on page 2") << 1400 << 2 << 2 << 560;
    QTest::newRow("R=6: line 3 in row 5 of page 2") << 1400 << 3 << 2 << 700;
    QTest::newRow("R=6: line 4 on page 3") << 1400 << 4 << 3 << 560;
    // R <= 4: no page break ever; the lines run on past the bottom.
    QTest::newRow("R=4: line 1 in row 5") << 1120 << 1 << 1 << 700;
    QTest::newRow("R=4: line 100 still on page 1") << 1120 << 100 << 1 << 104 * 140;
    QTest::newRow("R=-4: line 50 on page 1") << 100 << 50 << 1 << 54 * 140;
}

void TestPrintLayout::placements()
{
    QFETCH(int, H);
    QFETCH(int, line);
    const LetterPrintLayout layout(12, 600, H, 5100);
    const LetterPrintLayout::Placement placement = layout.place(line - 1);
    QTEST(placement.page, "page");
    QTEST(placement.y, "y");
    QCOMPARE(placement.y, placement.row * 140);
}

void TestPrintLayout::rowsAgreeWithPlacements_data()
{
    QTest::addColumn<int>("H");
    for (int H : {100, 1120, 1260, 1400, 1540, 2000, 6600})
        QTest::addRow("H=%d", H) << H;
}

// The print loop's row counter and the closed form must put every line in the same place.
void TestPrintLayout::rowsAgreeWithPlacements()
{
    QFETCH(int, H);
    const LetterPrintLayout layout(12, 600, H, 5100);
    LetterPrintLayout::Rows rows(layout);
    int page = 1;
    for (int j = 0; j < 500; ++j) {
        const LetterPrintLayout::Rows::Step step = rows.next();
        if (step.newPage)
            ++page;
        const LetterPrintLayout::Placement expected = layout.place(j);
        QCOMPARE(page, expected.page);
        QCOMPARE(step.y, expected.y);
    }
}

void TestPrintLayout::rowHeightBelowOneIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(0, 600, 6600, 5100));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LetterPrintLayout(1, 35, 6600, 5100));
    QCOMPARE(LetterPrintLayout(1, 36, 6600, 5100).rowHeight(), 1);
}

QTEST_APPLESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
