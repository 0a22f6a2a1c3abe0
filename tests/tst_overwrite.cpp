// What Save writes over: a file another program changed since it was opened or saved is asked
// about, only a plain file is replaced, a letter Save writes can always be opened again, a file
// cut at a NUL byte is told and asked about, and a read from a pipe that waits can be ended.
#include "app/form1.h"
#include "document/letterfile.h"
#include "platform/memocapacity.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct stat statOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

const QString ChangedQuestion = QStringLiteral("このファイルはほかのプログラムで変更されています。上書きしますか？");

}

class TestOverwrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changedOnDiskIsAsked_data();
    void changedOnDiskIsAsked();
    void saveAsToAnotherNameIsNotAsked();
    void onlyPlainFilesAreReplaced_data();
    void onlyPlainFilesAreReplaced();
    void folderIsNotReplaced();
    void capacityHoldsBothWays();
    void fileCutAtNulIsToldAndAsked_data();
    void fileCutAtNulIsToldAndAsked();
    void hardLinksSeeTheNewLetter();
    void rootKeepsTheOwner();
    void waitingPipeCanBeEnded_data();
    void waitingPipeCanBeEnded();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestOverwrite::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestOverwrite::changedOnDiskIsAsked_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer");
    for (const char *change : {"appended", "replaced", "removed", "rewritten, same size"}) {
        QTest::addRow("%s, No", change) << QString::fromLatin1(change) << "No";
        QTest::addRow("%s, Yes", change) << QString::fromLatin1(change) << "Yes";
    }
    QTest::newRow("untouched") << "untouched" << QString();
}

// Another program changes the opened letter: the next Save asks, No leaves the file as the other
// program made it (or absent) and the letter modified, Yes writes it. Once saved, the question
// does not come again.
void TestOverwrite::changedOnDiskIsAsked()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    const QString letter = path(QStringLiteral("changed.txt"));
    writeFileBytes(letter, "Dear Ann,\r\n");
    TForm1 form;
    form.openLetter(letter);
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));

    QByteArray theirs = "Dear Ann,\r\n";
    if (change == QLatin1String("appended")) {
        theirs += "PS: their line\r\n";
        QFile file(letter);
        QVERIFY(file.open(QIODevice::Append));
        file.write("PS: their line\r\n");
    } else if (change == QLatin1String("replaced")) {
        theirs = "their letter\r\n";
        writeFileBytes(path(QStringLiteral("theirs.txt")), theirs);
        QVERIFY(::rename(QFile::encodeName(path(QStringLiteral("theirs.txt"))).constData(), QFile::encodeName(letter).constData()) == 0);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(letter));
    } else if (change.startsWith(QLatin1String("rewritten"))) {
        QTest::qWait(20);
        theirs = "Dear Bob,\r\n";
        writeFileBytes(letter, theirs);
    }

    ModalAnswerer answers;
    if (!answer.isEmpty())
        answers.follow({answer});
    run(form, "FileSave");
    QVERIFY(answers.allAnswered());
    const QByteArray mine = "Hi Dear Ann,\r\n";
    if (answer.isEmpty()) {
        QVERIFY(answers.seen().isEmpty());
        QCOMPARE(readFileBytes(letter), mine);
        return;
    }
    QCOMPARE(answers.seen().constFirst().text, ChangedQuestion);
    QCOMPARE(answers.seen().constFirst().title, QStringLiteral("ファイルの保存"));
    if (answer == QLatin1String("No")) {
        QVERIFY(form.isLetterModified());
        if (change == QLatin1String("removed"))
            QVERIFY(!QFile::exists(letter));
        else
            QCOMPARE(readFileBytes(letter), theirs);
        return;
    }
    QCOMPARE(readFileBytes(letter), mine);
    QVERIFY(!form.isLetterModified());
    run(form, "FileSave");
    QCOMPARE(answers.seen().size(), 1);
}

void TestOverwrite::saveAsToAnotherNameIsNotAsked()
{
    const QString letter = path(QStringLiteral("first.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    writeFileBytes(letter, "Dear Ann,\r\n");
    TForm1 form;
    form.openLetter(letter);
    writeFileBytes(letter, "changed elsewhere\r\n");
    ModalAnswerer answers;
    answers.then(chooseFile(other));
    run(form, "FileSaveAs");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().size(), 1);
    QCOMPARE(readFileBytes(other), QByteArray("Dear Ann,\r\n"));
    QCOMPARE(readFileBytes(letter), QByteArray("changed elsewhere\r\n"));
}

void TestOverwrite::onlyPlainFilesAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("socket") << "socket";
    QTest::newRow("link to a FIFO") << "link";
}

