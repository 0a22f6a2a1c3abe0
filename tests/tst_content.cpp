#include "app/form1.h"
#include "datafiles/linepairs.h"
#include "datafiles/phrases.h"
#include "datafiles/templates.h"
#include "document/spelling.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/hunspell.h"
#include "testutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What only the program itself can say about the templates and dictionaries it ships: its reader
// gives back every line as it was written, its spelling checker takes every word for the letter's
// country, and every heading fits the phrase list in the window's own font. The conventions that
// need no program (dates, closings, spellings of one country) are tools/check_content.py's.
class TestContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readAsWritten_data();
    void readAsWritten();
    void spelling_data();
    void spelling();
    void spellingFaults_data();
    void spellingFaults();
    void headingsFit_data();
    void headingsFit();
    void cutHeadingFound();

private:
    enum Country { American, British, Either };
    std::unique_ptr<TForm1> makeForm(const QString &folder);
    QStringList rejectedWords(const QString &file);
    QStringList cutHeadings(const QString &file);
    LetterSpelling *checker(Country country) const;

    QTemporaryDir m_dir;
    QString m_systemFolder;
    std::unique_ptr<TForm1> m_either;
    std::unique_ptr<TForm1> m_american;
    std::unique_ptr<TForm1> m_british;
};

namespace {

// A shipped file and its source: the build tree's file, and the UTF-8 file it was made from.
void addShippedFiles(const QString &kind, const QString &folder, const QString &pattern)
{
    const QDir built(folder);
    const QStringList files = shippedFiles(built.path(), pattern);
    QVERIFY2(!files.isEmpty(), qPrintable(built.path()));
    for (const QString &file : files) {
        const QString relative = built.relativeFilePath(file);
        QTest::newRow(qPrintable(relative))
            << file << QStringLiteral(CORVANA_SOURCE_DATA "/%1/%2.txt").arg(kind, relative);
    }
}

QStringList sourceLines(const QString &path)
{
    QString text = QString::fromUtf8(readFileBytes(path));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

template <typename Entry, std::size_t N>
QStringList readBack(const QString &path, QByteArray Entry::*first, QByteArray Entry::*second)
{
    std::array<Entry, N> table;
    ReadLinePairs(path, table, first, second);
    QStringList lines;
    for (const Entry &entry : table)
        lines << Cp932::decode(entry.*first) << Cp932::decode(entry.*second);
    return lines;
}

}

void TestContent::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_systemFolder = SpellDictionaries::folder();
    // One folder for each country's dictionary alone, beside the system's, which holds both.
    for (const char *language : {"en_US", "en_GB"}) {
        const QString folder = m_dir.filePath(QString::fromLatin1(language));
        QVERIFY(QDir().mkpath(folder));
        for (const char *extension : {".aff", ".dic"}) {
            const QString name = QString::fromLatin1(language) + QString::fromLatin1(extension);
            QVERIFY2(QFile::link(m_systemFolder + QLatin1Char('/') + name, folder + QLatin1Char('/') + name),
                     qPrintable(m_systemFolder + QLatin1Char('/') + name));
        }
    }
    m_either = makeForm(m_systemFolder);
    m_american = makeForm(m_dir.filePath(QStringLiteral("en_US")));
    m_british = makeForm(m_dir.filePath(QStringLiteral("en_GB")));
    QVERIFY(m_either && m_american && m_british);
    // Each knows its own country's spelling only.
    QVERIFY(m_american->Spelling->accepts(QStringLiteral("color")));
    QVERIFY(!m_american->Spelling->accepts(QStringLiteral("colour")));
    QVERIFY(m_british->Spelling->accepts(QStringLiteral("colour")));
    QVERIFY(!m_british->Spelling->accepts(QStringLiteral("color")));
}

void TestContent::cleanupTestCase()
{
    SpellDictionaries::setFolder(m_systemFolder);
}

// A shown window whose spelling checker has read the dictionaries of `folder`.
std::unique_ptr<TForm1> TestContent::makeForm(const QString &folder)
{
    SpellDictionaries::setFolder(folder);
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    const bool loaded = QTest::qWaitFor([&form] { return form->Spelling->isLoaded(); }, 60000);
    SpellDictionaries::setFolder(m_systemFolder);
    if (!loaded || !form->Spelling->isChecking())
        return nullptr;
    return form;
}

LetterSpelling *TestContent::checker(Country country) const
{
    switch (country) {
    case American:
        return m_american->Spelling;
    case British:
        return m_british->Spelling;
    case Either:
        break;
    }
    return m_either->Spelling;
}

void TestContent::readAsWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    addShippedFiles(QStringLiteral("templates"), AppDirs::templatesDir(), QStringLiteral("*.etemp"));
    addShippedFiles(QStringLiteral("dictionaries"), AppDirs::dictionariesDir(), QStringLiteral("*.edic"));
}

// The program's own reader, on the file the build made, gives back every line of the source.
void TestContent::readAsWritten()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    const QStringList expected = sourceLines(source);
    const QStringList read = file.endsWith(QLatin1String(".etemp"))
        ? readBack<jetemplate, TemplateLines>(file, &jetemplate::EngLine, &jetemplate::JapLine)
        : readBack<Phraserecord, PhraseEntries>(file, &Phraserecord::Heading, &Phraserecord::Phrase);
    QCOMPARE(read, expected);
    for (const QString &line : read) {
        for (const QChar c : line)
            QVERIFY2(!Cp932::isEscape(c.unicode()), qPrintable(line));
    }
}

