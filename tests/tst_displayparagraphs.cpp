/*
 * Tests how soft breaks, which divide a long line into several paragraphs of a QPlainTextEdit,
 * stay out of the text that the user edits, copies and undoes. Documents are spelled as short
 * strings: build() puts one into an editor, select() places the caret or selection, and
 * paragraphs() reads the result back in the same spelling after a key, menu entry or drop. Most
 * checks look at both the text, where a soft break is nothing, and the paragraphs, where a lost or
 * extra break shows. The last test instead runs seeded sequences of edits through an EditSession.
 */
#include "app/form1.h"
#include "document/displayparagraphs.h"
#include "editsession.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// A document written as its paragraphs: "|" for a soft break, "/" for a hard one.
void build(QPlainTextEdit *edit, const QString &paragraphs)
{
    // Each character of the spelling, breaks included, takes one position in the document, so an
    // index into the string is also an editor position. In "abc|def", 3 is the end of the first
    // paragraph and 4 the start of the second.
    QTextDocument *document = edit->document();
    // Turning undo off also empties the history. After build() there is nothing to take back, so a
    // test's first undo reaches its own edit and no further.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextCharFormat soft;
    // The mark goes into the character format of the new block, so a soft break belongs to the
    // paragraph after it, not to the one before.
    soft.setObjectType(DisplayParagraphs::SoftBreak);
    for (const QChar c : paragraphs) {
        if (c == u'|')
            cursor.insertBlock(QTextBlockFormat(), soft);
        else if (c == u'/')
            cursor.insertBlock();
        else
            cursor.insertText(QString(c));
    }
    // Undo comes back on only after the last insertion, which keeps the building itself out of the
    // history. The modified flag is cleared last because the insertions have set it.
    document->setUndoRedoEnabled(true);
    document->setModified(false);
}

// The inverse of build(): a document built from "abc|d//e" reads back as "abc|d//e". The first
// block has no break before it, so a separator is written only from the second block on, its kind
// taken from the block it leads into.
QString paragraphs(const QPlainTextEdit *edit)
{
    QString written;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0)
            written += DisplayParagraphs::startsSoft(block) ? u'|' : u'/';
        written += block.text();
    }
    return written;
}

// Takes editor positions, not text positions. Equal values leave a bare caret, and an anchor
// beyond the position makes a backward selection, which some rows use on purpose.
void select(QPlainTextEdit *edit, int anchor, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// The caret counted in the text's characters, with soft breaks left out: in "abc|def" the editor
// positions 3 and 4 both give 3.
int textCaret(const QPlainTextEdit *edit)
{
    return int(DisplayParagraphs::Positions(edit->document()).textPosition(edit->textCursor().position()));
}

// A block's length includes its separator, hence the 1 taken off. The result is in UTF-16 units,
// as QString counts.
int longestParagraph(const QPlainTextEdit *edit)
{
    int longest = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        longest = qMax(longest, block.length() - 1);
    return longest;
}

// What is done to the plain editor in qtKeepsSoftBreaks. Paste stands for insertPlainText() with a
// line break in it, not for the clipboard, and Commit for text sent by an input method.
enum class Action { Type, Enter, Backspace, Paste, Commit };

}

// Makes the enum known to QMetaType, so that it can be a column of test data. The macro has to
// stand outside the namespace that holds the type.
Q_DECLARE_METATYPE(Action)

class TestDisplayParagraphs : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs a slot ending in _data to fill the table of the slot with the same name, then
    // runs that test once per row. The two names must be changed together, or the test loses its
    // rows.
    void cutsWhereALineMayBreak_data();
    void cutsWhereALineMayBreak();
    void qtKeepsSoftBreaks_data();
    void qtKeepsSoftBreaks();
    void keysActOnTheText_data();
    void keysActOnTheText();
    void copyCutPasteAndDropCarryTheText();
    void contextMenuEditsKeepTheRules_data();
    void contextMenuEditsKeepTheRules();
    void randomEditsMatchTheModel_data();
    void randomEditsMatchTheModel();
};

