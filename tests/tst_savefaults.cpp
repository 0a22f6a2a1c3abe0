// Saving when the disk fails a step: each fault is made real by a preloaded library that fails
// the chosen system call (failshim.cpp). The program runs itself again with it when started
// without it.
#include "app/form1.h"
#include "document/letterfile.h"
#include "document/recovery.h"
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
#include <QScopeGuard>
#include <QTest>

#include <optional>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
    // Another call failing at the same time; two at most.
    void also(const char *call, const QString &path, int error)
    {
        using SetAlso = void (*)(const char *, const char *, int);
        reinterpret_cast<SetAlso>(dlsym(RTLD_DEFAULT, "failshim_also"))(call, QFile::encodeName(path).constData(), error);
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

const QByteArray OldLetter("the letter saved last week\r\n");

const QString KeptMessage = QStringLiteral("Stream write error (元のファイルは保存前のまま残っています)");

// The causes the system gives, as the user reads them.
const QString DiskFull = QStringLiteral("ディスクに空きがありません");
const QString IoError = QStringLiteral("ディスクの読み書きでエラーが起きました");
const QString TooLarge = QStringLiteral("ファイルの大きさが上限を超えます");

// The message with its cause: first in the write error's bracket, in one of its own after the
// create error.
QString because(const QString &cause, QString message)
{
    if (message.startsWith(QLatin1String("Stream write error (")))
        return message.insert(int(qstrlen("Stream write error (")), cause + QStringLiteral("。"));
    return message + QStringLiteral(" (%1)").arg(cause);
}

// Set by main() when the test runs in a mount namespace of its own, where it may mount a small
// disk without the machine seeing it.
bool privateMounts = false;

// Lowers the file-size limit while it lives; the signal the limit raises is ignored, as the
// program ignores it, so that the write reports the error instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    sighandler_t m_signal = nullptr;
};

}

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedStepKeepsOldLetter_data();
    void failedStepKeepsOldLetter();
    void failedFolderSyncSaysWhatIsOnDisk_data();
    void failedFolderSyncSaysWhatIsOnDisk();
    void unremovedTemporaryIsNamed_data();
    void unremovedTemporaryIsNamed();
    void folderWithoutWriteWritesInPlace();
    void failureInPlaceIsReported();
    void failureInPlaceKeepsOldLetter_data();
    void failureInPlaceKeepsOldLetter();
    void saveShowsFailedStep_data();
    void saveShowsFailedStep();
    void saveInFolderWithoutWrite();
    void inPlaceKeepsACopyUntilDone_data();
    void inPlaceKeepsACopyUntilDone();
    void inPlaceWithoutACopyWritesNothing();
    void inPlaceMessageSaysWhatTheFileHolds();
    void outOfMemoryWhileOpening();
    void errorFromEveryEntryIsShown_data();
    void errorFromEveryEntryIsShown();

private:
    // A folder only root may write, holding a letter anybody may write; in `under` when given.
    QString lockedLetter(const QString &under = QString(), const QByteArray &old = OldLetter);

    QTemporaryDir m_dir;
};

void TestSaveFaults::initTestCase()
{
    if (!shim())
        QSKIP("the failing-call library is not loaded on this system");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther));
    // The user the in-place saves run as keeps the old bytes in a state folder it may write.
    const QString state = m_dir.filePath(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state + QStringLiteral("/corvana")));
    ::chmod(QFile::encodeName(state + QStringLiteral("/corvana")).constData(), 0777);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
}

