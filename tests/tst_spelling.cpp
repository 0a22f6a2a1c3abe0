/*
 * Drives the letter editor's spelling check through a real window and compares the words that
 * carry a spelling mark, the letter's text, its undo steps and the saved bytes with what is
 * expected. A test builds a window with makeForm, which waits until the dictionaries are loaded,
 * then types or opens a letter and reads the marks with shownMarks, which first lets the event
 * loop run because marks follow a change only then. Menu commands go through openContextMenu and
 * choose, file dialogs through a ModalAnswerer set up beforehand. The dictionary folder is shared
 * by the whole process, so it is put back after each window is built and after each test.
 */
#include "app/form1.h"
#include "document/paneedit.h"
#include "document/spelling.h"
#include "document/wordlookup.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/hunspell.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Compared as a whole caption, so it must equal the menu's text exactly.
const QString IgnoreCommand = QStringLiteral("この単語を無視");

// Typed as a user would: ASCII on the keyboard, everything else committed by the input method.
void type(QWidget *edit, const QString &text)
{
    for (QChar c : text) {
        // Return has to be tested before the ASCII branch, since '\n' is also below 0x80.
        if (c == u'\n') {
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

// The words that carry the spelling mark, in letter order, one turn of the event loop after the
// last change.
QStringList shownMarks(PaneEdit *memo)
{
    // The marks are brought up to date from the event loop, so reading them without this turn
    // would give those from before the last change.
    QCoreApplication::processEvents();
    QList<QTextCursor> marks;
    for (const QTextEdit::ExtraSelection &selection : memo->marks()) {
        // The editor may carry other extra selections; only those with the spell-check underline
        // count as marks.
        if (selection.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            marks << selection.cursor;
    }
    // Sorted by position, so a test can list its words in reading order whatever order the editor
    // keeps them in. selectionStart is the lower end whichever way the cursor was selected.
    std::sort(marks.begin(), marks.end(),
              [](const QTextCursor &a, const QTextCursor &b) { return a.selectionStart() < b.selectionStart(); });
    QStringList words;
    for (const QTextCursor &mark : marks)
        words << mark.selectedText();
    return words;
}

// Picks a menu entry by clicking the middle of its rectangle, as a user would, and waits until the
// menu has closed. The checks here return from choose alone: after a failure the calling test is
// already marked failed but still runs on.
void choose(QMenu *menu, const QString &caption)
{
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == caption) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            QTRY_VERIFY(!menu->isVisible());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + caption));
}

// Everything that marking a word must leave alone. Two states are equal only if the text, the
// modified flag and both step counts agree, so a mark that slipped into the undo history would
// show up even with the text unchanged.
struct EditorState {
    QString text;
    bool modified;
    int undoSteps;
    int redoSteps;
    friend bool operator==(const EditorState &a, const EditorState &b)
    {
        return a.text == b.text && a.modified == b.modified && a.undoSteps == b.undoSteps
            && a.redoSteps == b.redoSteps;
    }
};

EditorState stateOf(QPlainTextEdit *memo)
{
    QTextDocument *document = memo->document();
    return {memo->toPlainText(), document->isModified(), document->availableUndoSteps(),
            document->availableRedoSteps()};
}

}

namespace QTest {
// QCOMPARE finds this specialization when two states differ and prints both. The result is
// allocated with qstrdup because Qt Test releases it with delete[].
template <>
char *toString(const EditorState &state)
{
    return qstrdup(qPrintable(QStringLiteral("[%1] modified=%2 undo=%3 redo=%4")
                                  .arg(state.text)
                                  .arg(state.modified)
                                  .arg(state.undoSteps)
                                  .arg(state.redoSteps)));
}
}

// Qt Test runs the private slots in the order they are declared: initTestCase once at the start,
// cleanup after every test and every data row, failed ones included. A slot whose name ends in
// _data supplies the rows for the slot of the same name.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void wordsMarked_data();
    void wordsMarked();
    void dictionaryInItsOwnEncoding();
    void suggestionReplacesAsOneUndoStep();
    void correctionIsNotMergedWithTyping();
    void ignoreLastsForTheRun();
    void menuOffWords();
    void savedBytesAreTheLetters();
    void undoAndModifiedAsWithoutChecking();
    void onlyShownLinesAreChecked();
    void wordsComingIntoViewAreMarked();
    void changedLineRemarkedAtOnce();
    void overlongLinesAreNotChecked();
    void noDictionaryNoMarksNoWord_data();
    void noDictionaryNoMarksNoWord();
    void shippedTemplatesAndDictionaryAccepted();

