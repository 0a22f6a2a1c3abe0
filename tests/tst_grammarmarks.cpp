/*
 * Drives the letter window as a user would, by typing, opening files and clicking menu entries,
 * and reads the grammar marks back from the editor's extra selections. Each test gets its window
 * from makeForm, which returns after waiting for the grammar rules to load. The marks are then
 * filtered by underline style and colour, because spelling and grammar marks share the same list.
 * The spelling folder is a setting outside the window, so makeForm changes it only while a window
 * loads, and cleanup sets it back again after each test.
 */
#include "app/form1.h"
#include "datafiles/templates.h"
#include "document/lettergrammar.h"
#include "document/spelling.h"
#include "document/wordlookup.h"
#include "platform/hunspell.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <algorithm>

namespace {

// Menu entries are found and compared by their exact caption, so these four strings must change
// together with the program's wording.
const QString IgnoreRule = QStringLiteral("このルールを無視");
const QString IgnoreWord = QStringLiteral("この単語を無視");
const QString DiscussAbout = QStringLiteral("discuss は他動詞なので、後に前置詞を付けずに目的語を続けます");
const QString Repeated = QStringLiteral("同じ単語が続いています");

// Typed as a user would: ASCII on the keyboard, everything else committed by the input method.
void type(QWidget *edit, const QString &text)
{
    // Goes through the text one UTF-16 unit at a time, which suits the Japanese used here, as each
    // character is a single unit.
    for (QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            // Simulated key clicks stand for keys and cannot produce kanji, so the character
            // arrives as finished input-method text, with no composition stage before it.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

// One extra selection reduced to what the tests compare; style and colour together tell a grammar
// mark from a spelling mark.
struct Mark {
    QString words;
    QTextCharFormat::UnderlineStyle style;
    QColor colour;
};

// The edit's marks in text order, one turn of the event loop after the last change.
QList<Mark> marksOf(QPlainTextEdit *edit)
{
    QCoreApplication::processEvents();
    QList<QTextEdit::ExtraSelection> selections = edit->extraSelections();
    // Spelling and grammar selections lie in one list that need not follow the text. The sort is
    // stable, so two marks that start at the same place keep the order the editor gave them.
    std::stable_sort(selections.begin(), selections.end(), [](const auto &a, const auto &b) {
        return a.cursor.selectionStart() < b.cursor.selectionStart();
    });
    QList<Mark> marks;
    for (const QTextEdit::ExtraSelection &selection : selections) {
        marks.append({selection.cursor.selectedText(), selection.format.underlineStyle(),
                      selection.format.underlineColor()});
    }
    return marks;
}

// The words under the grammar marks: a blue wave.
QStringList grammarMarks(QPlainTextEdit *edit)
{
    QStringList words;
    for (const Mark &mark : marksOf(edit)) {
        if (mark.style == QTextCharFormat::WaveUnderline && mark.colour == QColor(Qt::blue))
            words << mark.words;
    }
    return words;
}

// The counterpart for spelling: the platform's spell-check underline in red. A selection of any
// other look, such as the one on a translation line, appears in neither list.
QStringList spellingMarks(QPlainTextEdit *edit)
{
    QStringList words;
    for (const Mark &mark : marksOf(edit)) {
        if (mark.style == QTextCharFormat::SpellCheckUnderline && mark.colour == QColor(Qt::red))
            words << mark.words;
    }
    return words;
}

// Clicks the entry where it is drawn instead of triggering its action, so the menu closes as it
// would for a user. A failed check returns from this function only, and the calling test runs on,
// marked as failed.
void choose(QMenu *menu, const QString &caption)
{
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == caption) {
            QVERIFY(action->isEnabled());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            QTRY_VERIFY(!menu->isVisible());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + caption));
}

// Returns null when no entry has the caption, so a caller must know that the entry exists before
// using the result.
QAction *entry(QMenu *menu, const QString &caption)
{
    const QList<QAction *> actions = menu->actions();
    const auto found = std::find_if(actions.cbegin(), actions.cend(),
                                    [&](const QAction *action) { return action->text() == caption; });
    return found == actions.cend() ? nullptr : *found;
}

}

class TestGrammarMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void marksOnTheirWords_data();
    void marksOnTheirWords();
    void suggestionReplacesAsOneUndoStep();
    void ignoredRuleLosesItsMarks();
    void spellingAndGrammarOnOneWord();
    void noMarkInTheTranslationPane();
    void marksFollowTheShownLines();

