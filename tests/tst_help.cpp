/*
 * Checks the main form's help commands and its about box by triggering the form's actions and
 * looking at what follows: which addresses go to the system opener, how the box looks and closes,
 * and whether the letter is left as it was. Around each test the opener is replaced by a recorder
 * that fills a shared list, so most checks start no browser. The test of a failing desktop takes
 * the recorder away again and puts a scripted xdg-open on PATH instead. Answers to modal windows
 * are queued before the action is triggered, because the about box holds the trigger call until it
 * is closed.
 */
#include "app/form1.h"
#include "help/about.h"
#include "platform/appdirs.h"
#include "platform/shell.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using CloseBox = std::function<void(TAboutBox *)>;

// Qt Test runs the private slots as tests, pairs each one with the slot of the same name ending in
// _data, and calls init and cleanup around every data row. A helper must therefore stay out of the
// slots section, as withAboutBoxOpen does, or it would be taken for a test.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void homePageAddressIsAnAbsoluteFolder();
    void commandsOpenTheirDocument_data();
    void commandsOpenTheirDocument();
    void aboutBoxWindow();
    void aboutBoxLabels_data();
    void aboutBoxLabels();
    void aboutBoxButtonAndFrame();
    void linkOpensHomePageAndLeavesBoxOpen();
    void closingTheBoxChangesNothing_data();
    void closingTheBoxChangesNothing();
    void escapeLeavesTheBoxOpen();
    void everyShowingIsTheSame();
    void desktopThatCannotOpen_data();
    void desktopThatCannotOpen();

private:
    // Opens the about box through its menu item and runs `whileOpen` on it; `close` must close
    // it, and runs even when `whileOpen` found a fault, so that no test is left hanging.
    void withAboutBoxOpen(TForm1 &form, const std::function<void(TAboutBox *)> &whileOpen, const CloseBox &close);

    // Addresses given to the recording opener since init, in the order they came. It stays empty
    // in desktopThatCannotOpen, which takes the recorder out.
    QList<QUrl> m_opened;
};

namespace {

// Expected background of the box and its labels, and the ground colour from which text pixels are
// told apart.
const QColor BoxColour(0, 0, 160);

// A Windows font the box names is drawn in that font where this machine has it, else in the IPA
// font Debian ships in its place; other fonts must keep their first family.
bool drawnAs(const QFont &font, const QString &family)
{
    // Each key is a family the box may ask for, and its list holds the names under which that face
    // may be reported: full-width, plain ASCII, or the IPA substitute.
    static const QHash<QString, QStringList> faces = {
        {QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")}},
        {QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")}},
    };
    // For an unlisted family such as Arial only the requested name counts, so the test passes even
    // where the machine draws a substitute. Listed families are judged by QFontInfo, which reports
    // the font really used.
    if (!faces.contains(family))
        return font.families().value(0) == family;
    return faces.value(family).contains(QFontInfo(font).family());
}

QUrl manualUrl()
{
    return QUrl::fromLocalFile(AppDirs::manualDir() + QStringLiteral("/crvn_manual.htm"));
}

// Joins the two strings as they are, so HomePageAddress has to end in a slash;
// homePageAddressIsAnAbsoluteFolder checks that it does.
QUrl supportPage()
{
    return QUrl(HomePageAddress + QStringLiteral("support.htm"));
}

// Clicks whatever lies on top at the link's place, so that nothing over the link may catch it.
void clickLink(TAboutBox *box)
{
    // childAt finds visible children only, so the box must be open when this runs. Where no child
    // lies at the point it gives null, and the click goes to the box itself.
    QWidget *top = box->childAt(box->Label5->geometry().center());
    QTest::mouseClick(top ? top : box, Qt::LeftButton);
}

void pressOk(TAboutBox *box)
{
    QTest::mouseClick(box->BitBtn1, Qt::LeftButton);
}

// Pixels that are mostly `text` laid over `ground`: antialiased strokes of small type are seldom
// drawn in the pure colour.
int pixelsOfText(const QImage &image, const QColor &ground, const QColor &text)
{
    // Treats colours as vectors from the ground: t is how far a pixel lies along the line to the
    // text colour, and the remainder is how far it strays from that line. With ground (0, 0, 160)
    // and text (255, 255, 0), the pixel (204, 204, 32) gives 124520 / 155650 = 0.8 with no
    // remainder and is counted; a half blend gives 0.5 and is not.
    const double dr = text.red() - ground.red(), dg = text.green() - ground.green(), db = text.blue() - ground.blue();
    const double span = dr * dr + dg * dg + db * db;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const double pr = p.red() - ground.red(), pg = p.green() - ground.green(), pb = p.blue() - ground.blue();
            const double t = (pr * dr + pg * dg + pb * db) / span;
            const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
            // The comparison adds 1 or 0. The remainder is compared squared, so a pixel may stray
            // less than 30 colour steps from the line. If both colours were equal, t would be 0/0
            // or infinite rather than a usable share, so callers must pass two different ones.
            count += t > 0.7 && er * er + eg * eg + eb * eb < 30 * 30;
        }
    }
    return count;
}
}

