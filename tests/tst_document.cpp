/*
 * Drives a real TForm1 through its menu commands, buttons, keys and close requests, then checks
 * what reached the disk, the two panes, the modified flag and the document name. Dialogs are met
 * by a ModalAnswerer: a test queues its answers first, runs the command that opens the dialogs,
 * and afterwards looks at which answers were used and what was seen. Each test body builds its own
 * form, so what carries over between tests is the temporary folder, which is emptied before every
 * test and data row. Expected files are compared as bytes, because line breaks and Shift_JIS codes
 * differ from the text in the editor.
 */
#include "app/form1.h"
#include "document/displayparagraphs.h"
#include "testutil.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <algorithm>

namespace {

// Compared letter for letter: exitPaths counts the dialogs carrying exactly this text, which tells
// the save question apart from error boxes.
const QString SaveQuestion = QStringLiteral("ファイルが変更されています。保存しますか？");

// The keys go in at the cursor, which stands at the start in a new form and after an Open. Typed
// text therefore lands in front of what is there: a new form given "draft" holds "draft\n", and an
// opened "first" given "more " becomes "more first".
void typeLetter(TForm1 &form, const QString &text)
{
    QTest::keyClicks(form.Memo, text);
}

// What a file dialog's name box held when it opened, and whether Enter then confirmed the dialog.
struct NameBox {
    QString text;
    QString folder;
    bool confirmedByEnter = false;
};

// The returned answer runs while the dialog is open and writes through the pointer, so the NameBox
// must outlive the command that opens the dialog. A failed check inside the lambda marks the test
// as failed but leaves only the lambda, not the test function.
ModalAnswerer::Answer pressEnterInNameBox(NameBox *seen)
{
    return [seen](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(box, "the file dialog has no name box");
        // Text and folder are read before Return is sent, so they show what the dialog offered by
        // itself and not what confirming made of it.
        seen->text = box->text();
        seen->folder = dialog->directory().absolutePath();
        QTest::keyClick(box, Qt::Key_Return);
        seen->confirmedByEnter = !dialog->isVisible();
        // A dialog that Return did not close would keep the command under test waiting, so it is
        // dismissed here, after the outcome has been recorded.
        if (dialog->isVisible())
            dialog->reject();
    };
}

// A full path typed into the name box key by key, then one Return; whether the dialog closed on it.
ModalAnswerer::Answer typeInNameBox(const QString &path, bool *confirmed)
{
    // The path is copied into the lambda, but the result goes out through a pointer, so the
    // caller's bool has to live until the dialog has been answered.
    return [path, confirmed](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(box, "the file dialog has no name box");
        box->setFocus();
        // Typing waits for the focus to arrive, so that the dialog sees the keys as it would from
        // a user at the keyboard and reacts to each of them.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, path);
        QTest::keyClick(box, Qt::Key_Return);
        *confirmed = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    };
}

// Starts from an empty, unmodified letter.
void startEmpty(TForm1 &form)
{
    // A new form is not empty: its letter is one line break, which saves as CR LF. New is what
    // brings it to zero characters. The two checks return from this helper only, so a caller goes
    // on after a failure here, though the test still counts as failed.
    run(form, "FileNew");
    QCOMPARE(form.letterText(), QString());
    QVERIFY(!form.isLetterModified());
}

}

// Each private slot is a test, and a slot ending in _data supplies the rows for the one it is
// named after; the body then runs once for each row. The object lives through all of them, and so
// does its temporary folder.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveUntouchedLetterWritesCrLf();
    void savedBytes_data();
    void savedBytes();
    void saveWithNameWritesAtOnce();
    void saveAsTakesNameAsTyped();
    void saveAsFailureKeepsLetterAndNamesPath();
    void unsavableCharacters_data();
    void unsavableCharacters();
    void unsavableCharactersStopNew();
    void unsavableCharactersInALongLine();
    void misreadByteIsRefusedBeforeMending();
    void saveQuestion_data();
    void saveQuestion();
    void closeCheck_data();
    void closeCheck();
    void exitPaths_data();
    void exitPaths();
    void translationPaneIsNotTheDocument();

    void openNormalisesLineBreaks();
    void openKeepsEveryByte();
    void longLinesSaveAsOpened_data();
    void longLinesSaveAsOpened();
    void duplicateCodesAreWrittenAsWindowsDoes();
    void textTypedAfterStrayLeadByteIsKept();
    void largeLetterOpensWhole_data();
    void largeLetterOpensWhole();
    void ordinaryParagraphsBreakAtWords();
    void openEndlessDeviceIsRefused();
    void openZeroAndNulBytes();
    void openEmptyFileOverEmptyLetterKeepsFlag();
    void openCancelled();
    void typedPathOpensWithOneReturn();
    void openFailureChangesNothing();
    void newClearsBothPanesAndName();
    void nameBoxesHoldOnlyTheDocumentName();

private:
    // Created once with the test object and removed with it. Files made by one test would be
    // visible to the next if init did not clear them.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Turns the words "save" and "bad" in the answer lists into paths to type. The second fails
    // because no test creates the folder "missing"; a test that did so would turn the failing rows
    // into successful saves.
    QMap<QString, QString> files() const
    {
        return {{QStringLiteral("save"), path(QStringLiteral("draft.txt"))},
                {QStringLiteral("bad"), path(QStringLiteral("missing/draft.txt"))}};
    }
};

// Runs before every test and every data row. A leftover that cannot be removed fails the check
// here, and the test body is then skipped rather than run against old files.
void TestDocument::init()
{
    QVERIFY(m_dir.isValid());
    // Directories are listed too, since some tests leave them behind, such as a/b/c from
    // typedPathOpensWithOneReturn. Leaving out "." and ".." is essential: removeRecursively on
    // ".." would delete the parent of the temporary folder.
    const auto entries = QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        QVERIFY(QFileInfo(path(entry)).isDir() ? QDir(path(entry)).removeRecursively() : QFile::remove(path(entry)));
}