private:
    std::unique_ptr<TForm1> makeForm(const QString &spellingFolder = QString());
    void openLetter(TForm1 &form, const QByteArray &bytes);

    // Shared by all tests of the run. openLetter writes the same file name in it each time, so a
    // letter replaces the one before.
    QTemporaryDir m_dir;
    QString m_systemFolder;
};

void TestGrammarMarks::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Noted before any test changes the folder; makeForm and cleanup both return to this value.
    m_systemFolder = SpellDictionaries::folder();
    // The lookups' entries are tested on their own.
    LookupDictionaries::setPaths({});
}

void TestGrammarMarks::cleanup()
{
    SpellDictionaries::setFolder(m_systemFolder);
}

// A shown window whose spelling dictionaries (those of `spellingFolder`, the system's by default)
// and grammar rules are in.
std::unique_ptr<TForm1> TestGrammarMarks::makeForm(const QString &spellingFolder)
{
    // Set before the window is built and put back only after the wait for the grammar rules, so
    // the chosen folder is in force while the window loads.
    SpellDictionaries::setFolder(spellingFolder.isEmpty() ? m_systemFolder : spellingFolder);
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // QVERIFY leaves its function with a plain return, which a function returning a pointer does
    // not allow, hence the lambda. If the wait fails, the test is marked as failed but still
    // receives a window.
    [&] {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY_WITH_TIMEOUT(form->Grammar->isLoaded(), 30000);
    }();
    SpellDictionaries::setFolder(m_systemFolder);
    form->Memo->setFocus();
    return form;
}

void TestGrammarMarks::openLetter(TForm1 &form, const QByteArray &bytes)
{
    const QString file = m_dir.filePath(QStringLiteral("letter.txt"));
    writeFileBytes(file, bytes);
    ModalAnswerer answer;
    // The answer has to be queued before the action is triggered, because the dialog opens and
    // closes within trigger().
    answer.then(chooseFile(file));
    form.action(QStringLiteral("FileOpen"))->trigger();
    QVERIFY(answer.allAnswered());
}

void TestGrammarMarks::marksOnTheirWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marked");

    // The same words as in the next row, but with "about" away from the verb: it is the pair that
    // is marked and not either word.
    QTest::newRow("right") << "We will discuss the plan about the order." << QStringList();
    QTest::newRow("verb pattern") << "We will discuss about the plan." << QStringList{"discuss about"};
    QTest::newRow("repeated word") << "Thank you for the the samples." << QStringList{"the the"};
    QTest::newRow("on several lines")
        << "We discussed about it.\nWe sent the the samples." << QStringList{"discussed about", "the the"};
    QTest::newRow("beside Japanese") << "We will discuss about the 見積書." << QStringList{"discuss about"};
}

// Blue and wavy, on the marked words and no others; spelling's marks stay red beside them.
void TestGrammarMarks::marksOnTheirWords()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);
    auto form = makeForm();
    type(form->Memo, typed);
    QCOMPARE(grammarMarks(form->Memo), marked);
    QCOMPARE(spellingMarks(form->Memo), QStringList());

    type(form->Memo, QStringLiteral("\nWe recieve many letters."));
    QCOMPARE(grammarMarks(form->Memo), marked);
    QCOMPARE(spellingMarks(form->Memo), QStringList{"recieve"});
    // The total count rules out a further mark of some other style or colour, which the two
    // filtered lists would not show.
    QCOMPARE(marksOf(form->Memo).size(), marked.size() + 1);
}

