#include "document/letterfile.h"
#include "lettertext.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The letter as a program would pipe it: through a FIFO, its bytes coming a few at a time.
QByteArray readTextThroughPipe(const QString &fifo, const QByteArray &bytes, bool *fileEmpty, qint64 capacity)
{
    // The row's test calls this several times with one path, and mkfifo fails if the name is still
    // there.
    QFile::remove(fifo);
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", qPrintable(fifo));
    // Opened for reading as well, the FIFO has its writer from the start and never takes a signal.
    const int writeEnd = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
    // The thread uses bytes and writeEnd by reference, so it must end before this function
    // returns. Its pauses make the reader meet a pipe that is empty but not finished; closing
    // writeEnd is what finally gives the reader its end of file.
    std::thread writer([&] {
        for (qsizetype at = 0; at < bytes.size(); at += 100) {
            const QByteArray chunk = bytes.mid(at, 100);
            if (::write(writeEnd, chunk.constData(), size_t(chunk.size())) != chunk.size())
                qFatal("cannot write to the FIFO");
            QThread::msleep(1);
        }
        ::close(writeEnd);
    });
    // Joins on a normal return and also when readText throws for a letter over the capacity.
    // Destroying a thread that is still joinable would end the whole program.
    const auto finish = qScopeGuard([&] { writer.join(); });
    return LetterFile::readText(fifo, fileEmpty, capacity);
}

}

// A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name once
// per row of it.
class TestLetterFile : public QObject
{
    Q_OBJECT

private slots:
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void readKeepsEveryByte();
    void readErrors();
    void readStopsAtCapacity();
    void readTextKeepsWhatTheEditorTakes_data();
    void readTextKeepsWhatTheEditorTakes();
    void endlessDevicesAreRefused();
    void editorTextInPieces();
    void writeReplacesWholeFile_data();
    void writeReplacesWholeFile();
    void writeKeepsPermissions();
    void writeErrors();
    void fullDiskKeepsOldFile();
    void editorTextRoundTrip();
    void unencodableCharacterIsNamed_data();
    void unencodableCharacterIsNamed();
    void keptBytesReadBackAsShown_data();
    void keptBytesReadBackAsShown();
};

void TestLetterFile::lineBreaksBecomeCrLf_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("no line break") << QByteArray("Dear Sir") << QByteArray("Dear Sir");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    // Each kind of break is judged on its own: the CR LF is kept, the LF gains a CR and the CR
    // gains an LF, so 8 bytes become 10.
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd");
    // The first CR is not followed by LF and is a break by itself; the second pairs with the LF.
    // The result is two breaks, not one.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    // In this order the two bytes do not form a pair, so they count as two breaks.
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    // A lead byte keeps the byte after it: these are not line breaks.
    QTest::newRow("lead byte + LF") << QByteArray("\x81\n\n") << QByteArray("\x81\n\r\n");
    // The first CR is the trail byte of 0xE0 and stays as it is. The second CR is free and gains
    // its LF.
    QTest::newRow("lead byte + CR") << QByteArray("\xE0\r\r") << QByteArray("\xE0\r\r\n");
    // 0xBF completes the character begun by 0x8A, so the LF is a break again. A scan that looked
    // just one byte back must not take 0xBF for a lead byte.
    QTest::newRow("kanji then LF") << QByteArray("\x8A\xBF\n") << QByteArray("\x8A\xBF\r\n");
    // With nothing after it, the lead byte is kept, and looking for its trail byte must not run
    // past the end.
    QTest::newRow("lead byte at end") << QByteArray("a\n\x82") << QByteArray("a\r\n\x82");
    QTest::newRow("0x1A is ordinary") << QByteArray("a\x1A\nb") << QByteArray("a\x1A\r\nb");
    QTest::newRow("half-width kana is single") << QByteArray("\xB1\n") << QByteArray("\xB1\r\n");
}

// A letter opened and saved again has CR LF for every line break, and every pair intact.
void TestLetterFile::lineBreaksBecomeCrLf()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, letter);
    QCOMPARE(LetterFile::fromEditorText(toEditorText(file)), letter);
}

void TestLetterFile::readKeepsEveryByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    writeFileBytes(path, all);
    bool empty = true;
    QCOMPARE(LetterFile::readText(path, &empty), all);
    QVERIFY(!empty);
}

void TestLetterFile::readErrors()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("letter"));
    writeFileBytes(missing + QStringLiteral(".txt"), "x");
    bool empty = false;
    QCOMPARE(errorOf([&] { LetterFile::readText(missing, &empty); }), QStringLiteral("Cannot open file ") + missing);
    QCOMPARE(errorOf([&] { LetterFile::readText(dir.path(), &empty); }), QStringLiteral("Cannot open file ") + dir.path());
}

