// Saving when the disk fails a step: each fault is made real by a preloaded library that fails
// the chosen system call (failshim.cpp). The program runs itself again with it when started
// without it.
#include "app/form1.h"
#include "document/letterfile.h"
#include "platform/errors.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SetFailure = void (*)(const char *call, const char *path, int error);

SetFailure shim()
{
    return reinterpret_cast<SetFailure>(dlsym(RTLD_DEFAULT, "failshim_set"));
}

// Fails `call` for paths holding `path` while it lives.
class Failing
{
public:
    Failing(const char *call, const QString &path, int error)
    {
        shim()(call, QFile::encodeName(path).constData(), error);
    }
    ~Failing() { shim()("", "", 0); }
};

// Root may write anywhere; a folder the user may not write needs another user. The effective
// user changes while this lives, so only the calls in between meet the permissions.
class ActingAsUser
{
public:
    ActingAsUser()
    {
        if (::geteuid() == 0) {
            QVERIFY(::setegid(65534) == 0);
            QVERIFY(::seteuid(65534) == 0);
            m_switched = true;
        }
    }
    ~ActingAsUser()
    {
        if (m_switched) {
            QVERIFY(::seteuid(0) == 0);
            QVERIFY(::setegid(0) == 0);
        }
    }

private:
    bool m_switched = false;
};

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void run(TForm1 &form, const char *command)
{
    QAction *action = form.action(QString::fromLatin1(command));
    QVERIFY2(action, command);
    action->trigger();
}

const QByteArray OldLetter("the letter saved last week\r\n");

}

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedStepKeepsOldLetter_data();
    void failedStepKeepsOldLetter();
    void folderWithoutWriteWritesInPlace();
    void failureInPlaceIsReported();
    void saveShowsFailedStep_data();
    void saveShowsFailedStep();
    void saveInFolderWithoutWrite();
    void outOfMemoryWhileOpening();
    void outOfMemoryWhenClosing();

private:
    // A folder only root may write, holding a letter anybody may write.
    QString lockedLetter();

    QTemporaryDir m_dir;
};

void TestSaveFaults::initTestCase()
{
    if (!shim())
        QSKIP("the failing-call library is not loaded on this system");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther));
}

// Every step of the write is checked: the old letter stays byte for byte, nothing is left beside
// it, and the user is told.
void TestSaveFaults::failedStepKeepsOldLetter_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("message"); // "<path>" stands for the letter's path

    QTest::newRow("disk full while writing") << QByteArray("write") << ENOSPC << true << "Stream write error";
    QTest::newRow("data sync fails") << QByteArray("fdatasync") << EIO << true << "Stream write error";
    QTest::newRow("close fails") << QByteArray("close") << EIO << true << "Stream write error";
    QTest::newRow("rename fails") << QByteArray("rename") << EIO << true << "Stream write error";
    QTest::newRow("folder sync fails") << QByteArray("fsync") << EIO << true << "Stream write error";
    QTest::newRow("folder sync fails, new letter") << QByteArray("fsync") << EIO << false << "Stream write error";
    QTest::newRow("new file cannot be made") << QByteArray("create") << EIO << true << "Cannot create file <path>";
}

void TestSaveFaults::failedStepKeepsOldLetter()
{
    QFETCH(QByteArray, call);
    QFETCH(int, error);
    QFETCH(bool, existed);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QStringLiteral("failing"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/letter.txt");
    if (existed)
        writeFileBytes(path, OldLetter);

    QString shown;
    {
        // The folder's sync is matched by the folder's path, the other calls by the letter's name,
        // which the new file beside it carries too.
        const Failing failing(call, call == "fsync" ? folder : QStringLiteral("letter.txt"), error);
        shown = errorOf([&] { LetterFile::write(path, QByteArray(100000, 'n')); });
    }
    QCOMPARE(shown, message.replace(QStringLiteral("<path>"), path));
    if (existed) {
        QCOMPARE(readFileBytes(path), OldLetter);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("letter.txt")});
    } else {
        QCOMPARE(entries(folder), QStringList());
    }

    // Once the disk works again the same save goes through.
    LetterFile::write(path, "new");
    QCOMPARE(readFileBytes(path), QByteArray("new"));
}

QString TestSaveFaults::lockedLetter()
{
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    QDir(folder).removeRecursively();
    if (!QDir().mkdir(folder))
        return QString();
    const QString path = folder + QStringLiteral("/letter.txt");
    writeFileBytes(path, OldLetter);
    ::chmod(QFile::encodeName(path).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    return path;
}

// The new file cannot be made beside the letter, so the letter itself is written: the same file
// (links to it see the new text), nothing left beside it. A new letter there cannot be made.
void TestSaveFaults::folderWithoutWriteWritesInPlace()
{
    const QString path = lockedLetter();
    QVERIFY(!path.isEmpty());
    const QString link = m_dir.filePath(QStringLiteral("link.txt"));
    QFile::remove(link);
    QVERIFY(QFile::link(path, link));
    const ino_t inode = inodeOf(path);
    const QString missing = QFileInfo(path).absolutePath() + QStringLiteral("/new.txt");
    QString created;
    {
        const ActingAsUser user;
        LetterFile::write(path, "Dear Tom,\r\n");
        LetterFile::write(link, "Dear Ann,\r\nshorter");
        created = errorOf([&] { LetterFile::write(missing, "x"); });
    }
    QCOMPARE(readFileBytes(path), QByteArray("Dear Ann,\r\nshorter"));
    QCOMPARE(inodeOf(path), inode);
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("letter.txt")});
    QCOMPARE(created, QStringLiteral("Cannot create file ") + missing);
}