// Pins the starting state the other tests build on: the letter of a new form is a single line
// break and counts as unmodified. With no document name yet, Save has to ask for one, and then
// writes the file even though nothing was changed.
void TestDocument::saveUntouchedLetterWritesCrLf()
{
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(path(QStringLiteral("letter.txt"))));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constFirst().title, QStringLiteral("Save AS"));
    QCOMPARE(readFileBytes(path(QStringLiteral("letter.txt"))), QByteArray("\r\n"));
    QCOMPARE(form.documentName(), path(QStringLiteral("letter.txt")));
    QVERIFY(!form.isLetterModified());
}

// Each row gives text and the exact bytes expected for it. The Japanese row shows the mix of
// widths: four characters take two bytes and the three half-width kana take one, so seven
// characters make eleven bytes. The last three rows are characters written under another code
// without the replacement question that unsavable characters bring up.
void TestDocument::savedBytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("8 characters, no line break") << "Dear Sir" << QByteArray("Dear Sir");
    QTest::newRow("empty letter") << "" << QByteArray();
    QTest::newRow("line breaks are CR LF") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("tab") << "a\tb" << QByteArray("a\tb");
    QTest::newRow("Japanese") << "拝啓　ｱｲｳ～" << QByteArray("\x94\x71\x8C\x5B\x81\x40\xB1\xB2\xB3\x81\x60");
    QTest::newRow("JIS wave dash written as Windows does") << "\u301C" << QByteArray("\x81\x60");
    QTest::newRow("yen sign written as Windows does") << "\u00a510,000" << QByteArray("\\10,000");
    QTest::newRow("overline written as Windows does") << "\u203e" << QByteArray("~");
}

void TestDocument::savedBytes()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    TForm1 form;
    // Without this the line break of a new form would follow the typed text, and "Dear Sir" would
    // be saved as ten bytes instead of eight.
    startEmpty(form);
    form.Memo->insertPlainText(typed);
    const QString file = path(QStringLiteral("letter.txt"));
    // The older content is longer than any row's result, so a save that wrote over it without
    // cutting the file would leave its tail behind. The empty row depends on this most: the file
    // must end at zero bytes.
    writeFileBytes(file, "an older, longer letter that must be replaced");
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(file), bytes);
}

// Follows one named document through repeated saves. Only the first needs a file dialog; after
// that a question appears just when the file on disk is no longer the one the form wrote.
void TestDocument::saveWithNameWritesAtOnce()
{
    TForm1 form;
    const QString file = path(QStringLiteral("letter.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());

    // Unmodified, changed on disk meanwhile: Save still writes, once the user says it may.
    writeFileBytes(file, "changed elsewhere");
    answer.then(press(QMessageBox::Yes));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("このファイルはほかのプログラムで変更されています。上書きしますか？"));
    QCOMPARE(readFileBytes(file), QByteArray("\r\n"));

    // Typed before the line break already in the letter, hence "Hello\r\n". This save brings no
    // question, because the form's own last write is not taken for a change by another program.
    typeLetter(form, QStringLiteral("Hello"));
    QVERIFY(form.isLetterModified());
    run(form, "FileSave");
    QCOMPARE(readFileBytes(file), QByteArray("Hello\r\n"));
    QVERIFY(!form.isLetterModified());

    // Clear the document, then Save: an empty file under the same name.
    answer.then(press(QMessageBox::Ok));
    run(form, "EditClear");
    run(form, "FileSave");
    QCOMPARE(readFileBytes(file), QByteArray());
    // The three are the file dialog, the overwrite question and the confirmation for clearing. The
    // remaining saves must have gone through without any dialog.
    QCOMPARE(answer.seen().size(), 3);
}

// A name without an extension is used as it stands. The neighbouring letter.txt is there to show
// that no extension was added on the way: it must keep its content while a separate file "letter"
// appears.
void TestDocument::saveAsTakesNameAsTyped()
{
    TForm1 form;
    writeFileBytes(path(QStringLiteral("letter.txt")), "keep me");
    ModalAnswerer answer;
    answer.then(chooseFile(path(QStringLiteral("letter"))));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(path(QStringLiteral("letter"))), QByteArray("\r\n"));
    QCOMPARE(readFileBytes(path(QStringLiteral("letter.txt"))), QByteArray("keep me"));
    QCOMPARE(form.documentName(), path(QStringLiteral("letter")));
}

// The folder "missing" does not exist, so the file cannot be created. The letter stays modified,
// yet the document takes the new name in spite of the failure. That differs from a failed Open,
// which keeps the former name.
void TestDocument::saveAsFailureKeepsLetterAndNamesPath()
{
    TForm1 form;
    typeLetter(form, QStringLiteral("x"));
    const QString folder = path(QStringLiteral("folder.txt"));
    QVERIFY(QDir().mkdir(folder));
    const QString underMissing = path(QStringLiteral("missing/letter.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(underMissing)).then(press(QMessageBox::Ok));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen()[1].text, QStringLiteral("Cannot create file %1.").arg(underMissing));
    QCOMPARE(answer.seen()[1].title, QStringLiteral("Corvana"));
    QCOMPARE(form.documentName(), underMissing);
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.letterText(), QStringLiteral("x\n"));

    // Save then writes under that name again, and fails the same way.
    answer.then(press(QMessageBox::Ok));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen()[2].text, QStringLiteral("Cannot create file %1.").arg(underMissing));
}

