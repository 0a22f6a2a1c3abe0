#include "app/form1.h"
#include "document/wordlookup.h"
#include "platform/edict.h"
#include "platform/thesaurus.h"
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

namespace {

QByteArray eucJp(const QString &text)
{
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
    };
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += eucJp(line) + '\n';
    bytes += "\xff\xfe [\xa4\xa2] /invalid bytes/\n";
    bytes += eucJp(QStringLiteral("手紙 [てがみ] /(n) letter/(P)/")) + '\n';
    return bytes;
}

// A thesaurus in MyThes's form: the data file, and the index of where each word starts in it.
void writeThesaurus(const QString &indexPath, const QString &dataPath)
{
    const QList<QPair<QByteArray, QByteArray>> words{
        {"grateful", "(adj)|thankful|appreciative (similar term)|ungrateful (antonym)\n"
                     "(adj)|pleasant (similar term)|pleasing (related term)\n"},
        {"letter", "(noun)|missive|document (generic term)\n"},
        {"receive", "(verb)|get|find|obtain\n(verb)|welcome|greet\n(verb)|have|experience|undergo|see|meet\n"},
    };
    QByteArray data = "UTF-8\n";
    QByteArray index = "UTF-8\n" + QByteArray::number(words.size()) + '\n';
    for (const auto &[word, senses] : words) {
        index += word + '|' + QByteArray::number(data.size()) + '\n';
        data += word + '|' + QByteArray::number(senses.count('\n')) + '\n' + senses;
    }
    writeFileBytes(indexPath, index);
    writeFileBytes(dataPath, data);
}

// WordNet's exception lists, a few lines of each of two.
void writeWordForms(const QString &folder)
{
    QDir().mkpath(folder);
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
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text().startsWith(startingWith))
            return action->menu();
    }
    return nullptr;
}

// Opens the submenu as a user does, with the keys, and chooses its entry.
void choose(QMenu *menu, const QString &submenuCaption, const QString &caption)
{
    QVERIFY(menu);
    QMenu *sub = submenu(menu, submenuCaption);
    QVERIFY2(sub, qPrintable(captions(menu->actions()).join(u'|')));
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
    void caseKept_data();
    void caseKept();
    void missingFiles();

    void englishMenuCopiesTheJapanese();
    void synonymReplacesAsOneUndoStep();
    void renderingInsertedAsOneUndoStep();
    void menusLeftAloneChangeNothing();
    void loadingShownUntilRead();
    void withoutDictionariesNoEntries();

private:
    std::unique_ptr<TForm1> makeForm(bool waitForDictionaries = true);

    QTemporaryDir m_dir;
    LookupDictionaries::Paths m_systemPaths;
    LookupDictionaries::Paths m_fixturePaths;
    std::unique_ptr<Edict> m_edict;
    std::unique_ptr<Thesaurus> m_thesaurus;
};

void TestWordLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_systemPaths = LookupDictionaries::paths();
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
    QTest::newRow("capitals") << "Receive" << "Receive" << QStringList{"受け取る", "貰う", "入手", "受領"};
    QTest::newRow("past") << "received" << "receive" << QStringList{"受け取る", "貰う", "入手", "受領"};
    QTest::newRow("-ing with its own entry") << "receiving" << "receiving" << QStringList{"受信"};
    QTest::newRow("plural -ies") << "companies" << "company" << QStringList{"会社"};
    QTest::newRow("plural with its own entry") << "thanks" << "thanks" << QStringList{"感謝", "どうも"};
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
    QTest::newRow("longest word from the pointer") << "ご注文の品を検収書に" << 6 << "検収" << 2
                                                   << QStringList{"acceptance inspection（名詞・する動詞）",
                                                                  "receipt and inspection（名詞・する動詞）"};
    QTest::newRow("する noun, polite") << "心より感謝します。" << 3 << "感謝する" << 5 << thanks;
    QTest::newRow("する noun, humble") << "感謝いたしております" << 0 << "感謝する" << 10 << thanks;
    QTest::newRow("godan, polite past") << "送りました" << 0 << "送る" << 5
                                        << QStringList{"send（動詞）", "dispatch（動詞）"};
    QTest::newRow("godan, te form") << "送って" << 0 << "送る" << 3
                                    << QStringList{"send（動詞）", "dispatch（動詞）"};
    QTest::newRow("noun before a verb form") << "送り状" << 0 << "送り" << 2 << QStringList{"seeing off（名詞）"};
    QTest::newRow("adjective, negative") << "高くない" << 0 << "高い" << 4
                                         << QStringList{"high（形容詞）", "tall（形容詞）", "expensive（形容詞）"};
    QTest::newRow("ichidan, negative") << "食べない" << 0 << "食べる" << 4 << QStringList{"eat（動詞）"};
    QTest::newRow("reading") << "かんしゃ" << 0 << "かんしゃ" << 4 << thanks;
    QTest::newRow("kana word, notes off") << "どうも" << 0 << "どうも" << 3
                                          << QStringList{"thanks（副詞）", "much（感動詞）"};
    QTest::newRow("no word") << "ゑゑ" << 0 << "" << 0 << QStringList();
    QTest::newRow("punctuation") << "。検収" << 0 << "" << 0 << QStringList();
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
    QCOMPARE(senses[0].words, (QStringList{"thankful", "appreciative"}));
    QCOMPARE(senses[1].words, QStringList{"pleasant"});
    QVERIFY(m_thesaurus->senses(QStringLiteral("zebra")).isEmpty());
    QVERIFY(m_thesaurus->senses(QStringLiteral("東京")).isEmpty());
}

