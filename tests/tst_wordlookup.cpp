/*
 * The tests check dictionary look-up at two levels: the functions that find entries, synonyms and
 * example sentences for a word, and the form's context menus that offer them. initTestCase()
 * writes small dictionaries in the real file formats to a temporary folder and reads them for the
 * data-driven tests. The menu tests point LookupDictionaries at such files before makeForm()
 * builds a form, then open menus and choose entries as a user does. They compare letter, undo
 * steps and clipboard with what they were, so that a menu changes only what was asked for.
 */
#include "app/form1.h"
#include "document/wordlookup.h"
#include "platform/edict.h"
#include "platform/thesaurus.h"
#include "document/phrasebook.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

QByteArray eucJp(const QString &text)
{
    // EUC-JP is not among the encodings built into Qt, so the encoder depends on a Qt with ICU
    // support. encode() returns an object that converts only on assignment; naming the type
    // QByteArray makes it convert while the encoder still exists.
    QStringEncoder encoder("EUC-JP");
    const QByteArray bytes = encoder.encode(text);
    return bytes;
}

// A few entries in EDICT's form, with the file's own first line, a line that is no entry and a
// line holding a byte EUC-JP does not have.
QByteArray edictFixture()
{
    const QStringList lines{
        QStringLiteral("　？？？ /EDICT, fixture for the tests/Copyright nobody/"),
        QStringLiteral("受理 [じゅり] /(n,vs) acceptance/receipt/"),
        QStringLiteral("受け取る [うけとる] /(v5r,vt) (1) to receive/to get/to accept/(v5r,vt) (2) to take/(P)/"),
        QStringLiteral("受領 [じゅりょう] /(n,vs) to receive/receipt/"),
        QStringLiteral("入手 [にゅうしゅ] /(n,vs) obtaining/to receive something one wanted/(P)/"),
        QStringLiteral("貰う [もらう] /(v5u,vt) to get/to receive/(P)/"),
        QStringLiteral("受信 [じゅしん] /(n,vs) receiving (e.g. a message)/reception/"),
        QStringLiteral("会社 [かいしゃ] /(n) company/corporation/(P)/"),
        QStringLiteral("感謝 [かんしゃ] /(n,vs) thanks/gratitude/(P)/"),
        QStringLiteral("検収 [けんしゅう] /(n,vs) acceptance inspection/receipt and inspection/"),
        QStringLiteral("送る [おくる] /(v5r,vt) (1) to send (a thing)/to dispatch/(P)/"),
        QStringLiteral("送り [おくり] /(n) seeing off/"),
        QStringLiteral("高い [たかい] /(adj-i) (1) high/tall/(adj-i) (2) expensive/(P)/"),
        QStringLiteral("有り難い [ありがたい] /(adj-i) grateful/thankful/(P)/"),
        QStringLiteral("食べる [たべる] /(v1,vt) to eat/(P)/"),
        QStringLiteral("破損 [はそん] damaged line without glosses"),
        QStringLiteral("どうも /(adv) thanks/(int) (uk) much (thanks)/(P)/"),
        QStringLiteral("職務経歴書 [しょくむけいれきしょ] /(n) curriculum vitae/career history/"),
        QStringLiteral("職務 [しょくむ] /(n) duties/(P)/"),
        QStringLiteral("経歴 [けいれき] /(n) career/personal history/(P)/"),
        QStringLiteral("納期 [のうき] /(n) delivery date/(P)/"),
        QStringLiteral("期 [き] /(n) period/time/(P)/"),
        QStringLiteral("来月 [らいげつ] /(n-adv,n-t) next month/(P)/"),
        QStringLiteral("伝える [つたえる] /(v1,vt) to convey/to tell/(P)/"),
        QStringLiteral("確認 [かくにん] /(n,vs) confirmation/check/(P)/"),
        QStringLiteral("届く [とどく] /(v5k,vi) to reach/to be delivered/(P)/"),
        QStringLiteral("いて [いて] /(n) archer/"),
        QStringLiteral("見積 [みつもり] /(n) estimate/quotation/"),
    };
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += eucJp(line) + '\n';
    // The bytes are appended raw because eucJp() could not produce them: 0xFF is not valid in
    // EUC-JP. A good entry follows, so the look-up of "letter" shows that reading goes on after
    // the bad line.
    bytes += "\xff\xfe [\xa4\xa2] /invalid bytes/\n";
    bytes += eucJp(QStringLiteral("手紙 [てがみ] /(n) letter/(P)/")) + '\n';
    return bytes;
}

// A thesaurus in MyThes's form: the data file, and the index of where each word starts in it.
void writeThesaurus(const QString &indexPath, const QString &dataPath)
{
    const QList<QPair<QByteArray, QByteArray>> words{
        {"apologise", "(verb)|apologize|excuse|justify|rationalize|rationalise\n"},
        {"grateful", "(adj)|thankful|appreciative (similar term)|ungrateful (antonym)\n"
                     "(adj)|pleasant (similar term)|pleasing (related term)\n"},
        {"letter", "(noun)|missive|document (generic term)\n"},
        {"meet", "(verb)|meet|encounter|run into|see\n(noun)|sports meeting|meeting (generic term)\n"},
        {"receive", "(verb)|get|find|obtain\n(verb)|welcome|greet\n(verb)|have|experience|undergo|see|meet|obtain\n"},
    };
    // Both files start with their encoding, and the index then gives the number of words. Offsets
    // count bytes from the start of the data file, so the first word starts at 6, after "UTF-8"
    // and its line break.
    QByteArray data = "UTF-8\n";
    QByteArray index = "UTF-8\n" + QByteArray::number(words.size()) + '\n';
    for (const auto &[word, senses] : words) {
        // The index line has to be made before the word is added to the data, while data.size() is
        // still the word's offset. The word's own line carries its number of senses, one per line
        // of text. "apologise" starts at 6 and takes 12 + 56 bytes, so "grateful" starts at 74.
        index += word + '|' + QByteArray::number(data.size()) + '\n';
        data += word + '|' + QByteArray::number(senses.count('\n')) + '\n' + senses;
    }
    writeFileBytes(indexPath, index);
    writeFileBytes(dataPath, data);
}

