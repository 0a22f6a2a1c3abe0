/*
 * Drives a real TForm1 through its buttons, menu actions, mouse and keys, to check that template
 * files fill the letter and translation panes and that dictionary files fill a phrase list whose
 * items go into the letter. Two full-size files are written once into a shared temporary
 * directory, and each test row gets a new form. Dialogs are modal, so a test queues its answers in
 * a ModalAnswerer first, triggers the action, then checks which windows appeared. Files are built
 * as code page 932 bytes with CRLF line ends, and results are read from the widgets and from the
 * global Templates and Phrases arrays.
 */
#include "app/form1.h"
#include "datafiles/phrases.h"
#include "datafiles/templates.h"
#include "document/displayparagraphs.h"
#include "document/letterfile.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "lettertext.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last line is ended too, so {"a", ""} gives "a\r\n\r\n" and an empty list gives no bytes at
// all.
QByteArray crlfLines(const QByteArrayList &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Letter line k is "Line k", its translation "訳k".
QByteArray templateBytes(int pairs)
{
    QByteArrayList lines;
    for (int k = 1; k <= pairs; ++k)
        lines << "Line " + QByteArray::number(k) << sjis(QStringLiteral("訳%1").arg(k));
    return crlfLines(lines);
}

// The text a pane should hold after a load of so many pairs. There are TemplateLines line breaks
// whatever the count, because missing pairs become empty lines: paneLines("Line ", 3) is three
// filled lines followed by 17 bare line breaks.
QString paneLines(const QString &prefix, int filled)
{
    QString text;
    for (int k = 1; k <= TemplateLines; ++k)
        text += (k <= filled ? prefix + QString::number(k) : QString()) + QLatin1Char('\n');
    return text;
}

// Heading k is "見出しk", its phrase "Phrase k".
QByteArray dictionaryBytes(int pairs)
{
    // The heading comes before its phrase, so the heading goes to the list and the second line of
    // the pair to the label and the letter.
    QByteArrayList lines;
    for (int k = 1; k <= pairs; ++k)
        lines << sjis(QStringLiteral("見出し%1").arg(k)) << "Phrase " + QByteArray::number(k);
    return crlfLines(lines);
}

QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// The scroll must come before the measurement: visualItemRect answers in viewport coordinates, and
// for a row out of view its centre would lie outside the viewport, where a click hits no item.
QPoint itemCentre(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
}

// The event goes to the viewport, not to the list itself, since that is the widget an item view
// takes its mouse events from and the one itemCentre measures in.
void clickItem(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre(list, row));
}

// The plain click comes first, as with a real mouse, so the item is already selected and its
// phrase shown when the double click arrives. The point is taken once, so both clicks hit the same
// spot.
void doubleClickItem(QListWidget *list, int row)
{
    const QPoint at = itemCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Selects the first occurrence, with the anchor before it and the caret after it. A failed QVERIFY
// leaves just this helper, so the calling test would go on with the selection it had.
void selectInLetter(QPlainTextEdit *memo, const QString &text)
{
    const int at = memo->toPlainText().indexOf(text);
    QVERIFY(at >= 0);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(at);
    cursor.setPosition(at + text.size(), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

// The caret at the very start, nothing selected, the first line at the top.
void verifyShownFromTop(const QPlainTextEdit *pane)
{
    QCOMPARE(pane->textCursor().position(), 0);
    QVERIFY(!pane->textCursor().hasSelection());
    QCOMPARE(pane->verticalScrollBar()->value(), 0);
}

// Records where a file dialog opened and the name it showed, then answers it.
ModalAnswerer::Answer noteDialog(QString *folder, QStringList *preset, ModalAnswerer::Answer answer)
{
    // The lambda runs later, while the dialog is open, so the two variables behind the pointers
    // must outlive the ModalAnswerer that holds it. Calling it again overwrites what was noted
    // before.
    return [folder, preset, answer](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        *folder = dialog->directory().absolutePath();
        *preset = dialog->selectedFiles();
        // The answer comes last, because choosing a file changes the very selection that has just
        // been noted.
        answer(modal);
    };
}

// Gives the windows in the order they appeared, so that one comparison checks their kinds, their
// number and their sequence.
QStringList seenClasses(const ModalAnswerer &answer)
{
    QStringList classes;
    for (const ModalAnswerer::Seen &seen : answer.seen())
        classes << seen.className;
    return classes;
}

}

// Qt Test runs the private slots in the order declared, with init and cleanup around each data
// row; a slot ending in _data supplies the rows for the slot of the same name without it.
class TestTemplatesDictionary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void templateLoad_data();
    void templateLoad();
    void saveQuestionComesFirst_data();
    void saveQuestionComesFirst();
    void templateStartsANewLetter_data();
    void templateStartsANewLetter();
    void notAnExistingFile_data();
    void notAnExistingFile();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void dialogsOpenWhereFilesShipAndKeepTheirNames();
    void dialogShowsWholeNames();
    void unbreakableLinesLoad();

    void dictionaryLoad();
    void secondDictionaryKeepsTheLabel();
    void selectionShowsThePhrase();
    void doubleClickInsertsAsOneUndoStep();
    void phraseIsUndoneApartFromTyping();
    void doubleClickFirstAndLastItems();
    void enterInsertsAsDoubleClickDoes();
    void phraseShownExactly();
    void badBytesReachTheLetterSaveable_data();
    void badBytesReachTheLetterSaveable();

    void shippedTemplateLoads_data();
    void shippedTemplateLoads();
    void shippedDictionaryLoads_data();
    void shippedDictionaryLoads();

private:
    // Builds a path in the shared directory without creating anything, so it also serves for names
    // that must not exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void loadTemplate(const QString &file);
    void loadDictionary(const QString &file);

    // Lives as long as the test object, so files left by one test are still there for the next.
    // Tests that reuse a name have to overwrite or remove the file first.
    QTemporaryDir m_dir;
    // Replaced for each row, so no text, selection or remembered file name passes from one row to
    // another. Templates and Phrases are globals and do not belong to it.
    std::unique_ptr<TForm1> m_form;
};

// Both files are full, with as many pairs as the program holds. If this fails, Qt Test runs none
// of the test functions, which all depend on the directory.
void TestTemplatesDictionary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFileBytes(path(QStringLiteral("letter.etemp")), templateBytes(TemplateLines));
    writeFileBytes(path(QStringLiteral("phrases.edic")), dictionaryBytes(PhraseEntries));
}