void TestWordLookup::caseKept_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower") << "grateful" << "thankful" << "thankful";
    QTest::newRow("capital") << "Grateful" << "thankful" << "Thankful";
    QTest::newRow("capitals") << "GRATEFUL" << "thankful" << "THANKFUL";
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
    QVERIFY(!LookupDictionaries::available({m_dir.filePath(QStringLiteral("none")), m_fixturePaths.thesaurusIndex,
                                            m_dir.filePath(QStringLiteral("none.dat")), QString(), QString(),
                                            QString(), QString(), {}}));
}

std::unique_ptr<TForm1> TestWordLookup::makeForm(bool waitForDictionaries)
{
    auto form = std::make_unique<TForm1>();
    LookupDictionaries::setPaths(m_systemPaths);
    if (!waitForDictionaries)
        return form;
    form->show();
    form->activateWindow();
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
    QCOMPARE(entries.mid(0, 3), (QStringList{"英和: receive", "類義語", "--"}));
    QCOMPARE(captions(submenu(menu, QStringLiteral("英和"))->actions()),
             (QStringList{"受け取る【うけとる】 to receive", "貰う【もらう】 to receive",
                          "入手【にゅうしゅ】 to receive something one wanted", "受領【じゅりょう】 to receive"}));
    // In the form of the word as written, where that form is certain: not got or gotten, nor saw
    // or seen.
    QCOMPARE(captions(submenu(menu, QStringLiteral("類義語"))->actions()),
             (QStringList{"--", "found", "obtained", "--", "welcomed", "greeted", "--", "had", "experienced", "met"}));

    choose(menu, QStringLiteral("英和"), QStringLiteral("貰う【もらう】 to receive"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("貰う"));
    QCOMPARE(stateOf(form->Memo), before);
}

void TestWordLookup::synonymReplacesAsOneUndoStep()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("Grateful, we are grateful."));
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
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Appreciative, we are grateful.\n"));
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), typed.text);
    QCOMPARE(form->Memo->document()->availableUndoSteps(), typed.undoSteps);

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
    QMenu *none = submenu(menu, QStringLiteral("和英: ご注"));
    QVERIFY(none);
    QVERIFY(!none->isEnabled());
    menu->close();
}

// Opening each menu and its submenus and leaving them with Esc changes nothing in the letter, the
// translation pane or the clipboard.
void TestWordLookup::menusLeftAloneChangeNothing()
{
    LookupDictionaries::setPaths(m_fixturePaths);
    auto form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("We receive the grateful letter."));
    form->MemoJap->setPlainText(QStringLiteral("検収しました"));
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
            if (!action->menu() || !action->isEnabled())
                continue;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Right);
            QTRY_VERIFY(action->menu()->isVisible());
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
    QTRY_VERIFY_WITH_TIMEOUT(form->Spelling->isLoaded(), 30000);
    QTest::qWait(200);
    QVERIFY(!form->Lookup->isLoaded());
    form->Memo->setPlainText(QStringLiteral("We receive it."));
    form->MemoJap->setPlainText(QStringLiteral("検収"));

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
