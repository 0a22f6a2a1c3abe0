/*
 * Checks reading a text file into a table of string pairs: how bytes are cut into lines, which
 * errors come back for files that cannot be read, and how a byte capacity is enforced. The reads
 * go into a table pre-filled with stale text, so a field that was not replaced shows up in the
 * comparison. Data-driven cases write their bytes to a file in a shared temporary folder, read it
 * back, and compare the table flattened to a list of lines. The error cases turn a thrown error
 * into a plain value, which lets process-wide state be restored before anything is compared.
 */
#include "datafiles/linepairs.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Pair {
    QByteArray first;
    QByteArray second;
};

// The cases call this N: 20 pairs hold 2N = 40 lines, and a 41st line has nowhere to go.
constexpr int Pairs = 20;
using Table = std::array<Pair, Pairs>;

// Both fields of a pair get non-empty text, because a default-constructed table could not tell a
// field set to empty from one never touched.
Table staleTable()
{
    Table table;
    for (Pair &pair : table)
        pair = {"stale first", "stale second"};
    return table;
}

QByteArrayList linesOf(const Table &table)
{
    QByteArrayList lines;
    for (const Pair &pair : table)
        lines << pair.first << pair.second;
    return lines;
}

// Fills up to 40 entries, so a case lists only the lines its file has: three expected lines are
// followed by 37 empty ones. A longer list is not cut and would fail the comparison.
QByteArrayList padded(QByteArrayList lines)
{
    while (lines.size() < 2 * Pairs)
        lines << QByteArray();
    return lines;
}

// The line end follows the last line too, so a caller that splits the result must drop it first.
QByteArray numberedLines(int count, const char *lineEnd)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "line " + QByteArray::number(i) + lineEnd;
    return bytes;
}

// Code 0 with empty text stands for a read that threw nothing.
struct Failure {
    int code = 0;
    QString text;
};

// Catches only LinePairs::Error; another exception passes through to the calling test. The table
// is discarded, so this tells nothing about the lines read.
Failure readFailure(const QString &path)
{
    Table table = staleTable();
    try {
        ReadLinePairs(path, table, &Pair::first, &Pair::second);
    } catch (const LinePairs::Error &error) {
        return {error.code(), error.text()};
    }
    return {};
}

}

class TestLinePairs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLines_data();
    void readsLines();
    void fileErrors_data();
    void fileErrors();
    void tooManyOpenFiles();
    void fileLockedByWriter();
    void errorTexts_data();
    void errorTexts();
    void linesBeyondCapacityAreRefused_data();
    void linesBeyondCapacityAreRefused();

private:
    // Shared by all the tests and deleted with the object. plain.etemp must keep its content and
    // stay readable, since several tests use it.
    QTemporaryDir m_dir;
};

void TestLinePairs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeFileBytes(m_dir.filePath(QStringLiteral("plain.etemp")), "letter\r\ntranslation\r\n");
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.etemp")));
    // QFile::link takes the target first, then the link's name: loop-a points to loop-b before
    // that exists, and the next call closes the circle.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("loop-b")), m_dir.filePath(QStringLiteral("loop-a"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("loop-a")), m_dir.filePath(QStringLiteral("loop-b"))));
}