void TestDisplayParagraphs::cutsWhereALineMayBreak_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("cut");
    const QString words = QStringLiteral("We look forward to your visit. ").repeated(4);
    // The phrase has 31 characters, so in its second copy "We look " ends at 39. The limit of 40
    // falls inside "forward", and the cut goes back to 39.
    QTest::newRow("after the last space that fits") << words << 40 << 39;
    QTest::newRow("no break opportunity") << QString(100, u'x') << 40 << 40;
    // The one space allows a cut at 5, which is below half of 40. So early a break is passed over,
    // and the line is cut at the limit.
    QTest::newRow("only one in the first half") << QStringLiteral("Dear ") + QString(100, u'x') << 40 << 40;
    // Japanese breaks between most characters, but never before a full stop.
    QTest::newRow("Japanese before a full stop") << QStringLiteral("手紙をありがとうございました。").repeated(4) << 44 << 43;
    // Each of these characters takes two UTF-16 units, so the odd limit of 41 falls in the middle
    // of a pair and the cut has to move to 40.
    QTest::newRow("between surrogate pairs") << QStringLiteral("😀").repeated(50) << 41 << 40;
    // No line break is allowed between these letters, so the cut falls back to the limit, yet it
    // still must not split a pair.
    QTest::newRow("surrogate pairs that do not break") << QStringLiteral("𝐀").repeated(50) << 41 << 40;
    QTest::newRow("between a letter and its accent") << QStringLiteral("e\u0301").repeated(50) << 41 << 40;
    // Here the letter and its accents are longer than the limit, so no cut can keep them together,
    // and it falls at the limit itself.
    QTest::newRow("one letter with more accents than fit") << u'a' + QString(100, QChar(0x0301)) << 40 << 40;
}

void TestDisplayParagraphs::cutsWhereALineMayBreak()
{
    QFETCH(QString, line);
    QFETCH(int, longest);
    QFETCH(int, cut);
    QCOMPARE(DisplayParagraphs::cut(line, longest), cut);
}

// What the soft breaks rest on, in a plain QPlainTextEdit: whatever the user types, Enter
// included, is no soft break, and undo brings the soft break back with its format.
void TestDisplayParagraphs::qtKeepsSoftBreaks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("after");
    QTest::newRow("typing at the end of a paragraph") << "AAA|BBB" << 3 << 3 << Action::Type << "AAAx|BBB";
    QTest::newRow("typing at the start of the next") << "AAA|BBB" << 4 << 4 << Action::Type << "AAA|xBBB";
    QTest::newRow("Enter at the end of a paragraph") << "AAA|BBB" << 3 << 3 << Action::Enter << "AAA/|BBB";
    // Plain Qt leaves an empty paragraph between the soft and the hard break here. In the letter
    // the same key must give "abc/def", as keysActOnTheText has it.
    QTest::newRow("Enter at the start of the next") << "AAA|BBB" << 4 << 4 << Action::Enter << "AAA|/BBB";
    QTest::newRow("Enter in an emptied paragraph") << "AAA|" << 4 << 4 << Action::Enter << "AAA|/";
    QTest::newRow("typing in an emptied paragraph") << "AAA|" << 4 << 4 << Action::Type << "AAA|x";
    QTest::newRow("input method in an emptied paragraph") << "AAA|" << 4 << 4 << Action::Commit << "AAA|x";
    QTest::newRow("line break inserted in an emptied paragraph") << "AAA|" << 4 << 4 << Action::Paste << "AAA|p/q";
    // Positions 2 to 5 cover "A|B", break included, so one typed letter joins the two paragraphs.
    QTest::newRow("typing over the break") << "AAA|BBB" << 2 << 5 << Action::Type << "AAxBB";
    // Why the letter's editor goes over the break first.
    QTest::newRow("Backspace at the start of the next") << "AAA|BBB" << 4 << 4 << Action::Backspace << "AAABBB";
}

void TestDisplayParagraphs::qtKeepsSoftBreaks()
{
    QFETCH(QString, start);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(Action, action);
    QPlainTextEdit edit;
    build(&edit, start);
    select(&edit, anchor, position);
    switch (action) {
    case Action::Type:
        QTest::keyClick(&edit, Qt::Key_X);
        break;
    case Action::Enter:
        QTest::keyClick(&edit, Qt::Key_Return);
        break;
    case Action::Backspace:
        QTest::keyClick(&edit, Qt::Key_Backspace);
        break;
    case Action::Paste:
        edit.insertPlainText(QStringLiteral("p\nq"));
        break;
    // Committed text reaches the editor as an event of its own and not as a key press, so it needs
    // its own proof that it does not carry the soft mark on.
    case Action::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("x"));
        QApplication::sendEvent(&edit, &commit);
        break;
    }
    }
    QTEST(paragraphs(&edit), "after");
    // One undo must be enough, and comparing the spelling rather than the text shows that the
    // break came back soft.
    edit.undo();
    QCOMPARE(paragraphs(&edit), start);
}