void TestLetterFile::readStopsAtCapacity()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    writeFileBytes(path, QByteArray(1001, 'a'));
    bool empty = false;
    QCOMPARE(errorOf([&] { LetterFile::readText(path, &empty, 1000); }), QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(LetterFile::readText(path, &empty, 1001).size(), 1001);

    // A device that never ends is read only up to the capacity.
    QCOMPARE(errorOf([&] { LetterFile::readText(QStringLiteral("/dev/zero"), &empty, 1 << 20); }),
             QStringLiteral("Text exceeds memo capacity"));

    // A pipe nobody writes to must not hang the open.
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(LetterFile::readText(fifo, &empty), QByteArray());
    QVERIFY(empty);
}

// The open reads only what the editor takes, up to the first NUL byte; the rest still counts
// against the capacity.
void TestLetterFile::readTextKeepsWhatTheEditorTakes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fileEmpty");
    QTest::newRow("empty file") << QByteArray() << QByteArray() << true;
    QTest::newRow("no NUL") << QByteArray("Dear Sir,\r\n") << QByteArray("Dear Sir,\r\n") << false;
    // The length is passed because the constructor would otherwise stop at the NUL. The text is
    // empty here but fileEmpty is false: the flag speaks of the file, not of the text.
    QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QByteArray() << false;
    // The NUL ends the text even where a trail byte is due, which leaves 0x82 as the last byte.
    QTest::newRow("NUL as a trail byte") << QByteArray("ab\x82\0cd", 6) << QByteArray("ab\x82") << false;
    // 3 + 997 bytes make exactly the 1000 allowed, so the filler is counted and still accepted.
    QTest::newRow("NUL before 1000 bytes") << QByteArray("ab\0", 3) + QByteArray(997, 'x') << QByteArray("ab") << false;
}

void TestLetterFile::readTextKeepsWhatTheEditorTakes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(bool, fileEmpty);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFileBytes(path, file);
    // Starts as the opposite of what is expected, so the test fails if readText does not set it.
    bool empty = !fileEmpty;
    QCOMPARE(LetterFile::readText(path, &empty, 1000), text);
    QCOMPARE(empty, fileEmpty);

    // One byte more than the capacity is refused, wherever the NUL stands.
    const QByteArray tooLong = file + QByteArray(1001 - file.size(), 'y');
    // The padding follows the NUL where the row has one. "ab", a NUL and 998 filler bytes are
    // refused although the text itself is 2 bytes long.
    writeFileBytes(path, tooLong);
    QCOMPARE(errorOf([&] { LetterFile::readText(path, &empty, 1000); }), QStringLiteral("Text exceeds memo capacity"));

    // A pipe gives what the file gives, what follows the NUL counted as it comes.
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    // Runs the row's bytes as they are, then padded to exactly 1000, the largest size that is
    // still accepted.
    for (const QByteArray &bytes : {file, file + QByteArray(1000 - file.size(), 'y')}) {
        // The plain file holds the same bytes as the pipe, so its reading serves as the expected
        // value for both text and flag.
        writeFileBytes(path, bytes);
        bool pipeEmpty = false;
        QCOMPARE(readTextThroughPipe(fifo, bytes, &pipeEmpty, 1000), LetterFile::readText(path, &empty, 1000));
        QCOMPARE(pipeEmpty, empty);
    }
    // The refusal may come while the writer is still sending. At most 1001 bytes are sent, which
    // the pipe's buffer can hold, so the join does not wait for a reader that has gone.
    QCOMPARE(errorOf([&] { readTextThroughPipe(fifo, tooLong, &empty, 1000); }), QStringLiteral("Text exceeds memo capacity"));
}

// Devices that never end are refused at the full capacity, whether they start with NUL bytes or not.
void TestLetterFile::endlessDevicesAreRefused()
{
    bool empty = false;
    for (const char *device : {"/dev/zero", "/dev/urandom"}) {
        // No capacity is passed, so the default applies. /dev/zero ends the text at its first
        // byte, yet the bytes after it have to be read and counted for the refusal to come.
        QCOMPARE(errorOf([&] { LetterFile::readText(QString::fromLatin1(device), &empty); }),
                 QStringLiteral("Text exceeds memo capacity"));
    }
}