void TestHelp::init()
{
    m_opened.clear();
    // The lambda holds this object, so cleanup has to remove it before the object goes away.
    setSystemOpener([this](const QUrl &url) { m_opened.append(url); });
}

void TestHelp::cleanup()
{
    setSystemOpener({});
}

// A failing QCOMPARE or QVERIFY returns only from the function or lambda it stands in. A fault
// inside whileOpen therefore still leads on to close, and a fault in this helper returns to the
// calling test, which goes on with its next line.
void TestHelp::withAboutBoxOpen(TForm1 &form, const std::function<void(TAboutBox *)> &whileOpen,
                                const CloseBox &close)
{
    TAboutBox *box = form.AboutBox;
    ModalAnswerer answer;
    answer.then([box, whileOpen, close](QWidget *modal) {
        QCOMPARE(modal, box);
        whileOpen(box);
        close(box);
    });
    // Returns only once the box has been closed, which is why the answer is queued above and the
    // checks below need no waiting.
    form.action(QStringLiteral("About1"))->trigger();
    QVERIFY(answer.allAnswered());
    QVERIFY(!box->isVisible());
}

void TestHelp::homePageAddressIsAnAbsoluteFolder()
{
    const QUrl home(HomePageAddress);
    QVERIFY2(home.isValid() && !home.isRelative(), qPrintable(HomePageAddress));
    QVERIFY(HomePageAddress.endsWith(QLatin1Char('/')));
    // Comparing the text again after a trip through QUrl shows that parsing leaves the address
    // unchanged.
    QCOMPARE(supportPage().toString(), HomePageAddress + QStringLiteral("support.htm"));
}

void TestHelp::commandsOpenTheirDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("HelpRef") << "HelpRef" << manualUrl();
    QTest::newRow("HelpBtn") << "HelpBtn" << manualUrl();
    QTest::newRow("GetTemplate1") << "GetTemplate1" << supportPage();
    QTest::newRow("Getmore1") << "Getmore1" << supportPage();
}