namespace {

const QString PastedLetter = QStringLiteral("Dear Ren\u00e9e,\nCaf\u00e9 \u2013 \u20ac5\u00a0\u2022 M\u00fcller, Ren\u00e9e\n\u00a5100 \u2014 \u3042");

// The list is joined directly to the first sentence, so each entry has to begin with its own line
// break; the blank line after the list comes from the text here.
QString replaceQuestion(const QString &list)
{
    return QStringLiteral("Shift_JIS で保存できない文字があります。%1\n\n"
                          "近い文字に置き換えて保存しますか？\n［いいえ］を選ぶと、何も変えずに保存をやめます。")
        .arg(list);
}

}

// Pasted characters that a letter file cannot hold are listed once each, with the line where
// they are first used; Yes mends and saves them in one step that Undo takes back, No and Esc
// leave the letter and the file as they were.
void TestDocument::unsavableCharacters_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("yes") << QStringLiteral("Yes");
    QTest::newRow("no") << QStringLiteral("No");
    QTest::newRow("escape") << QStringLiteral("Esc");
}

void TestDocument::unsavableCharacters()
{
    QFETCH(QString, answer);
    TForm1 form;
    const QString file = path(QStringLiteral("letter.txt"));
    ModalAnswerer answers;
    // Saving once under a name first means the later Save meets the replacement question alone,
    // without a file dialog. The "old" version then written gives No and Esc a known file to leave
    // untouched.
    answers.then(chooseFile(file));
    run(form, "FileSaveAs");
    form.Memo->selectAll();
    form.Memo->insertPlainText(QStringLiteral("old"));
    run(form, "FileSave");
    QCOMPARE(readFileBytes(file), QByteArray("old"));

    form.Memo->selectAll();
    form.Memo->insertPlainText(PastedLetter);
    // Taken after the paste, so it includes that step. Refusing must leave the same number; a mend
    // that was made and then taken back, or a stray edit, could show up here.
    const int undoSteps = form.Memo->document()->availableUndoSteps();
    answers.follow({answer});
    run(form, "FileSave");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constLast().title, QStringLiteral("ファイルの保存"));
    QCOMPARE(answers.seen().constLast().text,
             replaceQuestion(QStringLiteral("\n1 行目　「\u00e9」 U+00E9 → 「e」"
                                            "\n2 行目　「\u2013」 U+2013 → 「-」"
                                            "\n2 行目　「\u20ac」 U+20AC → 「EUR」"
                                            "\n2 行目　「\u00a0」 U+00A0 → （空白）"
                                            "\n2 行目　「\u2022」 U+2022 → 「\u30fb」"
                                            "\n2 行目　「\u00fc」 U+00FC → 「u」")));

    if (answer != QLatin1String("Yes")) {
        QCOMPARE(readFileBytes(file), QByteArray("old"));
        QCOMPARE(form.letterText(), PastedLetter);
        QVERIFY(form.isLetterModified());
        QCOMPARE(form.Memo->document()->availableUndoSteps(), undoSteps);
        return;
    }
    QCOMPARE(readFileBytes(file), QByteArray("Dear Renee,\r\nCafe - EUR5 \x81\x45 Muller, Renee\r\n\\100 \x81\x5c \x82\xa0"));
    QVERIFY(!form.isLetterModified());
    // A single Undo has to bring back all the replaced characters at once, so the whole mend must
    // be one edit block in the document.
    run(form, "EditUndo");
    QCOMPARE(form.letterText(), PastedLetter);
}

// No ends the command that asked for the save as the save question's Cancel would; and a long
// list names the first ten.
void TestDocument::unsavableCharactersStopNew()
{
    TForm1 form;
    QString letter;
    for (char16_t c = 0x00E0; c < 0x00E0 + 12; ++c)
        letter += QStringLiteral("line %1\n").arg(QChar(c));
    form.Memo->setPlainText(letter);
    // setPlainText clears the modified flag, and New would then not ask about saving at all.
    form.Memo->document()->setModified(true);
    ModalAnswerer answers;
    // The letter is mended or not before a name is asked for.
    answers.follow({QStringLiteral("Yes"), QStringLiteral("No")});
    run(form, "FileNew");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().size(), 2);
    const QString question = answers.seen()[1].text;
    QVERIFY2(question.contains(QStringLiteral("\n10 行目　「\u00e9」 U+00E9 → 「e」\nほかに 2 種類\n")), qPrintable(question));
    QVERIFY(!question.contains(QStringLiteral("11 行目")));
    QCOMPARE(form.letterText(), letter);
    QVERIFY(form.isLetterModified());
    QVERIFY(!QFile::exists(files().value(QStringLiteral("save"))));

    // Closing asks again, and No keeps the window open.
    answers.follow({QStringLiteral("Yes"), QStringLiteral("No")});
    QVERIFY(!form.close());
    QVERIFY(answers.allAnswered());
    QCOMPARE(form.letterText(), letter);
}

// The places to mend are found in a line of several display paragraphs as in any other.
void TestDocument::unsavableCharactersInALongLine()
{
    const QString words = QStringLiteral("We look forward to your visit. ").repeated(340);
    const QString letter = QStringLiteral("Dear Ren\u00e9e,\n") + words + QStringLiteral("\u2013") + words
        + QStringLiteral("\u20ac") + words + QStringLiteral("\nYours, M\u00fcller\n");
    TForm1 form;
    form.show();
    QApplication::clipboard()->setText(letter);
    run(form, "EditSelectAll");
    run(form, "EditPaste");
    // Unsplit, the letter would be four blocks, counting the empty one after the last line break.
    // More than five shows that the long line really was divided, without which this test would
    // prove nothing.
    QVERIFY(form.Memo->document()->blockCount() > 5);
    const QString file = path(QStringLiteral("letter.txt"));
    ModalAnswerer answers;
    // The replacement question comes before the file dialog in Save As as well, so the answers
    // have to be queued in this order.
    answers.follow({QStringLiteral("Yes")}).then(chooseFile(file));
    run(form, "FileSaveAs");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constFirst().text,
             replaceQuestion(QStringLiteral("\n1 行目　「\u00e9」 U+00E9 → 「e」"
                                            "\n2 行目　「\u2013」 U+2013 → 「-」"
                                            "\n2 行目　「\u20ac」 U+20AC → 「EUR」"
                                            "\n3 行目　「\u00fc」 U+00FC → 「u」")));
    const QByteArray line = words.toLatin1();
    QVERIFY(readFileBytes(file) == "Dear Renee,\r\n" + line + "-" + line + "EUR" + line + "\r\nYours, Muller\r\n");
}

