/*
 * Drives the real main window with key presses, mouse clicks and direct calls, and checks its
 * layout, menus, toolbar, error boxes and keyboard focus. Each test that needs a window builds its
 * own TForm1, so letters and selections do not carry over, but the clipboard is shared by the
 * program and is cleared or set before use. Tests of focus and shortcuts first wait until the
 * window is active, since focus and key handling depend on it. ModalAnswerer stands by for message
 * boxes, records them and presses the queued buttons, so that a box does not block the run.
 */
#include "app/form1.h"
#include "platform/errorbox.h"
#include "platform/errors.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void controlsAreWhereTheLayoutPutsThem_data();
    void controlsAreWhereTheLayoutPutsThem();
    void menus_data();
    void menus();
    void toolbar_data();
    void toolbar();
    void periodRule_data();
    void periodRule();
    void errorsAreShownAndTheProgramGoesOn();
    void menuShortcutsWinInEveryControl();
    void unboundKeysDoNothing();
    void tabTypesInLetterAndMovesOnElsewhere();
    void toolbarLeavesFocusAndSelection();
};

void TestMainWindow::startState()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Corvana -version 1.0-"));
    QCOMPARE(form.letterText(), QStringLiteral("\n"));
    QVERIFY(!form.isLetterModified());
    // The cursor stands before the line break, so typing starts on the first line.
    QCOMPARE(form.Memo->textCursor().position(), 0);
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("＊テンプレートの和訳がここに来ます\n"));
    QCOMPARE(form.ListBoxEng->count(), 0);
    QVERIFY(form.LabelJphrase->text().isEmpty());
    QVERIFY(form.documentName().isEmpty());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));

    form.show();
    // Without an active window focusWidget returns null, and the next check would say nothing
    // about the form.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Memo);
    QCOMPARE(form.centralWidget()->size(), QSize(871, 506));
    // Equal limits make the window's size fixed.
    QCOMPARE(form.minimumSize(), form.maximumSize());

    // The untouched letter is a line break, yet closing asks nothing.
    ModalAnswerer answer;
    // No answer is queued, so a question about saving would show up in seen().
    QVERIFY(form.close());
    QVERIFY(answer.seen().isEmpty());
}

void TestMainWindow::controlsAreWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPixels");
    QTest::newRow("Memo") << "Memo" << QRect(0, 32, 457, 313) << 16;
    QTest::newRow("ListBoxEng") << "ListBoxEng" << QRect(464, 32, 401, 313) << 12;
    QTest::newRow("ButtonTempLoad") << "ButtonTempLoad" << QRect(0, 352, 457, 17) << 12;
    QTest::newRow("ButtonLoadDic") << "ButtonLoadDic" << QRect(464, 352, 401, 17) << 12;
    QTest::newRow("MemoJap") << "MemoJap" << QRect(0, 376, 457, 105) << 12;
    QTest::newRow("LabelJphrase") << "LabelJphrase" << QRect(496, 376, 369, 73) << 13;
    // The bar ends at 487 + 19 = 506, the full height of the central widget, and is as wide as it
    // is at 871.
    QTest::newRow("StatusBar") << "StatusBar" << QRect(0, 487, 871, 19) << 12;
}

void TestMainWindow::controlsAreWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);
    TForm1 form;
    // The lookup goes by object name, so renaming a control's object breaks this test even if the
    // member keeps its name.
    auto *control = form.centralWidget()->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // pixelSize gives -1 for a font sized in points, so the font has to be set in pixels.
    QCOMPARE(control->font().pixelSize(), fontPixels);
    QVERIFY(control->isEnabled());
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("shortcuts");
    // An empty caption marks a separator. It needs an entry in the shortcut list as well, to keep
    // the two lists in step.
    const QString sep;
    QTest::newRow("file") << "ﾌｧｲﾙ(&F)"
                          << QStringList{"新規作成(&N)", "開く(&O)", "保存(&S)", "名前を付けて保存(&A)", sep, "印刷(&P)",
                                         "プリンタの設定(&U)", sep, "終了(&X)"}
                          << QStringList{"", "", "Ctrl+S", "", "", "", "", "", ""};
    QTest::newRow("edit") << "編集(&E)"
                          << QStringList{"やり直す(&U)", sep, "切り取り(&T)", "複写(&C)", "貼り付け(&P)", "全て選択(&A)",
                                         "文書のクリア", sep, "全て切り取る", "全て複写"}
                          << QStringList{"Ctrl+Z", "", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A", "Ctrl+Q", "", "Ctrl+F1",
                                         "Ctrl+F2"};
    QTest::newRow("template") << "テンプレート(&T)" << QStringList{"開く(&T)", "テンプレートの追加(&A)"}
                              << QStringList{"Ctrl+T", ""};
    QTest::newRow("dictionary") << "辞書(&D)" << QStringList{"開く(&L)", "辞書の追加(&D)"} << QStringList{"Ctrl+L", ""};
    QTest::newRow("help") << "ヘルプ(&H)" << QStringList{"マニュアルの参照(&R)", sep, "バージョン情報(&V)"}
                          << QStringList{"", "", ""};
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, shortcuts);
    TForm1 form;
    QMenu *popup = nullptr;
    // The caption is compared with its mnemonic, such as (&F), so a changed access key also makes
    // the search fail.
    for (QAction *top : form.MainMenu1->actions()) {
        if (top->text() == menu)
            popup = top->menu();
    }
    QVERIFY(popup);
    const auto items = popup->actions();
    // Checked before the loop, which uses the same index for the menu and for both lists.
    QCOMPARE(items.size(), captions.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
        QCOMPARE(items[i]->text(), captions[i]);
        // The portable form gives "Ctrl+S" whatever the language of the system.
        QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), shortcuts[i]);
        QVERIFY(items[i]->isEnabled());
        QVERIFY(!items[i]->isCheckable());
    }
}