// Every step of the write is checked: the old letter stays byte for byte, nothing is left beside
// it, and the user is told. The new file is made without a name where the file system can, and
// under a temporary name beside the letter where it cannot ("named").
void TestSaveFaults::failedStepKeepsOldLetter_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("message"); // "<path>" stands for the letter's path

    const QString notMade = QStringLiteral("Stream write error (ファイルは作られていません)");
    for (const bool named : {false, true}) {
        const auto row = [named](const char *name) {
            return &QTest::newRow(qPrintable(QString::fromLatin1(name) + (named ? QStringLiteral(", named") : QString())));
        };
        *row("disk full while writing") << QByteArray("write") << ENOSPC << true << named << because(DiskFull, KeptMessage);
        *row("disk full while writing, new letter") << QByteArray("write") << ENOSPC << false << named << because(DiskFull, notMade);
        *row("quota while writing") << QByteArray("write") << EDQUOT << true << named
                                    << because(QStringLiteral("ディスクの使用量が割り当ての上限に達しています"), KeptMessage);
        *row("file-size limit while writing") << QByteArray("write") << EFBIG << true << named << because(TooLarge, KeptMessage);
        *row("data sync fails") << QByteArray("fdatasync") << EIO << true << named << because(IoError, KeptMessage);
        *row("rename fails") << QByteArray("rename") << EIO << true << named << because(IoError, KeptMessage);
        *row("new file cannot be made") << QByteArray("create") << EIO << true << named << because(IoError, "Cannot create file <path>");
        *row("read-only disk") << QByteArray("create") << EROFS << true << named
                               << because(QStringLiteral("ディスクが読み取り専用です"), "Cannot create file <path>");
        *row("no cause the user can act on") << QByteArray("rename") << EBUSY << true << named << KeptMessage;
    }
    // Only a file without a name is given one by a link.
    QTest::newRow("name cannot be given") << QByteArray("link") << EIO << true << false << because(IoError, KeptMessage);
    QTest::newRow("name cannot be given, new letter") << QByteArray("link") << EIO << false << false << because(IoError, notMade);
}