void TestLinePairs::readsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");

    const qsizetype block = LinePairs::LineReader::BlockSize;
    // 994 letters and 6 blanks make the 1,000 bytes; the blanks stand last so that trimming would
    // show.
    const QByteArray longLine = QByteArray(994, 'x') + " \t  \t ";
    const QByteArray sjis = "\x93\xfa\x96\x7b\x8c\xea"; // 日本語

    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree\r\n") << QByteArrayList{"one", "two", "three"};
    QTest::newRow("lone CR") << QByteArray("one\rtwo\rthree") << QByteArrayList{"one", "two", "three"};
    QTest::newRow("CR CR LF gives an empty line") << QByteArray("one\r\r\ntwo") << QByteArrayList{"one", "", "two"};
    QTest::newRow("lone LF is text") << QByteArray("one\ntwo\nthree\n") << QByteArrayList{"one\ntwo\nthree\n"};
    QTest::newRow("LF CR: the LF is text") << QByteArray("one\n\r\ntwo") << QByteArrayList{"one\n", "two"};
    QTest::newRow("LF LF after CR: the second is text") << QByteArray("one\r\n\ntwo") << QByteArrayList{"one", "\ntwo"};
    QTest::newRow("Ctrl-Z in line 5 ends the data")
        << QByteArray("1\r\n2\r\n3\r\n4\r\nfi\x1ave\r\nsix\r\nseven\r\n") << QByteArrayList{"1", "2", "3", "4", "fi"};
    QTest::newRow("Ctrl-Z after CR, before LF") << QByteArray("one\r\x1a\ntwo") << QByteArrayList{"one"};
    QTest::newRow("Ctrl-Z first") << QByteArray("\x1aone\r\ntwo") << QByteArrayList{};
    QTest::newRow("short file: 3 lines") << QByteArray("one\r\ntwo\r\nthree\r\n") << QByteArrayList{"one", "two", "three"};
    // 45 lines are written and 40 expected. Without chopped(1), the final line feed would make
    // split() add a 41st, empty entry.
    QTest::newRow("long file: lines after 2N are not read")
        << numberedLines(2 * Pairs + 5, "\r\n") << numberedLines(2 * Pairs, "\n").chopped(1).split('\n');
    QTest::newRow("last line without line end") << QByteArray("one\r\ntwo") << QByteArrayList{"one", "two"};
    QTest::newRow("CR as the last byte") << QByteArray("one\r") << QByteArrayList{"one"};
    QTest::newRow("1,000-byte line keeps trailing blanks") << longLine + "\r\nnext" << QByteArrayList{longLine, "next"};
    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    QTest::newRow("byte-order mark stays in line 1")
        << QByteArray("\xef\xbb\xbfone\r\ntwo") << QByteArrayList{"\xef\xbb\xbfone", "two"};
    // The length given with "\0x" is needed: without it the QByteArray would stop at the NUL and
    // the case would lose its last two bytes.
    QTest::newRow("code page 932 and NUL bytes unchanged")
        << QByteArray("\x81\x5c\x83\x5c\r\n") + sjis + QByteArray("\0x", 2) << QByteArrayList{"\x81\x5c\x83\x5c", sjis + QByteArray("\0x", 2)};
    // block - 1 letters and the CR fill one block exactly, so the LF is the first byte of the
    // next. If the CR were forgotten between blocks, the second line would read "\nb".
    QTest::newRow("CR ends one block, its LF starts the next")
        << QByteArray(block - 1, 'a') + "\r\nb" << QByteArrayList{QByteArray(block - 1, 'a'), "b"};
    QTest::newRow("line over several blocks")
        << QByteArray(2 * block + 7, 'z') + "\r\nend" << QByteArrayList{QByteArray(2 * block + 7, 'z'), "end"};
}

// Every field is replaced, missing lines by empty ones: nothing of an earlier file remains.
void TestLinePairs::readsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    const QString path = m_dir.filePath(QStringLiteral("case.edic"));
    writeFileBytes(path, bytes);

    Table table = staleTable();
    // The member pointers name the fields to fill, the first for odd lines and the second for even
    // ones.
    ReadLinePairs(path, table, &Pair::first, &Pair::second);
    QCOMPARE(linesOf(table), padded(lines));
}

void TestLinePairs::fileErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    const auto in = [this](const char *name) { return m_dir.filePath(QString::fromLatin1(name)); };
    QTest::newRow("missing file") << in("missing.etemp") << ENOENT << "File not found";
    QTest::newRow("missing folder") << in("nowhere/missing.etemp") << ENOENT << "File not found";
    QTest::newRow("folder") << in("folder.etemp") << EISDIR << "File access denied";
    // plain.etemp is a regular file, so going through it as a folder gives ENOTDIR, not ENOENT.
    QTest::newRow("file as a folder") << in("plain.etemp/x.etemp") << ENOTDIR << "Invalid filename";
    QTest::newRow("name too long") << in(QByteArray(300, 'n').constData()) << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("link loop") << in("loop-a") << ELOOP << "Invalid filename";
    // Reading this process's memory at address 0, which nothing maps, fails as a device would.
    QTest::newRow("device error") << QStringLiteral("/proc/self/mem") << EIO << "I/O error 5";
}

void TestLinePairs::fileErrors()
{
    QFETCH(QString, path);
    QFETCH(int, code);
    QFETCH(QString, text);
    const Failure failure = readFailure(path);
    QCOMPARE(failure.code, code);
    QCOMPARE(failure.text, text);
}

