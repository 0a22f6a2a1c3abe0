/*
 * Checks how characters that a letter file cannot hold are replaced by ones it can.
 * LetterFile::canSave() is the measure throughout: a character that needs a form must fail it, and
 * each character of the form must pass it. The tests go from the form of a single character,
 * through the table of special cases, to whole texts, where such characters are first listed with
 * their lines and then replaced in runs.
 */
#include "document/letterfile.h"
#include "document/nearestforms.h"

#include <QSet>
#include <QTest>

class TestNearestForms : public QObject
{
    Q_OBJECT

private slots:
    void nearestForm_data();
    void nearestForm();
    void tableHoldsOnlyWhatIsNeeded();
    void unsavableListsEachOnceWithItsLine();
    void replacementsJoinNeighbours();
};

void TestNearestForms::nearestForm_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("form");
    QTest::newRow("e acute") << QStringLiteral("\u00e9") << QStringLiteral("e");
    QTest::newRow("E acute") << QStringLiteral("\u00c9") << QStringLiteral("E");
    QTest::newRow("u umlaut") << QStringLiteral("\u00fc") << QStringLiteral("u");
    QTest::newRow("n tilde") << QStringLiteral("\u00f1") << QStringLiteral("n");
    QTest::newRow("c cedilla") << QStringLiteral("\u00e7") << QStringLiteral("c");
    // U+1EC7 decomposes into "e" and two combining marks, so both marks have to go, not just one.
    QTest::newRow("Vietnamese e, two accents") << QStringLiteral("\u1ec7") << QStringLiteral("e");
    QTest::newRow("Greek alpha with tonos keeps its letter") << QStringLiteral("\u03ac") << QStringLiteral("\u03b1");
    // The sharp s has no canonical decomposition, so dropping accents cannot help it; its form
    // also shows that one character may become several.
    QTest::newRow("sharp s") << QStringLiteral("\u00df") << QStringLiteral("ss");
    QTest::newRow("o slash") << QStringLiteral("\u00f8") << QStringLiteral("o");
    QTest::newRow("ae") << QStringLiteral("\u00e6") << QStringLiteral("ae");
    QTest::newRow("euro") << QStringLiteral("\u20ac") << QStringLiteral("EUR");
    QTest::newRow("en dash") << QStringLiteral("\u2013") << QStringLiteral("-");
    QTest::newRow("bullet") << QStringLiteral("\u2022") << QStringLiteral("\u30fb");
    QTest::newRow("no-break space") << QStringLiteral("\u00a0") << QStringLiteral(" ");
    QTest::newRow("narrow no-break space") << QStringLiteral("\u202f") << QStringLiteral(" ");
    // An empty form means the character is removed and nothing takes its place.
    QTest::newRow("zero-width space dropped") << QStringLiteral("\u200b") << QString();
    QTest::newRow("soft hyphen dropped") << QStringLiteral("\u00ad") << QString();
    QTest::newRow("lone combining accent dropped") << QStringLiteral("\u0301") << QString();
    QTest::newRow("trade mark") << QStringLiteral("\u2122") << QStringLiteral("(TM)");
    QTest::newRow("broken bar") << QStringLiteral("\u00a6") << QStringLiteral("|");
    QTest::newRow("fi ligature") << QStringLiteral("\ufb01") << QStringLiteral("fi");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QStringLiteral("?");
    // This syllable does have a canonical decomposition, into three jamo, but the expected form is
    // still the question mark used for characters without a nearer form.
    QTest::newRow("hangul") << QStringLiteral("\ud55c") << QStringLiteral("?");
    QTest::newRow("Thai") << QStringLiteral("\u0e01") << QStringLiteral("?");
}

