/*
 * The tests drive the main form with key presses and mouse clicks and check that the translation
 * pane highlights the line with the same number as the letter's caret line. Each test gets a new
 * form from init(), loads a generated template through the form's load button, moves the caret in
 * Memo and reads the highlight back from MemoJap's extra selections. Snapshots of the pane show
 * that its text, caret, selection and undo steps stay as they were while the highlight moves. The
 * last tests check which file commands end the pairing and which keep it.
 */
#include "app/form1.h"
#include "datafiles/templates.h"
#include "datafiles/translationpairing.h"
#include "testutil.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// Letter line k is "Line k"; its translation is long enough to wrap over several screen lines,
// so that the pane shows only a few translations at a time.
QByteArray templateBytes()
{
    QByteArray bytes;
    for (int k = 1; k <= TemplateLines; ++k) {
        bytes += "Line " + QByteArray::number(k) + "\r\n";
        bytes += sjis(QStringLiteral("訳%1：").arg(k) + QString(40, QChar(u'あ'))) + "\r\n";
    }
    return bytes;
}

// The translation line highlighted in the pane (counted from 0), or -1 for none. The highlight
// covers the whole line, however many screen lines it takes.
int highlightedLine(QPlainTextEdit *pane)
{
    // Besides -1, two more negative results mark a wrong highlight: -2 for more than one
    // selection, -3 for one that does not cover exactly one line. Neither can equal an expected
    // line, so a failed comparison also tells what was wrong.
    const QList<QTextEdit::ExtraSelection> selections = pane->extraSelections();
    if (selections.isEmpty())
        return -1;
    if (selections.size() != 1)
        return -2;
    const QTextCursor &cursor = selections.first().cursor;
    const QTextBlock block = pane->document()->findBlock(cursor.selectionStart());
    // A full highlight ends where the next block starts, so it includes the line break. The last
    // block has no next one, and its length() counts a closing separator, hence the -1: a last
    // block at position 10 with 5 characters has length 6 and ends at 15.
    const int end = block.next().isValid() ? block.next().position() : block.position() + block.length() - 1;
    if (cursor.selectionStart() != block.position() || cursor.selectionEnd() != end)
        return -3;
    return block.blockNumber();
}

bool lineShown(QPlainTextEdit *pane, int line)
{
    // cursorRect() gives viewport coordinates, so a negative top means scrolled off above. Both
    // ends of the block are measured because a translation wraps: its first screen line may be in
    // view while its last is not.
    const QTextBlock block = pane->document()->findBlockByNumber(line);
    QTextCursor end(block);
    end.movePosition(QTextCursor::EndOfBlock);
    return pane->cursorRect(QTextCursor(block)).top() >= 0
        && pane->cursorRect(end).bottom() <= pane->viewport()->height();
}

// What the highlight must leave alone in the pane. The scroll position is not part of it, since
// lineShown() expects the pane to scroll to the highlighted line.
struct PaneState {
    QString text;
    int caret;
    int anchor;
    int undoSteps;
    bool modified;
    friend bool operator==(const PaneState &a, const PaneState &b)
    {
        return a.text == b.text && a.caret == b.caret && a.anchor == b.anchor && a.undoSteps == b.undoSteps
            && a.modified == b.modified;
    }
};

PaneState stateOf(QPlainTextEdit *pane)
{
    return {pane->toPlainText(), pane->textCursor().position(), pane->textCursor().anchor(),
            pane->document()->availableUndoSteps(), pane->document()->isModified()};
}

void caretToLine(QPlainTextEdit *letter, int line)
{
    QTest::keyClick(letter, Qt::Key_Home, Qt::ControlModifier);
    for (int k = 1; k < line; ++k)
        QTest::keyClick(letter, Qt::Key_Down);
}

}

namespace QTest {
// QCOMPARE prints a differing state through this specialization and frees the string with
// delete[], hence qstrdup(). The text appears only as its length, so states that differ in equally
// long texts print alike.
template <>
char *toString(const PaneState &state)
{
    return qstrdup(qPrintable(QStringLiteral("caret %1 anchor %2 undo %3 modified %4, %5 characters")
                                  .arg(state.caret)
                                  .arg(state.anchor)
                                  .arg(state.undoSteps)
                                  .arg(state.modified)
                                  .arg(state.text.size())));
}
}

class TestTranslationPairing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void caretLineShowsItsTranslation_data();
    void caretLineShowsItsTranslation();
    void mouseMovesTheHighlight();
    void pairingGoesByLineNumber();
    void paneStaysTheUsers();
    void endsWith_data();
    void endsWith();
    void failedOpenKeepsIt();
    void savingKeepsIt();