// The window has to be active before a test starts: without that, focus checks and keyboard
// shortcuts would depend on the window system's timing.
void TestTemplatesDictionary::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Runs after a failed row as well, so a broken test cannot leave its window open to take the focus
// from the next.
void TestTemplatesDictionary::cleanup()
{
    m_form.reset();
}

// The answer is queued before the click because the click returns only once the dialog has closed.
// Use it with an unmodified letter: a modified one brings the save question first, and the check
// for a single file dialog fails.
void TestTemplatesDictionary::loadTemplate(const QString &file)
{
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    QTest::mouseClick(m_form->ButtonTempLoad, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QCOMPARE(seenClasses(answer), QStringList{QStringLiteral("QFileDialog")});
}

// Unlike loadTemplate, this may be called with a modified letter. The check that one file dialog
// was the sole window also proves that no save question came up.
void TestTemplatesDictionary::loadDictionary(const QString &file)
{
    ModalAnswerer answer;
    answer.then(chooseFile(file));
    QTest::mouseClick(m_form->ButtonLoadDic, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QCOMPARE(seenClasses(answer), QStringList{QStringLiteral("QFileDialog")});
}

void TestTemplatesDictionary::templateLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("translation");

    QTest::newRow("20 pairs") << templateBytes(20) << paneLines("Line ", 20) << paneLines("訳", 20);
    // An empty file is a valid template: it clears both panes to 20 empty lines instead of being
    // refused.
    QTest::newRow("empty file") << QByteArray() << QString(20, QLatin1Char('\n')) << QString(20, QLatin1Char('\n'));
    QTest::newRow("3 pairs") << templateBytes(3) << paneLines("Line ", 3) << paneLines("訳", 3);
    // Five pairs too many are ignored, so the panes look exactly as after 20 pairs.
    QTest::newRow("25 pairs") << templateBytes(25) << paneLines("Line ", 20) << paneLines("訳", 20);
    // An empty line still takes its place in the pair. The letter has its first line empty and
    // "Sincerely," second, the translation has 拝啓 first and its second line empty; each pane still
    // has 20 line breaks, one written out and 19 added.
    QTest::newRow("empty letter line, empty translation line")
        << crlfLines({"", sjis(QStringLiteral("拝啓")), "Sincerely,", ""})
        << QStringLiteral("\nSincerely,") + QString(19, QLatin1Char('\n'))
        << QStringLiteral("拝啓\n") + QString(19, QLatin1Char('\n'));
}

// The letter line goes to the letter, the translation below it, line for line; the letter then
// counts as modified and the load cannot be undone.
void TestTemplatesDictionary::templateLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, letter);
    QFETCH(QString, translation);
    const QString file = path(QStringLiteral("case.etemp"));
    writeFileBytes(file, bytes);

    loadTemplate(file);
    QCOMPARE(m_form->letterText(), letter);
    QCOMPARE(m_form->MemoJap->toPlainText(), translation);
    verifyShownFromTop(m_form->Memo);
    verifyShownFromTop(m_form->MemoJap);
    QVERIFY(m_form->isLetterModified());
    QVERIFY(m_form->documentName().isEmpty());
    // Templates keeps encoded bytes, so the first line of the expected text is encoded before the
    // comparison. In the empty file's row both sides are empty, which shows that entries from an
    // earlier load are cleared.
    QCOMPARE(sjis(QString(letter).section(QLatin1Char('\n'), 0, 0)), Templates[0].EngLine);
    QCOMPARE(sjis(QString(translation).section(QLatin1Char('\n'), 0, 0)), Templates[0].JapLine);

    // Undo right after the load must find no step to take back, or the previous letter would
    // return beside the new translation.
    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), letter);
}

void TestTemplatesDictionary::saveQuestionComesFirst_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("loads");

    const QString box = QStringLiteral("QMessageBox");
    const QString dialog = QStringLiteral("QFileDialog");
    // Cancel and Esc end the matter at the question, so no dialog follows. A save dialog cancelled
    // after Yes gives up the load too: the template dialog must not open while the letter is still
    // unsaved.
    QTest::newRow("Cancel") << QStringList{"Cancel"} << QStringList{box} << false;
    QTest::newRow("Esc") << QStringList{"Esc"} << QStringList{box} << false;
    QTest::newRow("Yes, save dialog cancelled") << QStringList{"Yes", "cancel"} << QStringList{box, dialog} << false;
    QTest::newRow("No, template dialog cancelled") << QStringList{"No", "cancel"} << QStringList{box, dialog} << false;
    QTest::newRow("No, template chosen") << QStringList{"No", "template"} << QStringList{box, dialog} << true;
    // Three windows in turn: the question, the save dialog, then the template dialog.
    QTest::newRow("Yes, saved, template chosen")
        << QStringList{"Yes", "save", "template"} << QStringList{box, dialog, dialog} << true;
}