// FreeDict's English-Japanese dictionary in dictd's form: its index and its text, plain or
// gzip-compressed, with dictd's own entry about the database and a sense number left alone on a
// line, as the Debian package has some.
void writeDictd(const QString &indexPath, const QString &dataPath, bool compressed)
{
    const QList<QPair<QString, QString>> entries{
        {"00databaseinfo", "A fixture for the tests\n"},
        {"book", "book /bʊk/ <n>\n本, 書籍\ncollection of sheets of paper\n"},
        {"book", "book /bʊk/ <v>\n1. スピードを出す\nslang: to travel very fast\n2. 予約する\nto reserve\n"},
        {"child", "child /tʃaɪld/ <n>\n子供, 子\na young person\n"},
        {"contract", "contract /ˈkɒntɹækt/ <n>\n1. 契約 2.\nagreement that is legally binding\n 3.\nwork under an agreement\n"},
        {"meet", "meet /miːt/ <v>\n1. 会う, お目にかかる\nencounter by accident\n2. 待ち合わせる\nsee through arrangement\n"},
        {"receive", "receive /ɹɪˈsiːv/ <v>\n1. 受け取る, 頂く\nto take possession of\n2. 頂く, 受ける\nto take what is offered\n"},
        {"thanks", "thanks /θæŋks/ <interjection>\nありがとう, どうも\nused to express gratitude\n"},
        {"thanks", "thanks /θæŋks/ <n>\n謝辞\nexpression of gratitude\n"},
        {"writ", "writ /ɹɪt/ <n>\n令状\na written order\n"},
        {"write", "write /ɹaɪt/ <v>\n書く\nto form letters\n"},
        {"writing", "writing /ˈɹaɪtɪŋ/ <n>\n1. 筆記\nthe act of writing\n2. 文字\nletters and symbols\n"},
    };
    // Offsets and lengths in a dictd index are numbers in base 64, most significant digit first
    // and without padding. 82 is 1 * 64 + 18 and becomes "BS". The do loop runs at least once, so
    // that 0 gives "A" and not an empty field.
    const auto base64 = [](qint64 number) {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        QByteArray text;
        do {
            text.prepend(digits[number % 64]);
            number /= 64;
        } while (number > 0);
        return text;
    };
    QByteArray data, index;
    // A headword with two parts of speech gets two index lines, as "book" and "thanks" do. Sizes
    // are taken from the UTF-8 bytes, not from the characters. The first text is 24 bytes long, so
    // its line ends in "A" and "Y", and the next entry starts at "Y".
    for (const auto &[headword, text] : entries) {
        const QByteArray bytes = text.toUtf8();
        index += headword.toUtf8() + '\t' + base64(data.size()) + '\t' + base64(bytes.size()) + '\n';
        data += bytes;
    }
    index += "broken\tZZZZ\tB\n";  // beyond the text
    if (compressed) {
        // The index is complete by now and keeps the offsets of the uncompressed text, so the same
        // index serves the plain and the compressed file.
        z_stream stream{};
        // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its
        // own. The checks return from this function when they fail, before either file is written.
        QVERIFY(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
        // deflateBound() gives a size that is enough for the whole text, so one call with Z_FINISH
        // must reach Z_STREAM_END. The array is then cut to the bytes really written.
        QByteArray packed(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(data.data());
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef *>(packed.data());
        stream.avail_out = uInt(packed.size());
        QCOMPARE(deflate(&stream, Z_FINISH), Z_STREAM_END);
        packed.resize(qsizetype(stream.total_out));
        deflateEnd(&stream);
        data = packed;
    }
    writeFileBytes(indexPath, index);
    writeFileBytes(dataPath, data);
}

// A template and a phrase dictionary in the program's own format (code page 932, CR LF), in a
// folder each, the template's with one of a situation.
void writeLibrary(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/templates/ビジネス"));
    QDir().mkpath(folder + QStringLiteral("/dictionaries"));
    // English and Japanese lines alternate, and blank lines fill the template up to 40, which
    // makes 20 pairs. The pair in square brackets is a placeholder to be filled in; the example
    // tests expect it not to be offered.
    QStringList templateLines{"Thank you for your quotation of 12 May.", "5月12日付のお見積りをありがとうございました。",
                              "Please send us your estimate by Friday.", "金曜日までに見積書をお送りください。",
                              "[Your Address]", "[差出人の住所]"};
    while (templateLines.size() < 40)
        templateLines << QString();
    writeFileBytes(folder + QStringLiteral("/templates/ビジネス/見積.etemp"), sjis(templateLines.join(QStringLiteral("\r\n"))));
    // Here the caption comes first and the English text after it. A caption has a heading before
    // "：" and an English note in brackets; the example menu shows only what is between them,
    // "見積もりの依頼" for the first. Blank lines fill the file up to 100.
    QStringList phraseLines{"依頼：見積もりの依頼 (Request for a quotation)", "We would like to request a quotation.",
                            "結び：ご返事をお待ちしております (Closing)", "I look forward to hearing from you."};
    while (phraseLines.size() < 100)
        phraseLines << QString();
    writeFileBytes(folder + QStringLiteral("/dictionaries/基本.edic"), sjis(phraseLines.join(QStringLiteral("\r\n"))));
}

// Morphemes as MeCab gives them with the IPA dictionary: surface and feature, a line each.
QList<Morphology::Morpheme> morphemes(const QStringList &lines)
{
    // Each start is the sum of the surfaces before it, in UTF-16 units, so the lines must cover
    // the sentence without gaps. For 職務, 経歴, 書, を the starts are 0, 2, 4 and 5.
    QList<Morphology::Morpheme> words;
    int at = 0;
    for (const QString &line : lines) {
        const QString surface = line.section(u'\t', 0, 0);
        words << Morphology::fromFeature(surface, at, line.section(u'\t', 1));
        at += int(surface.size());
    }
    return words;
}

// WordNet's exception lists, a few lines of each of two.
void writeWordForms(const QString &folder)
{
    QDir().mkpath(folder);
    // Each line gives an irregular form and its base form. "got" and "gotten" both lead to "get",
    // and "saw" and "seen" to "see", so these verbs have no single past form; the synonym tests
    // depend on that.
    writeFileBytes(folder + QStringLiteral("/verb.exc"),
                   "found find\ngot get\ngotten get\nhad have\nmet meet\nran run\nsaw see\nseen see\nsent send\n"
                   "underwent undergo\nundergone undergo\nwrote write\nwritten write\n");
    writeFileBytes(folder + QStringLiteral("/noun.exc"), "children child\n");
}

QStringList headings(const QList<EnglishLookup::Entry> &entries)
{
    QStringList texts;
    for (const EnglishLookup::Entry &entry : entries)
        texts << entry.headword;
    return texts;
}

QMenu *submenu(QMenu *menu, const QString &startingWith)
{
    // Matching by the start lets a test leave out the word in a caption such as "英和: receive", or
    // give it to check that word too. The first match wins, and nullptr means that no submenu has
    // such a caption.
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text().startsWith(startingWith))
            return action->menu();
    }
    return nullptr;
}

// Opens the submenu as a user does, with the keys, and chooses its entry.
void choose(QMenu *menu, const QString &submenuCaption, const QString &caption)
{
    // A check that fails here ends only this helper, not the test that called it. That is why the
    // tests go on to compare the text or clipboard that the choice should have produced.
    QVERIFY(menu);
    QMenu *sub = submenu(menu, submenuCaption);
    QVERIFY2(sub, qPrintable(captions(menu->actions()).join(u'|')));
    // The Right key opens the submenu of the active action, so the action has to be made active
    // first. The submenu appears with a delay on some styles, hence the waiting check before its
    // entries are clicked.
    menu->setActiveAction(sub->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    QTRY_VERIFY(sub->isVisible());
    for (QAction *action : sub->actions()) {
        if (action->text() == caption) {
            QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, sub->actionGeometry(action).center());
            QTRY_VERIFY(!menu->isVisible());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + caption + QStringLiteral(" in ")
                     + captions(sub->actions()).join(u'|')));
}

// A snapshot of an editor, taken before an action and compared after it. It holds the caret but
// not the anchor, so a change of selection that leaves the caret in place goes unnoticed.
struct EditorState {
    QString text;
    bool modified;
    int undoSteps;
    int cursor;
    bool operator==(const EditorState &other) const
    {
        return text == other.text && modified == other.modified && undoSteps == other.undoSteps
            && cursor == other.cursor;
    }
};

EditorState stateOf(QPlainTextEdit *edit)
{
    return {edit->toPlainText(), edit->document()->isModified(), edit->document()->availableUndoSteps(),
            edit->textCursor().position()};
}

}

namespace QTest {
// Unlike a plain failure, a comparison through this specialization prints the whole text next to
// the flag and the counts. QTest frees the string with delete[], so it has to come from qstrdup().
template <>
char *toString(const EditorState &state)
{
    return qstrdup(qPrintable(QStringLiteral("[%1] modified=%2 undo=%3 cursor=%4")
                                  .arg(state.text)
                                  .arg(state.modified)
                                  .arg(state.undoSteps)
                                  .arg(state.cursor)));
}
}

class TestWordLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void englishLookups_data();
    void englishLookups();
    void japaneseLookups_data();
    void japaneseLookups();
    void synonymsBySense();
    void morphemeLookups_data();
    void morphemeLookups();
    void segmentationAsTheFixture();
    void writtenRenderings_data();
    void writtenRenderings();
    void spacing_data();
    void spacing();
    void dictdSenses_data();
    void dictdSenses();
    void englishWithWiktionary_data();
    void englishWithWiktionary();
    void synonymsInTheWordsForm_data();
    void synonymsInTheWordsForm();
    void examplesFromTheLibrary_data();
    void examplesFromTheLibrary();
    void caseKept_data();
    void caseKept();
    void missingFiles();

    void englishMenuCopiesTheJapanese();
    void synonymReplacesAsOneUndoStep();
    void renderingInsertedAsOneUndoStep();
    void renderingSpacedFromTheWordsBeside();
    void exampleInsertedAsOneUndoStep();
    void menusLeftAloneChangeNothing();
    void loadingShownUntilRead();
    void withoutDictionariesNoEntries();

private:
    std::unique_ptr<TForm1> makeForm(bool waitForDictionaries = true);

    QTemporaryDir m_dir;
    // The paths in force before the first test, which cleanup() and makeForm() put back. They have
    // to be read before a test calls setPaths().
    LookupDictionaries::Paths m_systemPaths;
    LookupDictionaries::Paths m_fixturePaths;
    std::unique_ptr<Edict> m_edict;
    std::unique_ptr<Thesaurus> m_thesaurus;
    // It has no segmentation and no phrase book, so tests that need those build their own set. Its
    // dictionaries are read separately from m_edict and m_thesaurus, which are owned on their own.
    LookupDictionaries m_all;  // the fixtures, every kind
};

void TestWordLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_systemPaths = LookupDictionaries::paths();
    // Only the first three paths are given here; the word forms, the English dictionary and the
    // library are filled in below as their files are written. Files are written before they are
    // read, so the order of these steps matters.
    m_fixturePaths = {m_dir.filePath(QStringLiteral("edict")), m_dir.filePath(QStringLiteral("th.idx")),
                      m_dir.filePath(QStringLiteral("th.dat")), QString(), QString(), QString(), QString(), {}};
    writeFileBytes(m_fixturePaths.edict, edictFixture());
    writeThesaurus(m_fixturePaths.thesaurusIndex, m_fixturePaths.thesaurusData);
    m_fixturePaths.wordForms = m_dir.filePath(QStringLiteral("wordnet"));
    writeWordForms(m_fixturePaths.wordForms);
    m_edict = Edict::read(m_fixturePaths.edict);
    QVERIFY(m_edict);
    m_thesaurus = Thesaurus::read(m_fixturePaths.thesaurusIndex, m_fixturePaths.thesaurusData);
    QVERIFY(m_thesaurus);
    m_fixturePaths.englishIndex = m_dir.filePath(QStringLiteral("eng-jpn.index"));
    m_fixturePaths.englishData = m_dir.filePath(QStringLiteral("eng-jpn.dict.dz"));
    writeDictd(m_fixturePaths.englishIndex, m_fixturePaths.englishData, true);
    m_fixturePaths.library = {m_dir.filePath(QStringLiteral("library"))};
    writeLibrary(m_fixturePaths.library[0]);
    m_all.edict = Edict::read(m_fixturePaths.edict);
    m_all.thesaurus = Thesaurus::read(m_fixturePaths.thesaurusIndex, m_fixturePaths.thesaurusData);
    m_all.english = Dictd::read(m_fixturePaths.englishIndex, m_fixturePaths.englishData);
    m_all.wordForms = WordForms::read(m_fixturePaths.wordForms);
    // The EDICT and thesaurus files were already checked through m_edict and m_thesaurus, so only
    // the two kinds read for the first time need a check.
    QVERIFY(m_all.english && m_all.wordForms);
}

void TestWordLookup::cleanup()
{
    LookupDictionaries::setPaths(m_systemPaths);
}

void TestWordLookup::englishLookups_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("entries");

    // Common before not; within each, "to receive" as the first meaning, then later, then a gloss
    // that only holds the word.
    QTest::newRow("ranking") << "receive" << "receive" << QStringList{"受け取る", "貰う", "入手", "受領"};
    // Case does not affect the match, but the word found keeps the capital it was written with.
    QTest::newRow("capitals") << "Receive" << "Receive" << QStringList{"受け取る", "貰う", "入手", "受領"};
    QTest::newRow("past") << "received" << "receive" << QStringList{"受け取る", "貰う", "入手", "受領"};
    // 受信 has the gloss "receiving" itself, so the word is looked up as it stands. "received" has
    // no such entry and is therefore taken back to "receive", which gives quite different words.
    QTest::newRow("-ing with its own entry") << "receiving" << "receiving" << QStringList{"受信"};
    QTest::newRow("plural -ies") << "companies" << "company" << QStringList{"会社"};
    QTest::newRow("plural with its own entry") << "thanks" << "thanks" << QStringList{"感謝", "どうも"};
    // The word occurs only in the remark "(e.g. a message)" of 受信. Text in brackets is not a
    // meaning, so nothing is found, and the word comes back unchanged.
    QTest::newRow("only in a note") << "message" << "message" << QStringList();
    QTest::newRow("no entry") << "zebra" << "zebra" << QStringList();
    QTest::newRow("damaged line") << "damaged" << "damaged" << QStringList();
    QTest::newRow("byte not EUC-JP") << "invalid" << "invalid" << QStringList();
    QTest::newRow("after the bad line") << "letter" << "letter" << QStringList{"手紙"};
    QTest::newRow("the file's first line") << "fixture" << "fixture" << QStringList();
    QTest::newRow("not English") << "東京" << "東京" << QStringList();
}

void TestWordLookup::englishLookups()
{
    QFETCH(QString, word);
    QFETCH(QString, found);
    QFETCH(QStringList, entries);
    // Only EDICT is set here. The look-up has to work with the other dictionaries absent, and the
    // expected order is then EDICT's ranking alone.
    LookupDictionaries edictOnly;
    edictOnly.edict = Edict::read(m_fixturePaths.edict);
    const EnglishLookup lookup = lookUpEnglish(edictOnly, word);
    QCOMPARE(lookup.word, found);
    QCOMPARE(headings(lookup.entries), entries);
}