// A kept byte that would read back as another character is refused as before, with no question:
// no replacement would mend it.
void TestDocument::misreadByteIsRefusedBeforeMending()
{
    const QString file = path(QStringLiteral("stray.txt"));
    writeFileBytes(file, "ab\x82");
    TForm1 form;
    ModalAnswerer answers;
    answers.then(chooseFile(file));
    run(form, "FileOpen");
    // Open leaves the cursor at the start. The new character has to follow 0x82 directly, since it
    // is the lead byte joined to the next byte that would be misread.
    form.Memo->moveCursor(QTextCursor::End);
    form.Memo->insertPlainText(QStringLiteral("\u00e9"));
    answers.then(press(QMessageBox::Ok));
    run(form, "FileSave");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constLast().text,
             QStringLiteral("読めないバイトが次の文字とつながり、開き直すと別の文字になるため、保存しませんでした (1 行目のバイト 0x82)"));
    QCOMPARE(readFileBytes(file), QByteArray("ab\x82"));
}

// The save question as New asks it: what the answer leaves behind.
void TestDocument::saveQuestion_data()
{
    QTest::addColumn<QStringList>("answers");  // "save" types a good path, "bad" one in a missing folder
    QTest::addColumn<bool>("newRan");
    QTest::addColumn<QByteArray>("saved");      // what the file holds afterwards; "-" none
    QTest::addColumn<bool>("errorShown");
    QTest::newRow("No") << QStringList{"No"} << true << QByteArray("-") << false;
    QTest::newRow("Cancel") << QStringList{"Cancel"} << false << QByteArray("-") << false;
    QTest::newRow("Esc") << QStringList{"Esc"} << false << QByteArray("-") << false;
    QTest::newRow("Yes, saved") << QStringList{"Yes", "save"} << true << QByteArray("draft\r\n") << false;
    QTest::newRow("Yes, save dialog cancelled") << QStringList{"Yes", "cancel"} << false << QByteArray("-") << false;
    QTest::newRow("Yes, save failed") << QStringList{"Yes", "bad", "OK"} << false << QByteArray("-") << true;
}

void TestDocument::saveQuestion()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, newRan);
    QFETCH(QByteArray, saved);
    QFETCH(bool, errorShown);
    TForm1 form;
    typeLetter(form, QStringLiteral("draft"));
    const QString file = path(QStringLiteral("draft.txt"));
    ModalAnswerer answer;
    answer.follow(answers, files());
    run(form, "FileNew");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constFirst().text, SaveQuestion);
    QCOMPARE(answer.seen().constFirst().title, QStringLiteral("ファイルの保存"));
    QCOMPARE(form.letterText(), newRan ? QString() : QStringLiteral("draft\n"));
    // "-" stands for a missing file, so that a file wrongly created empty would not pass as no
    // file at all.
    QCOMPARE(QFile::exists(file) ? readFileBytes(file) : QByteArray("-"), saved);
    // Looks at the last dialog only. Where the save fails it must be the error box, and in the
    // other rows the question or the file dialog, so the comparison is between two truth values.
    QCOMPARE(answer.seen().constLast().className == QLatin1String("QMessageBox")
                 && answer.seen().constLast().text.startsWith(QLatin1String("Cannot create file")),
             errorShown);
    if (!newRan)
        QVERIFY(form.isLetterModified());
}

// The boxes column leaves out file dialogs. "Yes" and "save" make one box, the question; "Yes",
// "bad" and "OK" make two, the question and the error.
void TestDocument::closeCheck_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("boxes");   // message boxes shown, questions and errors
    QTest::newRow("No closes without saving") << QStringList{"No"} << true << 1;
    QTest::newRow("Cancel keeps it open") << QStringList{"Cancel"} << false << 1;
    QTest::newRow("Yes, saved, closes") << QStringList{"Yes", "save"} << true << 1;
    QTest::newRow("Yes, save dialog cancelled, stays open") << QStringList{"Yes", "cancel"} << false << 1;
    QTest::newRow("Yes, save failed, stays open and says why") << QStringList{"Yes", "bad", "OK"} << false << 2;
}

void TestDocument::closeCheck()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, closed);
    QFETCH(int, boxes);
    TForm1 form;
    form.show();
    typeLetter(form, QStringLiteral("draft"));
    ModalAnswerer answer;
    answer.follow(answers, files());
    // close() returns whether the window accepted the request, so it gives the outcome directly,
    // with no need to wait for events.
    QCOMPARE(form.close(), closed);
    QVERIFY(answer.allAnswered());
    int shown = 0;
    for (const auto &seen : answer.seen())
        shown += seen.className == QLatin1String("QMessageBox");
    QCOMPARE(shown, boxes);
    if (closed)
        return;
    QVERIFY(form.isVisible());
    QVERIFY(form.isLetterModified());
    // The next attempt asks again.
    answer.then(press(QMessageBox::No));
    QVERIFY(form.close());
    QVERIFY(answer.allAnswered());
}