// In the letter the soft breaks are not there for the keys: each acts on the text's characters,
// and no paragraph is left empty beside a soft break. Undo takes each back in one step.
void TestDisplayParagraphs::keysActOnTheText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("after");
    const int none = Qt::NoModifier;
    // Position 4 is text position 3, so the key takes "c" from the paragraph before and the caret
    // ends at 2. The break itself stays.
    QTest::newRow("Backspace after a soft break") << "abc|def" << 4 << 4 << int(Qt::Key_Backspace) << none << "abdef" << 2 << "ab|def";
    QTest::newRow("Delete before a soft break") << "abc|def" << 3 << 3 << int(Qt::Key_Delete) << none << "abcef" << 3 << "abc|ef";
    // Both soft breaks are passed over to reach "c". The empty paragraph was there before the key
    // and is not tidied away.
    QTest::newRow("Backspace over an empty paragraph") << "abc||def" << 5 << 5 << int(Qt::Key_Backspace) << none << "abdef" << 2 << "ab||def";
    QTest::newRow("Backspace empties a paragraph") << "abc|d|efg" << 5 << 5 << int(Qt::Key_Backspace) << none << "abcefg" << 3 << "abc|efg";
    QTest::newRow("Delete empties a paragraph") << "abc|d|efg" << 4 << 4 << int(Qt::Key_Delete) << none << "abcefg" << 3 << "abc|efg";
    // Enter on either side of a soft break puts the hard break in its place. Keeping both would
    // leave an empty paragraph between them.
    QTest::newRow("Enter before a soft break") << "abc|def" << 3 << 3 << int(Qt::Key_Return) << none << "abc\ndef" << 4 << "abc/def";
    QTest::newRow("Enter after a soft break") << "abc|def" << 4 << 4 << int(Qt::Key_Return) << none << "abc\ndef" << 4 << "abc/def";
    QTest::newRow("Enter over a selection across a soft break") << "abc|def" << 2 << 6 << int(Qt::Key_Return) << none << "ab\nf" << 3 << "ab/f";
    // The selection covers "c|d/" and ends in the empty line. The hard break after that line is
    // not selected, so it must survive beside the new one, giving "ab//e".
    QTest::newRow("Enter over a selection ending in an empty line") << "abc|d//e" << 2 << 6 << int(Qt::Key_Return) << none << "ab\n\ne" << 3 << "ab//e";
    // The word runs on across the soft break, and "cd" before the caret goes although the caret
    // stands at the start of a paragraph.
    QTest::newRow("Ctrl+Backspace after a soft break") << "ab cd|ef" << 6 << 6 << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << "ab ef" << 3 << "ab |ef";
    QTest::newRow("Shift+Delete cuts a whole paragraph") << "abc|def|ghi" << 4 << 7 << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "abcghi" << 3 << "abc|ghi";
    QTest::newRow("Right over a soft break") << "abc|def" << 3 << 3 << int(Qt::Key_Right) << none << "abcdef" << 4 << "abc|def";
    QTest::newRow("Left over a soft break") << "abc|def" << 4 << 4 << int(Qt::Key_Left) << none << "abcdef" << 2 << "abc|def";
}