// Save As onto a pipe, a device node (a copy of /dev/null), a socket or a folder: the create
// error, and the node is the same node afterwards.
void TestOverwrite::onlyPlainFilesAreReplaced()
{
    QFETCH(QString, kind);
    const QString folder = path(QStringLiteral("special-") + kind);
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/letter.txt");
    QString node = target;
    const QByteArray name = QFile::encodeName(target);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else {
        node = folder + QStringLiteral("/fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(node).constData(), 0644), 0);
        QVERIFY(QFile::link(node, target));
    }
    const struct stat before = statOf(node);

    TForm1 form;
    QTest::keyClicks(form.Memo, QStringLiteral("Dear Tom,"));
    ModalAnswerer answers;
    answers.then(chooseFile(target)).then(press(QMessageBox::Ok));
    run(form, "FileSaveAs");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constLast().text, QStringLiteral("Cannot create file %1.").arg(target));
    const struct stat after = statOf(node);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(form.isLetterModified());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             kind == QLatin1String("link") ? 2 : 1);
}

// A folder cannot be chosen in the dialog, but a name can still lead to one.
void TestOverwrite::folderIsNotReplaced()
{
    const QString folder = path(QStringLiteral("a-folder"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
    QCOMPARE(errorOf([&] { LetterFile::write(folder, "Dear Tom,"); }), QStringLiteral("Cannot create file ") + folder);
    QVERIFY(QFileInfo(folder + QStringLiteral("/inside")).isDir());
}

// A letter of exactly the capacity is saved and opens again; one character more is refused before
// anything is written, with the error Open gives, and the file stays as it was.
void TestOverwrite::capacityHoldsBothWays()
{
    const QString letter = path(QStringLiteral("full.txt"));
    const QByteArray line = QByteArray(98, 'x') + "\r\n";
    QByteArray full = line.repeated(int(Memo::Capacity / line.size()));
    full += QByteArray(int(Memo::Capacity - full.size()), 'y');
    QCOMPARE(full.size(), Memo::Capacity);
    writeFileBytes(letter, full);
    QFile::remove(path(QStringLiteral("full-copy.txt")));

    TForm1 form;
    form.openLetter(letter);
    ModalAnswerer answers;
    answers.then(chooseFile(path(QStringLiteral("full-copy.txt"))));
    run(form, "FileSaveAs");
    QVERIFY(answers.allAnswered());
    QVERIFY(readFileBytes(path(QStringLiteral("full-copy.txt"))) == full);

    QTest::keyClick(form.Memo, Qt::Key_A);
    answers.then(press(QMessageBox::Ok));
    run(form, "FileSave");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constLast().text, QStringLiteral("Text exceeds memo capacity."));
    QVERIFY(readFileBytes(path(QStringLiteral("full-copy.txt"))) == full);
    QVERIFY(form.isLetterModified());
}

void TestOverwrite::fileCutAtNulIsToldAndAsked_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No keeps the file") << "No";
    QTest::newRow("Yes writes the letter") << "Yes";
}