void TestWordLookup::japaneseLookups_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("renderings");

    const QStringList thanks{"thanks（名詞・する動詞）", "gratitude（名詞・する動詞）"};
    QTest::newRow("noun") << "検収" << 0 << "検収" << 2
                          << QStringList{"acceptance inspection（名詞・する動詞）", "receipt and inspection（名詞・する動詞）"};
    // The pointer is on 検 at index 6. There is no entry for 検収書, so the longest word that starts
    // there is 検収, and the length is 2.
    QTest::newRow("longest word from the pointer") << "ご注文の品を検収書に" << 6 << "検収" << 2
                                                   << QStringList{"acceptance inspection（名詞・する動詞）",
                                                                  "receipt and inspection（名詞・する動詞）"};
    // The length counts the characters covered in the text, not those of the dictionary form:
    // 感謝します covers 5, though the word found, 感謝する, has 4. With 感謝いたしております it is 10.
    QTest::newRow("する noun, polite") << "心より感謝します。" << 3 << "感謝する" << 5 << thanks;
    QTest::newRow("する noun, humble") << "感謝いたしております" << 0 << "感謝する" << 10 << thanks;
    QTest::newRow("godan, polite past") << "送りました" << 0 << "送る" << 5
                                        << QStringList{"send（動詞）", "dispatch（動詞）"};
    QTest::newRow("godan, te form") << "送って" << 0 << "送る" << 3
                                    << QStringList{"send（動詞）", "dispatch（動詞）"};
    // Before 状 the characters 送り are no ending of 送る, so the noun 送り is the result here, while
    // 送りました leads to the verb.
    QTest::newRow("noun before a verb form") << "送り状" << 0 << "送り" << 2 << QStringList{"seeing off（名詞）"};
    QTest::newRow("adjective, negative") << "高くない" << 0 << "高い" << 4
                                         << QStringList{"high（形容詞）", "tall（形容詞）", "expensive（形容詞）"};
    QTest::newRow("ichidan, negative") << "食べない" << 0 << "食べる" << 4 << QStringList{"eat（動詞）"};
    QTest::newRow("reading") << "かんしゃ" << 0 << "かんしゃ" << 4 << thanks;
    QTest::newRow("kana word, notes off") << "どうも" << 0 << "どうも" << 3
                                          << QStringList{"thanks（副詞）", "much（感動詞）"};
    // The pointer is on 期, which has an entry of its own in the fixture. The longer word covering
    // the pointer wins, even though it starts one character earlier.
    QTest::newRow("covering the pointer, not starting there") << "納期は" << 1 << "納期" << 2 << QStringList{"delivery date（名詞）"};
    QTest::newRow("longest covering") << "職務経歴書を" << 3 << "職務経歴書" << 5
                                      << QStringList{"curriculum vitae（名詞）", "career history（名詞）"};
    QTest::newRow("no word") << "ゑゑ" << 0 << "" << 0 << QStringList();
    QTest::newRow("punctuation") << "。検収" << 0 << "" << 0 << QStringList();
    // り and ます would fit a verb 検収る, but EDICT has 検収 only as a noun that takes する. The ending is
    // therefore not accepted and the noun alone is found, with length 2.
    QTest::newRow("wrong class") << "検収ります" << 0 << "検収" << 2
                                 << QStringList{"acceptance inspection（名詞・する動詞）",
                                                "receipt and inspection（名詞・する動詞）"};
}

void TestWordLookup::japaneseLookups()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(QString, word);
    QFETCH(int, length);
    QFETCH(QStringList, renderings);
    const JapaneseLookup found = lookUpJapaneseAt(*m_edict, text, at);
    QCOMPARE(found.word, word);
    QCOMPARE(found.length, length);
    QStringList shown;
    for (const JapaneseLookup::Rendering &rendering : found.renderings)
        shown << rendering.english + QStringLiteral("（") + rendering.partOfSpeech + QStringLiteral("）");
    QCOMPARE(shown, renderings);
}

void TestWordLookup::synonymsBySense()
{
    const QList<Thesaurus::Sense> senses = m_thesaurus->senses(QStringLiteral("grateful"));
    QCOMPARE(senses.size(), 2);
    // The mark "(similar term)" is taken off and its word kept, while words marked "(antonym)" or
    // "(related term)" are left out. So "ungrateful" and "pleasing" do not appear.
    QCOMPARE(senses[0].words, (QStringList{"thankful", "appreciative"}));
    QCOMPARE(senses[1].words, QStringList{"pleasant"});
    QVERIFY(m_thesaurus->senses(QStringLiteral("zebra")).isEmpty());
    QVERIFY(m_thesaurus->senses(QStringLiteral("東京")).isEmpty());
}

namespace {

// Draft sentences as MeCab with the IPA dictionary segments them.
const QMap<QString, QStringList> &segmentedSentences()
{
    // Each feature has nine fields in the IPA dictionary's order: part of speech with three
    // subdivisions, conjugation type and form, base form, reading and pronunciation. For し the
    // base form is する. The map is built on the first call and stays for the whole run, so
    // returning a reference is sound.
    static const QMap<QString, QStringList> sentences{
        {"職務経歴書をお送りします。",
         {"職務\t名詞,一般,*,*,*,*,職務,ショクム,ショクム", "経歴\t名詞,一般,*,*,*,*,経歴,ケイレキ,ケイレキ",
          "書\t名詞,接尾,一般,*,*,*,書,ショ,ショ", "を\t助詞,格助詞,一般,*,*,*,を,ヲ,ヲ",
          "お送り\t名詞,サ変接続,*,*,*,*,お送り,オオクリ,オオクリ", "し\t動詞,自立,*,*,サ変・スル,連用形,する,シ,シ",
          "ます\t助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス", "。\t記号,句点,*,*,*,*,。,。,。"}},
        {"納期は来月末です。",
         {"納期\t名詞,一般,*,*,*,*,納期,ノウキ,ノーキ", "は\t助詞,係助詞,*,*,*,*,は,ハ,ワ",
          "来月\t名詞,副詞可能,*,*,*,*,来月,ライゲツ,ライゲツ", "末\t名詞,接尾,副詞可能,*,*,*,末,マツ,マツ",
          "です\t助動詞,*,*,*,特殊・デス,基本形,です,デス,デス", "。\t記号,句点,*,*,*,*,。,。,。"}},
        {"お伝えください。",
         {"お\t接頭詞,名詞接続,*,*,*,*,お,オ,オ", "伝え\t動詞,自立,*,*,一段,連用形,伝える,ツタエ,ツタエ",
          "ください\t動詞,非自立,*,*,五段・ラ行特殊,命令ｉ,くださる,クダサイ,クダサイ", "。\t記号,句点,*,*,*,*,。,。,。"}},
        {"ご確認ください。",
         {"ご\t接頭詞,名詞接続,*,*,*,*,ご,ゴ,ゴ", "確認\t名詞,サ変接続,*,*,*,*,確認,カクニン,カクニン",
          "ください\t動詞,非自立,*,*,五段・ラ行特殊,命令ｉ,くださる,クダサイ,クダサイ", "。\t記号,句点,*,*,*,*,。,。,。"}},
        {"届いております。",
         {"届い\t動詞,自立,*,*,五段・カ行イ音便,連用タ接続,届く,トドイ,トドイ", "て\t助詞,接続助詞,*,*,*,*,て,テ,テ",
          "おり\t動詞,非自立,*,*,五段・ラ行,連用形,おる,オリ,オリ", "ます\t助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス",
          "。\t記号,句点,*,*,*,*,。,。,。"}},
    };
    return sentences;
}

}

void TestWordLookup::morphemeLookups_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("found");

    // The pointer goes on every character of the word; each finds the same.
    QTest::newRow("compound, on its first word") << "職務経歴書をお送りします。" << "職務" << QStringList{"職務経歴書", "職務"};
    // The whole compound comes first and the single word under the pointer after it. The sentence
    // has to match a key of the map exactly, because value() gives an empty list for one that is
    // not there.
    QTest::newRow("compound, on its middle word") << "職務経歴書をお送りします。" << "経歴" << QStringList{"職務経歴書", "経歴"};
    // 書 is a suffix here and has no entry in the fixture, so only the compound that contains it is
    // left.
    QTest::newRow("compound, on a suffix") << "職務経歴書をお送りします。" << "書" << QStringList{"職務経歴書"};
    QTest::newRow("honorific noun of a verb") << "職務経歴書をお送りします。" << "お送りします" << QStringList{"送る"};
    QTest::newRow("particle") << "職務経歴書をお送りします。" << "を" << QStringList();
    QTest::newRow("punctuation") << "職務経歴書をお送りします。" << "。" << QStringList();
    QTest::newRow("one word, not its second kanji alone") << "納期は来月末です。" << "納期" << QStringList{"納期"};
    QTest::newRow("word before a suffix") << "納期は来月末です。" << "来月" << QStringList{"来月"};
    QTest::newRow("honorific prefix and verb") << "お伝えください。" << "お伝えください" << QStringList{"伝える"};
    QTest::newRow("honorific prefix and する noun") << "ご確認ください。" << "ご確認ください" << QStringList{"確認"};
    // The characters いて inside 届いて have their own entry in the fixture, "archer". Going by the
    // morphemes keeps it out, since いて is split between 届い and て.
    QTest::newRow("verb and its endings") << "届いております。" << "届いております" << QStringList{"届く"};
}