// However the letter is cut into pieces, the pieces make up the editor's text: lines whole unless
// one is longer than a piece, every line break "\n", a CR and its LF in different pieces one
// break, and nothing after a NUL byte.
void TestLetterFile::editorTextInPieces()
{
    const QByteArray letter("Dear Sir,\r\nline\rtwo\n\x93\xFA\x96\x7B\x82\n\r\n" + QByteArray(40, 'x') +
                            "\r\r\n\xB1\x81\r\x81\x40" "end\r");
    const QString whole = toEditorText(normalizeLineBreaks(letter));
    QCOMPARE(whole.count(QLatin1Char('\n')), 7);
    for (qsizetype size = 1; size <= letter.size(); ++size) {
        LetterFile::EditorTextReader reader(letter + QByteArray("\0tail", 5));
        QString text;
        while (!reader.atEnd()) {
            const QString piece = reader.nextPiece(size);
            QVERIFY(!piece.isEmpty());
            // A piece ends at a line break unless it is part of a line longer than a piece.
            if (!piece.endsWith(QLatin1Char('\n')) && !reader.atEnd())
                QVERIFY2(!piece.contains(QLatin1Char('\n')) && piece.size() >= qMin<qsizetype>(size, 2) - 1,
                         qPrintable(QStringLiteral("size %1: %2").arg(size).arg(piece)));
            text += piece;
        }
        QCOMPARE(text, whole);
    }
}

void TestLetterFile::writeReplacesWholeFile_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("letter");
    QTest::newRow("new file") << QByteArray() << QByteArray("Dear Sir,\r\n");
    // If the old file were overwritten in place without being cut, 4998 of its bytes would remain
    // after "ab".
    QTest::newRow("longer old file") << QByteArray(5000, 'x') << QByteArray("ab");
    QTest::newRow("empty letter cuts to 0") << QByteArray("old letter") << QByteArray();
}

void TestLetterFile::writeReplacesWholeFile()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, letter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    // An empty old value means that no file exists yet, so the first row tests creation.
    if (!old.isEmpty())
        writeFileBytes(path, old);
    LetterFile::write(path, letter);
    QCOMPARE(readFileBytes(path), letter);
}

void TestLetterFile::writeKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    writeFileBytes(path, "old");
    // This mode, 0604, is one a newly created file would hardly get by default, so finding it
    // afterwards means it was carried over.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    LetterFile::write(path, "new");
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that stat puts in the same field.
    QCOMPARE(info.st_mode & 07777, mode_t(0604));
}

void TestLetterFile::writeErrors()
{
    QTemporaryDir dir;
    const QString underMissing = dir.filePath(QStringLiteral("missing/letter.txt"));
    QCOMPARE(errorOf([&] { LetterFile::write(underMissing, "x"); }), QStringLiteral("Cannot create file ") + underMissing);
    // The failed write must not have created the path, nor its parent folder on the way.
    QVERIFY(!QFile::exists(underMissing));

    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(errorOf([&] { LetterFile::write(folder, "x"); }), QStringLiteral("Cannot create file ") + folder);
    // A write that replaces its target must not replace a folder with a file.
    QVERIFY(QFileInfo(folder).isDir());
}

// On a full disk the old letter must survive: the write runs in a child whose file size is
// capped, as a full disk would cap it.
void TestLetterFile::fullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.txt"));
    const QByteArray old("the letter saved last week\r\n");
    writeFileBytes(path, old);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        const QString error = errorOf([&] { LetterFile::write(path, QByteArray(100000, 'y')); });
        ::_exit(error == QStringLiteral("Stream write error (ファイルの大きさが上限を超えます。元のファイルは保存前のまま残っています)") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readFileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("letter.txt")});
}

void TestLetterFile::editorTextRoundTrip()
{
    // Japanese text, half-width kana, 0x1A and bytes the code page leaves undefined.
    const QByteArray letter("Dear \x93\xFA\x96\x7B\r\n\xB1\xB2\x1A\x80\xA0\xFD\xFE\xFF\r\n\x85\x40\x81\n\r\nend");
    const QString text = toEditorText(letter);
    QCOMPARE(text.count(QLatin1Char('\n')), 3);
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QCOMPARE(LetterFile::fromEditorText(text), letter);

    QCOMPARE(toEditorText(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
}

void TestLetterFile::unencodableCharacterIsNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("accent") << QStringLiteral("Dear Ren\u00e9e,\nCaf\u00e9")
                            << QStringLiteral("Shift_JIS で保存できない文字があるため、保存しませんでした (1 行目の「\u00e9」 U+00E9)");
    // The emoji takes two QChars, yet the message must show one character and one code point, not
    // half of a surrogate pair.
    QTest::newRow("emoji on line 3") << QStringLiteral("a\nb\nc \U0001F600")
                                     << QStringLiteral("Shift_JIS で保存できない文字があるため、保存しませんでした (3 行目の「\U0001F600」 U+1F600)");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac100")
                               << QStringLiteral("Shift_JIS で保存できない文字があるため、保存しませんでした (1 行目の「\u20ac」 U+20AC)");
    // QStringLiteral takes its length from the literal, so the text goes on after the NUL.
    QTest::newRow("NUL on line 2") << QStringLiteral("Dear Tom,\nthe rest\0is lost")
                                   << QStringLiteral("NUL 文字があると開き直したときにそこでレターが終わるため、保存しませんでした (2 行目の U+0000)");
    // The yen sign can be saved, so the search must pass over it and name the second character.
    QTest::newRow("broken bar, beside the yen sign") << QStringLiteral("\u00a5\u00a6")
                                                     << QStringLiteral("Shift_JIS で保存できない文字があるため、保存しませんでした (1 行目の「\u00a6」 U+00A6)");
}

void TestLetterFile::unencodableCharacterIsNamed()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(errorOf([&] { LetterFile::fromEditorText(text); }), error);
}