// A NUL byte ends what the editor takes: the user hears how much was left out once the letter
// is shown, and Save over the file asks first.
void TestOverwrite::fileCutAtNulIsToldAndAsked()
{
    QFETCH(QString, answer);
    const QString letter = path(QStringLiteral("nul.txt"));
    const QByteArray bytes = QByteArray("Dear Ann,\r\n") + '\0' + QByteArray("the rest, 20 bytes\r\n");
    writeFileBytes(letter, bytes);
    TForm1 form;
    form.show();
    QString shownWhenAsked;
    ModalAnswerer answers;
    answers.then([&](QWidget *box) {
        shownWhenAsked = form.letterText();
        press(QMessageBox::Ok)(box);
    });
    form.openLetter(letter);
    QVERIFY(answers.allAnswered());
    QCOMPARE(shownWhenAsked, QStringLiteral("Dear Ann,\n"));
    QCOMPARE(answers.seen().constFirst().text,
             QStringLiteral("このファイルには NUL 文字があり、そこから先の 21 バイトは読み込んでいません。\n"
                            "このまま上書き保存すると、その部分は失われます。"));
    QVERIFY(!form.isLetterModified());

    answers.follow({answer});
    run(form, "FileSave");
    QVERIFY(answers.allAnswered());
    QCOMPARE(answers.seen().constLast().text,
             QStringLiteral("このファイルには NUL 文字から先の読み込んでいない 21 バイトがあり、上書きするとその部分は失われます。上書きしますか？"));
    QCOMPARE(readFileBytes(letter), answer == QLatin1String("No") ? bytes : QByteArray("Dear Ann,\r\n"));
    if (answer == QLatin1String("Yes")) {
        run(form, "FileSave");
        QCOMPARE(answers.seen().size(), 2);
    }
}

// Every name of the file sees the saved letter: it is written in place.
void TestOverwrite::hardLinksSeeTheNewLetter()
{
    const QString letter = path(QStringLiteral("linked.txt"));
    const QString other = path(QStringLiteral("linked-other.txt"));
    QFile::remove(other);
    writeFileBytes(letter, "Dear Ann,\r\n");
    QCOMPARE(::link(QFile::encodeName(letter).constData(), QFile::encodeName(other).constData()), 0);
    TForm1 form;
    form.openLetter(letter);
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));
    run(form, "FileSave");
    QCOMPARE(readFileBytes(other), QByteArray("Hi Dear Ann,\r\n"));
    QCOMPARE(statOf(other).st_ino, statOf(letter).st_ino);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("linked*")}).size(), 2);
}

void TestOverwrite::rootKeepsTheOwner()
{
    if (::geteuid() != 0)
        QSKIP("only root saves another user's letter");
    const QString letter = path(QStringLiteral("owned.txt"));
    writeFileBytes(letter, "Dear Ann,\r\n");
    QCOMPARE(::chown(QFile::encodeName(letter).constData(), 1234, 5678), 0);
    QCOMPARE(::chmod(QFile::encodeName(letter).constData(), 0640), 0);
    TForm1 form;
    form.openLetter(letter);
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));
    run(form, "FileSave");
    QCOMPARE(readFileBytes(letter), QByteArray("Hi Dear Ann,\r\n"));
    const struct stat info = statOf(letter);
    QCOMPARE(info.st_uid, uid_t(1234));
    QCOMPARE(info.st_gid, gid_t(5678));
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

void TestOverwrite::waitingPipeCanBeEnded_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Esc") << false;
    QTest::newRow("close box") << true;
}

// A pipe whose writer holds it open and writes nothing: the window answers meanwhile, and Esc or
// the close box ends the read, with the letter, its name and the window as they were.
void TestOverwrite::waitingPipeCanBeEnded()
{
    QFETCH(bool, closeBox);
    const QString letter = path(QStringLiteral("before-pipe.txt"));
    writeFileBytes(letter, "Dear Ann,\r\n");
    const QString fifo = path(QStringLiteral("waiting.fifo"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(writer >= 0);
    ::write(writer, "half a line", 11);

    TForm1 form;
    form.show();
    form.openLetter(letter);
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(20);
    // Should the read never end, the writer goes and the test fails instead of hanging.
    QTimer::singleShot(20000, [writer] { ::close(writer); });
    QTimer::singleShot(500, &form, [&] {
        if (closeBox)
            QVERIFY(!form.close());
        else
            QTest::keyClick(form.Memo, Qt::Key_Escape);
    });
    QElapsedTimer took;
    took.start();
    form.guard([&] { form.openLetter(fifo); });
    QVERIFY(took.elapsed() < 10000);
    QVERIFY(ticks >= 10);
    QCOMPARE(form.letterText(), QStringLiteral("Dear Ann,\n"));
    QCOMPARE(form.documentName(), letter);
    QVERIFY(!form.isLetterModified());
    QVERIFY(form.isVisible());
    ::close(writer);
    // The window takes keys again.
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));
    QCOMPARE(form.letterText(), QStringLiteral("Hi Dear Ann,\n"));
}

QTEST_MAIN(TestOverwrite)
#include "tst_overwrite.moc"