// The manual is asked for by its full path among the program's own data, which in the build tree
// holds it just as an installed tree does; no command shows anything of its own.
void TestHelp::commandsOpenTheirDocument()
{
    QFETCH(QString, command);
    QFETCH(QUrl, expected);
    TForm1 form;
    // Typing makes the letter modified, so the checks after the command can show that it neither
    // replaced the text nor cleared the modified state.
    QTest::keyClicks(form.Memo, QStringLiteral("Dear"));
    const QString letter = form.letterText();
    const QString translation = form.MemoJap->toPlainText();

    // Anything the program showed would be closed here and recorded.
    ModalAnswerer answer;
    answer.then(cancelDialog());
    form.action(command)->trigger();

    // Comparing whole lists demands exactly one opening as well as the right address; a second
    // request for the same document would fail.
    QCOMPARE(m_opened, QList<QUrl>{expected});
    QVERIFY(answer.seen().isEmpty());
    QCOMPARE(form.letterText(), letter);
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.MemoJap->toPlainText(), translation);
    // Only the manual is a local file; the support page rows skip this, so the test needs no
    // network.
    if (expected.isLocalFile()) {
        QVERIFY(QFileInfo(expected.toLocalFile()).isAbsolute());
        QVERIFY2(QFileInfo(expected.toLocalFile()).isFile(), qPrintable(expected.toLocalFile()));
    }
}

void TestHelp::aboutBoxWindow()
{
    TForm1 form;
    TAboutBox *box = form.AboutBox;
    QVERIFY(box);
    QVERIFY(!box->isVisible());
    QCOMPARE(box->parentWidget(), &form);
    QCOMPARE(box->windowTitle(), QStringLiteral("About this Program"));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box->minimumSize(), QSize(329, 246));
    QCOMPARE(box->maximumSize(), QSize(329, 246));
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(box->palette().color(QPalette::Window), BoxColour);
    QVERIFY2(drawnAs(box->font(), QStringLiteral("ＭＳ Ｐゴシック")), qPrintable(QFontInfo(box->font()).family()));
    QCOMPARE(box->font().pixelSize(), 12);

    form.show();
    QPoint shownAt;
    QSize shownSize;
    bool modal = false;
    QWidget *focus = nullptr;
    // The values are copied out while the box is open and compared after it has closed, so that a
    // mismatch ends this test function and not just the lambda.
    withAboutBoxOpen(
        form,
        [&](TAboutBox *open) {
            shownAt = open->pos();
            shownSize = open->size();
            modal = QApplication::activeModalWidget() == open && open->isModal();
            focus = QApplication::focusWidget();
        },
        pressOk);
    // Not centred over the main window: always the same place on the screen.
    QCOMPARE(shownAt, QPoint(354, 164));
    QCOMPARE(shownSize, QSize(329, 246));
    QVERIFY(modal);
    QCOMPARE(focus, box->BitBtn1);
    QVERIFY(!box->isVisible());
}

void TestHelp::aboutBoxLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("fixedSize");   // empty: sized to its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");

    const QString arial = QStringLiteral("Arial");
    const QString pGothic = QStringLiteral("ＭＳ Ｐゴシック");
    QTest::newRow("Label1") << "Label1" << QPoint(40, 16) << QSize() << "Corvana (CRVN)" << arial << 16 << true
                            << QColor(255, 255, 0);
    QTest::newRow("Label2") << "Label2" << QPoint(136, 40) << QSize() << "Version 1.0.1" << arial << 13 << true
                            << QColor(255, 0, 0);
    QTest::newRow("Label3") << "Label3" << QPoint(96, 64) << QSize() << "by the Corvana team" << arial << 13 << true
                            << QColor(0, 255, 255);
    QTest::newRow("Label4") << "Label4" << QPoint(16, 88) << QSize(297, 41)
                            << "このソフトは(勿論)フリーウェアです...が、気に入ったらホームページに設置してある"
                               "掲示板にでも書き込んでください。"
                            << "ＭＳ ゴシック" << 12 << false << QColor(255, 255, 255);
    QTest::newRow("Label6") << "Label6" << QPoint(16, 136) << QSize() << "ホームページ:" << pGothic << 12 << false
                            << QColor(255, 128, 255);
    QTest::newRow("Label5") << "Label5" << QPoint(96, 136) << QSize() << HomePageAddress << pGothic << 12 << false
                            << QColor(0, 255, 255);
}