// The words of a template for its country's dictionary; a dictionary's phrases for the country
// their heading names, or either. Each rejected word as "line: word".
QStringList TestContent::rejectedWords(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const bool dictionary = name.endsWith(QLatin1String(".edic"));
    Country country = Either;
    if (name.contains(QStringLiteral("（米国式）")))
        country = American;
    else if (name.contains(QStringLiteral("（英国式）")))
        country = British;
    const QStringList lines = Cp932::decode(readFileBytes(file)).split(QStringLiteral("\r\n"));
    QStringList rejected;
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString &line = lines[number];
        if (dictionary && number % 2 == 0) {
            country = line.contains(QStringLiteral("（米）")) ? American
                : line.contains(QStringLiteral("（英）"))   ? British
                                                             : Either;
        }
        LetterSpelling *spelling = checker(country);
        const auto accept = [spelling](const QString &word) { return spelling->accepts(word); };
        for (const WordRange &word : misspelledWords(line, accept))
            rejected << QStringLiteral("%1: %2").arg(number + 1).arg(line.mid(word.start, word.length));
    }
    return rejected;
}

void TestContent::spelling_data()
{
    QTest::addColumn<QString>("file");
    const QDir templates(AppDirs::templatesDir());
    for (const QString &file : shippedFiles(templates.path(), QStringLiteral("*.etemp")))
        QTest::newRow(qPrintable(templates.relativeFilePath(file))) << file;
    const QDir dictionaries(AppDirs::dictionariesDir());
    for (const QString &file : shippedFiles(dictionaries.path(), QStringLiteral("*.edic")))
        QTest::newRow(qPrintable(dictionaries.relativeFilePath(file))) << file;
}

void TestContent::spelling()
{
    QFETCH(QString, file);
    const QStringList rejected = rejectedWords(file);
    QVERIFY2(rejected.isEmpty(), qPrintable(rejected.join(QStringLiteral("\n"))));
}

void TestContent::spellingFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rejected");

    const QString us = QStringLiteral("注文（米国式）.etemp");
    const QString uk = QStringLiteral("注文（英国式）.etemp");
    const QString phrases = QStringLiteral("基本.edic");
    QTest::newRow("American letter") << us << QStringList{"The color of the center chair.", "中央の椅子の色。"}
                                     << QStringList();
    QTest::newRow("British spelling in an American letter")
        << us << QStringList{"The colour of the center chair.", "中央の椅子の色。"} << QStringList{"1: colour"};
    QTest::newRow("American spelling in a British letter")
        << uk << QStringList{"The colour of the center chair.", "中央の椅子の色。"} << QStringList{"1: center"};
    QTest::newRow("misspelt") << uk << QStringList{"We recieve it.", "受け取ります。"} << QStringList{"1: recieve"};
    QTest::newRow("phrases for either country")
        << phrases << QStringList{"色 (Colour)", "Color or colour, centre or center."} << QStringList();
    QTest::newRow("phrase marked British")
        << phrases << QStringList{"色（英） (Colour)", "Which color?", "色（米） (Color)", "Which colour?"}
        << QStringList{"2: color", "4: colour"};
    QTest::newRow("misspelt heading") << phrases << QStringList{"色 (Colur)", "Which colour?"}
                                      << QStringList{"1: Colur"};
}

// Each country's words are taken only in that country's letters and phrases.
void TestContent::spellingFaults()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rejected);
    const QString file = m_dir.filePath(name);
    writeFileBytes(file, sjis(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QCOMPARE(rejectedWords(file), rejected);
}

// The headings of a dictionary, loaded as the user loads it, that the list cannot show whole.
QStringList TestContent::cutHeadings(const QString &file)
{
    TForm1 &form = *m_either;
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    QTest::mouseClick(form.ButtonLoadDic, Qt::LeftButton);
    if (!answer.allAnswered())
        return {QStringLiteral("<not loaded>")};
    QListWidget *list = form.ListBoxEng;
    // Fifty items never fit the list's height: the scroll bar takes its share of the width.
    if (!QTest::qWaitFor([list] { return list->verticalScrollBar()->isVisible(); }))
        return {QStringLiteral("<no scroll bar>")};
    // The style keeps a margin on either side of an item's text, and elides what passes it.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int room = list->viewport()->width() - 2 * margin;
    const QFontMetrics metrics(list->font());
    QStringList cut;
    for (int row = 0; row < list->count(); ++row) {
        const QString heading = list->item(row)->text();
        if (metrics.horizontalAdvance(heading) > room)
            cut << heading;
    }
    return cut;
}

void TestContent::headingsFit_data()
{
    QTest::addColumn<QString>("file");
    const QDir shipped(AppDirs::dictionariesDir());
    for (const QString &file : shippedFiles(shipped.path(), QStringLiteral("*.edic")))
        QTest::newRow(qPrintable(shipped.relativeFilePath(file))) << file;
}

void TestContent::headingsFit()
{
    QFETCH(QString, file);
    const QStringList cut = cutHeadings(file);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

// The heading that was cut off in the list before, found again; a short one passes.
void TestContent::cutHeadingFound()
{
    const QString cut = QStringLiteral("結語：Dear Sir or Madamで始めた手紙の結び（英国式） (Yours faithfully)");
    const QString whole = QStringLiteral("結語：宛名が分からないとき（英） (Yours faithfully)");
    QStringList lines;
    for (int k = 0; k < PhraseEntries; ++k)
        lines << (k == 0 ? whole : k == 1 ? cut : QStringLiteral("見出し%1").arg(k)) << QStringLiteral("Phrase");
    const QString file = m_dir.filePath(QStringLiteral("cut.edic"));
    writeFileBytes(file, sjis(lines.join(QStringLiteral("\r\n"))));
    QCOMPARE(cutHeadings(file), QStringList{cut});
}

QTEST_MAIN(TestContent)
#include "tst_content.moc"