// A byte the code page leaves undefined is shown as a mark and written back as that byte, but
// only where it reads back as the same mark. "error" empty: saved, and reopened as shown.
void TestLetterFile::keptBytesReadBackAsShown_data()
{
    // Builds the one-character text that the editor shows for a byte it cannot read.
    const auto mark = [](uchar byte) { return QString(QChar(Cp932::escapeFor(byte))); };
    // The rows fill in the line number first and the byte, as two hex digits, second.
    const QString joined = QStringLiteral("読めないバイトが次の文字とつながり、開き直すと別の文字になるため、保存しませんでした (%1 行目のバイト 0x%2)");
    const QString alone = QStringLiteral("読めないバイトが開き直すと別の文字として読まれるため、保存しませんでした (%1 行目のバイト 0x%2)");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // No byte follows that could join 0x82, so it reads back as the same mark.
    QTest::newRow("lead byte at the end") << "ab" + mark(0x82) << QByteArray("ab\x82") << QString();
    QTest::newRow("lead byte, then a typed A") << "ab" + mark(0x82) + "A" << QByteArray() << joined.arg(1).arg("82");
    QTest::newRow("lead byte, then a line break") << "x\nab" + mark(0x82) + "\ncd" << QByteArray() << joined.arg(2).arg("82");
    // The first byte of the kanji, 0x93, would become the trail byte of 0xE0.
    QTest::newRow("lead byte, then kanji") << mark(0xE0) + "日" << QByteArray() << joined.arg(1).arg("E0");
    // 0x85 0x40 reads back as the same two marks, and since the pair is complete the A after it
    // stays an A.
    QTest::newRow("undefined pair stays a pair") << mark(0x85) + mark(0x40) + "A" << QByteArray("\x85\x40" "A") << QString();
    // The NUL would end the letter on reopening, so this pair cannot be kept as the one above is.
    QTest::newRow("undefined pair ending in NUL") << mark(0x9D) + mark(0x00) << QByteArray() << joined.arg(1).arg("9D");
    // 0x82 0xA0 is the code of a hiragana letter, which would appear in place of the two marks.
    QTest::newRow("two marks that would make a kana") << mark(0x82) + mark(0xA0) << QByteArray() << joined.arg(1).arg("82");
    // By itself 0x41 reads as the letter A, not as a mark.
    QTest::newRow("the A of a broken pair alone") << "a\n" + mark(0x41) << QByteArray() << alone.arg(2).arg("41");
    QTest::newRow("a half-width kana byte alone") << mark(0xB1) << QByteArray() << alone.arg(1).arg("B1");
    QTest::newRow("bytes that are never characters") << mark(0x80) + "A" + mark(0xA0) + mark(0xFD) + mark(0xFF)
                                                     << QByteArray("\x80" "A\xA0\xFD\xFF") << QString();
    // The two characters become the single bytes 0x5C and 0x7E, which stand for a backslash and a
    // tilde.
    QTest::newRow("yen sign and overline as Windows writes them")
        << QStringLiteral("\u00a510,000 \u203e") << QByteArray("\\10,000 ~") << QString();
}

void TestLetterFile::keptBytesReadBackAsShown()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QCOMPARE(errorOf([&] { QCOMPARE(LetterFile::fromEditorText(text), bytes); }), error);
    if (error.isEmpty() && !text.contains(QChar(0x00A5)))
        QCOMPARE(toEditorText(bytes), text);
}

QTEST_GUILESS_MAIN(TestLetterFile)
#include "tst_letterfile.moc"