// Each label is checked as drawn, too: its rectangle in the box's colour and its text in its own.
void TestHelp::aboutBoxLabels()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QSize, fixedSize);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    TForm1 form;
    TAboutBox *box = form.AboutBox;
    auto *label = box->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), at);
    // A default QSize is -1 by -1 and thus not valid, which marks a label sized to its text. Only
    // the Label4 row gives a size, 297 by 41, and its long text has to wrap inside it.
    if (fixedSize.isValid()) {
        QCOMPARE(label->size(), fixedSize);
        QVERIFY(label->wordWrap());
    } else {
        QCOMPARE(label->size(), label->sizeHint());
    }
    QVERIFY(box->rect().contains(label->geometry()));
    // Label5 takes its width from the address, so it need only stay within the box, 329 wide, and
    // not within the frame, which covers x 8 to 320.
    if (name != QLatin1String("Label5"))
        QVERIFY(box->Bevel1->geometry().contains(label->geometry()));
    QVERIFY2(drawnAs(label->font(), family), qPrintable(QFontInfo(label->font()).family()));
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);

    // Shown directly and not through the menu item, so no modal loop has to be answered while the
    // label is grabbed.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    const QImage drawn = label->grab().toImage();
    box->hide();
    // Opposite corners should hold no strokes, so they show the background behind the text.
    QCOMPARE(drawn.pixelColor(0, 0).rgb(), BoxColour.rgb());
    QCOMPARE(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1).rgb(), BoxColour.rgb());
    QVERIFY2(pixelsOfText(drawn, BoxColour, colour) > 10, qPrintable(colour.name()));
}

void TestHelp::aboutBoxButtonAndFrame()
{
    TForm1 form;
    TAboutBox *box = form.AboutBox;
    QPushButton *ok = box->BitBtn1;
    QCOMPARE(ok->objectName(), QStringLiteral("BitBtn1"));
    // The frame ends at y 161 (8 + 153), so the button at y 168 lies clear below it.
    QCOMPARE(ok->geometry(), QRect(128, 168, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(!ok->icon().isNull());
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->font(), box->font());

    QFrame *bevel = box->Bevel1;
    QCOMPARE(bevel->objectName(), QStringLiteral("Bevel1"));
    QCOMPARE(bevel->geometry(), QRect(8, 8, 313, 153));
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);

    // The button is the one control that takes the focus.
    const auto widgets = box->findChildren<QWidget *>();
    // findChildren searches all levels, so the labels, the frame and anything nested in them are
    // checked too.
    for (const QWidget *widget : widgets) {
        if (widget != ok)
            QVERIFY2(widget->focusPolicy() == Qt::NoFocus, qPrintable(widget->objectName()));
    }
    QVERIFY(ok->focusPolicy() & Qt::TabFocus);
}

void TestHelp::linkOpensHomePageAndLeavesBoxOpen()
{
    TForm1 form;
    form.show();
    QList<QUrl> openedWhileOpen;
    bool stillOpen = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    withAboutBoxOpen(
        form,
        [&](TAboutBox *box) {
            cursor = box->Label5->cursor().shape();
            clickLink(box);
            // Copied before OK is pressed, which ties the opening to the click itself; the size
            // check at the end then shows that closing the box opened nothing more.
            openedWhileOpen = m_opened;
            stillOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        },
        pressOk);
    QCOMPARE(cursor, Qt::PointingHandCursor);
    QCOMPARE(openedWhileOpen, QList<QUrl>{QUrl(HomePageAddress)});
    QVERIFY(stillOpen);
    QCOMPARE(m_opened.size(), 1);
}