// Leaving by the exit button asks again after No: "No, No" counts two questions, where close()
// alone asks one in closeCheck. The second can still stop the exit, as the "No, then Cancel" row
// shows. Once the letter is saved there is nothing more to ask.
void TestDocument::exitPaths_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("questions");
    QTest::newRow("unmodified: no question") << false << QStringList() << true << 0;
    QTest::newRow("No, then No again") << true << QStringList{"No", "No"} << true << 2;
    QTest::newRow("No, then Cancel") << true << QStringList{"No", "Cancel"} << false << 2;
    QTest::newRow("Yes and saved: one question") << true << QStringList{"Yes", "save"} << true << 1;
    QTest::newRow("Yes and save fails: error, no second question") << true << QStringList{"Yes", "bad", "OK"} << false << 1;
    QTest::newRow("Cancel") << true << QStringList{"Cancel"} << false << 1;
}

void TestDocument::exitPaths()
{
    QFETCH(bool, modified);
    QFETCH(QStringList, answers);
    QFETCH(bool, closed);
    QFETCH(int, questions);
    TForm1 form;
    form.show();
    // The click is sent to a button in the window, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (modified)
        typeLetter(form, QStringLiteral("draft"));
    ModalAnswerer answer;
    answer.follow(answers, files());
    QTest::mouseClick(form.toolButton(QStringLiteral("FileExitBtn")), Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    int asked = 0;
    // Matched by text, not by class, so the error box of a failed save is not counted. The "Yes
    // and save fails" row gives 1 here, while the same answers give 2 boxes in closeCheck.
    for (const auto &seen : answer.seen())
        asked += seen.text == SaveQuestion;
    QCOMPARE(asked, questions);
    QCOMPARE(form.isVisible(), !closed);
}

// Typing in MemoJap must not set the modified flag, which belongs to the letter alone. No answer
// is queued for New, and the empty list of seen dialogs shows that none appeared.
void TestDocument::translationPaneIsNotTheDocument()
{
    TForm1 form;
    QTest::keyClicks(form.MemoJap, QStringLiteral("note"));
    QVERIFY(!form.isLetterModified());
    ModalAnswerer answer;
    run(form, "FileNew");
    QVERIFY(answer.seen().isEmpty());
}

// One file with LF, CR and CR LF reads as three lines in the same form, and saving writes CR LF
// for each. Such a file changes on disk when it is saved, even though the letter counts as
// unmodified after Open.
void TestDocument::openNormalisesLineBreaks()
{
    TForm1 form;
    const QString file = path(QStringLiteral("unix.txt"));
    writeFileBytes(file, "Dear Sir,\nline two\rline three\r\n");
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(form.letterText(), QStringLiteral("Dear Sir,\nline two\nline three\n"));
    QVERIFY(!form.isLetterModified());
    QCOMPARE(form.documentName(), file);
    QVERIFY(form.MemoJap->toPlainText().isEmpty());

    // Undo has nothing to take back after Open.
    run(form, "EditUndo");
    QCOMPARE(form.letterText(), QStringLiteral("Dear Sir,\nline two\nline three\n"));

    run(form, "FileSave");
    QCOMPARE(readFileBytes(file), QByteArray("Dear Sir,\r\nline two\r\nline three\r\n"));
    QCOMPARE(answer.seen().size(), 1);
}

// A file with CR LF line breaks comes back byte for byte, whatever else it holds.
void TestDocument::openKeepsEveryByte()
{
    QByteArray bytes("Dear \x93\xFA\x96\x7B\x81\x40\xB1\r\n");
    // Collects the bytes that stand alone, leaving out the ranges 81-9F and E0-FC, which begin
    // two-byte codes. NUL is skipped because reading stops there, and CR and LF because a lone one
    // would come back as CR LF.
    for (int b = 1; b < 256; ++b) {
        const bool single = b < 0x81 || (b >= 0xA0 && b <= 0xDF) || b >= 0xFD;
        if (single && b != '\r' && b != '\n')
            bytes.append(char(b));
    }
    // Broken and unusual sequences between proper line breaks. The LF right after 81 and the CR
    // right after 82 must come back as they are: following a lead byte they do not count as line
    // breaks, so they are not widened to CR LF.
    bytes.append("\r\n\x81\n\x82\r\xFF\xF0\x40\xFA\x40\x81\x60\r\n");
    const QString file = path(QStringLiteral("all.txt"));
    writeFileBytes(file, bytes);
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    const QString copy = path(QStringLiteral("copy.txt"));
    answer.then(chooseFile(copy));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(copy), bytes);
}

void TestDocument::longLinesSaveAsOpened_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    // The edge rows are built from the constant itself and follow it if it changes. They cut their
    // text from 31,000 bytes of words, so Longest has to stay below that for "one more" to be
    // longer than "exactly".
    const qsizetype longest = DisplayParagraphs::Longest;
    const QByteArray words = QByteArray("We look forward to your visit. ").repeated(1000);
    const QByteArray japanese = sjis(QStringLiteral("手紙をありがとうございました。").repeated(1000));
    const QByteArray kana = QByteArray("\xB1\xB2\xB3 ").repeated(7000);
    const QByteArray lines = "Dear Tom,\r\n" + words + "\r\n" + QByteArray(30000, 'x') + "\r\n" + japanese + "\r\n";
    QTest::newRow("CR LF") << lines << lines;
    // The LF and CR rows expect the CR LF version back, so the splitting of long lines for display
    // must not be mistaken for line breaks, whichever kind the file used.
    QTest::newRow("LF") << QByteArray(lines).replace("\r\n", "\n") << lines;
    QTest::newRow("CR") << QByteArray(lines).replace("\r\n", "\r") << lines;
    QTest::newRow("no line break at the end") << words + "\r\n" + QByteArray(30000, '=') << words + "\r\n" + QByteArray(30000, '=');
    QTest::newRow("half-width kana") << kana << kana;
    QTest::newRow("exactly a display paragraph") << words.left(longest) + "\r\n" << words.left(longest) + "\r\n";
    QTest::newRow("one more") << words.left(longest + 1) + "\r\n" << words.left(longest + 1) + "\r\n";
    QTest::newRow("unbreakable, one more") << QByteArray(longest + 1, 'x') << QByteArray(longest + 1, 'x');
}