void TestWordLookup::morphemeLookups()
{
    QFETCH(QString, sentence);
    QFETCH(QString, word);
    QFETCH(QStringList, found);
    const QList<Morphology::Morpheme> words = morphemes(segmentedSentences().value(sentence));
    const int start = int(sentence.indexOf(word));
    for (int at = start; at < start + word.size(); ++at) {
        QStringList shown;
        for (const JapaneseLookup &lookup : lookUpJapaneseIn(*m_edict, words, sentence, at)) {
            shown << lookup.word;
            QVERIFY(!lookup.renderings.isEmpty());
            // A found word must cover the pointer but need not start at it. With the pointer on 経
            // at index 2, the compound runs from 0 to 4 and 経歴 from 2 to 3.
            QVERIFY2(lookup.start <= at && at < lookup.start + lookup.length, qPrintable(lookup.word));
        }
        QVERIFY2(shown == found, qPrintable(QStringLiteral("at %1: %2").arg(at).arg(shown.join(u' '))));
    }
}

// The fixture is what the installed segmentation gives.
void TestWordLookup::segmentationAsTheFixture()
{
    // This test needs the real dictionary and is skipped without it. The other morpheme tests run
    // on the written-out segmentation, and this one shows that the two agree in surface, start,
    // part of speech and base form.
    const std::unique_ptr<Morphology> morphology = Morphology::open(Morphology::defaultDictionary());
    if (!morphology)
        QSKIP("MeCab's IPA dictionary in UTF-8 is not installed");
    for (auto it = segmentedSentences().begin(); it != segmentedSentences().end(); ++it) {
        const QList<Morphology::Morpheme> expected = morphemes(it.value());
        const QList<Morphology::Morpheme> parsed = morphology->parse(it.key());
        QCOMPARE(parsed.size(), expected.size());
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed[i].surface, expected[i].surface);
            QCOMPARE(parsed[i].start, expected[i].start);
            QCOMPARE(parsed[i].partOfSpeech, expected[i].partOfSpeech);
            QCOMPARE(parsed[i].base, expected[i].base);
        }
    }
    // Positions are the text's UTF-16 ones, past a character outside the BMP and blanks too.
    const QString text = QStringLiteral("\U00020BB7田 で 確認");
    // 𠮷 takes two UTF-16 units, so 田 is at 2, で at 4 and 確認 at 6. Counting characters would give
    // 5, and counting UTF-8 bytes 12.
    const QList<Morphology::Morpheme> parsed = morphology->parse(text);
    QVERIFY(!parsed.isEmpty());
    QCOMPARE(parsed.last().surface, QStringLiteral("確認"));
    QCOMPARE(parsed.last().start, int(text.indexOf(QStringLiteral("確認"))));
    // Not a dictionary, or one not in UTF-8.
    QVERIFY(!Morphology::open(m_dir.path()));
    // Unlike the plain temporary folder tried above, this one has the file names of a dictionary,
    // and its dicrc names EUC-JP as the character set.
    const QString eucFolder = m_dir.filePath(QStringLiteral("euc-dic"));
    QDir().mkpath(eucFolder);
    writeFileBytes(eucFolder + QStringLiteral("/dicrc"), "config-charset = EUC-JP\n");
    writeFileBytes(eucFolder + QStringLiteral("/sys.dic"), "");
    QVERIFY(!Morphology::open(eucFolder));
}

void TestWordLookup::writtenRenderings_data()
{
    QTest::addColumn<QString>("gloss");
    QTest::addColumn<QStringList>("partsOfSpeech");
    QTest::addColumn<QString>("written");
    QTest::newRow("verb") << "to send (a thing)" << QStringList{"v5r", "vt"} << "send";
    // "vs" marks a noun that becomes a verb with する, so its gloss loses "to " just as that of a
    // verb does. For an expression, as in the next row, "to" is part of the phrase and stays.
    QTest::newRow("する noun's verb gloss") << "to receive" << QStringList{"n", "vs"} << "receive";
    QTest::newRow("not a verb") << "to the point" << QStringList{"exp"} << "to the point";
    // Notes in round and in curly brackets both go, and the blanks around them close up to a
    // single one.
    QTest::newRow("notes inside") << "receipt (of goods) {comp} and inspection" << QStringList{"n"} << "receipt and inspection";
    QTest::newRow("nested notes") << "much (thanks (a lot))" << QStringList{"int"} << "much";
    // When nothing but a note is there, the result is an empty string, not the note itself.
    QTest::newRow("only a note") << "(uk)" << QStringList{"n"} << "";
}

void TestWordLookup::writtenRenderings()
{
    QFETCH(QString, gloss);
    QFETCH(QStringList, partsOfSpeech);
    QFETCH(QString, written);
    QCOMPARE(writtenRendering(gloss, partsOfSpeech), written);
}

void TestWordLookup::spacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("before");
    QTest::addColumn<QChar>("after");
    QTest::addColumn<QString>("inserted");
    // An empty QChar stands for the edge of the line, where no blank is needed. A letter beside
    // the insertion needs one on its own side only.
    QTest::newRow("after a word") << "subject" << QChar(u't') << QChar() << " subject";
    QTest::newRow("before a word") << "subject" << QChar() << QChar(u'i') << "subject ";
    QTest::newRow("between words") << "send" << QChar(u'e') << QChar(u't') << " send ";
    // A digit counts as part of a word, so a blank goes before the text. The full stop that
    // follows gets none, because it belongs directly after the word.
    QTest::newRow("after a digit") << "units" << QChar(u'5') << QChar(u'.') << " units";
    QTest::newRow("a sentence before a word") << "We agree." << QChar() << QChar(u'L') << "We agree. ";
    QTest::newRow("a word after a sentence") << "We agree." << QChar(u'.') << QChar() << " We agree.";
    QTest::newRow("a comma before the next clause") << "however," << QChar() << QChar(u'w') << "however, ";
    QTest::newRow("blanks beside") << "send" << QChar(u' ') << QChar(u' ') << "send";
    QTest::newRow("brackets beside") << "send" << QChar(u'(') << QChar(u')') << "send";
    QTest::newRow("at the line's edges") << "send" << QChar() << QChar() << "send";
}

void TestWordLookup::spacing()
{
    QFETCH(QString, text);
    QFETCH(QChar, before);
    QFETCH(QChar, after);
    QFETCH(QString, inserted);
    QCOMPARE(spacedForInsertion(text, before, after), inserted);
}

void TestWordLookup::dictdSenses_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("dictzip") << true;
    QTest::newRow("plain") << false;
}