// The letter comes from a file, unmodified with nothing to undo; a suggestion is then one edit.
void TestGrammarMarks::suggestionReplacesAsOneUndoStep()
{
    auto form = makeForm();
    openLetter(*form, "We will discuss about the plan.\r\nBest regards\r\n");
    QCOMPARE(grammarMarks(form->Memo), QStringList{"discuss about"});
    QVERIFY(!form->isLetterModified());

    // Opened on the second word of the mark: the entries belong to the marked range as a whole and
    // not to its first word.
    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("about"));
    QVERIFY(menu);
    // The editor's own entries are taken from a fresh standard menu, so the test does not depend
    // on their number or language. The caller owns that menu, hence the unique_ptr.
    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QCOMPARE(captions(menu->actions()),
             (QStringList{"discuss", DiscussAbout, IgnoreRule, "--"} + captions(standard->actions())));
    // entry() cannot return null here, as the comparison above has just found the caption. The
    // explanation is there to be read and cannot be chosen.
    QVERIFY(!entry(menu, DiscussAbout)->isEnabled());

    choose(menu, QStringLiteral("discuss"));
    QCOMPARE(form->letterText(), QStringLiteral("We will discuss the plan.\nBest regards\n"));
    QVERIFY(form->isLetterModified());
    QCOMPARE(grammarMarks(form->Memo), QStringList());
    // Typing after it is an edit of its own.
    QTest::keyClicks(form->Memo, QStringLiteral("X"));
    // Takes back the "X" alone. Had the typing been merged with the replacement, this one undo
    // would have restored "about" as well.
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->letterText(), QStringLiteral("We will discuss the plan.\nBest regards\n"));

    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->letterText(), QStringLiteral("We will discuss about the plan.\nBest regards\n"));
    QVERIFY(!form->Memo->document()->isUndoAvailable());
    QVERIFY(!form->isLetterModified());
    QCOMPARE(grammarMarks(form->Memo), QStringList{"discuss about"});
}

// Ignoring a rule takes its marks away at once, everywhere and in new text, and only its own; the
// letter is untouched. The next window knows nothing of it.
void TestGrammarMarks::ignoredRuleLosesItsMarks()
{
    auto form = makeForm();
    openLetter(*form, "We discuss about it.\r\nThey discussed about the the price.\r\n");
    QCOMPARE(grammarMarks(form->Memo), (QStringList{"discuss about", "discussed about", "the the"}));
    const int undoSteps = form->Memo->document()->availableUndoSteps();

    // Chosen on the second line's mark, yet the first line's mark must go too, while "the the"
    // right beside it belongs to another rule and stays.
    choose(openContextMenu(form->Memo, QStringLiteral("discussed")), IgnoreRule);
    QCOMPARE(grammarMarks(form->Memo), QStringList{"the the"});
    QCOMPARE(form->letterText(), QStringLiteral("We discuss about it.\nThey discussed about the the price.\n"));
    QVERIFY(!form->isLetterModified());
    // An unchanged number of undo steps shows that dropping the marks was not recorded as an edit
    // of the text.
    QCOMPARE(form->Memo->document()->availableUndoSteps(), undoSteps);

    // No entries for it either, while the other rule's are there.
    {
        std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
        QMenu *menu = openContextMenu(form->Memo, QStringLiteral("about"));
        QVERIFY(menu);
        QCOMPARE(captions(menu->actions()), captions(standard->actions()));
        menu->close();
    }

    form->Memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo, QStringLiteral("We will discuss about it."));
    QCOMPARE(grammarMarks(form->Memo), QStringList{"the the"});

    // The old window is destroyed first. Assigning straight away would build the new one while the
    // old one still existed.
    form.reset();
    form = makeForm();
    QTest::keyClicks(form->Memo, QStringLiteral("We discuss about it."));
    QCOMPARE(grammarMarks(form->Memo), QStringList{"discuss about"});
}

// A dictionary without "the": the repeated word is misspelt twice over and repeated, and the
// menu on it gives the spelling entries, then the grammar entries, then the editor's.
void TestGrammarMarks::spellingAndGrammarOnOneWord()
{
    // A tiny Hunspell dictionary: the first line of the .dic file gives the number of words, here
    // 6. "then", "they" and "them" are close enough to "the" to be offered for it.
    QTemporaryDir folder;
    writeFileBytes(folder.filePath(QStringLiteral("en_US.aff")), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
    writeFileBytes(folder.filePath(QStringLiteral("en_US.dic")), "6\nthen\nthey\nthem\nwe\nsent\nsamples\n");
    auto form = makeForm(folder.path());
    QVERIFY(form->Spelling->isChecking());
    QTest::keyClicks(form->Memo, QStringLiteral("We sent the the samples."));
    QCOMPARE(spellingMarks(form->Memo), (QStringList{"the", "the"}));
    QCOMPARE(grammarMarks(form->Memo), QStringList{"the the"});

    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("the"), 1);
    QVERIFY(menu);
    const QStringList entries = captions(menu->actions());
    // Which corrections come first, and how many, is up to Hunspell, so the part before this entry
    // is only searched for "then". From here on the order is fixed and compared in full.
    const qsizetype ignoreWord = entries.indexOf(IgnoreWord);
    QVERIFY2(ignoreWord >= 1, qPrintable(entries.join(u'|')));
    QVERIFY(entries.mid(0, ignoreWord).contains(QStringLiteral("then")));
    QCOMPARE(entries.mid(ignoreWord + 1),
             (QStringList{"--", "the", Repeated, IgnoreRule, "--"} + captions(standard->actions())));

    // Each set does its own work: the word ignored, the grammar mark stays.
    choose(menu, IgnoreWord);
    QCOMPARE(spellingMarks(form->Memo), QStringList());
    QCOMPARE(grammarMarks(form->Memo), QStringList{"the the"});
}