void TestHelp::closingTheBoxChangesNothing_data()
{
    QTest::addColumn<CloseBox>("close");
    // Test data is stored under the type that is streamed in, and that must match the column, so
    // every function is wrapped in CloseBox explicitly.
    QTest::newRow("OK button") << CloseBox(pressOk);
    QTest::newRow("Enter") << CloseBox([](TAboutBox *box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::newRow("close box") << CloseBox([](TAboutBox *box) { box->close(); });
}

void TestHelp::closingTheBoxChangesNothing()
{
    QFETCH(CloseBox, close);
    TForm1 form;
    form.show();
    QTest::keyClicks(form.Memo, QStringLiteral("Dear Sir"));
    // Typing leaves the caret at 8, the end of "Dear Sir". Moving it to 0 makes a caret thrown
    // back to the end show up as a change.
    form.Memo->moveCursor(QTextCursor::Start);
    const QString letter = form.letterText();
    const QString translation = form.MemoJap->toPlainText();
    const int caret = form.Memo->textCursor().position();

    bool closedByIt = false;
    withAboutBoxOpen(
        form, [](TAboutBox *) {},
        [&](TAboutBox *box) {
            close(box);
            // Noted straight after the closing action, so that each way has to close the box by
            // itself at once.
            closedByIt = !box->isVisible();
        });
    QVERIFY(closedByIt);
    QVERIFY(form.isVisible());
    QCOMPARE(form.letterText(), letter);
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.Memo->textCursor().position(), caret);
    QCOMPARE(form.MemoJap->toPlainText(), translation);
    QVERIFY(form.documentName().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

// The box has no Cancel button, so Esc does not close it.
void TestHelp::escapeLeavesTheBoxOpen()
{
    TForm1 form;
    form.show();
    bool openAfterEscape = false;
    withAboutBoxOpen(
        form,
        [&](TAboutBox *box) {
            // The box is expected to survive this key, so pressOk is still needed to end the modal
            // loop.
            QTest::keyClick(box, Qt::Key_Escape);
            openAfterEscape = box->isVisible();
        },
        pressOk);
    QVERIFY(openAfterEscape);
}

// Both showings use the same box object. The first is grabbed before its link is clicked, so a
// lasting trace of the click or of the first showing would make the second image differ.
void TestHelp::everyShowingIsTheSame()
{
    TForm1 form;
    form.show();
    QList<QImage> looks;
    QList<QPoint> places;
    const auto look = [&](TAboutBox *box) {
        looks.append(box->grab().toImage());
        places.append(box->pos());
    };
    const auto enter = [](TAboutBox *box) { QTest::keyClick(box, Qt::Key_Return); };
    withAboutBoxOpen(
        form,
        [&](TAboutBox *box) {
            look(box);
            clickLink(box);
        },
        enter);
    withAboutBoxOpen(form, look, enter);

    // Has to come first: a showing that failed would leave fewer than two entries, and at(1) would
    // be out of range.
    QCOMPARE(looks.size(), 2);
    QCOMPARE(looks.at(0).size(), QSize(329, 246));
    QVERIFY(looks.at(0) == looks.at(1));
    QCOMPARE(places.at(0), places.at(1));
}

// The desktop's own opener, xdg-open, as a machine gives it: none at all (Qt then finds no
// browser either), one that fails at once as it does where no browser is installed, one that
// opens, and one that waits for the browser it ran and ends with a failure when that is closed.
void TestHelp::desktopThatCannotOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("xdgOpen");  // the script's exit code; empty: no xdg-open
    QTest::addColumn<QString>("runs");     // seconds the script runs before it ends
    QTest::addColumn<QString>("named");    // what the message names; empty: no message
    const QString manual = manualUrl().toLocalFile();
    const QString support = supportPage().toString();
    // Half a second longer than BrowserStartMs, in seconds. Dividing by 1000.0 keeps the fraction:
    // 2000 ms would give "2.5".
    const QString ran = QString::number((BrowserStartMs + 500) / 1000.0);
    QTest::newRow("manual, no xdg-open") << "HelpRef" << QString() << "0" << manual;
    QTest::newRow("support page, no xdg-open") << "GetTemplate1" << QString() << "0" << support;
    QTest::newRow("manual, xdg-open finds no browser") << "HelpBtn" << "3" << "0" << manual;
    QTest::newRow("support page, xdg-open finds no browser") << "Getmore1" << "3" << "0" << support;
    QTest::newRow("manual opened") << "HelpRef" << "0" << "0" << QString();
    // The exit code 3 also appears in the rows that expect a message; the difference here is that
    // the script outlives BrowserStartMs, so its failure is taken as the end of a browser that did
    // start.
    QTest::newRow("manual read, browser closed") << "HelpRef" << "3" << ran << QString();
    QTest::newRow("support page read, browser closed") << "GetTemplate1" << "1" << ran << QString();
}

void TestHelp::desktopThatCannotOpen()
{
    QFETCH(QString, command);
    QFETCH(QString, xdgOpen);
    QFETCH(QString, runs);
    QFETCH(QString, named);
    // Removes the recorder that init installed, so that the command goes through the real opening
    // code.
    setSystemOpener({});
    // Declared before the guard and the form, so it is destroyed last: the form goes first, then
    // PATH is restored, and only then is the directory deleted.
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // PATH holds nothing but the temporary directory, so no xdg-open or browser of the machine can
    // be found through it.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qunsetenv("BROWSER");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing, so BROWSER is put back only if it existed.
        if (!browser.isNull())
            qputenv("BROWSER", browser);
    });
    const QString asked = bin.filePath(QStringLiteral("asked"));
    const QString ended = bin.filePath(QStringLiteral("ended"));
    if (!xdgOpen.isEmpty()) {
        // The script saves its first argument without a newline, sleeps, creates the second file
        // and exits with the given code. It calls sleep by full path because PATH no longer leads
        // there. The four values are filled in by one arg call, so a percent sign in a path is not
        // replaced again.
        writeFileBytes(bin.filePath(QStringLiteral("xdg-open")),
                       QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\n/bin/sleep %3\n: > '%4'\nexit %2\n")
                           .arg(asked, xdgOpen, runs, ended)
                           .toUtf8());
        // Without the execute permission the script could not be started, and the row would behave
        // as if there were no xdg-open.
        QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    TForm1 form;
    ModalAnswerer answer;
    // An answer is queued only where a message is expected; in the other rows a message would show
    // up in seen().
    if (!named.isEmpty())
        answer.then(press(QMessageBox::Ok));
    form.action(command)->trigger();
    if (!xdgOpen.isEmpty()) {
        // The script is a separate process, so its file may appear some time after the trigger
        // returns.
        QTRY_VERIFY(QFile::exists(asked));
        // HelpRef and HelpBtn begin with "Help" and expect the manual, as a plain path and not a
        // file URL; the two Get commands expect the support page's address.
        const QString target = command.startsWith(QLatin1String("Help")) ? manualUrl().toLocalFile() : supportPage().toString();
        // Retried because the shell creates the file before printf writes to it, so it can exist
        // while still empty.
        QTRY_COMPARE(readFileBytes(asked), target.toUtf8());
    }
    if (named.isEmpty()) {
        // Ten seconds instead of the default five leaves room for the rows whose script runs past
        // BrowserStartMs.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended), 10000);
        // The script creates this file just before it exits, so the pause gives a message caused
        // by the exit code time to appear before its absence is checked.
        QTest::qWait(500);
        QVERIFY(answer.seen().isEmpty());
        return;
    }
    // Waits for the message, which may come only after the opener has ended; it must have been
    // seen before constFirst can be used below.
    QTRY_VERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constFirst().title, QStringLiteral("Corvana"));
    QCOMPARE(answer.seen().constFirst().text,
             QStringLiteral("%1 を開けませんでした。\n\n"
                            "これを開くアプリケーション（ウェブブラウザ）がこのコンピュータに見つからないか、"
                            "開くのに失敗しました。ウェブブラウザをインストールしてから、もう一度お試しください。").arg(named));
}

// The moc file is included after this because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
