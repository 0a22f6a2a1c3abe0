#include "app/commandline.h"
#include "app/form1.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// How the program meets the desktop around it: files dropped on its window, a file named on its
// command line, and a desktop whose palette is dark.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void dropOpensAsOpenDoes_data();
    void dropOpensAsOpenDoes();
    void droppedTextIsInserted_data();
    void droppedTextIsInserted();
    void dropWaitsForALongLetter();

    void commandLineOpensAsOpenDoes_data();
    void commandLineOpensAsOpenDoes();
    void slowPipeLeavesTheWindowAnswering_data();
    void slowPipeLeavesTheWindowAnswering();

    void fixedColoursStayReadable_data();
    void fixedColoursStayReadable();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

namespace {

const QString Placeholder = QStringLiteral("＊テンプレートの和訳がここに来ます\n");

// "拝啓" in code page 932, a lone LF and a CR LF.
const QByteArray LetterBytes("\x94\x71\x8C\x5B\nDear Sir,\r\n");
const QString LetterText = QStringLiteral("拝啓\nDear Sir,\n");

struct State {
    QString letter;
    bool modified = false;
    QString documentName;
    QString translation;
    QStringList boxes;   // every box shown: class, title and text

    bool operator==(const State &other) const
    {
        return letter == other.letter && modified == other.modified && documentName == other.documentName
            && translation == other.translation && boxes == other.boxes;
    }
};

char *toString(const State &state)
{
    return QTest::toString(QStringLiteral("letter %1, modified %2, document %3, pane %4, boxes %5")
                               .arg(state.letter.toHtmlEscaped(), state.modified ? QStringLiteral("yes") : QStringLiteral("no"),
                                    state.documentName, state.translation,
                                    state.boxes.join(QLatin1String(" | "))));
}

State stateOf(const TForm1 &form, const ModalAnswerer &answer)
{
    State state{form.letterText(), form.isLetterModified(), form.documentName(),
                form.MemoJap->toPlainText(), {}};
    for (const ModalAnswerer::Seen &seen : answer.seen()) {
        if (seen.className != QLatin1String("QFileDialog"))
            state.boxes << seen.className + QLatin1Char('/') + seen.title + QLatin1Char('/') + seen.text;
    }
    return state;
}

// A form with a letter of its own, typed after the opening of an earlier file, so that every
// name the document has is set before the file under test comes.
void prepare(TForm1 &form, ModalAnswerer &answer, const QString &earlier, const QString &typed)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    answer.then(chooseFile(earlier));
    form.action(QStringLiteral("FileOpen"))->trigger();
    QVERIFY(answer.allAnswered());
    QTest::keyClicks(form.Memo, typed);
}

QMimeData *filesAsAFileManagerDrags(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    QStringList text;
    for (const QUrl &url : urls)
        text << url.toString();
    data->setText(text.join(QLatin1Char('\n')));
    return data;
}