// In place there is no old file to keep, but a failure is still no success.
void TestSaveFaults::failureInPlaceIsReported()
{
    for (const char *call : {"write", "fdatasync", "close"}) {
        const QString path = lockedLetter();
        QVERIFY(!path.isEmpty());
        QString shown;
        {
            const ActingAsUser user;
            const Failing failing(call, QStringLiteral("letter.txt"), EIO);
            shown = errorOf([&] { LetterFile::write(path, "Dear Tom,\r\n"); });
        }
        QVERIFY2(shown == QStringLiteral("Stream write error"), call);
    }
}

void TestSaveFaults::saveShowsFailedStep_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("data sync fails") << QByteArray("fdatasync");
    QTest::newRow("close fails") << QByteArray("close");
    QTest::newRow("rename fails") << QByteArray("rename");
}

// What the user sees: the error box, the old file, the letter still modified; the next Save,
// on a working disk, writes it.
void TestSaveFaults::saveShowsFailedStep()
{
    QFETCH(QByteArray, call);
    const QString path = m_dir.filePath(QStringLiteral("window.txt"));
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(path));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    const QByteArray saved = readFileBytes(path);
    QCOMPARE(saved, QByteArray("\r\n"));

    QTest::keyClicks(form.Memo, QStringLiteral("Dear Tom,"));
    answer.then(press(QMessageBox::Ok));
    {
        const Failing failing(call, QStringLiteral("window.txt"), EIO);
        run(form, "FileSave");
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("Stream write error."));
    QCOMPARE(readFileBytes(path), saved);
    QVERIFY(form.isLetterModified());

    run(form, "FileSave");
    QCOMPARE(readFileBytes(path), QByteArray("Dear Tom,\r\n"));
    QVERIFY(!form.isLetterModified());
    QCOMPARE(answer.seen().size(), 2);
}

void TestSaveFaults::saveInFolderWithoutWrite()
{
    const QString path = lockedLetter();
    QVERIFY(!path.isEmpty());
    TForm1 form;
    ModalAnswerer answer;
    answer.then(chooseFile(path));
    QTest::keyClicks(form.Memo, QStringLiteral("Dear Ann,"));
    {
        const ActingAsUser user;
        run(form, "FileSaveAs");
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().size(), 1);
    QCOMPARE(readFileBytes(path), QByteArray("Dear Ann,\r\n"));
    QVERIFY(!form.isLetterModified());
}

// Out of memory while a long letter goes in: no part of it is left under the previous letter's
// name, where Save would write it over that file.
void TestSaveFaults::outOfMemoryWhileOpening()
{
    const QString previous = m_dir.filePath(QStringLiteral("previous.txt"));
    writeFileBytes(previous, OldLetter);
    const QString big = m_dir.filePath(QStringLiteral("big.txt"));
    writeFileBytes(big, QByteArray(QByteArray(98, 'x') + "\r\n").repeated(30000));
    TForm1 form;
    form.show();
    ModalAnswerer answer;
    answer.then(chooseFile(previous));
    run(form, "FileOpen");
    answer.then(chooseFile(big)).then(press(QMessageBox::Ok));
    {
        // The file's 3 MB are read whole, but the editor's copy of them, twice their size,
        // cannot be made.
        const Failing failing("malloc", QStringLiteral("7340032"), ENOMEM);
        run(form, "FileOpen");
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("Out of memory."));
    QCOMPARE(form.letterText(), QString());
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.documentName(), QString());

    answer.then(cancelDialog());
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(previous), OldLetter);
}

// Running out of memory while the close check saves is shown, and the window stays.
void TestSaveFaults::outOfMemoryWhenClosing()
{
    const QString path = m_dir.filePath(QStringLiteral("closing.txt"));
    TForm1 form;
    form.show();
    QTextCursor(form.Memo->document()).insertText(QString(QString(99, QLatin1Char('a')) + u'\n').repeated(30000));
    ModalAnswerer answer;
    // The letter is made ready for the disk before the save dialog: the error comes first.
    answer.then(press(QMessageBox::Yes)).then(press(QMessageBox::Ok));
    bool closed = true;
    {
        const Failing failing("malloc", QStringLiteral("4194304"), ENOMEM);
        closed = form.close();
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, QStringLiteral("Out of memory."));
    QVERIFY(!closed);
    QVERIFY(form.isVisible());
    QVERIFY(form.isLetterModified());
    QVERIFY(!QFile::exists(path));
}

int main(int argc, char **argv)
{
#ifdef FAILSHIM_PATH
    if (!shim() && !qEnvironmentVariableIsSet("CORVANA_FAILSHIM")) {
        ::setenv("CORVANA_FAILSHIM", "1", 1);
        ::setenv("LD_PRELOAD", FAILSHIM_PATH, 1);
        ::execv("/proc/self/exe", argv);
    }
#endif
    QApplication app(argc, argv);
    TestSaveFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefaults.moc"