private:
    std::unique_ptr<TForm1> makeForm(const QString &folder = QString());
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void openLetter(TForm1 &form, const QString &file);

    // One folder for all tests, removed with the test object. Each test uses file names of its
    // own, so none sees another's letter.
    QTemporaryDir m_dir;
    // The dictionary folder in force before any test changed it; makeForm and cleanup both go back
    // to it.
    QString m_systemFolder;
};

void TestSpelling::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to be read before the first makeForm, which may point the setting elsewhere.
    m_systemFolder = SpellDictionaries::folder();
    // The dictionary lookups add entries of their own to the letter's menu; these tests look at
    // the spelling's.
    LookupDictionaries::setPaths({});
}

void TestSpelling::cleanup()
{
    SpellDictionaries::setFolder(m_systemFolder);
}

// A shown window whose dictionaries (those of `folder`, the system's by default) are in.
std::unique_ptr<TForm1> TestSpelling::makeForm(const QString &folder)
{
    // The folder is set before the form is built and put back only after the wait for isLoaded, so
    // that loading cannot pick up the wrong one.
    SpellDictionaries::setFolder(folder.isEmpty() ? m_systemFolder : folder);
    auto form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    // QVERIFY and its relatives expand to a plain return, which a function returning a pointer
    // cannot contain, hence the lambda. A failure leaves only the lambda: the form is still
    // returned, with the test already marked failed.
    [&] {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // isLoaded says that loading is over, not that a dictionary was found: with an empty
        // folder it becomes true as well, while isChecking stays false. The longer limit leaves
        // time for a full-size dictionary.
        QTRY_VERIFY_WITH_TIMEOUT(form->Spelling->isLoaded(), 30000);
    }();
    SpellDictionaries::setFolder(m_systemFolder);
    form->Memo->setFocus();
    return form;
}

void TestSpelling::openLetter(TForm1 &form, const QString &file)
{
    // The answer is queued before the action is triggered, because the modal dialog holds up
    // trigger() until it is closed. allAnswered then confirms that the dialog did appear.
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    form.action(QStringLiteral("FileOpen"))->trigger();
    QVERIFY(answer.allAnswered());
}

void TestSpelling::wordsMarked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("American and British") << "color colour organize organise center centre" << QStringList();
    QTest::newRow("misspelt") << "We recieve teh letter." << QStringList{"recieve", "teh"};
    QTest::newRow("sentence start") << "Recieve it." << QStringList{"Recieve"};
    QTest::newRow("punctuation around") << "Thank you, Mr. Smiht; (Dear Sir or Madam)" << QStringList{"Smiht"};
    QTest::newRow("Japanese") << "東京の会社（御中）" << QStringList();
    // Only the word standing alone is marked: "Tokyoxx" and "Yamda" touch Japanese characters and
    // are left out, though neither is an English word.
    QTest::newRow("Japanese next to English") << "Tokyoxx東京 担当者：Yamda様 recieve" << QStringList{"recieve"};
    QTest::newRow("full-width letters") << "ＡＢＣｘｙｚ" << QStringList();
    // A word with a digit in it is not checked, so even "3rdd" goes unmarked.
    QTest::newRow("digits") << "2nd 10am A4 3rdd No.5 x2y" << QStringList();
    QTest::newRow("addresses")
        << "info@exampel.co.jp https://www.exampel.com/pagge www.exampel.com <sales@exampel.com>" << QStringList();
    QTest::newRow("abbreviations") << "e.g. i.e. p.m. U.S.A." << QStringList();
    // Words all in capitals are not marked, known or not: "XYZZY" passes like "NASA".
    QTest::newRow("capitals") << "NASA ASAP XYZZY DON'T" << QStringList();
    QTest::newRow("apostrophes") << "don't company's companies' 'quoted' don’t company’s" << QStringList();
    // An apostrophe inside a word belongs to it, one at the end does not: "dont'" is marked as
    // "dont", but "cmopany's" is marked whole.
    QTest::newRow("misspelt with apostrophes") << "dont' cmopany's" << QStringList{"dont", "cmopany's"};
    QTest::newRow("hyphenated") << "well-known e-mail long-term follow-up" << QStringList();
    // Each part of a hyphenated word is judged by itself and only the wrong part is marked, so
    // "well-knwon" gives "knwon".
    QTest::newRow("hyphenated, one part wrong") << "well-knwon UK-basde" << QStringList{"knwon", "basde"};
    QTest::newRow("lines") << "Dear Sirr,\n\n\tYours sincerly" << QStringList{"Sirr", "sincerly"};
    QTest::newRow("template names") << "Ashdown Stationery Ltd, Lakeview Electronics" << QStringList();
}