void TestTemplatesDictionary::saveQuestionComesFirst()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(bool, loads);
    const QString saved = path(QStringLiteral("saved.txt"));
    // The directory outlives the row, so an older copy is removed; otherwise the bytes read at the
    // end could come from an earlier save.
    QFile::remove(saved);
    // Typed, not set with setPlainText, because setPlainText leaves the document unmodified and
    // the save question would not come.
    QTest::keyClicks(m_form->Memo, QStringLiteral("Hello"));
    QVERIFY(m_form->isLetterModified());
    const QString translation = m_form->MemoJap->toPlainText();

    ModalAnswerer answer;
    // The words "save" and "template" in a row's answers stand for choosing these two files.
    answer.follow(answers, {{QStringLiteral("save"), saved},
                            {QStringLiteral("template"), path(QStringLiteral("letter.etemp"))}});
    m_form->action(QStringLiteral("TempLoad"))->trigger();
    QVERIFY(answer.allAnswered());
    QCOMPARE(seenClasses(answer), shown);

    // A new form's letter already holds one line break, and the typing goes before it, hence
    // "Hello\n" here and "Hello\r\n" in the saved file.
    QCOMPARE(m_form->letterText(), loads ? paneLines("Line ", 20) : QStringLiteral("Hello\n"));
    QCOMPARE(m_form->MemoJap->toPlainText(), loads ? paneLines("訳", 20) : translation);
    // True on both paths: in the rows that keep the letter it was never saved, and a loaded
    // template counts as modified from the start.
    QVERIFY(m_form->isLetterModified());
    if (answers.contains(QStringLiteral("save")))
        QCOMPARE(readFileBytes(saved), QByteArray("Hello\r\n"));
    // A loaded template is a new letter that no file holds; a letter kept keeps its name.
    QCOMPARE(m_form->documentName(), loads || !answers.contains(QStringLiteral("save")) ? QString() : saved);
}

void TestTemplatesDictionary::templateStartsANewLetter_data()
{
    QTest::addColumn<QString>("story");
    QTest::newRow("letter opened") << "open";
    QTest::newRow("letter saved as") << "saveAs";
}

// The letter opened or saved before keeps its bytes: Ctrl+S after a template load asks for a
// name, and cancelling that writes nothing anywhere.
void TestTemplatesDictionary::templateStartsANewLetter()
{
    QFETCH(QString, story);
    // A directory of its own, not m_dir, so that the listing at the end can show that A.txt is the
    // one file in it.
    QTemporaryDir letters;
    const QString letterA = letters.filePath(QStringLiteral("A.txt"));
    const QByteArray bytesA = sjis(QStringLiteral("Dear Ms. Sato,\r\nお元気ですか。\r\n"));
    if (story == QLatin1String("open")) {
        writeFileBytes(letterA, bytesA);
        ModalAnswerer answer;
        answer.then(chooseFile(letterA));
        m_form->action(QStringLiteral("FileOpen"))->trigger();
        QVERIFY(answer.allAnswered());
    } else {
        QFile::remove(letterA);
        // The same text as bytesA with plain line breaks; saving has to encode it and turn each
        // "\n" into "\r\n" to match.
        m_form->Memo->setPlainText(QStringLiteral("Dear Ms. Sato,\nお元気ですか。\n"));
        ModalAnswerer answer;
        answer.then(chooseFile(letterA));
        m_form->action(QStringLiteral("FileSaveAs"))->trigger();
        QVERIFY(answer.allAnswered());
    }
    // Both stories must meet here: the file holds bytesA, the form has its name and the letter is
    // unmodified. The last is also what loadTemplate needs to get its dialog without a question.
    QCOMPARE(readFileBytes(letterA), bytesA);
    QCOMPARE(m_form->documentName(), letterA);
    QVERIFY(!m_form->isLetterModified());

    loadTemplate(path(QStringLiteral("letter.etemp")));

    QString title;
    QStringList preset;
    ModalAnswerer save;
    // Notes the title and name of whatever window comes and cancels it. A window that is no file
    // dialog leaves the preset empty, and the class check below then reports it.
    save.then([&](QWidget *modal) {
        title = modal->windowTitle();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            preset = dialog->selectedFiles();
        cancelDialog()(modal);
    });
    // The shortcut works only in an active window, and the template dialog has just taken the
    // activation away.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form->Memo, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(save.allAnswered());
    QCOMPARE(seenClasses(save), QStringList{QStringLiteral("QFileDialog")});
    QCOMPARE(title, QStringLiteral("Save AS"));
    // Offering A.txt here would let a mere confirmation write the template over the old letter.
    QVERIFY2(!preset.contains(letterA), qPrintable(preset.join(QLatin1Char(' '))));
    // After the cancel, the old file, the folder, the modified mark, the missing name and the
    // template's text must all be as they were before the shortcut.
    QCOMPARE(readFileBytes(letterA), bytesA);
    QCOMPARE(QDir(letters.path()).entryList(QDir::Files), QStringList{QStringLiteral("A.txt")});
    QVERIFY(m_form->isLetterModified());
    QVERIFY(m_form->documentName().isEmpty());
    QCOMPARE(m_form->letterText(), paneLines("Line ", 20));
}