// A letter with long lines comes back byte for byte, its line breaks made CR LF.
void TestDocument::longLinesSaveAsOpened()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    const QString file = path(QStringLiteral("long.txt"));
    writeFileBytes(file, bytes);
    TForm1 form;
    form.show();
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    // Dividing long lines for display happens inside Open and must not count as a change to the
    // letter.
    QVERIFY(!form.isLetterModified());
    run(form, "FileSave");
    QVERIFY(readFileBytes(file) == saved);
}

// Codes that name a character twice are written back in the form Windows writes.
void TestDocument::duplicateCodesAreWrittenAsWindowsDoes()
{
    const QString file = path(QStringLiteral("nec.txt"));
    writeFileBytes(file, "\xED\x40\x87\x90\xFA\x4A\xEE\xEF");
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QCOMPARE(form.letterText(), QStringLiteral("\u7E8A\u2252\u2160\u2170"));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(file), QByteArray("\xFA\x5C\x81\xE0\x87\x54\xFA\x40"));
}

// A file ending in a lead byte with nothing after it: typing after it must not turn into another
// character on disk. The save is refused, naming the line; without the typed text it goes through.
void TestDocument::textTypedAfterStrayLeadByteIsKept()
{
    const QString file = path(QStringLiteral("stray.txt"));
    writeFileBytes(file, "Dear Tom,\r\nab\x82");
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    form.Memo->moveCursor(QTextCursor::End);
    typeLetter(form, QStringLiteral("A"));

    answer.then(press(QMessageBox::Ok));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text,
             QStringLiteral("読めないバイトが次の文字とつながり、開き直すと別の文字になるため、保存しませんでした (2 行目のバイト 0x82)"));
    QCOMPARE(readFileBytes(file), QByteArray("Dear Tom,\r\nab\x82"));
    QVERIFY(form.isLetterModified());

    QTest::keyClick(form.Memo, Qt::Key_Backspace);
    // A line break after the stray byte is refused like a letter: the CR would follow 0x82
    // directly and be taken together with it when the file is read again.
    QTest::keyClick(form.Memo, Qt::Key_Return);
    answer.then(press(QMessageBox::Ok));
    run(form, "FileSave");
    QCOMPARE(answer.seen().constLast().text, answer.seen().at(1).text);

    // With the line break gone the byte is last in the file again and has nothing to join. The
    // save needs no answer, and the total stays at three dialogs: the file dialog and two
    // refusals.
    QTest::keyClick(form.Memo, Qt::Key_Backspace);
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 3);
    QCOMPARE(readFileBytes(file), QByteArray("Dear Tom,\r\nab\x82"));
    QVERIFY(!form.isLetterModified());
}

// A long letter goes into the editor in pieces: all of it arrives, in order, with nothing to undo.
// The window's events run meanwhile and see the letter partly in; a close asked for then is
// refused. A line longer than a display paragraph shows as several, none longer than that.
void TestDocument::largeLetterOpensWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray line("Dear Ms. Carter, \x93\xFA\x96\x7B\x82\xA9\x82\xE7\x82\xCC\x8E\xE8\x8E\x86 \xB1\xB2\xB3 \x81\x60\r\n");
    QTest::newRow("many lines") << line.repeated(60000);
    QTest::newRow("one long line") << QByteArray("x\x82\xA0").repeated(700000);
    // Lengths run 0, 7919, 15838, 3757 and so on, always below 20,000. The mixed order puts short
    // lines beside ones that need splitting, so the pieces in which the letter is loaded end at
    // many different places.
    QTest::newRow("lines of every length") << [] {
        QByteArray bytes;
        for (int length = 0; bytes.size() < 3000000; length = (length + 7919) % 20000)
            bytes.append(QByteArray(length, 'a')).append("\r\n");
        return bytes;
    }();
    QTest::newRow("one long unbreakable line") << QByteArray(600000, 'x');
    QTest::newRow("unbreakable line between lines") << line.repeated(3000) + QByteArray(700000, '=') + "\r\n" + line.repeated(3000);
}

void TestDocument::largeLetterOpensWhole()
{
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("large.txt"));
    writeFileBytes(file, bytes);
    TForm1 form;
    form.show();
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    QTimer closer;
    // Starts as true so that the test also fails if the timer never gets to try closing.
    bool closedWhileLoading = true;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // A new form holds far fewer than ten characters, so more than ten means that part of the
        // file is in. The second condition keeps the attempt away from the file dialog, which is
        // open before loading starts.
        if (form.Memo->document()->characterCount() > 10 && !QApplication::activeModalWidget()) {
            closedWhileLoading = form.close();
            closer.stop();
        }
    });
    closer.start(0);
    QList<int> sizesSeen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { sizesSeen.append(form.Memo->document()->characterCount()); });
    // An interval of zero fires whenever the event loop is free, so samples are taken between the
    // pieces. At least one must lie strictly between 10 and the final count; a load that blocked
    // the window throughout would leave none.
    watcher.start(0);
    run(form, "FileOpen");
    watcher.stop();
    QVERIFY(answer.allAnswered());
    QVERIFY(!closer.isActive());
    QVERIFY(!closedWhileLoading);
    const int whole = form.Memo->document()->characterCount();
    QVERIFY(std::any_of(sizesSeen.cbegin(), sizesSeen.cend(), [&](int seen) { return seen > 10 && seen < whole; }));
    // A block's length includes its separator, so one is taken off to get the number of characters
    // shown.
    for (QTextBlock block = form.Memo->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() - 1 <= DisplayParagraphs::Longest);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isLetterModified());
    QVERIFY(!form.Memo->document()->isUndoAvailable());
    QCOMPARE(form.Memo->textCursor().position(), 0);
    run(form, "FileSave");
    QVERIFY(readFileBytes(file) == bytes);
}