void TestWordLookup::dictdSenses()
{
    QFETCH(bool, compressed);
    const QString index = m_dir.filePath(QStringLiteral("d.index")), data = m_dir.filePath(QStringLiteral("d.dict"));
    // Both rows write the same two paths, so each row replaces the files of the one before and
    // must read them after this call.
    writeDictd(index, data, compressed);
    const std::unique_ptr<Dictd> dictd = Dictd::read(index, data);
    QVERIFY(dictd);
    // A sense becomes one string of part of speech, Japanese words and gloss, separated by colons.
    // "v:頂く,受ける:to take what is offered" is the second sense of "receive".
    const auto shown = [&](const QString &word) {
        QStringList senses;
        for (const Dictd::Sense &sense : dictd->senses(word))
            senses << sense.partOfSpeech + u':' + sense.japanese.join(u',') + u':' + sense.gloss;
        return senses;
    };
    QCOMPARE(shown(QStringLiteral("receive")),
             (QStringList{"v:受け取る,頂く:to take possession of", "v:頂く,受ける:to take what is offered"}));
    QCOMPARE(shown(QStringLiteral("Thanks")),
             (QStringList{"interjection:ありがとう,どうも:used to express gratitude", "n:謝辞:expression of gratitude"}));
    // The fixture has "2." after the Japanese word and "3." alone on a line. These numbers start
    // no sense of their own; the English lines around them are joined into one gloss.
    QCOMPARE(shown(QStringLiteral("contract")),
             (QStringList{"n:契約:agreement that is legally binding work under an agreement"}));
    // The entry about the database is no word, and the offset "ZZZZ" of "broken" is 6657625, far
    // past the end of the text. Both are left out without making the other entries unreadable.
    QVERIFY(!dictd->contains(QStringLiteral("00databaseinfo")));
    QVERIFY(!dictd->contains(QStringLiteral("broken")));
    QVERIFY(shown(QStringLiteral("zebra")).isEmpty());

    // A compressed text cut short, and a missing file.
    QByteArray cut = readFileBytes(m_fixturePaths.englishData);
    // Half of the compressed file is gone, so its gzip stream has no end. The whole dictionary is
    // then refused, not read as far as it goes.
    cut.chop(cut.size() / 2);
    writeFileBytes(m_dir.filePath(QStringLiteral("cut.dict.dz")), cut);
    QVERIFY(!Dictd::read(index, m_dir.filePath(QStringLiteral("cut.dict.dz"))));
    QVERIFY(!Dictd::read(m_dir.filePath(QStringLiteral("none.index")), data));
}

void TestWordLookup::englishWithWiktionary_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("firstGloss");

    // FreeDict's first, what EDICT also gives ahead; then EDICT's own.
    QTest::newRow("verb") << "receive" << "" << "receive" << QStringList{"受け取る", "頂く", "受ける", "貰う", "入手", "受領"}
                          << "to take possession of";
    QTest::newRow("past") << "received" << "" << "receive" << QStringList{"受け取る", "頂く", "受ける", "貰う", "入手", "受領"}
                          << "to take possession of";
    // "met" cannot be taken back to "meet" by cutting an ending; it needs the list of irregular
    // verb forms, as "children" needs the one for nouns.
    QTest::newRow("irregular past") << "met" << "" << "meet" << QStringList{"会う", "お目にかかる", "待ち合わせる"}
                                    << "encounter by accident";
    QTest::newRow("irregular plural") << "children" << "" << "child" << QStringList{"子供", "子"} << "a young person";
    // The ending -ed belongs to a verb, so the verb's words come before 本 and 書籍. Within the verb,
    // the sense marked as slang goes behind "to reserve", although it comes first in the
    // dictionary.
    QTest::newRow("past of a verb that is also a noun") << "booked" << "" << "book"
                                                        << QStringList{"予約する", "スピードを出す", "本", "書籍"}
                                                        << "to reserve";
    // どうも is in both dictionaries and moves ahead, though FreeDict has it after ありがとう. 感謝 is only
    // in EDICT and comes last.
    QTest::newRow("entries of its own") << "thanks" << "" << "thanks" << QStringList{"どうも", "ありがとう", "謝辞", "感謝"}
                                        << "used to express gratitude";
    QTest::newRow("only in EDICT") << "company" << "" << "company" << QStringList{"会社"} << "company";
    QTest::newRow("nowhere") << "zebra" << "" << "zebra" << QStringList() << "";
    // An -ing form is a noun of its own, or the verb after "be" or "to", a verb's, not writ's.
    QTest::newRow("-ing noun") << "writing" << "the" << "writing" << QStringList{"筆記", "文字"} << "the act of writing";
    // The word before decides: after "the" the form is a noun, after "am" it belongs to the verb
    // "write". Cutting off -ing alone would also give "writ", which is in the fixture as a noun
    // and must not be taken.
    QTest::newRow("-ing after be") << "writing" << "am" << "write" << QStringList{"書く"} << "to form letters";
    QTest::newRow("-ing after I'm") << "writing" << "I’m" << "write" << QStringList{"書く"} << "to form letters";
}

void TestWordLookup::englishWithWiktionary()
{
    QFETCH(QString, word);
    QFETCH(QString, before);
    QFETCH(QString, found);
    QFETCH(QStringList, entries);
    QFETCH(QString, firstGloss);
    const EnglishLookup lookup = lookUpEnglish(m_all, word, before);
    QCOMPARE(lookup.word, found);
    QCOMPARE(headings(lookup.entries), entries);
    // value(0) gives a default entry when the list is empty, so the row without a result compares
    // with an empty gloss and does not read past the end.
    QCOMPARE(lookup.entries.value(0).gloss, firstGloss);
}

void TestWordLookup::synonymsInTheWordsForm_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("senses");

    // Each sense "heading: words"; a synonym offered once, in the form of the word as written, or
    // not at all: got or gotten, saw or seen, ran into or run into cannot be told apart.
    QTest::newRow("regular past") << "received"
                                  << QStringList{"(verb) get: found, obtained", "(verb) welcome: welcomed, greeted",
                                                 "(verb) have: had, experienced, met"};
    // Of the first sense only "encounter" is left: "meet" is the word itself, and the past forms
    // of "run into" and "see" are not certain. The second sense holds nouns and gives nothing for
    // a past form.
    QTest::newRow("irregular past") << "met" << QStringList{"(verb) meet: encountered"};
    // The third person is certain even where the past is not, so "gets", "undergoes" and "sees"
    // appear here. "obtain" is in two senses but offered only in the first.
    QTest::newRow("third person") << "receives"
                                  << QStringList{"(verb) get: gets, finds, obtains", "(verb) welcome: welcomes, greets",
                                                 "(verb) have: has, experiences, undergoes, sees, meets"};
    // "document" is marked "(generic term)" in the thesaurus and is left out, so only "missive"
    // remains and is put in the plural.
    QTest::newRow("plural") << "letters" << QStringList{"(noun) missive: missives"};
    // "apologize" still heads the sense, but it is not offered, being the same word in another
    // spelling. "rationalise" is dropped beside "rationalize" for the same reason.
    QTest::newRow("spellings of the word left out") << "apologise" << QStringList{"(verb) apologize: excuse, justify, rationalize"};
    QTest::newRow("as it is") << "grateful" << QStringList{"(adj) thankful: thankful, appreciative", "(adj) pleasant: pleasant"};
    QTest::newRow("none") << "zebra" << QStringList();
}

void TestWordLookup::synonymsInTheWordsForm()
{
    QFETCH(QString, word);
    QFETCH(QStringList, senses);
    QStringList shown;
    for (const Synonyms &sense : synonymsFor(m_all, word))
        shown << sense.sense + QStringLiteral(": ") + sense.words.join(QStringLiteral(", "));
    QCOMPARE(shown, senses);
}

void TestWordLookup::examplesFromTheLibrary_data()
{
    QTest::addColumn<bool>("segmented");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("english");

    const QStringList quotations{"We would like to request a quotation.", "Thank you for your quotation of 12 May.",
                                 "Please send us your estimate by Friday."};
    QTest::newRow("as written") << false << "見積の件" << "見積" << quotations;
    QTest::newRow("placeholders are no examples") << false << "住所" << "住所" << QStringList();
    QTest::newRow("no word there") << false << "ゑゑ" << "ゑゑ" << QStringList();
    // 送ります and お送りください share no written form beyond 送り; with the segmentation they are compared by
    // dictionary form. Without MeCab's dictionary these rows are skipped.
    QTest::newRow("by dictionary form") << true << "見積書を送ります" << "送り" << QStringList{"Please send us your estimate by Friday."};
    QTest::newRow("by reading, other kana") << true << "見積の件" << "見積" << quotations;
}