// Drags `data` onto the point at the middle of `control` and drops it there, delivering the
// events as Qt's window does: to the widget under the point that takes drops, or its nearest
// parent that does. Returns the action the drop was taken with; IgnoreAction if refused. The
// program's work on the drop runs in the event loop, left to the caller to run.
Qt::DropAction dragAndDrop(TForm1 &form, QWidget *control, const QMimeData &data)
{
    const QPoint at = control->mapTo(&form, control->rect().center());
    QWidget *target = form.childAt(at);
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return Qt::IgnoreAction;
    const QPoint local = target->mapFrom(&form, at);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(local, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(local, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(local, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground of a control with a little text on it.
QColor mostUsedColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return QColor::fromRgb(most);
}

QPalette darkPalette()
{
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

}

void TestDesktop::init()
{
    QVERIFY(m_dir.isValid());
    writeFileBytes(path(QStringLiteral("letter.txt")), LetterBytes);
    writeFileBytes(path(QStringLiteral("other.txt")), "Second letter\r\n");
    writeFileBytes(path(QStringLiteral("earlier.txt")), "Earlier\r\n");
    QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
}

void TestDesktop::dropOpensAsOpenDoes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("dropped");      // names in the folder, or addresses
    QTest::addColumn<QString>("opened");           // the name Open is given
    QTest::addColumn<QString>("typed");            // typed into the letter first
    QTest::addColumn<QStringList>("questions");    // answers to the save question
    QTest::addColumn<bool>("proceeds");

    const QStringList none;
    QTest::newRow("letter editor") << "Memo" << QStringList{"letter.txt"} << "letter.txt" << "" << none << true;
    QTest::newRow("translation pane, modified letter, No")
        << "MemoJap" << QStringList{"letter.txt"} << "letter.txt" << "P.S." << QStringList{"No"} << true;
    QTest::newRow("phrase list, Cancel") << "ListBoxEng" << QStringList{"letter.txt"} << "letter.txt" << "P.S."
                                         << QStringList{"Cancel"} << false;
    QTest::newRow("detail label, question closed with Esc")
        << "LabelJphrase" << QStringList{"letter.txt"} << "letter.txt" << "P.S." << QStringList{"Esc"} << false;
    QTest::newRow("toolbar, missing file") << "ToolBar1" << QStringList{"missing.txt"} << "missing.txt" << ""
                                           << none << true;
    QTest::newRow("status bar, several files: the first")
        << "StatusBar" << QStringList{"other.txt", "letter.txt"} << "other.txt" << "" << none << true;
    QTest::newRow("letter editor, a web address before the file")
        << "Memo" << QStringList{"https://corvana.example/letter.txt", "letter.txt"} << "letter.txt" << "" << none
        << true;
}

// The same start, once through Open's dialog and once through a drop, must end in the same
// letter, names, pane and boxes; and the dropped file is copied from, never moved.
void TestDesktop::dropOpensAsOpenDoes()
{
    QFETCH(QString, control);
    QFETCH(QStringList, dropped);
    QFETCH(QString, opened);
    QFETCH(QString, typed);
    QFETCH(QStringList, questions);
    QFETCH(bool, proceeds);

    const QString earlier = path(QStringLiteral("earlier.txt"));
    QStringList openAnswers = questions;
    if (proceeds)
        openAnswers << QStringLiteral("file");
    const bool fails = !QFileInfo(path(opened)).isFile();
    if (fails)
        openAnswers << QStringLiteral("OK");
    QStringList dropAnswers = questions;
    if (fails)
        dropAnswers << QStringLiteral("OK");

    TForm1 byOpen;
    ModalAnswerer openAnswer;
    prepare(byOpen, openAnswer, earlier, typed);
    openAnswer.follow(openAnswers, {{QStringLiteral("file"), path(opened)}});
    byOpen.action(QStringLiteral("FileOpen"))->trigger();
    QVERIFY(openAnswer.allAnswered());
    byOpen.hide();

    TForm1 byDrop;
    ModalAnswerer dropAnswer;
    prepare(byDrop, dropAnswer, earlier, typed);
    dropAnswer.follow(dropAnswers);
    QList<QUrl> urls;
    for (const QString &name : dropped)
        urls << (name.contains(QLatin1String("://")) ? QUrl(name) : QUrl::fromLocalFile(path(name)));
    const std::unique_ptr<QMimeData> data(filesAsAFileManagerDrags(urls));
    QWidget *where = byDrop.findChild<QWidget *>(control);
    QVERIFY(where);
    QCOMPARE(dragAndDrop(byDrop, where, *data), Qt::CopyAction);
    QCoreApplication::processEvents();
    QVERIFY(dropAnswer.allAnswered());

    QCOMPARE(stateOf(byDrop, dropAnswer), stateOf(byOpen, openAnswer));
    QCOMPARE(readFileBytes(path(QStringLiteral("letter.txt"))), LetterBytes);
    if (opened == QLatin1String("letter.txt") && proceeds) {
        QCOMPARE(byDrop.letterText(), LetterText);
        QCOMPARE(byDrop.documentName(), path(opened));
    }
    if (fails)
        QVERIFY(dropAnswer.seen().constLast().text.startsWith(QStringLiteral("Cannot open file ") + path(opened)));
}

void TestDesktop::droppedTextIsInserted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("text") << "Best regards" << "";
    QTest::newRow("a link from a browser") << "https://corvana.example/" << "https://corvana.example/";
}

void TestDesktop::droppedTextIsInserted()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ModalAnswerer answer;
    QMimeData data;
    data.setText(text);
    if (!address.isEmpty())
        data.setUrls({QUrl(address)});
    dragAndDrop(form, form.Memo->viewport(), data);
    QCoreApplication::processEvents();
    QVERIFY(form.letterText().contains(text));
    QVERIFY(form.documentName().isEmpty());
    QCOMPARE(form.MemoJap->toPlainText(), Placeholder);
    QVERIFY(answer.seen().isEmpty());
}