void TestSaveFaults::failedStepKeepsOldLetter()
{
    QFETCH(QByteArray, call);
    QFETCH(int, error);
    QFETCH(bool, existed);
    QFETCH(bool, named);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QStringLiteral("failing"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/letter.txt");
    if (existed)
        writeFileBytes(path, OldLetter);

    QString shown;
    {
        // Matched by the folder: a file without a name has only its folder in its path.
        Failing failing(call, folder, error);
        if (named)
            failing.also("tmpfile", folder, EOPNOTSUPP);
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

// After the new file has taken the letter's name only the folder's sync is left. A folder that
// cannot be synced at all (EINVAL) counts as synced; any other failure is told, with what is on
// disk: the new letter, not yet known to be safe.
void TestSaveFaults::failedFolderSyncSaysWhatIsOnDisk_data()
{
    QTest::addColumn<int>("syncError");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("message");

    const QString unconfirmed = QStringLiteral("Stream write error (ファイルは新しい内容になりましたが、ディスクに記録されたことを確かめられませんでした)");
    QTest::newRow("folder sync not supported") << EINVAL << true << QString();
    QTest::newRow("folder sync fails") << EIO << true << because(IoError, unconfirmed);
    QTest::newRow("folder sync fails, new letter") << EIO << false << because(IoError, unconfirmed);
}

void TestSaveFaults::failedFolderSyncSaysWhatIsOnDisk()
{
    QFETCH(int, syncError);
    QFETCH(bool, existed);
    QFETCH(QString, message);
    const QString folder = m_dir.filePath(QStringLiteral("syncing"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/letter.txt");
    if (existed)
        writeFileBytes(path, OldLetter);

    QString shown;
    {
        const Failing failing("fsync", folder, syncError);
        shown = errorOf([&] { LetterFile::write(path, QByteArray(100000, 'n')); });
    }
    QCOMPARE(shown, message);
    QCOMPARE(readFileBytes(path), QByteArray(100000, 'n'));
    QCOMPARE(entries(folder), QStringList{QStringLiteral("letter.txt")});
}

// A save that fails and then cannot remove its temporary file names the file it leaves; a file
// that never had a name leaves nothing.
void TestSaveFaults::unremovedTemporaryIsNamed_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("leftBehind");
    QTest::newRow("disk full, no name yet") << QByteArray("write") << false << false;
    QTest::newRow("disk full, named") << QByteArray("write") << true << true;
    QTest::newRow("rename fails after the name is given") << QByteArray("rename") << false << true;
    QTest::newRow("rename fails, named") << QByteArray("rename") << true << true;
}

void TestSaveFaults::unremovedTemporaryIsNamed()
{
    QFETCH(QByteArray, call);
    QFETCH(bool, named);
    QFETCH(bool, leftBehind);
    const QString folder = m_dir.filePath(QStringLiteral("unremoved"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/letter.txt");
    writeFileBytes(path, OldLetter);

    QString shown;
    {
        Failing failing(call, folder, EIO);
        failing.also("unlink", folder, EIO);
        if (named)
            failing.also("tmpfile", folder, EOPNOTSUPP);
        shown = errorOf([&] { LetterFile::write(path, QByteArray(100000, 'n')); });
    }
    QCOMPARE(readFileBytes(path), OldLetter);
    QStringList left = entries(folder);
    left.removeOne(QStringLiteral("letter.txt"));
    QCOMPARE(left.size(), leftBehind ? 1 : 0);
    if (!leftBehind) {
        QCOMPARE(shown, because(IoError, KeptMessage));
        return;
    }
    const QString temporary = folder + QLatin1Char('/') + left.constFirst();
    QVERIFY(left.constFirst().startsWith(QStringLiteral("letter.txt.")));
    QCOMPARE(shown, QStringLiteral("Stream write error (%1。元のファイルは保存前のまま残っています。一時ファイル %2 を消せませんでした)").arg(IoError, temporary));
}

QString TestSaveFaults::lockedLetter(const QString &under, const QByteArray &old)
{
    const QString folder = (under.isEmpty() ? m_dir.path() : under) + QStringLiteral("/locked");
    QDir(folder).removeRecursively();
    if (!QDir().mkdir(folder))
        return QString();
    const QString path = folder + QStringLiteral("/letter.txt");
    writeFileBytes(path, old);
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

// In place the old letter is kept in memory: a step that fails, before or after bytes changed,
// leaves it byte for byte, and the user is told so.
void TestSaveFaults::failureInPlaceIsReported()
{
    for (const char *call : {"pwrite", "fdatasync", "close"}) {
        const QString path = lockedLetter();
        QVERIFY(!path.isEmpty());
        QString shown;
        {
            const ActingAsUser user;
            const Failing failing(call, QStringLiteral("letter.txt"), EIO);
            shown = errorOf([&] { LetterFile::write(path, "Dear Tom,\r\n"); });
        }
        QVERIFY2(shown == because(IoError, KeptMessage), qPrintable(shown));
        QVERIFY2(readFileBytes(path) == OldLetter, call);
    }
}

// A full disk, the file-size limit, or a disk failing partway: the new size is reserved before a
// byte changes, and what was overwritten is written back. Only a disk that is gone for good
// leaves the letter damaged, and then the user hears that.
void TestSaveFaults::failureInPlaceKeepsOldLetter_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("disk full") << "disk full" << because(DiskFull, KeptMessage);
    QTest::newRow("file-size limit") << "file-size limit" << because(TooLarge, KeptMessage);
    QTest::newRow("I/O error partway") << "pwrite-partway" << because(IoError, KeptMessage);
    QTest::newRow("disk gone partway") << "pwrite-halfway"
                                       << because(IoError, "Stream write error (ファイルは途中まで書き換わり、元の内容に戻せませんでした)");
}

void TestSaveFaults::failureInPlaceKeepsOldLetter()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QByteArray old(20000, 'o');
    const QByteArray bigger(40000, 'n');
    QString under;
    if (fault == QLatin1String("disk full")) {
        if (!privateMounts)
            QSKIP("no mount namespace of our own for a small disk");
        under = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(under));
        QCOMPARE(::mount("corvana-test", QFile::encodeName(under).constData(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    }
    const auto unmount = qScopeGuard([&] {
        if (!under.isEmpty())
            ::umount(QFile::encodeName(under).constData());
    });
    const QString path = lockedLetter(under, old);
    QVERIFY(!path.isEmpty());
    if (!under.isEmpty()) {
        // 8 KB left on the disk.
        struct statvfs disk {};
        QCOMPARE(::statvfs(QFile::encodeName(under).constData(), &disk), 0);
        writeFileBytes(under + QStringLiteral("/filler"), QByteArray(qsizetype(disk.f_bavail * disk.f_bsize) - 8192, 'f'));
    }

    QString shown;
    {
        const ActingAsUser user;
        std::optional<FileSizeLimit> limit;
        std::optional<Failing> failing;
        if (fault == QLatin1String("file-size limit"))
            limit.emplace(30000);
        else if (fault.startsWith(QLatin1String("pwrite")))
            failing.emplace(fault.toLatin1().constData(), QStringLiteral("letter.txt"), EIO);
        shown = errorOf([&] { LetterFile::write(path, bigger); });
    }
    QCOMPARE(shown, message);
    if (message.endsWith(KeptMessage.mid(int(qstrlen("Stream write error (")))))
        QCOMPARE(readFileBytes(path), old);
    QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("letter.txt")});
}

void TestSaveFaults::saveShowsFailedStep_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("disk fails while writing") << QByteArray("write");
    QTest::newRow("data sync fails") << QByteArray("fdatasync");
    QTest::newRow("rename fails") << QByteArray("rename");
}

// What the user sees: the error box, the old file, the letter still modified; the next Save,
// on a working disk, writes it.
void TestSaveFaults::saveShowsFailedStep()
{
    QFETCH(QByteArray, call);
    const QString folder = m_dir.filePath(QStringLiteral("window"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/window.txt");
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
        const Failing failing(call, folder, EIO);
        run(form, "FileSave");
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text, because(IoError, KeptMessage));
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

void TestSaveFaults::inPlaceKeepsACopyUntilDone_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("written") << QByteArray() << false;
    QTest::newRow("write fails") << QByteArray("pwrite") << false;
    QTest::newRow("write fails partway") << QByteArray("pwrite-partway") << false;
    QTest::newRow("sync fails") << QByteArray("fdatasync") << false;
    QTest::newRow("close fails") << QByteArray("close") << false;
    QTest::newRow("disk gone partway") << QByteArray("pwrite-halfway") << true;
}

// Written in place, the old letter is first copied to the state folder; the copy goes once the
// file holds the old or the new letter whole, and stays, named in the message, when it holds
// neither.
void TestSaveFaults::inPlaceKeepsACopyUntilDone()
{
    QFETCH(QByteArray, call);
    QFETCH(bool, damaged);
    const QByteArray old = QByteArray("Dear Ann,\r\n") + QByteArray(20000, 'o');
    const QString path = lockedLetter(QString(), old);
    QVERIFY(!path.isEmpty());
    TForm1 form;
    form.openLetter(path);
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));
    const QString copy = form.Recovery->oldBytesFile();
    ModalAnswerer answer;
    if (!call.isEmpty())
        answer.then(press(QMessageBox::Ok));
    {
        const ActingAsUser user;
        std::optional<Failing> failing;
        if (!call.isEmpty())
            failing.emplace(call.constData(), QStringLiteral("letter.txt"), EIO);
        run(form, "FileSave");
    }
    QVERIFY(answer.allAnswered());
    if (call.isEmpty()) {
        QCOMPARE(readFileBytes(path), QByteArray("Hi ") + old);
        QVERIFY(!QFile::exists(copy));
        return;
    }
    QCOMPARE(QFile::exists(copy), damaged);
    QVERIFY(form.isLetterModified());
    if (!damaged) {
        QCOMPARE(answer.seen().constLast().text, because(IoError, KeptMessage));
        QCOMPARE(readFileBytes(path), old);
        return;
    }
    QCOMPARE(answer.seen().constLast().text,
             because(IoError, QStringLiteral("Stream write error (ファイルは途中まで書き換わりました。元の内容は %1 に控えてあり、次に起動したときに復元できます)")
                                  .arg(copy)));
    const std::optional<LetterRecovery::Found> kept = LetterRecovery::read(copy);
    QVERIFY(kept);
    QCOMPARE(kept->kind, LetterRecovery::Found::OldBytes);
    QCOMPARE(kept->name, path);
    QVERIFY(kept->bytes == old);
    QFile::remove(copy);
}

// Where the old letter cannot be copied first, it is not written in place at all.
void TestSaveFaults::inPlaceWithoutACopyWritesNothing()
{
    const QString path = lockedLetter();
    QVERIFY(!path.isEmpty());
    const QString state = m_dir.filePath(QStringLiteral("rootstate"));
    QVERIFY(QDir().mkpath(state + QStringLiteral("/corvana")));
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state));
    const auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", saved); });
    TForm1 form;
    form.openLetter(path);
    QTest::keyClicks(form.Memo, QStringLiteral("Hi "));
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok));
    {
        const ActingAsUser user;
        run(form, "FileSave");
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().text,
             QStringLiteral("Stream write error (元の内容の控えを作れなかったため書き込まず、元のファイルは保存前のまま残っています)"));
    QCOMPARE(readFileBytes(path), OldLetter);
    QVERIFY(form.isLetterModified());
}