void TestSpelling::wordsMarked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);
    auto form = makeForm();
    // Without this check the rows that expect no marks would also pass with no dictionary at all.
    QVERIFY(form->Spelling->isChecking());
    type(form->Memo, typed);
    QCOMPARE(shownMarks(form->Memo), marked);
}

// Words go to Hunspell in the encoding its .aff file names, here ISO 8859-1.
void TestSpelling::dictionaryInItsOwnEncoding()
{
    QTemporaryDir folder;
    writeFileBytes(folder.filePath(QStringLiteral("en_US.aff")), "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\n");
    // In ISO 8859-1, E9 is é and EF is ï, one byte each, where UTF-8 would take two. If words were
    // passed on as UTF-8, "café" would not match its entry and would be marked. The plain "cafe"
    // is marked because it is not in the list. The first line is the word count.
    writeFileBytes(folder.filePath(QStringLiteral("en_US.dic")), "3\ncaf\xE9\nna\xEFve\nletter\n");
    auto form = makeForm(folder.path());
    QVERIFY(form->Spelling->isChecking());
    type(form->Memo, QStringLiteral("café naïve letter cafe lettre"));
    QCOMPARE(shownMarks(form->Memo), (QStringList{"cafe", "lettre"}));
    QVERIFY(form->Spelling->suggestions(QStringLiteral("lettre")).contains(QStringLiteral("letter")));
}

// The letter comes from a file, so it is unmodified with nothing to undo; a suggestion is then
// an edit like any other.
void TestSpelling::suggestionReplacesAsOneUndoStep()
{
    const QString file = path(QStringLiteral("suggest.txt"));
    const QByteArray letter("Thank you for your kind leter.\r\nBest regards\r\n");
    writeFileBytes(file, letter);
    auto form = makeForm();
    openLetter(*form, file);
    QCOMPARE(shownMarks(form->Memo), QStringList{"leter"});
    QVERIFY(!form->isLetterModified());

    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("leter"));
    QVERIFY(menu);
    const QStringList entries = captions(menu->actions());
    const int ignoreAt = int(entries.indexOf(IgnoreCommand));
    // The position of the ignore entry is also the number of suggestions above it: at least two,
    // at most MostSuggestions. A missing entry gives -1 and fails the lower bound.
    QVERIFY2(ignoreAt >= 2 && ignoreAt <= LetterSpelling::MostSuggestions, qPrintable(entries.join(u'|')));
    QVERIFY(entries.mid(0, ignoreAt).contains(QStringLiteral("letter")));
    // The editor's own entries follow, all of them.
    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QCOMPARE(entries.mid(ignoreAt + 1), QStringList{"--"} + captions(standard->actions()));

    choose(menu, QStringLiteral("letter"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Thank you for your kind letter.\nBest regards\n"));
    QVERIFY(form->isLetterModified());
    QCOMPARE(shownMarks(form->Memo), QStringList());

    // A single Undo must bring the misspelt word back and leave nothing more to undo. Had the
    // replacement been recorded as a removal and an insertion, one step would remain.
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("Thank you for your kind leter.\nBest regards\n"));
    QVERIFY(!form->Memo->document()->isUndoAvailable());
    QCOMPARE(shownMarks(form->Memo), QStringList{"leter"});
}

