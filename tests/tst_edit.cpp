/*
 * Drives a live TForm1 window through its edit commands and checks the letter, clipboard, modified
 * flag, selection, dialogs and context menus. Each test builds its own form and calls prepare, so
 * all start from the same letter and selection. The clipboard outlives the forms, so a test that
 * depends on its content fills or clears it first. Dialogs are modal: the answer has to be queued
 * in a ModalAnswerer before the command that opens the box.
 */
#include "app/form1.h"
#include "platform/qttranslation.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Compared in full with the box's text, which tells this question apart from the save question
// that New can ask.
const QString ClearQuestion = QStringLiteral("文書をクリアします。よろしいですか？");

// The letter "Dear Sir" with "Sir" selected, unmodified, focus in the letter.
void prepare(TForm1 &form)
{
    // Qt delivers focus and shortcuts only to an active window, so the wait comes before any key,
    // click or setFocus.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo->setPlainText(QStringLiteral("Dear Sir"));
    // Filling the letter must not count as an edit: tests that expect an unmodified letter after
    // copy or select all rely on this flag.
    form.Memo->document()->setModified(false);
    QTextCursor cursor = form.Memo->textCursor();
    // Position 5 is just after "Dear " and 8 is the end of the text; keeping the anchor at 5
    // selects "Sir" with the caret at the end.
    cursor.setPosition(5);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    form.Memo->setTextCursor(cursor);
    form.MemoJap->setPlainText(QStringLiteral("pane"));
    // With the whole pane selected, a cut or paste that reached it by mistake would alter "pane"
    // and fail the checks on its text.
    form.MemoJap->selectAll();
}

// Any name other than "MemoJap" gives ListBoxEng. The casts give both branches one pointer type,
// which the conditional operator needs.
QWidget *focusTarget(TForm1 &form, const QString &name)
{
    return name == QLatin1String("MemoJap") ? static_cast<QWidget *>(form.MemoJap)
                                            : static_cast<QWidget *>(form.ListBoxEng);
}

}

class TestEdit : public QObject
{
    Q_OBJECT

private slots:
    // Qt's own texts in Japanese, as the program has them.
    void initTestCase() { installQtTranslation(); }

    // Qt Test pairs slots by name: the _data slot fills a table, and the slot without the suffix
    // runs once per row.
    void commandsActOnTheLetter_data();
    void commandsActOnTheLetter();
    void cutAllThenUndoBringsLetterBack();
    void clearTheDocument_data();
    void clearTheDocument();
    void clearThenUndoDoesNothing();
    void copyAllLeavesAllSelected();
    void contextMenusNameUndoAndRedoApart();
    void contextMenusShowQtsEntries_data();
    void contextMenusShowQtsEntries();
    void pastedAndDroppedTextLosesNul();
};

// Whichever control has the focus and whichever way the command comes, it works on the letter.
void TestEdit::commandsActOnTheLetter_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("command");   // a toolbar button or a menu item
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("modified");
    for (const char *focus : {"MemoJap", "ListBoxEng"}) {
        // A QByteArray makes the + below join text; two plain C strings can't be added.
        const QByteArray f(focus);
        // The test puts "Madam" on the clipboard first. Cutting "Sir" from "Dear Sir" leaves "Dear
        // ", trailing space included, and replaces "Madam" with "Sir".
        QTest::newRow(f + " cut button") << focus << "EditCutBtn" << "Dear " << "Sir" << true;
        QTest::newRow(f + " copy button") << focus << "EditCopyBtn" << "Dear Sir" << "Sir" << false;
        QTest::newRow(f + " paste button") << focus << "EditPasteBtn" << "Dear Madam" << "Madam" << true;
        QTest::newRow(f + " cut all button") << focus << "AllCutBtn" << "" << "Dear Sir" << true;
        QTest::newRow(f + " copy all button") << focus << "AllCopyBtn" << "Dear Sir" << "Dear Sir" << false;
        // Selecting changes neither the text nor the flag, and "Madam" still on the clipboard
        // shows that nothing was copied.
        QTest::newRow(f + " select all item") << focus << "EditSelectAll" << "Dear Sir" << "Madam" << false;
        QTest::newRow(f + " paste item") << focus << "EditPaste" << "Dear Madam" << "Madam" << true;
    }
}

void TestEdit::commandsActOnTheLetter()
{
    QFETCH(QString, focus);
    QFETCH(QString, command);
    QFETCH(QString, letter);
    QFETCH(QString, clipboard);
    QFETCH(bool, modified);
    TForm1 form;
    prepare(form);
    // Set after prepare and before the command, so paste has a known text and a copy or cut has to
    // overwrite it.
    QApplication::clipboard()->setText(QStringLiteral("Madam"));
    QWidget *focused = focusTarget(form, focus);
    focused->setFocus();

    // A null from toolButton means the row names a menu item, which is triggered through its
    // action instead.
    if (QToolButton *button = form.toolButton(command))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        form.action(command)->trigger();

    QCOMPARE(form.letterText(), letter);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(form.isLetterModified(), modified);
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane"));
    // The command must leave the focus where it was, even when it came from a click on a button.
    QCOMPARE(QApplication::focusWidget(), focused);
}