void TestWordLookup::examplesFromTheLibrary()
{
    QFETCH(bool, segmented);
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QStringList, english);
    LookupDictionaries dictionaries;
    dictionaries.edict = Edict::read(m_fixturePaths.edict);
    if (segmented) {
        dictionaries.morphology = Morphology::open(Morphology::defaultDictionary());
        if (!dictionaries.morphology)
            QSKIP("MeCab's IPA dictionary in UTF-8 is not installed");
    }
    // The phrase book gets the segmentation as a plain pointer, which is null in the rows without
    // it. It is therefore opened before the book is read, and dictionaries keeps the ownership.
    dictionaries.phraseBook = std::make_unique<PhraseBook>(PhraseBook::read(m_fixturePaths.library, dictionaries.morphology.get()));
    // Two pairs come from the template and two from the phrase dictionary. The placeholder pair
    // and the blank lines that fill up the files do not count.
    QCOMPARE(dictionaries.phraseBook->size(), 4);
    const int at = int(text.indexOf(word));
    QStringList shown;
    for (const Example &example : examplesFor(dictionaries, text, at))
        shown << example.english;
    QCOMPARE(shown, english);
}

void TestWordLookup::caseKept_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower") << "grateful" << "thankful" << "thankful";
    QTest::newRow("capital") << "Grateful" << "thankful" << "Thankful";
    QTest::newRow("capitals") << "GRATEFUL" << "thankful" << "THANKFUL";
    // A word in small letters changes nothing in the synonym, so the capitals of a name stay.
    QTest::newRow("proper name kept") << "glad" << "Merry England" << "Merry England";
}

void TestWordLookup::caseKept()
{
    QFETCH(QString, word);
    QFETCH(QString, synonym);
    QFETCH(QString, written);
    QCOMPARE(withCaseOf(word, synonym), written);
}

void TestWordLookup::missingFiles()
{
    QVERIFY(!Edict::read(m_dir.filePath(QStringLiteral("none"))));
    QVERIFY(!Thesaurus::read(m_dir.filePath(QStringLiteral("none.idx")), m_fixturePaths.thesaurusData));
    // The index of the thesaurus is there but its data file is not. One file of the two is not
    // enough, so no dictionary counts as available.
    QVERIFY(!LookupDictionaries::available({m_dir.filePath(QStringLiteral("none")), m_fixturePaths.thesaurusIndex,
                                            m_dir.filePath(QStringLiteral("none.dat")), QString(), QString(),
                                            QString(), QString(), {}}));
}

std::unique_ptr<TForm1> TestWordLookup::makeForm(bool waitForDictionaries)
{
    auto form = std::make_unique<TForm1>();
    // The caller sets the paths first, and the form takes them while it is built. They can be put
    // back at once, so that the setting does not outlast the form's construction.
    LookupDictionaries::setPaths(m_systemPaths);
    if (!waitForDictionaries)
        return form;
    form->show();
    form->activateWindow();
    // QVERIFY returns without a value when it fails, which this function cannot do because it
    // returns a form. Inside the lambda it can; after a failure the form is still returned and the
    // caller goes on with it.
    [&] {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY_WITH_TIMEOUT(form->Lookup->isLoaded(), 60000);
    }();
    form->Memo->setFocus();
    return form;
}

void TestWordLookup::englishMenuCopiesTheJapanese()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("We received your letter."));
    const EditorState before = stateOf(form->Memo);
    QApplication::clipboard()->clear();

    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("received"));
    QVERIFY(menu);
    const QStringList entries = captions(menu->actions());
    // Words that EDICT also has are shown with their reading in 【】; 頂く and 受ける come from FreeDict
    // alone and have none. The gloss is FreeDict's where it has the word, otherwise EDICT's.
    QCOMPARE(entries.mid(0, 3), (QStringList{"英和: receive", "類義語", "--"}));
    QCOMPARE(captions(submenu(menu, QStringLiteral("英和"))->actions()),
             (QStringList{"受け取る【うけとる】 to take possession of", "頂く to take possession of",
                          "受ける to take what is offered", "貰う【もらう】 to receive",
                          "入手【にゅうしゅ】 to receive something one wanted", "受領【じゅりょう】 to receive"}));
    // In the form of the word as written, where that form is certain: not got or gotten, nor saw
    // or seen.
    QCOMPARE(captions(submenu(menu, QStringLiteral("類義語"))->actions()),
             (QStringList{"--", "found", "obtained", "--", "welcomed", "greeted", "--", "had", "experienced", "met"}));

    choose(menu, QStringLiteral("英和"), QStringLiteral("貰う【もらう】 to receive"));
    // Only the headword is copied, without the reading and gloss shown in the entry. The letter
    // must be exactly as before, its undo steps and caret included.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("貰う"));
    QCOMPARE(stateOf(form->Memo), before);
}

void TestWordLookup::synonymReplacesAsOneUndoStep()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("Grateful, we are grateful."));
    // The caret is moved away from the word, so the replacement has to go by the place where the
    // menu was opened.
    form->Memo->moveCursor(QTextCursor::End);
    const EditorState typed = stateOf(form->Memo);

    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("Grateful"));
    QCOMPARE(captions(submenu(menu, QStringLiteral("類義語"))->actions()),
             (QStringList{"--", "Thankful", "Appreciative", "--", "Pleasant"}));
    // Each sense is headed by what it means.
    QCOMPARE(submenu(menu, QStringLiteral("類義語"))->actions().value(3)->text(), QStringLiteral("(adj) pleasant"));
    choose(menu, QStringLiteral("類義語"), QStringLiteral("Appreciative"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Appreciative, we are grateful.\n"));
    QVERIFY(form->isLetterModified());

    // Typed on straight away, the replacement stays a step of its own.
    QTest::keyClicks(form->Memo, QStringLiteral(" Yes"));
    // If the typing had merged with the replacement, this first undo would take back both. Here it
    // removes only " Yes", and the second one restores the typed text together with the old number
    // of undo steps.
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Appreciative, we are grateful.\n"));
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), typed.text);
    QCOMPARE(form->Memo->document()->availableUndoSteps(), typed.undoSteps);

    // The small first letter picks the second occurrence of the word, and the synonym is then
    // offered without a capital too.
    choose(openContextMenu(form->Memo, QStringLiteral("grateful")), QStringLiteral("類義語"),
           QStringLiteral("thankful"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Grateful, we are thankful.\n"));
}

void TestWordLookup::renderingInsertedAsOneUndoStep()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("We are  for your order."));
    QTextCursor caret = form->Memo->textCursor();
    // Position 7 lies between the two blanks after "are", so the rendering needs no blank of its
    // own on either side.
    caret.setPosition(7);
    form->Memo->setTextCursor(caret);
    const EditorState typed = stateOf(form->Memo);
    form->MemoJap->setPlainText(QStringLiteral("ご注文に感謝します。\n検収書を送りました。"));
    const QString translation = form->MemoJap->toPlainText();

    QMenu *menu = openContextMenu(form->MemoJap, QStringLiteral("感謝"));
    QCOMPARE(captions(menu->actions()).mid(0, 2), (QStringList{"和英: 感謝する", "--"}));
    choose(menu, QStringLiteral("和英"), QStringLiteral("gratitude（名詞・する動詞）"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We are gratitude for your order.\n"));
    QVERIFY(form->isLetterModified());
    QCOMPARE(form->MemoJap->toPlainText(), translation);

    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stateOf(form->Memo).text, typed.text);
    QCOMPARE(form->Memo->document()->availableUndoSteps(), typed.undoSteps);

    // A selection is looked up as it stands.
    QTextCursor selection(form->MemoJap->document());
    selection.setPosition(int(translation.indexOf(QStringLiteral("送りました"))));
    // The selection covers the five characters of 送りました. The menu is then opened on 検収, yet it
    // must show the verb: a selection takes precedence over the word under the pointer.
    selection.setPosition(selection.position() + 5, QTextCursor::KeepAnchor);
    form->MemoJap->setTextCursor(selection);
    menu = openContextMenu(form->MemoJap, QStringLiteral("検収"));
    QCOMPARE(captions(submenu(menu, QStringLiteral("和英: 送る"))->actions()),
             (QStringList{"send（動詞）", "dispatch（動詞）"}));
    menu->close();

    // A selection that is no word says so.
    selection.setPosition(0);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    form->MemoJap->setTextCursor(selection);
    menu = openContextMenu(form->MemoJap, QStringLiteral("検収"));
    // The two selected characters, ご注, are no word. The submenu still appears with them in its
    // caption, but it is disabled, and no shorter or longer word is tried in their place.
    QMenu *none = submenu(menu, QStringLiteral("和英: ご注"));
    QVERIFY(none);
    QVERIFY(!none->isEnabled());
    menu->close();
}