void TestDisplayParagraphs::keysActOnTheText()
{
    QFETCH(QString, start);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TForm1 form;
    form.show();
    build(form.Memo, start);
    const QString before = form.letterText();
    select(form.Memo, anchor, position);
    QTest::keyClick(form.Memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(form.letterText(), "text");
    QTEST(textCaret(form.Memo), "caret");
    QTEST(paragraphs(form.Memo), "after");
    // The arrow keys change no text and leave nothing to undo. After an edit the paragraphs are
    // compared too, since the text alone would not show a soft break lost on the way back.
    if (form.letterText() != before) {
        run(form, "EditUndo");
        QCOMPARE(form.letterText(), before);
        QCOMPARE(paragraphs(form.Memo), start);
    }
}

// Copy, cut, paste and drop carry the text's lines; a long line that comes in is cut into
// display paragraphs as an opened one is, in the same single undo step.
void TestDisplayParagraphs::copyCutPasteAndDropCarryTheText()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("long.txt"));
    const QString line = QStringLiteral("Thank you for your letter of 3 May. ").repeated(900);
    writeFileBytes(file, "Dear Tom,\r\n" + line.toLatin1() + "\r\nYours,\r\n");
    TForm1 form;
    form.show();
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    const QString letter = QStringLiteral("Dear Tom,\n") + line + QStringLiteral("\nYours,\n");
    QCOMPARE(form.letterText(), letter);
    // Uncut, the letter would have four blocks: its three lines and the empty one after the last
    // line end. More than four proves that the long line was divided.
    QVERIFY(form.Memo->document()->blockCount() > 4);

    // Maps text positions to editor positions for the document as it now stands. It is used again
    // for the paste below, which works because copying changes nothing in between.
    const DisplayParagraphs::Positions positions(form.Memo->document());
    select(form.Memo, positions.editorPosition(5, false), positions.editorPosition(30005, true));
    run(form, "EditCopy");
    QCOMPARE(QApplication::clipboard()->text(), letter.mid(5, 30000));
    run(form, "EditAllCopy");
    QCOMPARE(QApplication::clipboard()->text(), letter);

    const QString pasted = QStringLiteral("Please find enclosed our catalogue. ").repeated(700);
    QApplication::clipboard()->setText(pasted);
    select(form.Memo, positions.editorPosition(20000, false), positions.editorPosition(20000, false));
    run(form, "EditPaste");
    // The expected letter is worked out on a plain string, so any soft break that leaked into the
    // text as a character would make the comparison fail.
    const QString withPaste = QString(letter).insert(20000, pasted);
    QCOMPARE(form.letterText(), withPaste);
    QVERIFY(longestParagraph(form.Memo) <= 2 * DisplayParagraphs::Longest);
    run(form, "EditUndo");
    QCOMPARE(form.letterText(), letter);
    form.Memo->redo();
    QCOMPARE(form.letterText(), withPaste);

    QMimeData dragged;
    dragged.setText(pasted);
    // Brings the start of the letter into view, so that the point taken from cursorRect() lies
    // inside the viewport and the drop lands before the first character.
    form.Memo->moveCursor(QTextCursor::Start);
    const QPoint at = form.Memo->cursorRect(QTextCursor(form.Memo->document())).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &drop);
    QCOMPARE(form.letterText(), pasted + withPaste);
    QVERIFY(longestParagraph(form.Memo) <= 2 * DisplayParagraphs::Longest);

    run(form, "EditAllCut");
    QCOMPARE(QApplication::clipboard()->text(), pasted + withPaste);
    QCOMPARE(form.letterText(), QString());
    run(form, "EditUndo");
    QCOMPARE(form.letterText(), pasted + withPaste);
}

// The panes' context menus edit as the Edit menu does: Qt's Cut and Delete would leave the
// emptied paragraph beside its soft break, a blank screen line and a blank printed line.
void TestDisplayParagraphs::contextMenuEditsKeepTheRules_data()
{
    QTest::addColumn<bool>("translation");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("entry");
    // Read by entry: for Cut what the clipboard must hold afterwards, for Paste what is put there
    // beforehand. For Delete it is unused, as the clipboard must stay as it was.
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    for (const bool translation : {false, true}) {
        const QByteArray pane = translation ? "translation: " : "letter: ";
        QTest::newRow(pane + "Cut a whole paragraph") << translation << "abc|def|ghi" << 4 << 7 << "edit-cut" << "def" << "abcghi" << "abc|ghi";
        QTest::newRow(pane + "Delete a whole paragraph") << translation << "abc|def|ghi" << 7 << 4 << "edit-delete" << "" << "abcghi" << "abc|ghi";
    }
    QTest::newRow("Cut the last paragraph") << false << "abc|def" << 4 << 7 << "edit-cut" << "def" << "abc" << "abc";
    // The soft break goes with the emptied paragraph before it, while the hard break further on
    // stays hard.
    QTest::newRow("Cut the first paragraph") << false << "abc|def/x" << 0 << 3 << "edit-cut" << "abc" << "def\nx" << "def/x";
    QTest::newRow("Cut across a soft break") << false << "abc|def" << 2 << 5 << "edit-cut" << "cd" << "abef" << "abef";
    // A selection of soft breaks alone selects no text: nothing to cut, no paragraphs joined.
    QTest::newRow("Cut a soft break alone") << false << "abc|def" << 3 << 4 << "edit-cut" << "kept" << "abcdef" << "abc|def";
    QTest::newRow("Delete a soft break alone") << false << "abc|def" << 4 << 3 << "edit-delete" << "" << "abcdef" << "abc|def";
    QTest::newRow("Delete the last paragraph") << false << "abc|def" << 4 << 7 << "edit-delete" << "" << "abc" << "abc";
    QTest::newRow("Paste over a whole paragraph") << false << "abc|def|ghi" << 4 << 7 << "edit-paste" << "xy" << "abcxyghi" << "abc|xy|ghi";
    QTest::newRow("Paste a line break over a whole paragraph") << false << "abc|def|ghi" << 4 << 7 << "edit-paste" << "x\ny" << "abcx\nyghi" << "abc|x/y|ghi";
}