// Typing before and after a correction stays apart from it: each Undo takes back one of the three.
void TestSpelling::correctionIsNotMergedWithTyping()
{
    auto form = makeForm();
    type(form->Memo, QStringLiteral("We recieve"));
    choose(openContextMenu(form->Memo, QStringLiteral("recieve")), QStringLiteral("receive"));
    // The test typed no newline; the one at the end of each expected text was there before the
    // typing.
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We receive\n"));
    // The caret must stand behind the corrected word, or " today" would land somewhere else in the
    // text.
    type(form->Memo, QStringLiteral(" today"));
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We receive today\n"));

    // The first Undo takes back " today" alone and the second the correction alone, leaving the
    // typed "We recieve". Redo then brings back only the correction.
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We receive\n"));
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We recieve\n"));
    QTest::keyClick(form->Memo, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("We receive\n"));
}

void TestSpelling::ignoreLastsForTheRun()
{
    auto form = makeForm();
    type(form->Memo, QStringLiteral("Smiht wrote to Mr Smiht, and smiht's friend Jonse agreed."));
    QCOMPARE(shownMarks(form->Memo), (QStringList{"Smiht", "Smiht", "smiht's", "Jonse"}));
    const EditorState before = stateOf(form->Memo);

    // Ignoring one "Smiht" clears the mark from both. "smiht's" differs in case and ending, so it
    // keeps its mark until it is ignored itself.
    choose(openContextMenu(form->Memo, QStringLiteral("Smiht"), 1), IgnoreCommand);
    QCOMPARE(shownMarks(form->Memo), (QStringList{"smiht's", "Jonse"}));
    choose(openContextMenu(form->Memo, QStringLiteral("smiht's")), IgnoreCommand);
    QCOMPARE(shownMarks(form->Memo), QStringList{"Jonse"});
    // Ignoring a word is not an edit: text, modified flag, undo and redo steps are as before.
    QCOMPARE(stateOf(form->Memo), before);

    // The word stays ignored in new text; the next run knows nothing of it.
    type(form->Memo, QStringLiteral("\nSmiht"));
    QCOMPARE(shownMarks(form->Memo), QStringList{"Jonse"});
    // A new window in the same process stands for the next run, so the ignored words must not
    // outlive the form that took them.
    form.reset();
    auto next = makeForm();
    type(next->Memo, QStringLiteral("Smiht"));
    QCOMPARE(shownMarks(next->Memo), QStringList{"Smiht"});
}

// A right-click on a word that is right, or on no word, shows the editor's menu alone.
void TestSpelling::menuOffWords()
{
    auto form = makeForm();
    type(form->Memo, QStringLiteral("Good wrod"));
    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("Good"));
    QVERIFY(menu);
    QCOMPARE(captions(menu->actions()), captions(standard->actions()));
    menu->close();
}