void TestMainWindow::toolbar_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("x");
    const QStringList names{"FileNewBtn", "FileOpenBtn", "FileSaveBtn", "FilePrintBtn", "FileExitBtn",
                            "EditUndoBtn", "EditCutBtn", "EditCopyBtn", "EditPasteBtn", "AllClearBtn",
                            "AllCutBtn", "AllCopyBtn", "TempOpenBtn", "DictOpenBtn", "HelpBtn"};
    const QStringList hints{"新規作成", "開く", "保存", "印刷", "終了", "やり直す", "切り取る", "コピー", "貼り付け",
                            "文書のクリア", "全て切り取る", "全て複写", "テンプレートファイルを開く",
                            "辞書ファイルを開く", "マニュアルの参照"};
    // Buttons stand 25 pixels apart, which is their width. A step of 33, as from 100 to 133,
    // leaves a gap of 8 between groups.
    const QList<int> xs{0, 25, 50, 75, 100, 133, 158, 183, 208, 233, 258, 283, 316, 341, 374};
    // The three lists belong together by position, so a new button needs an entry at the same
    // place in each.
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << names[i] << hints[i] << xs[i];
}

void TestMainWindow::toolbar()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(int, x);
    TForm1 form;
    form.show();
    // The positions are final once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QToolButton *widget = form.toolButton(button);
    QVERIFY(widget);
    // Converted to the central widget's coordinates, because the button's own position is relative
    // to its parent.
    const QPoint at = widget->mapTo(form.centralWidget(), QPoint(0, 0));
    QCOMPARE(at, QPoint(x, 2));
    QCOMPARE(widget->size(), QSize(25, 25));
    QCOMPARE(widget->toolTip(), hint);
    QVERIFY(widget->text().isEmpty() || widget->toolButtonStyle() == Qt::ToolButtonIconOnly);
    QVERIFY(!widget->icon().isNull());
    // An icon that is not null can still have nothing to draw, so a picture is requested at 16 by
    // 16.
    QVERIFY(!widget->icon().pixmap(16, 16).isNull());
    // This is what lets a click leave the focus in the letter, as toolbarLeavesFocusAndSelection
    // checks.
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::periodRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "File not found" << "File not found.";
    QTest::newRow("digit") << "I/O error 5" << "I/O error 5.";
    QTest::newRow("period") << "Done." << "Done.";
    QTest::newRow("bang") << "Stop!" << "Stop!";
    QTest::newRow("paren") << "(x)" << "(x)";
    QTest::newRow("space") << "trailing " << "trailing ";
    // A slash gets the period while a comma, a bracket and a space do not, so punctuation is not
    // treated alike.
    QTest::newRow("slash") << "a/" << "a/.";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("japanese") << "保存できません" << "保存できません.";
    // Nothing is added to an empty message, which has no last character to look at.
    QTest::newRow("empty") << "" << "";
}

void TestMainWindow::periodRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withPeriod(message), shown);
}