// Where each screen line of the paragraph begins.
QList<int> lineStarts(QPlainTextEdit *pane, const QTextBlock &block)
{
    pane->document()->documentLayout()->blockBoundingRect(block);
    QList<int> starts;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        starts.append(block.layout()->lineAt(i).textStart());
    return starts;
}

// Ordinary paragraphs break at words, also beside a run too long for a line, which breaks
// anywhere, and whatever such runs come and go.
void TestDocument::ordinaryParagraphsBreakAtWords()
{
    const QString paragraph = QStringLiteral("We look forward to welcoming you to our hotel next week. ").repeated(8);
    const QString file = path(QStringLiteral("run.txt"));
    writeFileBytes(file, "Dear Tom,\r\n" + paragraph.toLatin1() + "\r\n" + QByteArray(2500, '=') + "\r\n");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    const QTextBlock ordinary = form.Memo->document()->findBlockByNumber(1);
    const QList<int> starts = lineStarts(form.Memo, ordinary);
    QVERIFY(starts.size() > 3);
    // The first screen line is skipped, as it begins at 0 and has no character before it. For the
    // others, a space just before the start means that the break fell between words.
    for (int start : starts.mid(1))
        QVERIFY2(paragraph.at(start - 1) == u' ', qPrintable(paragraph.mid(start - 10, 20)));
    QVERIFY(lineStarts(form.Memo, form.Memo->document()->findBlockByNumber(2)).size() > 3);

    // A run far longer than a display paragraph, pasted in and taken out again.
    QApplication::clipboard()->setText(QString(30000, u'#') + u'\n');
    QTest::keyClick(form.Memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form.Memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(form.Memo, QStringLiteral("Yours"));
    QCOMPARE(lineStarts(form.Memo, ordinary), starts);
    // The run starts in block 3, so block 4 is a further piece of it and must consist of "#"
    // alone. Had the run not been split, block 4 would be the line holding "Yours".
    const QTextBlock run = form.Memo->document()->findBlockByNumber(4);
    QCOMPARE(run.text(), QString(run.length() - 1, u'#'));
    QVERIFY(lineStarts(form.Memo, run).size() > 3);
    // Two steps: the first takes back the typed "Yours", the second the paste with all its display
    // paragraphs.
    QTest::keyClick(form.Memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.Memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.letterText(), QStringLiteral("Dear Tom,\n") + paragraph + u'\n' + QString(2500, u'=') + u'\n');
    QCOMPARE(lineStarts(form.Memo, form.Memo->document()->findBlockByNumber(1)), starts);
    QCOMPARE(form.Memo->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A device that never ends is refused with the capacity error, and the letter stays as it was.
void TestDocument::openEndlessDeviceIsRefused()
{
    TForm1 form;
    typeLetter(form, QStringLiteral("kept "));
    ModalAnswerer answer;
    answer.then(press(QMessageBox::No)).then(chooseFile(QStringLiteral("/dev/zero"))).then(press(QMessageBox::Ok));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("Text exceeds memo capacity."));
    QCOMPARE(form.letterText(), QStringLiteral("kept \n"));
    QVERIFY(form.isLetterModified());
    QVERIFY(form.documentName().isEmpty());
}

void TestDocument::openZeroAndNulBytes()
{
    const QString file = path(QStringLiteral("ctrl.txt"));
    // The size is given because a plain literal would end at the NUL. The ten bytes run to the
    // second CR LF: six are read, and NUL, "d", CR and LF are the 4 bytes named in the notice. The
    // byte 1A is kept as text and does not end the file. The literal is split after it because "b"
    // would otherwise be read as part of the hex escape.
    writeFileBytes(file, QByteArray("a\x1A" "b\r\nc\0d\r\ne", 10));
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(file)).then(press(QMessageBox::Ok));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(form.letterText(), QStringLiteral("a\x1A" "b\nc"));
    QCOMPARE(answer.seen().constLast().text,
             QStringLiteral("このファイルには NUL 文字があり、そこから先の 4 バイトは読み込んでいません。\n"
                            "このまま上書き保存すると、その部分は失われます。"));
}

// Typing and deleting one character leaves an empty letter that still counts as modified. Opening
// an empty file over it changes the name but not the flag, unlike an Open that brings text in.
void TestDocument::openEmptyFileOverEmptyLetterKeepsFlag()
{
    TForm1 form;
    startEmpty(form);
    typeLetter(form, QStringLiteral("x"));
    QTest::keyClick(form.Memo, Qt::Key_Backspace);
    QCOMPARE(form.letterText(), QString());
    QVERIFY(form.isLetterModified());

    const QString file = path(QStringLiteral("empty.txt"));
    writeFileBytes(file, QByteArray());
    ModalAnswerer answer;
    answer.then(press(QMessageBox::No)).then(chooseFile(file));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.documentName(), file);
}

// The answer No gives permission to go on but must not discard anything yet: when the file dialog
// is then cancelled, the typed text, the flag, the other pane and the name are all still there.
void TestDocument::openCancelled()
{
    TForm1 form;
    const QString file = path(QStringLiteral("first.txt"));
    writeFileBytes(file, "first");
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileOpen");
    typeLetter(form, QStringLiteral("more "));
    form.MemoJap->setPlainText(QStringLiteral("pane"));

    answer.then(press(QMessageBox::No)).then(cancelDialog());
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(form.letterText(), QStringLiteral("more first"));
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane"));
    QCOMPARE(form.documentName(), file);
}