void TestSpelling::savedBytesAreTheLetters()
{
    const QString file = path(QStringLiteral("marked.txt"));
    // Japanese text in Shift-JIS, an empty line, a tab and a last line without a line end: each
    // must come back byte for byte, with four words marked in the editor.
    const QByteArray letter = "Dear Mr Tanaak,\r\n\r\n\tThank yuo for the " + sjis(QStringLiteral("見積書"))
        + " of 3 May; we recieve it.\r\nYours sincerly";
    writeFileBytes(file, letter);
    auto form = makeForm();
    openLetter(*form, file);
    QCOMPARE(shownMarks(form->Memo), (QStringList{"Tanaak", "yuo", "recieve", "sincerly"}));

    QTest::keyClick(form->Memo, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFileBytes(file), letter);
    // This file did not exist before, so its bytes can only come from this save.
    const QString other = path(QStringLiteral("marked-as.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(other));
    form->action(QStringLiteral("FileSaveAs"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(other), letter);
}

// The same typing, Undo and Redo in a window without dictionaries and in one with them leave the
// letter, its modified flag and its undo and redo steps the same after every step.
void TestSpelling::undoAndModifiedAsWithoutChecking()
{
    QTemporaryDir empty;
    const auto run = [](TForm1 &form) {
        QList<EditorState> states;
        PaneEdit *memo = form.Memo;
        // Runs one action, lets the marks catch up and records the state. The words shownMarks
        // returns are dropped: it is called for its turn of the event loop, without which the
        // state would be taken before the checking had its chance to disturb it.
        const auto step = [&](const std::function<void()> &action) {
            action();
            shownMarks(memo);
            states << stateOf(memo);
        };
        step([&] { type(memo, QStringLiteral("Teh quick brwn fox")); });
        step([&] { type(memo, QStringLiteral("\nrecieve")); });
        step([&] { QTest::keyClick(memo, Qt::Key_Backspace); });
        step([&] { type(memo, QStringLiteral("ve it")); });
        step([&] { QTest::keyClick(memo, Qt::Key_Home); });
        step([&] { type(memo, QStringLiteral("We ")); });
        step([&] { QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier); });
        step([&] { QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier); });
        step([&] { QTest::keyClick(memo, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier); });
        // New typing after the Redo discards any redo steps still left, which the recorded counts
        // show.
        step([&] { type(memo, QStringLiteral(" lettre")); });
        // Clears the modified flag in the middle of the undo history, so the Backspace and Undo
        // that follow test how the flag moves away from this point and back.
        step([&] { form.Memo->document()->setModified(false); });
        step([&] { QTest::keyClick(memo, Qt::Key_Backspace); });
        step([&] { QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier); });
        return states;
    };

    auto without = makeForm(empty.path());
    QVERIFY(!without->Spelling->isChecking());
    const QList<EditorState> expected = run(*without);
    without.reset();

    auto with = makeForm();
    QVERIFY(with->Spelling->isChecking());
    const QList<EditorState> states = run(*with);
    // Shows that the second run really had marks; otherwise two unchecked runs would be compared.
    QVERIFY(!shownMarks(with->Memo).isEmpty());
    QCOMPARE(states.size(), expected.size());
    for (qsizetype i = 0; i < states.size(); ++i)
        QCOMPARE(states[i], expected[i]);
}

namespace {

// 3000 lines, with a misspelt word in the first, the middle and the last; more than the editor
// takes in at once, so that the letter comes in piece by piece.
QByteArray longLetter()
{
    const QByteArray known("A line of the letter, in words that are known.");
    QByteArray letter;
    for (int line = 1; line <= 3000; ++line) {
        letter += line == 1 ? "Frist line" : line == 1500 ? "Midle line" : line == 3000 ? "Lasst line" : known;
        letter += "\r\n";
    }
    return letter;
}

void wheelDown(QPlainTextEdit *memo, int notches)
{
    const QPointF at = memo->viewport()->rect().center();
    // Qt counts 120 units of wheel turn as one notch, and a negative value scrolls down: two
    // notches are sent as -240. The event goes to the viewport, which is where a scroll area
    // receives its wheel events.
    QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo->viewport(), &wheel);
}

}

// A long letter is checked where it is shown; the rest waits until it comes into view.
void TestSpelling::onlyShownLinesAreChecked()
{
    const QString file = path(QStringLiteral("long.txt"));
    writeFileBytes(file, longLetter());
    auto form = makeForm();
    openLetter(*form, file);
    QCOMPARE(shownMarks(form->Memo), QStringList{"Frist"});

    QTest::keyClick(form->Memo, Qt::Key_End, Qt::ControlModifier);
    // "Frist" is no longer in the list: a line's marks are held only while it is in view.
    QCOMPARE(shownMarks(form->Memo), QStringList{"Lasst"});

    // An edit far from the screen is checked when it is shown, not before.
    QTextCursor middle(form->Memo->document()->findBlockByNumber(1499));
    middle.insertText(QStringLiteral("Wrod "));
    QCOMPARE(shownMarks(form->Memo), QStringList{"Lasst"});
    form->Memo->setTextCursor(middle);
    form->Memo->ensureCursorVisible();
    QCOMPARE(shownMarks(form->Memo), (QStringList{"Wrod", "Midle"}));
}