void TestTemplatesDictionary::notAnExistingFile_data()
{
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QString>("name");

    // A pipe exists but is no plain file, and opening one to read normally waits until somebody
    // writes, so it has to be turned away before it is opened. A pipe already there is accepted,
    // as any pipe will do.
    const QString fifo = path(QStringLiteral("pipe.etemp"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || errno == EEXIST);
    // letter.etemp exists but "letter" does not: the name is taken as typed, with no extension
    // added to find the file.
    QTest::newRow("template typed without extension") << false << path(QStringLiteral("letter"));
    QTest::newRow("template from a pipe") << false << fifo;
    QTest::newRow("dictionary typed without extension") << true << path(QStringLiteral("phrases"));
    QTest::newRow("dictionary from a pipe") << true << fifo;
}

// Dropped without a word: the dialog is the only window shown and nothing changes.
void TestTemplatesDictionary::notAnExistingFile()
{
    QFETCH(bool, dictionary);
    QFETCH(QString, name);
    // A dictionary with its third item selected gives the test something to lose. A successful
    // load would refill the list and leave no current row, so row 2 still being current shows that
    // none took place.
    loadDictionary(path(QStringLiteral("phrases.edic")));
    clickItem(m_form->ListBoxEng, 2);
    const QString letter = m_form->letterText();
    const QString translation = m_form->MemoJap->toPlainText();
    const QString label = m_form->LabelJphrase->text();

    ModalAnswerer answer;
    answer.then(chooseFile(name));
    QTest::mouseClick(dictionary ? m_form->ButtonLoadDic : m_form->ButtonTempLoad, Qt::LeftButton);
    QVERIFY(answer.allAnswered());
    QCOMPARE(seenClasses(answer), QStringList{QStringLiteral("QFileDialog")});

    QCOMPARE(m_form->letterText(), letter);
    QCOMPARE(m_form->MemoJap->toPlainText(), translation);
    // Also a condition of the template rows: the letter was never modified, so their file dialog
    // comes without a save question before it.
    QVERIFY(!m_form->isLetterModified());
    QCOMPARE(m_form->ListBoxEng->count(), PhraseEntries);
    QCOMPARE(m_form->ListBoxEng->currentRow(), 2);
    QCOMPARE(m_form->LabelJphrase->text(), label);
}

void TestTemplatesDictionary::failedLoadChangesNothing_data()
{
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QString>("fault"); // "locked", "unreadable" or "huge"
    QTest::addColumn<QString>("message");

    // A plain file another program has locked to write it, one whose reading fails, and one whose
    // lines hold more than the editors take (a few small lines, then one past the capacity).
    QTest::newRow("template locked") << false << "locked" << QStringLiteral("ほかのプログラムがこのファイルを使用中です.");
    QTest::newRow("template unreadable") << false << "unreadable" << QStringLiteral("I/O error 5.");
    QTest::newRow("template too large") << false << "huge" << QStringLiteral("Text exceeds memo capacity.");
    QTest::newRow("dictionary locked") << true << "locked" << QStringLiteral("ほかのプログラムがこのファイルを使用中です.");
    QTest::newRow("dictionary unreadable") << true << "unreadable" << QStringLiteral("I/O error 5.");
    QTest::newRow("dictionary too large") << true << "huge" << QStringLiteral("Text exceeds memo capacity.");
}

void TestTemplatesDictionary::failedLoadChangesNothing()
{
    QFETCH(bool, dictionary);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    loadDictionary(path(QStringLiteral("phrases.edic")));
    // The first phrase is noted, then another row is made current. The click on row 0 at the end
    // is then a real change of row, which has to fetch the phrase anew instead of leaving the old
    // label.
    clickItem(m_form->ListBoxEng, 0);
    const QString firstPhrase = m_form->LabelJphrase->text();
    clickItem(m_form->ListBoxEng, 4);
    m_form->Memo->setPlainText(QStringLiteral("My letter\n"));
    // An unmodified letter brings no save question, so the file dialog is the first window and the
    // error message the second.
    m_form->Memo->document()->setModified(false);
    const QString translation = m_form->MemoJap->toPlainText();
    const QStringList items = listItems(m_form->ListBoxEng);
    const QString label = m_form->LabelJphrase->text();

    const QString file = path(dictionary ? QStringLiteral("failing.edic") : QStringLiteral("failing.etemp"));
    // Four lines make two valid pairs for either kind of file, and they differ from what is loaded
    // already, so even a partly applied load would show.
    writeFileBytes(file, crlfLines({"Other heading", "Other phrase", "Other line", "Other translation"}));
    if (fault == QLatin1String("huge")) {
        // The small lines stay at the front and the oversized one follows, which catches a load
        // that puts lines in place while it is still reading.
        QFile grown(file);
        QVERIFY(grown.resize(Memo::Capacity + 1000)); // the rest reads as one line of NUL bytes
    }
    // A flock lock belongs to one opening of the file, not to the process, so the form's own
    // opening of the same file meets it just as if another program held it. The descriptor is
    // opened for the other faults too, but without the lock.
    const int writer = ::open(QFile::encodeName(file).constData(), O_RDWR);
    QVERIFY(writer >= 0);
    if (fault == QLatin1String("locked"))
        QCOMPARE(::flock(writer, LOCK_EX), 0);

    ModalAnswerer answer;
    // On Linux /proc/self/mem can be opened, but a read from its start fails with EIO, which is
    // number 5, as in the expected message. The second answer closes the message box.
    answer.then(chooseFile(fault == QLatin1String("unreadable") ? QStringLiteral("/proc/self/mem") : file))
        .then(press(QMessageBox::Ok));
    QTest::mouseClick(dictionary ? m_form->ButtonLoadDic : m_form->ButtonTempLoad, Qt::LeftButton);
    ::close(writer);
    // Closing and removing come before the checks, because a failed check leaves the function at
    // once and the lock and file would stay behind.
    QFile::remove(file);
    QVERIFY(answer.allAnswered());
    // The file dialog is window 0 and the message window 1; a second message, or none, fails here.
    QCOMPARE(answer.seen().size(), 2);
    QCOMPARE(answer.seen().at(1).text, message);

    QCOMPARE(m_form->letterText(), QStringLiteral("My letter\n"));
    QVERIFY(!m_form->isLetterModified());
    QCOMPARE(m_form->MemoJap->toPlainText(), translation);
    QCOMPARE(listItems(m_form->ListBoxEng), items);
    QCOMPARE(m_form->ListBoxEng->currentRow(), 4);
    QCOMPARE(m_form->LabelJphrase->text(), label);
    // The phrases behind the list are still the ones it shows.
    clickItem(m_form->ListBoxEng, 0);
    QCOMPARE(m_form->LabelJphrase->text(), firstPhrase);
}

// Before the first choice each dialog opens where the program's own files are; afterwards it
// shows the name last confirmed in it, a dropped one too, whatever the other dialog did.
void TestTemplatesDictionary::dialogsOpenWhereFilesShipAndKeepTheirNames()
{
    const QString letter = path(QStringLiteral("letter.etemp"));
    const QString typed = path(QStringLiteral("letter"));
    const QString phrases = path(QStringLiteral("phrases.edic"));
    QString templateFolder, dictionaryFolder, folder;
    QStringList preset;

    ModalAnswerer answer;
    answer.then(noteDialog(&templateFolder, &preset, chooseFile(letter)))
        .then(noteDialog(&dictionaryFolder, &preset, chooseFile(phrases)));
    // The handlers are called directly, and each returns when its dialog has been answered. The
    // queued answers are used in the order of these calls, the template dialog first.
    m_form->ButtonTempLoadClick(m_form->ButtonTempLoad);
    m_form->ButtonLoadDicClick(m_form->ButtonLoadDic);
    QVERIFY(answer.allAnswered());
    QCOMPARE(templateFolder, AppDirs::templatesDir());
    QCOMPARE(dictionaryFolder, AppDirs::dictionariesDir());
    // The template just loaded counts as modified; without this the next template load would start
    // with the save question and upset the queue.
    m_form->Memo->document()->setModified(false);

    ModalAnswerer again;
    // This dialog should show letter.etemp and is then answered with "letter", which does not
    // exist. The file is dropped, so the letter stays unmodified and the third round needs no
    // reset.
    again.then(noteDialog(&folder, &preset, chooseFile(typed)));
    m_form->ButtonTempLoadClick(m_form->ButtonTempLoad);
    QCOMPARE(preset, QStringList{letter});
    QCOMPARE(folder, m_dir.path());

    ModalAnswerer third;
    QStringList templatePreset, dictionaryPreset;
    // The dictionary dialog must still show phrases.edic although the template dialog was used in
    // between, while the template dialog shows the dropped name. Cancelling both changes nothing
    // further.
    third.then(noteDialog(&folder, &dictionaryPreset, cancelDialog()))
        .then(noteDialog(&folder, &templatePreset, cancelDialog()));
    m_form->ButtonLoadDicClick(m_form->ButtonLoadDic);
    m_form->ButtonTempLoadClick(m_form->ButtonTempLoad);
    QVERIFY(third.allAnswered());
    QCOMPARE(dictionaryPreset, QStringList{phrases});
    QCOMPARE(templatePreset, QStringList{typed});
}

// The templates are kept under Japanese names as long as a short sentence; the dialog shows each
// name whole, so that a folder reads like the contents of a letter book.
void TestTemplatesDictionary::dialogShowsWholeNames()
{
    const QString name = QStringLiteral("サマースクールへの申し込みと寮の手配（英国式）.etemp");
    writeFileBytes(path(name), templateBytes(TemplateLines));
    ModalAnswerer answer;
    answer.then([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        // The file system model fills in the background after a change of folder, so the checks
        // below wait and retry instead of looking once.
        dialog->setDirectory(m_dir.path());
        // This is the object name of the detail list inside Qt's own file dialog; a native dialog
        // would have no such child.
        auto *names = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(names);
        // Beside the name, its icon.
        const int needed = names->fontMetrics().horizontalAdvance(name) + names->iconSize().width();
        // The rows must have arrived first, since a width measured on an empty list says nothing
        // about the name.
        QTRY_VERIFY(names->model()->rowCount(names->rootIndex()) > 0);
        QTRY_VERIFY2(names->columnWidth(0) > needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(names->columnWidth(0)).arg(needed)));
        cancelDialog()(modal);
    });
    m_form->ButtonTempLoadClick(m_form->ButtonTempLoad);
    QVERIFY(answer.allAnswered());
}