// A failed Open leaves the letter, its flag, the pane and the document name as they were. The
// name typed is "letter" while only letter.txt exists.
void TestDocument::openFailureChangesNothing()
{
    TForm1 form;
    const QString saved = path(QStringLiteral("saved.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(saved));
    run(form, "FileSaveAs");
    typeLetter(form, QStringLiteral("unsaved "));
    form.MemoJap->setPlainText(QStringLiteral("pane"));
    // Makes the name without extension a file that does not exist. If the dialog or the form added
    // ".txt", Open would succeed and the error would not appear.
    writeFileBytes(path(QStringLiteral("letter.txt")), "exists with extension only");

    const QString target = path(QStringLiteral("letter"));
    answer.then(press(QMessageBox::No)).then(chooseFile(target)).then(press(QMessageBox::Ok));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("Cannot open file %1.").arg(target));
    QCOMPARE(form.letterText(), QStringLiteral("unsaved \n"));
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane"));
    QCOMPARE(form.documentName(), saved);

    // Ctrl+S still writes the letter, not an empty one, to the saved file.
    run(form, "FileSave");
    // No further answer is queued: the name from before the failed Open is still in force, so Save
    // writes there directly.
    QCOMPARE(readFileBytes(saved), QByteArray("unsaved \r\n"));
}

// As the user types, the dialog selects in its file list what the name box names, folders on the
// way included, and Return takes that selection first. Each folder here is the only entry of its
// parent, so that their rows line up: a folder left selected would be entered instead.
void TestDocument::typedPathOpensWithOneReturn()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("a/b/c"))));
    const QStringList letters = {path(QStringLiteral("a/b/one.txt")), path(QStringLiteral("a/b/two.txt")),
                                 path(QStringLiteral("a/b/c/three.txt"))};
    // Each file holds its own base name, so the letter text shows which one was really opened. The
    // two files in a/b come first and the one a folder deeper last, all in the same form, which
    // asks nothing in between because the letter stays unmodified.
    for (const QString &letter : letters)
        writeFileBytes(letter, QFileInfo(letter).baseName().toLatin1());
    TForm1 form;
    ModalAnswerer answer;
    for (const QString &letter : letters) {
        bool confirmed = false;
        answer.then(typeInNameBox(letter, &confirmed));
        run(form, "FileOpen");
        QVERIFY(answer.allAnswered());
        QVERIFY2(confirmed, qPrintable(letter));
        QCOMPARE(form.letterText(), QFileInfo(letter).baseName());
        QCOMPARE(form.documentName(), letter);
    }
}

// After Save As the letter is unmodified, so New runs without a question and the file dialog
// remains the only one seen. By the end there are three: that dialog and one question for each of
// the two later New commands.
void TestDocument::newClearsBothPanesAndName()
{
    TForm1 form;
    const QString file = path(QStringLiteral("n.txt"));
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    run(form, "FileSaveAs");
    run(form, "FileNew");
    QCOMPARE(answer.seen().size(), 1);
    QCOMPARE(form.letterText(), QString());
    QVERIFY(form.MemoJap->toPlainText().isEmpty());
    QVERIFY(form.documentName().isEmpty());
    QVERIFY(!form.isLetterModified());

    // An empty but modified letter answered No stays modified, so the next New asks again.
    typeLetter(form, QStringLiteral("x"));
    QTest::keyClick(form.Memo, Qt::Key_Backspace);
    answer.then(press(QMessageBox::No));
    run(form, "FileNew");
    QVERIFY(form.isLetterModified());
    answer.then(press(QMessageBox::No));
    run(form, "FileNew");
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 3);
}

// Enter in a name box left over from an earlier letter would replace that letter without a
// question: Save As shows exactly the current document name, and every Open starts empty.
void TestDocument::nameBoxesHoldOnlyTheDocumentName()
{
    TForm1 form;
    const QString first = path(QStringLiteral("first.txt"));
    writeFileBytes(first, "first\r\n");
    ModalAnswerer answer;
    answer.then(chooseFile(first));
    run(form, "FileOpen");

    NameBox afterOpen;
    // The box must offer the bare file name, with its folder set in the dialog itself. Return then
    // saves over the document's own file and the name stays the same.
    answer.then(pressEnterInNameBox(&afterOpen));
    run(form, "FileSaveAs");
    QCOMPARE(afterOpen.text, QStringLiteral("first.txt"));
    QCOMPARE(afterOpen.folder, m_dir.path());
    QVERIFY(afterOpen.confirmedByEnter);
    QCOMPARE(form.documentName(), first);

    run(form, "FileNew");
    typeLetter(form, QStringLiteral("second"));
    NameBox afterNew;
    // After New there is no name, so Save opens the dialog with an empty box. Return must not
    // confirm it, first.txt keeps its bytes, and the letter is still waiting to be saved.
    answer.then(pressEnterInNameBox(&afterNew));
    run(form, "FileSave");
    QCOMPARE(afterNew.text, QString());
    QVERIFY(!afterNew.confirmedByEnter);
    QCOMPARE(readFileBytes(first), QByteArray("first\r\n"));
    QVERIFY(form.isLetterModified());

    NameBox nextOpen;
    // Open on a modified letter asks first, so No is queued ahead of the file dialog. The empty
    // box cannot be confirmed, which makes this a cancelled Open that leaves "second" in place.
    answer.then(press(QMessageBox::No)).then(pressEnterInNameBox(&nextOpen));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(nextOpen.text, QString());
    QVERIFY(!nextOpen.confirmedByEnter);
    QCOMPARE(form.letterText(), QStringLiteral("second"));
}

// Supplies main() with a QApplication and runs the private slots. The moc output has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