void TestMainWindow::errorsAreShownAndTheProgramGoesOn()
{
    TForm1 form;
    ModalAnswerer answer;
    // Two answers for three exceptions: SilentAbort must pass without a box. A box for it would
    // use up the second answer.
    answer.then(press(QMessageBox::Ok)).then(press(QMessageBox::Ok));
    form.guard([] { throw UserError(QStringLiteral("File not found")); });
    form.guard([] { throw SilentAbort(); });
    form.guard([] { throw UserError(QStringLiteral("Already ends.")); });
    // An answer left over would mean that one of the two errors was not shown.
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 2);
    QCOMPARE(answer.seen()[0].title, QStringLiteral("Corvana"));
    QCOMPARE(answer.seen()[0].text, QStringLiteral("File not found."));
    // The message already ends in a period and must not get a second one.
    QCOMPARE(answer.seen()[1].text, QStringLiteral("Already ends."));
}

// Ctrl+C in the translation pane copies the letter's selection; Ctrl+V in the phrase list pastes
// into the letter.
void TestMainWindow::menuShortcutsWinInEveryControl()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo->setPlainText(QStringLiteral("letter text"));
    QTextCursor cursor = form.Memo->textCursor();
    cursor.setPosition(0);
    // Selects characters 0 to 6, the word "letter".
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    form.Memo->setTextCursor(cursor);
    form.MemoJap->setPlainText(QStringLiteral("pane text"));
    // The pane has a selection of its own, so a copy made by the pane would put "pane text" on the
    // clipboard and be noticed.
    form.MemoJap->selectAll();

    form.MemoJap->setFocus();
    // Emptied first, so the text found afterwards must come from this key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(form.MemoJap, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("letter"));

    QApplication::clipboard()->setText(QStringLiteral("Dear "));
    form.ListBoxEng->setFocus();
    QTest::keyClick(form.ListBoxEng, Qt::Key_V, Qt::ControlModifier);
    // "Dear " replaces the selected "letter", and the blank that followed that word remains, hence
    // the two spaces.
    QCOMPARE(form.letterText(), QStringLiteral("Dear  text"));
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane text"));
    // The paste goes to the letter without moving the focus there.
    QCOMPARE(QApplication::focusWidget(), form.ListBoxEng);

    form.MemoJap->setFocus();
    // Undo takes back the paste in the letter, although the key is pressed in the pane.
    QTest::keyClick(form.MemoJap, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.letterText(), QStringLiteral("letter text"));
    QTest::keyClick(form.MemoJap, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(form.Memo->textCursor().selectedText(), QStringLiteral("letter text"));
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("pane text"));
}

void TestMainWindow::unboundKeysDoNothing()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ModalAnswerer answer;
    // These letters have menu entries for new, open and print, but the entries carry no shortcut.
    for (Qt::Key key : {Qt::Key_N, Qt::Key_O, Qt::Key_P})
        QTest::keyClick(form.Memo, key, Qt::ControlModifier);
    QVERIFY(answer.seen().isEmpty());
    QCOMPARE(form.letterText(), QStringLiteral("\n"));
    QVERIFY(form.StatusBar->currentMessage().isEmpty());
}

void TestMainWindow::tabTypesInLetterAndMovesOnElsewhere()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.Memo, Qt::Key_Tab);
    // The tab goes in at the start, before the line break that an untouched letter holds.
    QCOMPARE(form.letterText(), QStringLiteral("\t\n"));
    QCOMPARE(QApplication::focusWidget(), form.Memo);

    // The letter comes last because it keeps Tab for itself and the chain cannot be followed
    // beyond it.
    const QList<QWidget *> order{form.ListBoxEng, form.ButtonLoadDic, form.ButtonTempLoad, form.MemoJap, form.Memo};
    form.ListBoxEng->setFocus();
    for (int i = 1; i < order.size(); ++i) {
        // The key goes to whatever has the focus now, so every step starts where the last one
        // ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // The focus passed through the pane, and the Tab pressed there must not have been typed into
    // it.
    QCOMPARE(form.MemoJap->toPlainText(), QStringLiteral("＊テンプレートの和訳がここに来ます\n"));
}

void TestMainWindow::toolbarLeavesFocusAndSelection()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Memo->setPlainText(QStringLiteral("abc def"));
    QTextCursor cursor = form.Memo->textCursor();
    cursor.setPosition(4);
    // Selects characters 4 to 7, "def", which must survive the click as well as reach the
    // clipboard.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    form.Memo->setTextCursor(cursor);
    QApplication::clipboard()->clear();
    QTest::mouseClick(form.toolButton(QStringLiteral("EditCopyBtn")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("def"));
    QCOMPARE(QApplication::focusWidget(), form.Memo);
    QCOMPARE(form.Memo->textCursor().selectedText(), QStringLiteral("def"));
}

// Unlike the file tests, these need widgets, so this macro creates a full QApplication.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