// A line of a million characters with nowhere to break loads whole, as any other, in both panes.
void TestTemplatesDictionary::unbreakableLinesLoad()
{
    // 1,048,576 letters of one byte each for the first line, and for the second 262,144 stars of
    // two bytes each.
    const QByteArray english(1 << 20, 'x');
    QByteArray japanese;
    for (int i = 0; i < (1 << 18); ++i)
        japanese += "\x81\x9a";   // ★, no break opportunity between two of them
    QByteArray bytes = english + "\r\n" + japanese + "\r\n";
    for (int line = 3; line <= 2 * TemplateLines; ++line)
        bytes += "\r\n";
    const QString file = path(QStringLiteral("unbreakable.etemp"));
    writeFileBytes(file, bytes);

    loadTemplate(file);
    // The long line must come back in one piece: its own line break and those of the 19 empty
    // lines make 20, with none added inside it.
    QCOMPARE(m_form->letterText(), QString::fromLatin1(english) + QString(TemplateLines, QLatin1Char('\n')));
    QCOMPARE(DisplayParagraphs::text(m_form->MemoJap->document()),
             QString((1 << 18), QChar(0x2605)) + QString(TemplateLines, QLatin1Char('\n')));
    QVERIFY(m_form->isLetterModified());
}

// No question even for a modified letter, which stays as it was; 50 items, none selected.
void TestTemplatesDictionary::dictionaryLoad()
{
    QTest::keyClicks(m_form->Memo, QStringLiteral("Hello"));
    const QString file = path(QStringLiteral("ten.edic"));
    writeFileBytes(file, dictionaryBytes(10));

    loadDictionary(file);
    QStringList expected;
    // Entry k is row k-1. Entries 11 to 50 are missing from the file and still get an item, with
    // empty text.
    for (int k = 1; k <= PhraseEntries; ++k)
        expected << (k <= 10 ? QStringLiteral("見出し%1").arg(k) : QString());
    QCOMPARE(listItems(m_form->ListBoxEng), expected);
    QCOMPARE(m_form->ListBoxEng->currentRow(), -1);
    QVERIFY(m_form->ListBoxEng->selectedItems().isEmpty());
    QVERIFY(m_form->LabelJphrase->text().isEmpty());
    QCOMPARE(m_form->letterText(), QStringLiteral("Hello\n"));
    QVERIFY(m_form->isLetterModified());
    // The array behind the list is counted from 0: index 9 is the last pair of the file, index 10
    // the first that a short file has to clear.
    QCOMPARE(Phrases[9].Phrase, QByteArray("Phrase 10"));
    QCOMPARE(Phrases[10].Phrase, QByteArray());

    // An empty item can be selected; it empties the label.
    clickItem(m_form->ListBoxEng, 1);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 2"));
    // Row 20 is entry 21, beyond the ten in the file.
    clickItem(m_form->ListBoxEng, 20);
    QCOMPARE(m_form->ListBoxEng->currentRow(), 20);
    QCOMPARE(m_form->LabelJphrase->text(), QString());
}