void TestEdit::cutAllThenUndoBringsLetterBack()
{
    TForm1 form;
    prepare(form);
    QTest::keyClick(form.Memo, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(form.letterText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Dear Sir"));
    QVERIFY(form.isLetterModified());

    // After cut all, New asks the save question.
    ModalAnswerer answer;
    // Cancel keeps the emptied document and its undo history, which the Ctrl+Z below needs.
    answer.then(press(QMessageBox::Cancel));
    form.action(QStringLiteral("FileNew"))->trigger();
    QVERIFY(answer.allAnswered());

    // A single undo has to restore the whole letter, so cut all must be one undo step.
    QTest::keyClick(form.Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.letterText(), QStringLiteral("Dear Sir"));
}

void TestEdit::clearTheDocument_data()
{
    QTest::addColumn<bool>("emptyLetter");
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::newRow("OK") << false << QMessageBox::Ok;
    QTest::newRow("Cancel") << false << QMessageBox::Cancel;
    // Deleting everything leaves a letter that is empty yet modified, and the question is still
    // expected.
    QTest::newRow("OK on an empty, modified letter") << true << QMessageBox::Ok;
}

void TestEdit::clearTheDocument()
{
    QFETCH(bool, emptyLetter);
    QFETCH(QMessageBox::StandardButton, button);
    TForm1 form;
    prepare(form);
    if (emptyLetter) {
        form.Memo->selectAll();
        QTest::keyClick(form.Memo, Qt::Key_Delete);
    } else {
        // Typing replaces the selected "Sir", giving "Dear Madam". The two cursor moves then
        // select "Dear ", so the Cancel row has a selection whose survival can be checked.
        QTest::keyClicks(form.Memo, QStringLiteral("Madam"));
        form.Memo->moveCursor(QTextCursor::Start);
        form.Memo->moveCursor(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    }
    QVERIFY(form.isLetterModified());
    const QString before = form.letterText();
    const QString selected = form.Memo->textCursor().selectedText();

    ModalAnswerer answer;
    answer.then(press(button));
    // The key goes to the pane, with all its text selected, yet the letter is what must be
    // cleared. The window also has to stay open, although Ctrl+Q commonly quits a program.
    QTest::keyClick(form.MemoJap, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(answer.allAnswered());
    // Reached only once allAnswered holds, so there is a first dialog to read.
    QCOMPARE(answer.seen().constFirst().text, ClearQuestion);
    QCOMPARE(answer.seen().constFirst().title, QStringLiteral("文書のクリア"));
    QVERIFY(form.isVisible());
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane"));

    if (button == QMessageBox::Cancel) {
        QCOMPARE(form.letterText(), before);
        QCOMPARE(form.Memo->textCursor().selectedText(), selected);
        QVERIFY(form.isLetterModified());
        return;
    }
    QCOMPARE(form.letterText(), QString());
    QVERIFY(!form.isLetterModified());
    // Nothing to save now: New asks nothing.
    form.action(QStringLiteral("FileNew"))->trigger();
    // Still one dialog, the clear question itself, so New opened no second box.
    QCOMPARE(answer.seen().size(), 1);
}

void TestEdit::clearThenUndoDoesNothing()
{
    TForm1 form;
    prepare(form);
    // The typing leaves an undo step behind; if clearing kept the history, the undo below would
    // bring text back.
    QTest::keyClicks(form.Memo, QStringLiteral("Madam"));
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok));
    form.action(QStringLiteral("EditClear"))->trigger();
    QVERIFY(answer.allAnswered());
    form.action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(form.letterText(), QString());
    QVERIFY(!form.isLetterModified());
}

void TestEdit::copyAllLeavesAllSelected()
{
    TForm1 form;
    prepare(form);
    // Only "Sir" is selected at this point, so the full selection checked below must come from the
    // command.
    QTest::keyClick(form.Memo, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Dear Sir"));
    QCOMPARE(form.Memo->textCursor().selectedText(), QStringLiteral("Dear Sir"));
    QVERIFY(!form.isLetterModified());
}

namespace {

// Qt puts the shortcut after a tab in the text, so "やり直す(&U)\tCtrl+Z" gives "やり直す(&U)". A text
// without a tab is kept whole, and separators give empty strings.
QStringList captions(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

}

// The Edit menu's Undo is "やり直す"; in the edits' context menus the same word is Undo too, never
// Redo.
void TestEdit::contextMenusNameUndoAndRedoApart()
{
    TForm1 form;
    prepare(form);
    QCOMPARE(form.action(QStringLiteral("EditUndo"))->text(), QStringLiteral("やり直す(&U)"));

    // The letter's menu as a right-click brings it up.
    emit form.Memo->customContextMenuRequested(QPoint(5, 5));
    // The signal returns with the menu still open, so it can be found as the active popup.
    auto *letterMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(letterMenu);
    // The captions are copied out before the close, so nothing later reads the closed menu.
    const QStringList letter = captions(letterMenu);
    letterMenu->close();
    // Qt hands ownership of a standard context menu to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> paneMenu(form.MemoJap->createStandardContextMenu());
    for (const QStringList &texts : {letter, captions(paneMenu.get())}) {
        QVERIFY2(texts.contains(QStringLiteral("やり直す(&U)")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("再実行(&R)")), qPrintable(texts.join(u'|')));
        // The filter matches substrings, so a count of one also proves that no other entry, Redo
        // included, contains the word.
        QCOMPARE(texts.filter(QStringLiteral("やり直す")).size(), 1);
        QVERIFY(texts.contains(QStringLiteral("切り取り(&T)")));
    }
}

void TestEdit::contextMenusShowQtsEntries_data()
{
    QTest::addColumn<bool>("translation");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("edited");
    for (const bool translation : {false, true}) {
        const QByteArray pane = translation ? "translation: " : "letter: ";
        QTest::newRow(pane + "a selection, text to paste") << translation << true << true << false;
        QTest::newRow(pane + "no selection, nothing to paste") << translation << false << false << false;
        // Inserting "!" replaces the selected text, so this row has an undo step but no selection.
        QTest::newRow(pane + "an edit to undo") << translation << false << true << true;
    }
}

// The edits' own Cut, Delete and Paste stand in the menus as Qt's: the same texts, shortcuts,
// order and enabled states.
void TestEdit::contextMenusShowQtsEntries()
{
    QFETCH(bool, translation);
    QFETCH(bool, selection);
    QFETCH(bool, clipboard);
    QFETCH(bool, edited);
    TForm1 form;
    prepare(form);
    QPlainTextEdit *pane = translation ? static_cast<QPlainTextEdit *>(form.MemoJap) : form.Memo;
    if (edited)
        pane->textCursor().insertText(QStringLiteral("!"));
    // Moving to the end without keeping the anchor drops the selection made by prepare.
    if (!selection)
        pane->moveCursor(QTextCursor::End);
    if (clipboard)
        QApplication::clipboard()->setText(QStringLiteral("Madam"));
    else
        QApplication::clipboard()->clear();
    // Turns each action into one string of object name, text with shortcut, and state, so a single
    // list comparison covers them all along with the order.
    const auto entries = [](const QList<QAction *> &actions) {
        QStringList described;
        for (const QAction *action : actions)
            described << QStringLiteral("%1 %2 %3").arg(action->objectName(), action->text(),
                                                        action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        return described;
    };
    // Built from the same edit in the same state as the menu opened below, so the enabled states
    // are comparable.
    std::unique_ptr<QMenu> qts(pane->createStandardContextMenu());
    const QStringList expected = entries(qts->actions());
    // The states the rows are for.
    const auto enabled = [&qts](const char *name) { return qts->findChild<QAction *>(QLatin1String(name))->isEnabled(); };
    // Confirms that the setup reached the state the row names; otherwise two menus could agree
    // without testing it.
    QCOMPARE(enabled("edit-cut"), selection);
    QCOMPARE(enabled("edit-delete"), selection);
    QCOMPARE(enabled("edit-paste"), clipboard);
    QCOMPARE(enabled("edit-undo"), edited);

    // The last character is "r" in the letter, "e" in the pane and "!" after the edit; in the
    // selection row it lies inside the selection.
    QMenu *shown = openContextMenu(pane, pane->toPlainText().right(1));
    QVERIFY(shown);
    const QStringList entered = entries(shown->actions());
    shown->close();
    // Only the tail is compared: with 12 entries shown and 10 expected, the first two are skipped.
    // Extra entries may stand ahead of Qt's, but not among or after them.
    QCOMPARE(entered.mid(entered.size() - expected.size()), expected);
}

// The letter file ends at a NUL byte, so pasted and dropped text comes in without its NULs.
void TestEdit::pastedAndDroppedTextLosesNul()
{
    TForm1 form;
    prepare(form);
    // QStringLiteral takes its length from the literal, so both NULs are kept and the text has
    // seven characters. Pasting it replaces "Sir".
    QApplication::clipboard()->setText(QStringLiteral("Ma\0dam\0"));
    QTest::keyClick(form.Memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.letterText(), QStringLiteral("Dear Madam"));

    QMimeData dropped;
    dropped.setText(QStringLiteral("\0 and Sir\0"));
    // The caret stands at the end after the paste, so dropping there appends. The rectangle is in
    // viewport coordinates, which is why the events go to the viewport.
    const QPoint end = form.Memo->cursorRect().center();
    // An enter event comes first, as in a real drag. Both events hold only a pointer to the mime
    // data, which must outlive them.
    QDragEnterEvent enter(end, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &enter);
    QDropEvent drop(QPointF(end), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(form.letterText(), QStringLiteral("Dear Madam and Sir"));
}

// Creates the QApplication and runs the slots. The moc output is included below because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