// The view moves while the caret stays put: by the wheel, by the scroll bar, and by a taller view.
void TestSpelling::wordsComingIntoViewAreMarked()
{
    const QString file = path(QStringLiteral("scrolled.txt"));
    writeFileBytes(file, longLetter());
    auto form = makeForm();
    openLetter(*form, file);
    PaneEdit *memo = form->Memo;
    QScrollBar *bar = memo->verticalScrollBar();
    const int shown = bar->pageStep();
    // The positions below are reckoned from the number of lines shown, so it must be plausible:
    // small enough that the first, middle and last lines are never in view together.
    QVERIFY(shown > 5 && shown < 100);

    // The middle line a few lines below the screen, then wheeled into view.
    bar->setValue(1499 - shown - 3);
    QCOMPARE(shownMarks(memo), QStringList());
    wheelDown(memo, 2);
    QCOMPARE(shownMarks(memo), QStringList{"Midle"});

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(shownMarks(memo), QStringList{"Lasst"});
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(shownMarks(memo), QStringList{"Frist"});

    bar->setValue(1499 - 2 * shown);
    QCOMPARE(shownMarks(memo), QStringList());
    memo->resize(memo->width(), memo->height() * 3);
    QCOMPARE(shownMarks(memo), QStringList{"Midle"});
    // The caret never left the start of the letter, so the marks followed the view and not the
    // caret.
    QCOMPARE(memo->textCursor().position(), 0);
}

// A change on a shown line, typed or undone, has the line marked again within one turn of the
// event loop; the other lines keep their marks.
void TestSpelling::changedLineRemarkedAtOnce()
{
    auto form = makeForm();
    PaneEdit *memo = form->Memo;
    type(memo, QStringLiteral("We receive it.\nTeh end"));
    QCOMPARE(shownMarks(memo), QStringList{"Teh"});

    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    // Six steps right put the caret behind "We rec", so Delete removes the next "e" and "receive"
    // becomes "recive".
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_Delete);
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("We recive it."));
    QCOMPARE(shownMarks(memo), (QStringList{"recive", "Teh"}));
    type(memo, QStringLiteral("e"));
    QCOMPARE(shownMarks(memo), QStringList{"Teh"});
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shownMarks(memo), (QStringList{"recive", "Teh"}));

    // The line at the foot of a full screen, half shown.
    const QString file = path(QStringLiteral("foot.txt"));
    writeFileBytes(file, longLetter());
    // This destroys the editor that memo points to, so memo must be set again from the new form
    // before it is used.
    form.reset();
    form = makeForm();
    memo = form->Memo;
    openLetter(*form, file);
    QCOMPARE(shownMarks(memo), QStringList{"Frist"});
    // The lowest pixel row of the viewport picks out the last line, even if only its top is
    // visible. The check after it makes sure that this is one of the correctly spelt lines,
    // neither the first nor the middle one.
    QTextCursor foot = memo->cursorForPosition(QPoint(0, memo->viewport()->height() - 1));
    QVERIFY(foot.blockNumber() > 5 && foot.blockNumber() < 1499);
    foot.movePosition(QTextCursor::EndOfBlock);
    foot.insertText(QStringLiteral(" wrod"));
    QCOMPARE(shownMarks(memo), (QStringList{"Frist", "wrod"}));
}

// A line longer than any letter's paragraph (encoded data, say) is not checked, and one that grows
// that long loses its marks.
void TestSpelling::overlongLinesAreNotChecked()
{
    // "Wrod " has five characters, and the extra repeat makes up for the division rounding down.
    // With a limit of 1003, for example, 201 repeats give 1005 characters, just over it.
    const QByteArray overlong = QByteArray("Wrod ").repeated(LetterSpelling::LongestCheckedLine / 5 + 1);
    const QString file = path(QStringLiteral("overlong.txt"));
    writeFileBytes(file, "Frist line\r\nSecnd line\r\n" + overlong + "\r\n");
    auto form = makeForm();
    openLetter(*form, file);
    QCOMPARE(shownMarks(form->Memo), (QStringList{"Frist", "Secnd"}));

    QTextCursor first(form->Memo->document()->firstBlock());
    first.movePosition(QTextCursor::EndOfBlock);
    first.insertText(QString::fromLatin1(overlong));
    // The first line has lost its mark by growing too long. "Secnd" is gone from the list too,
    // because the wrapped text pushes its line out of view; it is marked again once scrolled to.
    QCOMPARE(shownMarks(form->Memo), QStringList());
    form->Memo->setTextCursor(QTextCursor(form->Memo->document()->findBlockByNumber(1)));
    form->Memo->ensureCursorVisible();
    QCOMPARE(shownMarks(form->Memo), QStringList{"Secnd"});
}