// The label changes when an item is selected, not when a file is loaded. With one pair in the
// second file, row 6 becomes empty and nothing is selected, yet "Phrase 7" of the first dictionary
// stays on show.
void TestTemplatesDictionary::secondDictionaryKeepsTheLabel()
{
    const QString second = path(QStringLiteral("second.edic"));
    writeFileBytes(second, crlfLines({"Other heading", "Other phrase"}));
    loadDictionary(path(QStringLiteral("phrases.edic")));
    clickItem(m_form->ListBoxEng, 6);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 7"));

    loadDictionary(second);
    QCOMPARE(m_form->ListBoxEng->count(), PhraseEntries);
    QCOMPARE(m_form->ListBoxEng->item(0)->text(), QStringLiteral("Other heading"));
    QCOMPARE(m_form->ListBoxEng->item(6)->text(), QString());
    QCOMPARE(m_form->ListBoxEng->currentRow(), -1);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 7"));
}

// Mouse and arrow keys show the phrase of the item they select and insert nothing.
void TestTemplatesDictionary::selectionShowsThePhrase()
{
    loadDictionary(path(QStringLiteral("phrases.edic")));
    const QString letter = m_form->letterText();
    // The file dialog took the activation, and QApplication::focusWidget is null while no window
    // of the program is active.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    // Coming to the list selects nothing; the first arrow key selects the first item.
    m_form->ListBoxEng->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_form->ListBoxEng);
    QCOMPARE(m_form->ListBoxEng->currentRow(), -1);
    QVERIFY(m_form->LabelJphrase->text().isEmpty());
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Down);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 1"));

    // Row 2 shows Phrase 3; Down goes to row 3 and Phrase 4, then two steps up end on row 1 and
    // Phrase 2.
    clickItem(m_form->ListBoxEng, 2);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 3"));
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Down);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 4"));
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Up);
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Up);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 2"));
    QCOMPARE(m_form->ListBoxEng->selectedItems().size(), 1);
    QCOMPARE(m_form->ListBoxEng->selectedItems().constFirst(), m_form->ListBoxEng->item(1));
    QCOMPARE(m_form->letterText(), letter);
    QVERIFY(!m_form->isLetterModified());
}

// The phrase replaces the letter's selection, the caret ends after it and can be seen, the
// focus stays in the list; one Undo brings the replaced text back.
void TestTemplatesDictionary::doubleClickInsertsAsOneUndoStep()
{
    loadDictionary(path(QStringLiteral("phrases.edic")));
    QString letter = QStringLiteral("Dear Sir,\n");
    // Enough lines to make the letter scroll, so that its first line can be moved out of sight.
    for (int i = 0; i < 60; ++i)
        letter += QStringLiteral("filler\n");
    m_form->Memo->setPlainText(letter);
    selectInLetter(m_form->Memo, QStringLiteral("Sir"));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The focus starts in the letter, so finding it in the list afterwards is the double click's
    // doing. Scrolling to the end hides the caret in the first line, and the insertion has to
    // bring it back into view.
    m_form->Memo->setFocus();
    m_form->Memo->verticalScrollBar()->setValue(m_form->Memo->verticalScrollBar()->maximum());

    doubleClickItem(m_form->ListBoxEng, 2);
    QCOMPARE(m_form->letterText(), QString(letter).replace(QStringLiteral("Sir"), QStringLiteral("Phrase 3")));
    // "Dear " is 5 characters and "Phrase 3" is 8, so the caret belongs at 13.
    QCOMPARE(m_form->Memo->textCursor().position(), int(QStringLiteral("Dear Phrase 3").size()));
    QVERIFY(!m_form->Memo->textCursor().hasSelection());
    QVERIFY(m_form->Memo->viewport()->rect().contains(m_form->Memo->cursorRect()));
    QCOMPARE(QApplication::focusWidget(), m_form->ListBoxEng);
    QCOMPARE(m_form->LabelJphrase->text(), QStringLiteral("Phrase 3"));
    QVERIFY(m_form->isLetterModified());

    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), letter);

    // Inserting twice at the caret gives the phrase twice, with nothing between.
    QTextCursor caret = m_form->Memo->textCursor();
    // Position 5, just before "Sir", set without an anchor, so nothing is selected and the phrase
    // is added, not swapped in.
    caret.setPosition(int(QStringLiteral("Dear ").size()));
    m_form->Memo->setTextCursor(caret);
    doubleClickItem(m_form->ListBoxEng, 2);
    doubleClickItem(m_form->ListBoxEng, 2);
    QVERIFY(m_form->letterText().startsWith(QStringLiteral("Dear Phrase 3Phrase 3Sir,\n")));
}