private:
    void loadTemplate();

    QTemporaryDir m_dir;
    QString m_template;
    QString m_letter;
    std::unique_ptr<TForm1> m_form;
};

void TestTranslationPairing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_template = m_dir.filePath(QStringLiteral("letter.etemp"));
    writeFileBytes(m_template, templateBytes());
    m_letter = m_dir.filePath(QStringLiteral("letter.txt"));
    writeFileBytes(m_letter, "One\r\nTwo\r\nThree\r\n");
}

void TestTranslationPairing::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestTranslationPairing::cleanup()
{
    m_form.reset();
}

void TestTranslationPairing::loadTemplate()
{
    // The answer is queued before the click, and allAnswered() is asked straight after it. A check
    // that fails in this helper leaves only the helper; the calling test runs on.
    ModalAnswerer answer;
    answer.then(chooseFile(m_template));
    QTest::mouseClick(m_form->ButtonTempLoad, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QCOMPARE(m_form->MemoJap->document()->blockCount(), TemplateLines + 1);
    m_form->Memo->setFocus();
}

void TestTranslationPairing::caretLineShowsItsTranslation_data()
{
    QTest::addColumn<int>("line");         // the letter line of the caret, from 1
    QTest::addColumn<int>("highlighted");  // the translation line highlighted, from 1; 0 for none
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("15") << 15 << 15;
    QTest::newRow("last") << 20 << 20;
    QTest::newRow("after the last") << 21 << 0;
}

// Moved with the keyboard, down from the top and back up from the end.
void TestTranslationPairing::caretLineShowsItsTranslation()
{
    QFETCH(int, line);
    QFETCH(int, highlighted);
    loadTemplate();
    QPlainTextEdit *pane = m_form->MemoJap;
    QCOMPARE(highlightedLine(pane), 0);
    const PaneState before = stateOf(pane);

    caretToLine(m_form->Memo, line);
    QCOMPARE(m_form->Memo->textCursor().blockNumber(), line - 1);
    QCOMPARE(highlightedLine(pane), highlighted - 1);
    if (highlighted)
        QVERIFY(lineShown(pane, highlighted - 1));

    QTest::keyClick(m_form->Memo, Qt::Key_End, Qt::ControlModifier);
    for (int k = TemplateLines + 1; k > line; --k)
        QTest::keyClick(m_form->Memo, Qt::Key_Up);
    QCOMPARE(highlightedLine(pane), highlighted - 1);
    if (highlighted)
        QVERIFY(lineShown(pane, highlighted - 1));
    QCOMPARE(stateOf(pane), before);
}

void TestTranslationPairing::mouseMovesTheHighlight()
{
    loadTemplate();
    QPlainTextEdit *letter = m_form->Memo;
    QPlainTextEdit *pane = m_form->MemoJap;
    QTest::keyClick(letter, Qt::Key_End, Qt::ControlModifier);
    for (int line : {18, 14, 20}) {
        // The click needs viewport coordinates, which come from the caret rectangle at the start
        // of the line. The 20 pixels to the right put the click inside the text of that line.
        const QRect rect = letter->cursorRect(QTextCursor(letter->document()->findBlockByNumber(line - 1)));
        QTest::mouseClick(letter->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center() + QPoint(20, 0));
        QCOMPARE(letter->textCursor().blockNumber(), line - 1);
        QCOMPARE(highlightedLine(pane), line - 1);
        QVERIFY(lineShown(pane, line - 1));
    }
    QCOMPARE(pane->textCursor().position(), 0);
}

// A line added or removed in the letter moves the caret to another line number, and the pairing
// goes by the number.
void TestTranslationPairing::pairingGoesByLineNumber()
{
    loadTemplate();
    QPlainTextEdit *letter = m_form->Memo;
    caretToLine(letter, 5);
    QCOMPARE(highlightedLine(m_form->MemoJap), 4);
    QTest::keyClick(letter, Qt::Key_Return);
    QCOMPARE(letter->textCursor().block().text(), QStringLiteral("Line 5"));
    QCOMPARE(highlightedLine(m_form->MemoJap), 5);
    QTest::keyClick(letter, Qt::Key_Backspace);
    QCOMPARE(highlightedLine(m_form->MemoJap), 4);
    QTest::keyClick(letter, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(highlightedLine(m_form->MemoJap), -1);
    QTest::keyClick(letter, Qt::Key_Backspace);
    QCOMPARE(highlightedLine(m_form->MemoJap), 19);
}

// The user still types in the pane; the highlight keeps to its line and touches nothing of
// the pane's own.
void TestTranslationPairing::paneStaysTheUsers()
{
    loadTemplate();
    QPlainTextEdit *pane = m_form->MemoJap;
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(pane, QStringLiteral("ab"));
    QTest::keyClick(pane, Qt::Key_Return);
    // This selects the line break just typed, leaving the caret at 2 and the anchor at 3. The
    // snapshot then holds a selection, so a highlight made by moving the pane's own cursor would
    // be noticed.
    QTest::keyClick(pane, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(pane->toPlainText().startsWith(QStringLiteral("ab\n訳1")));
    QCOMPARE(highlightedLine(pane), 0);
    const PaneState typed = stateOf(pane);

    m_form->Memo->setFocus();
    caretToLine(m_form->Memo, 15);
    QCOMPARE(highlightedLine(pane), 14);
    QCOMPARE(pane->document()->findBlockByNumber(14).text().left(4), QStringLiteral("訳14："));
    QVERIFY(lineShown(pane, 14));
    QCOMPARE(stateOf(pane), typed);
}

void TestTranslationPairing::endsWith_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("New") << "FileNew" << QStringList{"No"};
    QTest::newRow("Open") << "FileOpen" << QStringList{"No", "letter"};
    QTest::newRow("clear the document") << "EditClear" << QStringList{"OK"};
}

// New, Open and clear the document end the pairing; a cancelled question keeps it.
void TestTranslationPairing::endsWith()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    loadTemplate();
    caretToLine(m_form->Memo, 3);
    {
        ModalAnswerer answer;
        answer.follow({QStringLiteral("Cancel")});
        m_form->action(command)->trigger();
        QVERIFY(answer.allAnswered());
    }
    QTest::keyClick(m_form->Memo, Qt::Key_Down);
    QCOMPARE(highlightedLine(m_form->MemoJap), 3);

    ModalAnswerer answer;
    answer.follow(answers, {{QStringLiteral("letter"), m_letter}});
    m_form->action(command)->trigger();
    QVERIFY(answer.allAnswered());
    QVERIFY(!m_form->Pairing->isActive());
    QCOMPARE(highlightedLine(m_form->MemoJap), -1);
    // Whatever the pane still holds, the caret no longer finds a translation in it.
    m_form->Memo->setFocus();
    QTest::keyClicks(m_form->Memo, QStringLiteral("a"));
    QTest::keyClick(m_form->Memo, Qt::Key_Return);
    QTest::keyClicks(m_form->Memo, QStringLiteral("b"));
    QCOMPARE(highlightedLine(m_form->MemoJap), -1);
    if (command == QLatin1String("EditClear"))
        QVERIFY(m_form->MemoJap->toPlainText().startsWith(QStringLiteral("訳1")));
}

// An Open that fails keeps the letter and the pane, and with them the pairing.
void TestTranslationPairing::failedOpenKeepsIt()
{
    loadTemplate();
    caretToLine(m_form->Memo, 4);
    ModalAnswerer answer;
    // The file missing.txt is not written by any test, so Open gets as far as a chosen path and
    // then fails; the final OK answers what is shown after that.
    answer.follow({QStringLiteral("No"), QStringLiteral("missing"), QStringLiteral("OK")},
                  {{QStringLiteral("missing"), m_dir.filePath(QStringLiteral("missing.txt"))}});
    m_form->action(QStringLiteral("FileOpen"))->trigger();
    QVERIFY(answer.allAnswered());
    QVERIFY(m_form->Pairing->isActive());
    m_form->Memo->setFocus();
    QTest::keyClick(m_form->Memo, Qt::Key_Down);
    QCOMPARE(highlightedLine(m_form->MemoJap), 4);
}

// Saving writes the letter as it stands: its lines stay paired, under a new name or the same.
void TestTranslationPairing::savingKeepsIt()
{
    loadTemplate();
    caretToLine(m_form->Memo, 6);
    ModalAnswerer answer;
    answer.then(chooseFile(m_dir.filePath(QStringLiteral("saved.txt"))));
    int line = 6;
    for (const char *command : {"FileSaveAs", "FileSave"}) {
        run(*m_form, command);
        QVERIFY(answer.allAnswered());
        QVERIFY(m_form->Pairing->isActive());
        QTest::keyClick(m_form->Memo, Qt::Key_Down);
        QCOMPARE(highlightedLine(m_form->MemoJap), line++);
    }
    QVERIFY(!m_form->isLetterModified());
}

QTEST_MAIN(TestTranslationPairing)
#include "tst_translationpairing.moc"