// The translation pane is Japanese for the reader; English there is never marked, nor offered
// corrections.
void TestGrammarMarks::noMarkInTheTranslationPane()
{
    // Builds a template of English lines, each followed by its translation in Shift-JIS. The
    // translations repeat the two mistakes of the first English line, so a checker running on the
    // pane would have something to mark.
    QByteArray bytes;
    for (int k = 1; k <= TemplateLines; ++k) {
        bytes += k == 1 ? QByteArray("We discuss about the the plan.")
                        : "This is line " + QByteArray::number(k) + " of the letter.";
        bytes += "\r\n" + sjis(QStringLiteral("訳%1 discuss about the the plan").arg(k)) + "\r\n";
    }
    const QString file = m_dir.filePath(QStringLiteral("marks.etemp"));
    writeFileBytes(file, bytes);
    auto form = makeForm();
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    QTest::mouseClick(form->ButtonTempLoad, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QVERIFY(form->MemoJap->toPlainText().startsWith(QStringLiteral("訳1 discuss about")));
    // The marks in the letter show that the rules are at work, so their absence from the pane
    // below means something.
    QCOMPARE(grammarMarks(form->Memo), (QStringList{"discuss about", "the the"}));

    const QList<Mark> pane = marksOf(form->MemoJap);
    QCOMPARE(pane.size(), 1);   // the translation of the caret's line
    QCOMPARE(pane.first().style, QTextCharFormat::NoUnderline);
    QTest::keyClicks(form->MemoJap, QStringLiteral("We discuss about it "));
    QCOMPARE(grammarMarks(form->MemoJap), QStringList());
    std::unique_ptr<QMenu> standard(form->MemoJap->createStandardContextMenu());
    QMenu *menu = openContextMenu(form->MemoJap, QStringLiteral("about"));
    QVERIFY(menu);
    QCOMPARE(captions(menu->actions()), captions(standard->actions()));
    menu->close();
}

// A long letter is marked where it is shown; the rest waits until it comes into view. A line too
// long to be a letter's is not marked at all, shown or not.
void TestGrammarMarks::marksFollowTheShownLines()
{
    // One repeat is 14 characters, and the added 1 makes up for the division rounding down. For a
    // limit of 100 this would give 8 repeats, 112 characters, just over it.
    const QByteArray overlong = QByteArray("discuss about ").repeated(LetterMarks::LongestCheckedLine / 14 + 1);
    QByteArray letter;
    for (int line = 1; line <= 3000; ++line) {
        letter += line == 1 ? QByteArray("We discuss about the order.") : line == 2 ? overlong
                : line == 1500 ? "Thank you for the the samples." : line == 3000 ? "They discussed about it."
                : QByteArray("A line of the letter, in words that are right.");
        letter += "\r\n";
    }
    auto form = makeForm();
    openLetter(*form, letter);
    QPlainTextEdit *memo = form->Memo;
    // 3000 lines, plus the empty paragraph after the last line break, plus one for the overlong
    // line shown as two: 3002.
    QCOMPARE(memo->document()->blockCount(), 3002);   // the overlong line in two display paragraphs
    QCOMPARE(grammarMarks(memo), QStringList{"discuss about"});

    memo->setTextCursor(memo->document()->find(QStringLiteral("the the")));
    memo->ensureCursorVisible();
    QCOMPARE(grammarMarks(memo), QStringList{"the the"});
    QCOMPARE(memo->extraSelections().size(), 1);
    QScrollBar *bar = memo->verticalScrollBar();
    // Moves by the scroll bar alone, with the caret left where it was: the marks have to follow
    // the view and not the cursor.
    bar->setValue(bar->value() + 3 * bar->pageStep());
    QCOMPARE(grammarMarks(memo), QStringList());

    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grammarMarks(memo), QStringList{"discussed about"});
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grammarMarks(memo), QStringList{"discuss about"});
}

// Widgets are shown and clicked, so this program needs the full QApplication.
QTEST_MAIN(TestGrammarMarks)
#include "tst_grammarmarks.moc"