// A rendering goes in as a writer types it: a blank between it and a word beside it.
void TestWordLookup::renderingSpacedFromTheWordsBeside()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("Please the goods."));
    QTextCursor caret = form->Memo->textCursor();
    // The caret is directly after "Please", with a blank following it. Only the blank before
    // "send" has to be added, so five characters go in and the caret ends at 11.
    caret.setPosition(6);
    form->Memo->setTextCursor(caret);
    form->MemoJap->setPlainText(QStringLiteral("商品を送ります。"));
    QMenu *menu = openContextMenu(form->MemoJap, QStringLiteral("送ります"));
    QCOMPARE(captions(menu->actions()).value(0), QStringLiteral("和英: 送る"));
    choose(menu, QStringLiteral("和英"), QStringLiteral("send（動詞）"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Please send the goods.\n"));
    QCOMPARE(form->Memo->textCursor().position(), 11);
}

// 例文 offers the library's lines holding the word, each with its Japanese; the one chosen goes in
// at the letter's caret as one undoable edit.
void TestWordLookup::exampleInsertedAsOneUndoStep()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("Dear Ms Carter,"));
    // Return leaves the caret at the start of an empty line, so the example has no neighbours and
    // goes in without extra blanks.
    QTest::keyClick(form->Memo, Qt::Key_Return);
    const EditorState typed = stateOf(form->Memo);
    form->MemoJap->setPlainText(QStringLiteral("見積の件"));

    QMenu *menu = openContextMenu(form->MemoJap, QStringLiteral("見積"));
    QCOMPARE(captions(menu->actions()).mid(0, 3), (QStringList{"和英: 見積", "例文", "--"}));
    QCOMPARE(captions(submenu(menu, QStringLiteral("例文"))->actions()),
             (QStringList{"We would like to request a quotation.（見積もりの依頼）",
                          "Thank you for your quotation of 12 May.（5月12日付のお見積りをありがとうございました。）",
                          "Please send us your estimate by Friday.（金曜日までに見積書をお送りください。）"}));
    choose(menu, QStringLiteral("例文"), QStringLiteral("We would like to request a quotation.（見積もりの依頼）"));
    // The caption shows the Japanese text in brackets to help the choice, but only the English
    // sentence enters the letter.
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Dear Ms Carter,\nWe would like to request a quotation.\n"));
    QVERIFY(form->isLetterModified());
    QCOMPARE(form->MemoJap->toPlainText(), QStringLiteral("見積の件"));
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stateOf(form->Memo).text, typed.text);
    QCOMPARE(form->Memo->document()->availableUndoSteps(), typed.undoSteps);
}

// Opening each menu and its submenus and leaving them with Esc changes nothing in the letter, the
// translation pane or the clipboard.
void TestWordLookup::menusLeftAloneChangeNothing()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("We receive the grateful letter."));
    form->MemoJap->setPlainText(QStringLiteral("検収しました"));
    // Typing has marked the letter as modified. Clearing the mark before the snapshot makes a
    // later edit visible in the flag as well as in the text.
    form->Memo->document()->setModified(false);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    const EditorState letter = stateOf(form->Memo);
    const EditorState translation = stateOf(form->MemoJap);

    const QList<QPair<QPlainTextEdit *, QString>> places{{form->Memo, QStringLiteral("receive")},
                                                        {form->Memo, QStringLiteral("grateful")},
                                                        {form->MemoJap, QStringLiteral("検収")}};
    for (const auto &[edit, word] : places) {
        QMenu *menu = openContextMenu(edit, word);
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            // Separators and plain entries have no submenu, and a disabled one cannot be opened,
            // so waiting for either would fail.
            if (!action->menu() || !action->isEnabled())
                continue;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Right);
            QTRY_VERIFY(action->menu()->isVisible());
            // Esc goes to the submenu first and closes only that one, so the loop can go on with
            // the next action of the menu that is still open.
            QTest::keyClick(action->menu(), Qt::Key_Escape);
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }
    QCOMPARE(stateOf(form->Memo), letter);
    QCOMPARE(stateOf(form->MemoJap), translation);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// Before the dictionaries are read, the menus say so with one entry that cannot be chosen.
void TestWordLookup::loadingShownUntilRead()
{
    const QString slowPath = m_dir.filePath(QStringLiteral("never-read"));
    writeFileBytes(slowPath, edictFixture());
    LookupDictionaries::setPaths({slowPath, QString(), QString(), QString(), QString(), QString(), QString(), {}});
    // The form is neither shown nor waited for, so the dictionary file exists but is not yet read.
    // The last check, that nothing is loaded even now, confirms that both menus were seen in that
    // state.
    auto form = makeForm(false);
    form->Memo->setPlainText(QStringLiteral("receive"));
    form->MemoJap->setPlainText(QStringLiteral("検収"));

    for (QPlainTextEdit *edit : {form->Memo, form->MemoJap}) {
        QMenu *menu = openContextMenu(edit, edit == form->Memo ? QStringLiteral("receive") : QStringLiteral("検収"));
        QVERIFY(menu);
        QAction *first = menu->actions().value(0);
        QCOMPARE(first->text(), QStringLiteral("辞書を読み込み中…"));
        QVERIFY(!first->isEnabled());
        menu->close();
    }
    QVERIFY(!form->Lookup->isLoaded());
}

void TestWordLookup::withoutDictionariesNoEntries()
{
    LookupDictionaries::setPaths({m_dir.filePath(QStringLiteral("none")), m_dir.filePath(QStringLiteral("none.idx")),
                                  m_dir.filePath(QStringLiteral("none.dat")), QString(), QString(), QString(),
                                  QString(), {}});
    auto form = makeForm(false);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // There is no event to wait for when nothing is going to be loaded. The test waits for the
    // spelling dictionary and a further 200 ms, and then takes it that the look-up stays unloaded.
    QTRY_VERIFY_WITH_TIMEOUT(form->Spelling->isLoaded(), 30000);
    QTest::qWait(200);
    QVERIFY(!form->Lookup->isLoaded());
    form->Memo->setPlainText(QStringLiteral("We receive it."));
    form->MemoJap->setPlainText(QStringLiteral("検収"));

    // Qt's own menu serves as the measure: the form must add no entry at all, not even the one
    // about loading. The caller owns a menu made this way, hence the unique_ptr.
    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("receive"));
    QCOMPARE(captions(menu->actions()), captions(standard->actions()));
    menu->close();
    std::unique_ptr<QMenu> translationStandard(form->MemoJap->createStandardContextMenu());
    menu = openContextMenu(form->MemoJap, QStringLiteral("検収"));
    QCOMPARE(captions(menu->actions()), captions(translationStandard->actions()));
    menu->close();
}

QTEST_MAIN(TestWordLookup)
#include "tst_wordlookup.moc"
