/*
 * Checks that Japanese names and addresses pass the spelling check when the system's English
 * dictionaries are joined by the names list. The set-up step builds one dictionary set that the
 * later tests share, and a helper turns a line of text into the list of its marked words. A data
 * table and the shipped templates both go through that helper, while the names list itself is also
 * read as raw bytes to check its format. The set-up must succeed first, as the helper uses the
 * shared set without a null check.
 */
#include "document/spelling.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/hunspell.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Japanese names and addresses against the system's English dictionaries with our names list,
// without the program's other own words.
class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void addressesAccepted_data();
    void addressesAccepted();
    void namesListIsAHunspellDictionary();
    void templateAddressesAccepted();

private:
    QStringList marked(const QString &line);

    // Null until initTestCase() fills it. Qt Test runs that slot first and runs no test after it
    // has failed or skipped, so marked() can count on the pointer.
    std::unique_ptr<SpellDictionaries> m_dictionaries;
};

void TestNames::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so on a machine without this dictionary even
    // the names list's format goes unchecked.
    if (!QFileInfo::exists(SpellDictionaries::folder() + QStringLiteral("/en_US.dic")))
        QSKIP("no en_US Hunspell dictionary: install Debian's hunspell-en-us");
    const QString names = SpellDictionaries::namesDictionary();
    QVERIFY2(QFileInfo(names).isFile(), qPrintable(names));
    m_dictionaries = std::make_unique<SpellDictionaries>(SpellDictionaries::folder());
    QVERIFY(!m_dictionaries->isEmpty());
}

QStringList TestNames::marked(const QString &line)
{
    QStringList words;
    // Ranges are positions within the line, so the words come out as written there. In "apple-ku"
    // the marked range starts at 6 with length 2 and yields "ku".
    for (const WordRange &word : misspelledWords(line, [this](const QString &w) { return m_dictionaries->accepts(w); }))
        words << line.mid(word.start, word.length);
    return words;
}

void TestNames::addressesAccepted_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");

    // An empty list means that no word of the line may be marked.
    QTest::newRow("Tokyo ward") << "1-2-3 Shiba, Minato-ku, Tokyo 105-0014, Japan" << QStringList();
    QTest::newRow("building and ward") << "Shinjuku Park Tower 5F, 3-7-1 Nishi-Shinjuku, Shinjuku-ku" << QStringList();
    QTest::newRow("city and prefecture") << "2-5 Omotesando, Aoba-ku, Sendai-shi, Miyagi-ken 980-0811" << QStringList();
    QTest::newRow("designated city ward") << "4-1 Nakanoshima, Kita-ku, Osaka 530-0005" << QStringList();
    QTest::newRow("town") << "123 Sakura-machi, Kanazawa-shi, Ishikawa-ken" << QStringList();
    QTest::newRow("district and town") << "Karuizawa-machi, Kitasaku-gun, Nagano" << QStringList();
    QTest::newRow("Hokkaido") << "Chuo-ku, Sapporo, Hokkaido 060-0001" << QStringList();
    QTest::newRow("Kyoto ward") << "Higashiyama-ku, Kyoto-shi, Kyoto" << QStringList();
    QTest::newRow("Yokohama ward") << "Kohoku-ku, Yokohama, Kanagawa-ken 222-0033" << QStringList();
    QTest::newRow("cho") << "Nagata-cho 1-7, Chiyoda-ku" << QStringList();
    QTest::newRow("names") << "Dear Mr Takahashi, Ms Sato, Mrs Suzuki and Tanaka Yuko" << QStringList();
    QTest::newRow("given names") << "Hiroshi, Haruto, Yui, Sakura, Megumi and Kenji" << QStringList();
    QTest::newRow("possessive") << "Mr Watanabe's office in Shibuya" << QStringList();
    QTest::newRow("capitals") << "TOKYO, OSAKA" << QStringList();
    // An ending passes only behind a name that is known: "Minato-ku" above has nothing marked, but
    // one wrong letter in "Minatoo-ku" marks the name and the ending as two words.
    QTest::newRow("unknown name with an ending") << "Minatoo-ku, Tokoyo" << QStringList{"Minatoo", "ku", "Tokoyo"};
    // Here "apple" is itself accepted, yet the ending stays marked, so a correct English word
    // before the hyphen is not enough.
    QTest::newRow("ending after an English word") << "apple-ku" << QStringList{"ku"};
    QTest::newRow("endings alone") << "ku shi" << QStringList{"ku", "shi"};
}

void TestNames::addressesAccepted()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    // Comparing whole lists also fixes the order of the marked words and how often each occurs.
    QCOMPARE(marked(line), expected);
}

// Hunspell reads a dictionary whose first line is its word count and whose words are one a line.
void TestNames::namesListIsAHunspellDictionary()
{
    QFile file(SpellDictionaries::namesDictionary());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() > 600);
    // The split yields the count line, the words and an empty piece after the last line break. A
    // file "2\nAiko\nKenji\n" gives four pieces, and 4 - 2 is its count of 2.
    QCOMPARE(lines.first().toInt(), lines.size() - 2);
    QCOMPARE(lines.last(), QByteArray());
    // Plain capitalised words only: "Tokyo" matches, while "Tokyo/S" or "Nishi-Shinjuku" would
    // not, so compound names have to be covered by their parts.
    const QRegularExpression name(QStringLiteral("^[A-Z][a-z]+$"));
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        QVERIFY2(name.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
}

// The shipped templates' lines that look like a Japanese address (an ending joined by a hyphen,
// a postcode) or speak of Japan have no word marked.
void TestNames::templateAddressesAccepted()
{
    // The word boundaries keep longer words out: "-ku" matches in "Minato-ku" but not in
    // "Minato-kuma", and "Japan" does not match in "Japanese". Any three digits, a hyphen and four
    // digits count as a postcode, so a phone number such as 555-0123 gets its line checked too.
    const QRegularExpression address(
        QStringLiteral("-(ku|shi|cho|machi|gun|ken)\\b|\\b\\d{3}-\\d{4}\\b|\\bJapan\\b"));
    const QStringList templates = shippedFiles(AppDirs::templatesDir(), QStringLiteral("*.etemp"));
    QVERIFY(!templates.isEmpty());
    // The letters' made-up English names are the program's own words; the Japanese ones must
    // come from the names list.
    QFile ownWordsFile(QStringLiteral(":/data/spelling/words.txt"));
    QVERIFY(ownWordsFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList ownWords = QString::fromUtf8(ownWordsFile.readAll()).split(u'\n');
    int checked = 0;
    for (const QString &name : templates) {
        // Templates are CP932 text with CR LF line ends, so they are decoded before the split and
        // before any matching.
        const QStringList lines = Cp932::decode(readFileBytes(name)).split(QStringLiteral("\r\n"));
        for (const QString &line : lines) {
            if (address.match(line).hasMatch()) {
                QStringList words = marked(line);
                // The comparison is exact, case included: a word is excused only in the spelling
                // the program's own list has.
                words.removeIf([&ownWords](const QString &word) { return ownWords.contains(word); });
                QVERIFY2(words.isEmpty(), qPrintable(name + QStringLiteral(": ") + words.join(u' ')));
                ++checked;
            }
        }
    }
    // The letters that say where the writer lives must be among them, or this checks nothing.
    QVERIFY(checked > 0);
}

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