// The message after a failed write in place comes from the file as it reads afterwards: a letter
// saved unchanged onto a disk that is gone halfway, which cannot be written back, is still whole.
void TestSaveFaults::inPlaceMessageSaysWhatTheFileHolds()
{
    const QByteArray old = QByteArray(30000, 'o');
    const QString path = lockedLetter(QString(), old);
    QVERIFY(!path.isEmpty());
    QString shown;
    {
        const ActingAsUser user;
        const Failing failing("pwrite-halfway", QStringLiteral("letter.txt"), EIO);
        shown = errorOf([&] { LetterFile::write(path, old); });
    }
    QCOMPARE(shown, because(IoError, KeptMessage));
    QCOMPARE(readFileBytes(path), old);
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

void TestSaveFaults::errorFromEveryEntryIsShown_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("outOfMemory");
    for (const char *entry : {"Exit", "close box", "session end"}) {
        QTest::addRow("%s, cannot create", entry) << QString::fromLatin1(entry) << false;
        QTest::addRow("%s, out of memory", entry) << QString::fromLatin1(entry) << true;
    }
}

// A save that fails, or runs out of memory, is shown the same way whichever way into the program
// asked for it, and the window stays with the letter still modified.
void TestSaveFaults::errorFromEveryEntryIsShown()
{
    QFETCH(QString, entry);
    QFETCH(bool, outOfMemory);
    const QString path = m_dir.filePath(QStringLiteral("missing/closing.txt"));
    TForm1 form;
    form.show();
    QTextCursor(form.Memo->document()).insertText(QString(QString(99, QLatin1Char('a')) + u'\n').repeated(30000));
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Yes));
    // The letter is made ready for the disk before the save dialog: out of memory comes first.
    if (!outOfMemory)
        answer.then(chooseFile(path));
    answer.then(press(QMessageBox::Ok));
    bool closed = true;
    {
        std::optional<Failing> failing;
        if (outOfMemory)
            failing.emplace("malloc", QStringLiteral("4194304"), ENOMEM);
        if (entry == QLatin1String("Exit")) {
            run(form, "FileExit");
            closed = !form.isVisible();
        } else if (entry == QLatin1String("close box")) {
            closed = form.close();
        } else {
            closed = form.mayClose();
        }
    }
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constLast().title, QStringLiteral("Corvana"));
    QCOMPARE(answer.seen().constLast().text,
             outOfMemory ? QStringLiteral("Out of memory.") : QStringLiteral("Cannot create file %1.").arg(path));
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
    // A mount namespace of our own (before any thread starts), so that the small disks the tests
    // mount are seen by nothing else on the machine.
    privateMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
#endif
    QApplication app(argc, argv);
    TestSaveFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefaults.moc"