// Driven through the menu the pane pops up; its Undo and Redo take the edit back and forth in one
// step each.
void TestDisplayParagraphs::contextMenuEditsKeepTheRules()
{
    QFETCH(bool, translation);
    QFETCH(QString, start);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, entry);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    TForm1 form;
    form.show();
    QPlainTextEdit *pane = translation ? static_cast<QPlainTextEdit *>(form.MemoJap) : form.Memo;
    build(pane, start);
    const QString before = DisplayParagraphs::text(pane->document());
    // A known text on the clipboard shows whether an entry wrote to it: after Delete, or after
    // cutting a soft break alone, "kept" must still be there.
    QApplication::clipboard()->setText(entry == u"edit-paste" ? clipboard : QStringLiteral("kept"));
    select(pane, anchor, position);
    // Opens the menu afresh for each choice, so that its entries reflect the pane's present state.
    // A missing menu, a missing entry and a disabled one all give false. The enabled state is read
    // before triggering, because the edit may change it.
    const auto choose = [pane](const QString &name) {
        QMenu *menu = openContextMenu(pane, pane->textCursor().selectedText().left(1));
        QAction *action = menu ? menu->findChild<QAction *>(name) : nullptr;
        const bool enabled = action && action->isEnabled();
        if (enabled)
            action->trigger();
        if (menu)
            menu->close();
        return enabled;
    };
    QVERIFY(choose(entry));
    QCOMPARE(DisplayParagraphs::text(pane->document()), text);
    QTEST(paragraphs(pane), "after");
    QCOMPARE(QApplication::clipboard()->text(), entry == u"edit-delete" ? QStringLiteral("kept") : clipboard);
    if (text == before) {
        // Relies on build() having emptied the history: an undo step here could only come from the
        // entry just chosen, which must not record one when the text stays the same.
        QVERIFY(!pane->document()->isUndoAvailable());
        return;
    }

    QVERIFY(choose(QStringLiteral("edit-undo")));
    QCOMPARE(DisplayParagraphs::text(pane->document()), before);
    QCOMPARE(paragraphs(pane), start);
    QVERIFY(choose(QStringLiteral("edit-redo")));
    QCOMPARE(DisplayParagraphs::text(pane->document()), text);
    QTEST(paragraphs(pane), "after");
}

void TestDisplayParagraphs::randomEditsMatchTheModel_data()
{
    QTest::addColumn<quint32>("seed");
    // The seed is in the row's name, so a failing sequence can be run again alone.
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// The fuzz target's session, with choices of a fixed random sequence.
void TestDisplayParagraphs::randomEditsMatchTheModel()
{
    QFETCH(quint32, seed);
    QTemporaryDir folder;
    TForm1 form;
    form.show();
    // The same seed gives the same numbers, so a failure repeats. The generator is declared before
    // the session, whose callback refers to it, and so outlives it.
    QRandomGenerator random(seed);
    EditSession session(form, [&random] { return std::uint8_t(random.bounded(256)); });
    QString failure = session.open(folder.filePath(QStringLiteral("letter.txt")));
    // An empty string means success. The loop ends at the first failure, and finish() is skipped
    // then, so the message reported is the first one.
    for (int step = 0; step < 250 && failure.isEmpty(); ++step)
        failure = session.step();
    if (failure.isEmpty())
        failure = session.finish();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDisplayParagraphs)
#include "tst_displayparagraphs.moc"