// A file dropped while a long letter is still coming in is refused: the window never holds
// half of one letter and the start of another.
void TestDesktop::dropWaitsForALongLetter()
{
    const QString longLetter = path(QStringLiteral("long.txt"));
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "Line of a long letter, number " + QByteArray::number(i) + "\r\n";
    writeFileBytes(longLetter, bytes);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::unique_ptr<QMimeData> first(filesAsAFileManagerDrags({QUrl::fromLocalFile(longLetter)}));
    const std::unique_ptr<QMimeData> second(filesAsAFileManagerDrags({QUrl::fromLocalFile(path(QStringLiteral("letter.txt")))}));

    // The second drop comes while the window shows the wait cursor of the first.
    Qt::DropAction secondTaken = Qt::CopyAction;
    bool tried = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, &form, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (tried || !cursor || cursor->shape() != Qt::WaitCursor)
            return;
        tried = true;
        secondTaken = dragAndDrop(form, form.ListBoxEng, *second);
    });
    watch.start();
    QCOMPARE(dragAndDrop(form, form.Memo->viewport(), *first), Qt::CopyAction);
    QCoreApplication::processEvents();
    watch.stop();
    QCoreApplication::processEvents();

    QVERIFY(tried);
    QCOMPARE(secondTaken, Qt::IgnoreAction);
    QCOMPARE(form.documentName(), longLetter);
    QCOMPARE(form.letterText().size(), qsizetype(bytes.size() - 40000));
    QVERIFY(!form.isLetterModified());
}

void TestDesktop::slowPipeLeavesTheWindowAnswering_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("named on the command line") << "command line";
    QTest::newRow("chosen in Open") << "Open";
}

// A pipe whose writer takes its time (`corvana <(slow command)`): the window's events run while
// it is read, and what the writer wrote arrives whole.
void TestDesktop::slowPipeLeavesTheWindowAnswering()
{
    QFETCH(QString, reader);
    const QString fifo = path(QStringLiteral("pipe"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray bytes("Dear Tom,\r\nThank you.\r\n");
    // Opening the writing end waits for the reader, so that the reader never finds the pipe
    // without a writer, which would be an empty file.
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::write(fd, bytes.constData(), 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ::write(fd, bytes.constData() + 4, size_t(bytes.size() - 4));
        ::close(fd);
    });
    const auto release = qScopeGuard([&] {
        // Should the program never open the pipe, the writer is let go.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (fd >= 0)
            ::close(fd);
    });

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    ModalAnswerer answer;
    if (reader == QLatin1String("command line")) {
        openCommandLineFile(form, {QStringLiteral("corvana"), fifo});
    } else {
        // Only the ticks after the dialog count.
        answer.then([&](QWidget *dialog) {
            chooseFile(fifo)(dialog);
            ticks = 0;
        });
        form.action(QStringLiteral("FileOpen"))->trigger();
    }
    const int ticksWhileReading = ticks;
    QVERIFY(answer.allAnswered());
    QVERIFY2(ticksWhileReading >= 20, qPrintable(QString::number(ticksWhileReading)));
    QCOMPARE(form.letterText(), QStringLiteral("Dear Tom,\nThank you.\n"));
    QCOMPARE(form.documentName(), fifo);
}

void TestDesktop::commandLineOpensAsOpenDoes_data()
{
    QTest::addColumn<QStringList>("arguments");   // after the program's name
    QTest::addColumn<QString>("opened");          // empty: the start state stays
    QTest::addColumn<QString>("error");

    QTest::newRow("no argument") << QStringList{} << "" << "";
    QTest::newRow("full path") << QStringList{"@/letter.txt"} << "letter.txt" << "";
    QTest::newRow("relative to the current folder") << QStringList{"./folder/../letter.txt"} << "letter.txt" << "";
    QTest::newRow("missing file") << QStringList{"missing.txt"} << "" << "Cannot open file @/missing.txt.";
    QTest::newRow("several: the first") << QStringList{"other.txt", "letter.txt"} << "other.txt" << "";
    QTest::newRow("empty argument") << QStringList{""} << "" << "";
    QTest::newRow("empty argument, then a file") << QStringList{"", "letter.txt"} << "letter.txt" << "";
}

void TestDesktop::commandLineOpensAsOpenDoes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    const QString folder = QDir(m_dir.path()).canonicalPath();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    arguments.replaceInStrings(QStringLiteral("@"), folder);
    error.replace(QLatin1Char('@'), folder);

    TForm1 form;
    form.show();
    ModalAnswerer answer;
    if (!error.isEmpty())
        answer.then(press(QMessageBox::Ok));
    openCommandLineFile(form, QStringList{QStringLiteral("corvana")} + arguments);
    QDir::setCurrent(previous);
    QVERIFY(answer.allAnswered());

    if (error.isEmpty()) {
        QVERIFY(answer.seen().isEmpty());
    } else {
        QCOMPARE(answer.seen().size(), 1);
        QCOMPARE(answer.seen().constFirst().title, QStringLiteral("Corvana"));
        QCOMPARE(answer.seen().constFirst().text, error);
    }
    QVERIFY(!form.isLetterModified());
    if (opened.isEmpty()) {
        QCOMPARE(form.letterText(), QStringLiteral("\n"));
        QCOMPARE(form.MemoJap->toPlainText(), Placeholder);
        QVERIFY(form.documentName().isEmpty());
    } else {
        const QString file = folder + QLatin1Char('/') + opened;
        const QMap<QString, QString> texts{{QStringLiteral("letter.txt"), LetterText},
                                           {QStringLiteral("other.txt"), QStringLiteral("Second letter\n")}};
        QCOMPARE(form.letterText(), texts.value(opened));
        QVERIFY(form.MemoJap->toPlainText().isEmpty());
        QCOMPARE(form.documentName(), file);
    }
    // The program goes on: the letter takes typing as at any start.
    QTest::keyClicks(form.Memo, QStringLiteral("x"));
    QVERIFY(form.isLetterModified());
}