// Qt merges adjacent insertions into one undo step; a phrase must not join the typing before it,
// nor a second phrase the first.
void TestTemplatesDictionary::phraseIsUndoneApartFromTyping()
{
    loadDictionary(path(QStringLiteral("phrases.edic")));
    // Empties the letter, including the line break a new form starts with, so that the typing and
    // both phrases stand at its very end.
    m_form->Memo->setPlainText(QString());
    m_form->Memo->setFocus();
    QTest::keyClicks(m_form->Memo, QStringLiteral("Dear Tom, "));

    doubleClickItem(m_form->ListBoxEng, 2);
    doubleClickItem(m_form->ListBoxEng, 2);
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Tom, Phrase 3Phrase 3"));
    // Three insertions without a gap must be three steps: the first Undo takes the second phrase,
    // the next takes the first, and the typing remains.
    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Tom, Phrase 3"));
    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Tom, "));

    // Typing after the phrase is not undone with it either.
    doubleClickItem(m_form->ListBoxEng, 2);
    m_form->Memo->setFocus();
    QTest::keyClicks(m_form->Memo, QStringLiteral(" and"));
    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Tom, Phrase 3"));
}

// With the keyboard alone: arrows to an item, Enter (or the keypad's) inserts its
// phrase and leaves the focus in the list. Enter with no item, or with a modifier, inserts nothing.
void TestTemplatesDictionary::enterInsertsAsDoubleClickDoes()
{
    loadDictionary(path(QStringLiteral("phrases.edic")));
    m_form->Memo->setPlainText(QStringLiteral("Dear Sir,"));
    selectInLetter(m_form->Memo, QStringLiteral("Sir"));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->ListBoxEng->setFocus();

    // No row is current yet, so Enter has nothing to insert and must not delete the selected "Sir"
    // either.
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Return);
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Sir,"));

    // From no current row, two steps down lead to rows 0 and 1, so Phrase 2 is the one to expect.
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Down);
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Down);
    QCOMPARE(m_form->ListBoxEng->currentRow(), 1);
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Sir,"));
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Return);
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Phrase 2,"));
    QCOMPARE(QApplication::focusWidget(), m_form->ListBoxEng);
    // The keypad's key is Key_Enter and carries KeypadModifier by nature, so that modifier must
    // not count as one that blocks the insertion, as Ctrl does.
    QTest::keyClick(m_form->ListBoxEng, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Phrase 2Phrase 2,"));

    m_form->action(QStringLiteral("EditUndo"))->trigger();
    QCOMPARE(m_form->letterText(), QStringLiteral("Dear Phrase 2,"));
}

// Item 1 stands for lines 1 and 2 of the file, item 50 for lines 99 and 100.
void TestTemplatesDictionary::doubleClickFirstAndLastItems()
{
    loadDictionary(path(QStringLiteral("phrases.edic")));
    m_form->Memo->setPlainText(QString());

    doubleClickItem(m_form->ListBoxEng, 0);
    // Row 49 is far down the list, and doubleClickItem scrolls to it first. The two phrases join
    // without a space, since nothing but the phrase itself is inserted.
    doubleClickItem(m_form->ListBoxEng, PhraseEntries - 1);
    QCOMPARE(m_form->letterText(), QStringLiteral("Phrase 1Phrase 50"));
    QCOMPARE(m_form->ListBoxEng->item(PhraseEntries - 1)->text(), QStringLiteral("見出し50"));
}

void TestTemplatesDictionary::phraseShownExactly()
{
    const QString file = path(QStringLiteral("marks.edic"));
    writeFileBytes(file, crlfLines({"Q&A", "Q&A", "R&&D", "R&&D", "AT&T", "AT&T", "<b>", "<b>bold</b>"}));
    loadDictionary(file);
    // QLabel::text returns the string as it was set, however it is drawn, so comparing texts is
    // not enough. Plain format keeps "<b>" from being read as markup, and without a buddy an "&"
    // is not taken for a shortcut mark.
    QCOMPARE(m_form->LabelJphrase->textFormat(), Qt::PlainText);
    QVERIFY(!m_form->LabelJphrase->buddy());

    const QStringList phrases{"Q&A", "R&&D", "AT&T", "<b>bold</b>"};
    for (int row = 0; row < phrases.size(); ++row) {
        clickItem(m_form->ListBoxEng, row);
        QCOMPARE(m_form->LabelJphrase->text(), phrases.at(row));
    }
    QCOMPARE(listItems(m_form->ListBoxEng).mid(0, 4), (QStringList{"Q&A", "R&&D", "AT&T", "<b>"}));
}

void TestTemplatesDictionary::badBytesReachTheLetterSaveable_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lead byte before the line break") << QByteArray("Dear Tom\x82") << QStringLiteral("Dear Tom〓");
    // The two bytes form no character, and each gets a mark of its own.
    QTest::newRow("undefined pair") << QByteArray("a\x85\x40z") << QStringLiteral("a〓〓z");
    QTest::newRow("bytes that are never characters") << QByteArray("\x80\xA0\xFD") << QStringLiteral("〓〓〓");
    // The length is given because a QByteArray made from the plain string would stop at the first
    // NUL.
    QTest::newRow("NUL bytes") << QByteArray("Dear\0 Tom,\0", 12) << QStringLiteral("Dear Tom,");
    // The lead byte takes the NUL as its second byte: the two show as one mark each.
    QTest::newRow("lead byte before NUL") << QByteArray("Tom\x82\0!", 6) << QStringLiteral("Tom〓〓!");
}

