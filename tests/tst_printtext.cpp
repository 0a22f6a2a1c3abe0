/*
 * Checks how PrintText::cutToCp932Bytes shortens text to a byte budget without cutting a character
 * in half. A table of rows supplies text, limit and expected prefix, and one test body runs once
 * per row. Limits count code page bytes, not QChars, so a result may end below its limit.
 */
#include "printing/printtext.h"

#include <QtTest>

class TestPrintText : public QObject
{
    Q_OBJECT

private slots:
    void cutToCp932Bytes_data();
    void cutToCp932Bytes();
};

void TestPrintText::cutToCp932Bytes_data()
{
    // Column names and types must match the QFETCH calls in the test body, which look them up at
    // run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    const QString title = QStringLiteral("Corvana - /home/user/letters/thanks.txt");
    QTest::newRow("short title whole") << QStringLiteral("Corvana - a.txt") << 31 << QStringLiteral("Corvana - a.txt");
    QTest::newRow("exactly 31") << title.left(31) << 31 << title.left(31);
    QTest::newRow("long title to 31") << title << 31 << title.left(31);
    QTest::newRow("empty") << QString() << 31 << QString();
    // "Corvana - " is 10 bytes; each kanji two, each half-width katakana one.
    QTest::newRow("kanji ends on byte 31") << QStringLiteral("Corvana - x日本語の手紙です。御礼状.txt") << 31
                                           << QStringLiteral("Corvana - x日本語の手紙です。御");
    // Ten ASCII bytes and ten two-byte characters make 30; the next kanji needs bytes 31 and 32,
    // so it is dropped whole.
    QTest::newRow("kanji would straddle byte 31") << QStringLiteral("Corvana - 日本語の手紙です。御礼状.txt") << 31
                                                  << QStringLiteral("Corvana - 日本語の手紙です。御");
    // The voicing marks are characters of their own here: 10 + 21 = 31 bytes.
    QTest::newRow("half-width katakana one byte each") << QStringLiteral("Corvana - ｺﾝﾋﾟｭｰﾀｰｿﾌﾄｳｪｱｶﾀﾛｸﾞｶﾞｲﾄﾞ") << 31
                                                       << QStringLiteral("Corvana - ｺﾝﾋﾟｭｰﾀｰｿﾌﾄｳｪｱｶﾀﾛｸﾞｶﾞ");
    QTest::newRow("a character the code page lacks counts one") << QStringLiteral("ab\u00e9cd") << 3
                                                                << QStringLiteral("ab\u00e9");
    QTest::newRow("a surrogate pair is never split") << QStringLiteral("abc\U0001F600d") << 3 << QStringLiteral("abc");
    // The pair is two QChars but costs one byte: 2 + 1 = 3.
    QTest::newRow("a surrogate pair kept whole") << QStringLiteral("ab\U0001F600d") << 3
                                                 << QStringLiteral("ab\U0001F600");
    QTest::newRow("line of 5000 ASCII to 4096") << QString(5000, QLatin1Char('a')) << 4096
                                                << QString(4096, QLatin1Char('a'));
    QTest::newRow("line of 3000 kanji to 2048") << QString(3000, QChar(0x6F22)) << 4096 << QString(2048, QChar(0x6F22));
    // 1 + 2047 * 2 = 4095, and the byte left cannot hold another kanji.
    QTest::newRow("odd byte left over after a kanji")
        << QString(QLatin1Char('a')) + QString(3000, QChar(0x6F22)) << 4096
        << QString(QLatin1Char('a')) + QString(2047, QChar(0x6F22));
}

void TestPrintText::cutToCp932Bytes()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QTEST(PrintText::cutToCp932Bytes(text, maxBytes), "expected");
}

QTEST_APPLESS_MAIN(TestPrintText)
#include "tst_printtext.moc"