void TestLinePairs::tooManyOpenFiles()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.etemp"));
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // open() returns the lowest free descriptor, which is the number the next open would get.
    const int nextFree = ::open("/dev/null", O_RDONLY);
    QVERIFY(nextFree >= 0);
    ::close(nextFree);

    rlimit full = saved;
    // The limit is one above the highest descriptor allowed: if nextFree is 5, only 0 to 4 may be
    // used and the next open fails with EMFILE. Lowering just the soft limit allows raising it
    // again without privileges.
    full.rlim_cur = rlim_t(nextFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &full), 0);
    const Failure failure = readFailure(path);
    // Restored before the result is compared, because a failing QCOMPARE returns at once and would
    // leave the later tests unable to open files.
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);

    QCOMPARE(failure.code, EMFILE);
    QCOMPARE(failure.text, QStringLiteral("Too many open files"));
}

// A program that locks the file to write it keeps us from reading half a file.
void TestLinePairs::fileLockedByWriter()
{
    const QString path = m_dir.filePath(QStringLiteral("plain.etemp"));
    // A flock lock belongs to the open file, not to the process, so this second open conflicts
    // with the reader's without needing another process.
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(writer >= 0);
    QCOMPARE(::flock(writer, LOCK_EX), 0);
    const Failure failure = readFailure(path);
    ::close(writer);

    QCOMPARE(failure.code, EWOULDBLOCK);
    QCOMPARE(failure.text, QStringLiteral("ほかのプログラムがこのファイルを使用中です"));
    // Closing the only descriptor dropped the lock, so the same file now reads without error.
    QCOMPARE(readFailure(path).code, 0);
}

// The errors that cannot be made to happen here, running as root.
void TestLinePairs::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("EACCES") << EACCES << "File access denied";
    QTest::newRow("EPERM") << EPERM << "File access denied";
    QTest::newRow("ENFILE") << ENFILE << "Too many open files";
    QTest::newRow("EINVAL") << EINVAL << "Invalid filename";
    // A code with no wording of its own is shown by number; EBUSY is 16 on Linux.
    QTest::newRow("EBUSY") << EBUSY << "I/O error 16";
}

void TestLinePairs::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(LinePairs::errorText(code), text);
    QCOMPARE(LinePairs::Error(code).text(), text);
}

// Only the first 2N lines are read, and together they must fit an editor; past that the reader
// stops at once and the table keeps what it held.
void TestLinePairs::linesBeyondCapacityAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<bool>("refused");

    QTest::newRow("one line just fits") << QByteArray(1000, 'x') << qint64(1000) << false;
    QTest::newRow("one line a byte over") << QByteArray(1001, 'x') << qint64(1000) << true;
    // The ten short lines hold 61 bytes, so the last line, which would just fit alone, brings the
    // sum to 1,061.
    QTest::newRow("a later line goes over") << numberedLines(10, "\r\n") + QByteArray(1000, 'x') << qint64(1000) << true;
    QTest::newRow("line ends do not count") << QByteArray(500, 'a') + "\r\n" + QByteArray(500, 'b') << qint64(1000) << false;
    QTest::newRow("lines after 2N do not count")
        << numberedLines(2 * Pairs, "\r\n") + QByteArray(5000, 'x') << qint64(1000) << false;
    QTest::newRow("data after Ctrl-Z does not count") << "one\x1a" + QByteArray(5000, 'x') << qint64(1000) << false;
}

void TestLinePairs::linesBeyondCapacityAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, capacity);
    QFETCH(bool, refused);
    const QString path = m_dir.filePath(QStringLiteral("capacity.etemp"));
    writeFileBytes(path, bytes);

    Table table = staleTable();
    QString error;
    try {
        ReadLinePairs(path, table, &Pair::first, &Pair::second, capacity);
    } catch (const UserError &e) {
        error = e.text();
    }
    QCOMPARE(error, refused ? QStringLiteral("Text exceeds memo capacity") : QString());
    // Lines that fitted before the limit was passed must not reach the table either, as with the
    // ten short lines of "a later line goes over".
    if (refused)
        QCOMPARE(linesOf(table), linesOf(staleTable()));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
QTEST_GUILESS_MAIN(TestLinePairs)
#include "tst_linepairs.moc"