// A template's or a dictionary's bytes are not a letter's own: a byte the code page lacks shows
// as the geta mark and a NUL is left out, so that the letter they make saves, and reads back as
// it was shown.
void TestTemplatesDictionary::badBytesReachTheLetterSaveable()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    const QString templateFile = path(QStringLiteral("bad.etemp"));
    // The same bad line serves as both halves of a pair, so one row covers letter and translation
    // here, and heading and phrase in the dictionary.
    writeFileBytes(templateFile, line + "\r\n" + line + "\r\n");
    const QString dictionaryFile = path(QStringLiteral("bad.edic"));
    writeFileBytes(dictionaryFile, line + "\r\n" + line + "\r\n");
    const QString saved = path(QStringLiteral("saved.txt"));

    loadTemplate(templateFile);
    QCOMPARE(m_form->letterText().section(QLatin1Char('\n'), 0, 0), shown);
    QCOMPARE(m_form->MemoJap->toPlainText().section(QLatin1Char('\n'), 0, 0), shown);
    loadDictionary(dictionaryFile);
    QCOMPARE(m_form->ListBoxEng->item(0)->text(), shown);
    clickItem(m_form->ListBoxEng, 0);
    QCOMPARE(m_form->LabelJphrase->text(), shown);
    // The end of the letter lies after its 20th line break, so the phrase lands on a line of its
    // own and not in the template's text.
    m_form->Memo->moveCursor(QTextCursor::End);
    doubleClickItem(m_form->ListBoxEng, 0);

    ModalAnswerer answer;
    answer.then(chooseFile(saved));
    m_form->action(QStringLiteral("FileSaveAs"))->trigger();
    QVERIFY(answer.allAnswered());
    // One window means that the save went through without any message or question.
    QCOMPARE(answer.seen().size(), 1);
    // The shown line, 19 empty lines, then the inserted phrase with no line break after it. The
    // marks are saved as characters in their own right, not as the bytes they replaced.
    const QByteArray bytes = sjis(shown) + "\r\n" + QByteArray("\r\n").repeated(TemplateLines - 1) + sjis(shown);
    QCOMPARE(readFileBytes(saved), bytes);
    QCOMPARE(toEditorText(bytes), m_form->letterText());
}

void TestTemplatesDictionary::shippedTemplateLoads_data()
{
    QTest::addColumn<QString>("file");
    const QDir folder(AppDirs::templatesDir());
    const QStringList files = shippedFiles(folder.path(), QStringLiteral("*.etemp"));
    // A folder without templates would give no rows, and nothing would be checked, so it counts as
    // a failure.
    QVERIFY2(!files.isEmpty(), qPrintable(folder.path()));
    for (const QString &file : files)
        QTest::newRow(qPrintable(folder.relativeFilePath(file))) << file;
}

// Every letter line has its translation, and everything decodes: nothing in the file is a
// byte code page 932 does not define.
void TestTemplatesDictionary::shippedTemplateLoads()
{
    QFETCH(QString, file);
    loadTemplate(file);
    const QStringList letter = m_form->letterText().split(QLatin1Char('\n'));
    const QStringList translation = m_form->MemoJap->toPlainText().split(QLatin1Char('\n'));
    // A text with 20 line breaks splits into 21 pieces, the last one empty.
    QCOMPARE(letter.size(), TemplateLines + 1);
    QCOMPARE(translation.size(), TemplateLines + 1);
    QCOMPARE(letter.count(QString()), translation.count(QString()));
    for (int k = 0; k < TemplateLines; ++k) {
        // Line by line, both halves are filled or both are empty; equal totals alone would accept
        // a gap on one side made up for elsewhere.
        QCOMPARE(letter.at(k).isEmpty(), translation.at(k).isEmpty());
        // Encoding the shown text must give back the stored bytes, so nothing was altered on the
        // way from the array to the pane.
        QCOMPARE(sjis(letter.at(k)), Templates[std::size_t(k)].EngLine);
        QCOMPARE(sjis(translation.at(k)), Templates[std::size_t(k)].JapLine);
    }
    for (const QChar c : m_form->letterText() + m_form->MemoJap->toPlainText())
        QVERIFY(!Cp932::isEscape(c.unicode()));
    // A short note or an e-mail leaves many of its lines empty, but none is a blank page. The
    // split gives one more line, empty, after the last line break.
    const qsizetype written = letter.size() - letter.count(QString());
    // With 20 lines to a template, at least 5 of them have to be filled.
    QVERIFY2(written >= TemplateLines / 4, qPrintable(QString::number(written)));
}

void TestTemplatesDictionary::shippedDictionaryLoads_data()
{
    QTest::addColumn<QString>("file");
    const QDir folder(AppDirs::dictionariesDir());
    const QStringList files = shippedFiles(folder.path(), QStringLiteral("*.edic"));
    QVERIFY2(!files.isEmpty(), qPrintable(folder.path()));
    for (const QString &file : files)
        QTest::newRow(qPrintable(folder.relativeFilePath(file))) << file;
}

void TestTemplatesDictionary::shippedDictionaryLoads()
{
    QFETCH(QString, file);
    loadDictionary(file);
    QCOMPARE(m_form->ListBoxEng->count(), PhraseEntries);
    for (int row = 0; row < PhraseEntries; ++row) {
        const Phraserecord &entry = Phrases[std::size_t(row)];
        // A shipped dictionary has to be full: all its entries need both a heading and a phrase.
        // The number reported is the entry's, counted from 1.
        QVERIFY2(!entry.Heading.isEmpty() && !entry.Phrase.isEmpty(), qPrintable(QString::number(row + 1)));
        const QString heading = m_form->ListBoxEng->item(row)->text();
        QCOMPARE(sjis(heading), entry.Heading);
        // The list shows headings alone, so the phrase is decoded here from its stored bytes
        // instead of clicking through the rows.
        for (const QChar c : heading + Cp932::decode(entry.Phrase))
            QVERIFY(!Cp932::isEscape(c.unicode()));
    }
}

// Supplies main with a QApplication, which the widgets need. The .moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTemplatesDictionary)
#include "tst_templates_dictionary.moc"