void TestNearestForms::nearestForm()
{
    QFETCH(QString, character);
    QFETCH(QString, form);
    // Counted in code points, because the emoji row is one character but two UTF-16 units; the
    // size check below also guards code[0].
    const QList<uint> code = character.toUcs4();
    QCOMPARE(code.size(), 1);
    // A row whose character could be saved as it is would be a mistake in the table above.
    QVERIFY(!LetterFile::canSave(code[0]));
    QCOMPARE(NearestForms::nearestForm(code[0]), form);
    // An empty form passes here, as there is nothing to save.
    for (const char32_t c : form.toUcs4())
        QVERIFY(LetterFile::canSave(c));
}

// Every entry stands for a character the file cannot hold, by a form it can; and the accent rule
// would not already give that form.
void TestNearestForms::tableHoldsOnlyWhatIsNeeded()
{
    QSet<char32_t> seen;
    for (const auto &[character, form] : NearestForms::table()) {
        const QString name = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0'));
        QVERIFY2(!seen.contains(character), qPrintable(name + " twice"));
        seen.insert(character);
        QVERIFY2(!LetterFile::canSave(character), qPrintable(name + " can be saved as it is"));
        for (const char32_t c : form.toUcs4())
            QVERIFY2(LetterFile::canSave(c), qPrintable(name + "'s form cannot be saved"));
        // Form D splits an accented letter: U+00E9 becomes "e" and U+0301, size 2, and so needs no
        // entry, while the sharp s stays at size 1 and does. The size is in UTF-16 units, so a
        // character above U+FFFF would fail as well.
        const QString decomposed = QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_D);
        QVERIFY2(decomposed.size() <= 1, qPrintable(name + " needs no entry"));
    }
}

void TestNearestForms::unsavableListsEachOnceWithItsLine()
{
    // The yen sign, curly quotes and the em dash are saved as they are; so is Japanese.
    const QString text = QStringLiteral("Caf\u00e9 \u00a5100 \u201cok\u201d \u2014 \u65e5\u672c\n"
                                        "Jos\u00e9 M\u00fcller\n\n"
                                        "\u20ac5 \u2013 \u2022\u00a0\U0001F600\u00e9");
    const NearestForms::Found all = NearestForms::unsavable(text, 10);
    QCOMPARE(all.distinct, 7);
    const QList<std::pair<char32_t, qsizetype>> expected = {
        {0x00E9, 1}, {0x00FC, 2}, {0x20AC, 4}, {0x2013, 4}, {0x2022, 4}, {0x00A0, 4}, {0x1F600, 4}};
    QCOMPARE(all.first.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(all.first[i].character, expected[i].first);
        QCOMPARE(all.first[i].line, expected[i].second);
    }

    // The limit shortens the list but not the count, so a caller can still tell how many
    // characters were left out.
    const NearestForms::Found some = NearestForms::unsavable(text, 3);
    QCOMPARE(some.distinct, 7);
    QCOMPARE(some.first.size(), 3);
    QCOMPARE(some.first[2].line, 4);

    QCOMPARE(NearestForms::unsavable(QStringLiteral("Dear \u00a5 \u203e \u65e5"), 10).distinct, 0);
}

void TestNearestForms::replacementsJoinNeighbours()
{
    const QString text = QStringLiteral("Caf\u00e9\u00a0\u20ac\nx\U0001F600y\u0301 ") + QChar(0xD800) + u'z';
    QString mended = text;
    const QList<NearestForms::Replacement> runs = NearestForms::replacements(text);
    // Six characters need replacing, but the acute e, no-break space and euro are neighbours and
    // share one run, "e EUR". The emoji, the combining accent and the lone surrogate make the
    // other three.
    QCOMPARE(runs.size(), 4);
    // Back to front, since positions refer to the unchanged text. The first run turns three units
    // into five, so applying it first would shift each later position by two.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run)
        mended.replace(run->at, run->length, run->by);
    QCOMPARE(mended, QStringLiteral("Cafe EUR\nx?y ?z"));
    // After one pass nothing unsavable may remain, so the forms themselves never need a second
    // replacement here.
    QCOMPARE(NearestForms::unsavable(mended, 10).distinct, 0);
}

QTEST_GUILESS_MAIN(TestNearestForms)
#include "tst_nearestforms.moc"