void TestDesktop::fixedColoursStayReadable_data()
{
    QTest::addColumn<bool>("darkAtStart");
    QTest::addColumn<bool>("darkLater");
    QTest::newRow("light desktop") << false << false;
    QTest::newRow("dark desktop") << true << true;
    QTest::newRow("turned dark while running") << false << true;
    QTest::newRow("turned light again") << true << false;
}

// Each control with a colour of its own is looked at as drawn in the window: its ground, and its
// text in that colour on it. The other controls follow the palette.
void TestDesktop::fixedColoursStayReadable()
{
    QFETCH(bool, darkAtStart);
    QFETCH(bool, darkLater);
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette();
    QApplication::setPalette(darkAtStart ? dark : light);
    auto restore = qScopeGuard([light] { QApplication::setPalette(light); });

    TForm1 form;
    form.LabelJphrase->setText(QStringLiteral("We look forward to hearing from you."));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setPalette(darkLater ? dark : light);
    QCoreApplication::processEvents();
    const QPalette now = darkLater ? dark : light;
    const QImage window = form.grab().toImage();

    struct Fixed {
        QString name;
        QWidget *control;
        QColor text;
        QColor paletteGround;
    };
    const QList<Fixed> fixed{
        {QStringLiteral("MemoJap"), form.MemoJap->viewport(), QColor(128, 0, 64), now.color(QPalette::Base)},
        {QStringLiteral("LabelJphrase"), form.LabelJphrase, QColor(0, 0, 128), now.color(QPalette::Window)},
        {QStringLiteral("Label1"), form.Label1, QColor(0, 0, 255), now.color(QPalette::Window)},
        {QStringLiteral("Label2"), form.Label2, QColor(0, 0, 255), now.color(QPalette::Window)},
    };
    for (const Fixed &f : fixed) {
        const QString &name = f.name;
        const QRect area(f.control->mapTo(&form, QPoint()), f.control->size());
        const QImage drawn = window.copy(area);
        const QColor ground = mostUsedColour(drawn);
        QVERIFY2(contrast(f.text, ground) >= 4.5, qPrintable(name + QLatin1Char(' ') + ground.name()));
        // A palette on which the colour reads well is left as it is.
        if (contrast(f.text, f.paletteGround) >= 4.5)
            QVERIFY2(ground == f.paletteGround, qPrintable(name + QLatin1Char(' ') + ground.name()));
        int inColour = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor p = drawn.pixelColor(x, y);
                inColour += std::abs(p.red() - f.text.red()) + std::abs(p.green() - f.text.green())
                                + std::abs(p.blue() - f.text.blue()) < 60;
            }
        }
        QVERIFY2(inColour > 10, qPrintable(name));
    }

    // The letter and the list follow the desktop, and the letter's selection stays hidden
    // while it has no focus.
    QCOMPARE(form.Memo->palette().color(QPalette::Base), now.color(QPalette::Base));
    QCOMPARE(form.Memo->palette().color(QPalette::Text), now.color(QPalette::Text));
    QCOMPARE(form.ListBoxEng->palette().color(QPalette::Base), now.color(QPalette::Base));
    for (QPlainTextEdit *edit : {form.Memo, form.MemoJap})
        QCOMPARE(edit->palette().color(QPalette::Inactive, QPalette::Highlight),
                 edit->palette().color(QPalette::Inactive, QPalette::Base));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