void TestSpelling::noDictionaryNoMarksNoWord_data()
{
    QTest::addColumn<QByteArrayList>("files");   // name, then content, in turn
    QTest::newRow("empty folder") << QByteArrayList();
    // A dictionary takes both files; the .aff alone must leave checking off.
    QTest::newRow("affix file without its word list") << QByteArrayList{"en_US.aff", "SET UTF-8\n"};
    QTest::newRow("other languages only") << QByteArrayList{"de_DE.aff", "SET UTF-8\n", "de_DE.dic", "1\nBrief\n"};
}

// Where the system has no English dictionary, the letter is as it always was, and nothing says so.
void TestSpelling::noDictionaryNoMarksNoWord()
{
    QFETCH(QByteArrayList, files);
    QTemporaryDir folder;
    for (qsizetype i = 0; i + 1 < files.size(); i += 2)
        writeFileBytes(folder.filePath(QString::fromLatin1(files[i])), files[i + 1]);
    auto form = makeForm(folder.path());
    QVERIFY(!form->Spelling->isChecking());
    type(form->Memo, QStringLiteral("Teh recieve wrod"));
    QCOMPARE(shownMarks(form->Memo), QStringList());
    std::unique_ptr<QMenu> standard(form->Memo->createStandardContextMenu());
    QMenu *menu = openContextMenu(form->Memo, QStringLiteral("recieve"));
    QVERIFY(menu);
    QCOMPARE(captions(menu->actions()), captions(standard->actions()));
    // An open menu is itself a visible top-level window, so it has to be closed before the loop
    // below, which allows no visible window but the form and so would catch a message about the
    // missing dictionary.
    menu->close();
    for (const QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible() || window == form.get(), qPrintable(window->metaObject()->className()));
}

// Every line of every template and dictionary the program ships, as the program reads them.
void TestSpelling::shippedTemplatesAndDictionaryAccepted()
{
    auto form = makeForm();
    QVERIFY(form->Spelling->isChecking());
    const auto accept = [&form](const QString &word) { return form->Spelling->accepts(word); };
    const QStringList templates = shippedFiles(AppDirs::templatesDir(), QStringLiteral("*.etemp"));
    const QStringList files = templates + shippedFiles(AppDirs::dictionariesDir(), QStringLiteral("*.edic"));
    // There must be at least one template and at least one dictionary; with empty lists the loop
    // below would pass without checking anything.
    QVERIFY(!templates.isEmpty() && files.size() > templates.size());
    QStringList rejected;
    for (const QString &file : files) {
        const QStringList lines = Cp932::decode(readFileBytes(file)).split(QStringLiteral("\r\n"));
        for (qsizetype number = 0; number < lines.size(); ++number) {
            for (const WordRange &word : misspelledWords(lines[number], accept)) {
                // Collected as "file:line: word", with lines counted from 1, so one run reports
                // every rejected word instead of stopping at the first.
                rejected << QStringLiteral("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(number + 1)
                                .arg(lines[number].mid(word.start, word.length));
            }
        }
    }
    QVERIFY2(rejected.isEmpty(), qPrintable(rejected.join(QStringLiteral("\n"))));

    // And as the user sees one: a shipped template loaded, no mark anywhere.
    ModalAnswerer answer;
    answer.then(chooseFile(templates.constFirst()));
    QTest::mouseClick(form->ButtonTempLoad, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QVERIFY(form->Memo->document()->blockCount() > 20);
    // Only lines in view are marked, so each of these is scrolled to before the marks are read.
    for (int line = 0; line < 21; ++line) {
        form->Memo->setTextCursor(QTextCursor(form->Memo->document()->findBlockByNumber(line)));
        form->Memo->ensureCursorVisible();
        QCOMPARE(shownMarks(form->Memo), QStringList());
    }
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
