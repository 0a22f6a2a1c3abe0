// The letter outlives the program: a program killed or ended by a signal leaves its modified letter
// in the state folder, and the next start offers it. The programs killed are this test's own
// executable started again as a child ("--child"), which runs the real window and the program's
// own handling of the end signals, offscreen.
#include "app/form1.h"
#include "app/programend.h"
#include "document/displayparagraphs.h"
#include "document/recovery.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The steps of a child: "open=PATH" opens a letter as the command line does, "type=FILE" adds the
// text held in FILE (UTF-16) at the letter's end as typing does, "kept" waits until the letter is
// in its recovery file, "save" saves it, "asking" says "ready" and starts New, whose save
// question then waits for an answer. Then it says "ready" on its output and runs until it is
// ended.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    TForm1 form;
    endAsTheSystemAsks(app, form);
    form.show();
    for (int i = 2; i < argc; ++i) {
        const QString step = QString::fromLocal8Bit(argv[i]);
        const QString value = step.section(QLatin1Char('='), 1);
        if (step.startsWith(QLatin1String("open="))) {
            form.guard([&] { form.openLetter(value); });
        } else if (step.startsWith(QLatin1String("type="))) {
            const QByteArray utf16 = readFileBytes(value);
            QTextCursor end(form.Memo->document());
            end.movePosition(QTextCursor::End);
            DisplayParagraphs::insert(end, QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()),
                                                               utf16.size() / 2));
        } else if (step == QLatin1String("kept")) {
            while (!QFile::exists(form.Recovery->letterFile()))
                QTest::qWait(20);
        } else if (step == QLatin1String("save")) {
            run(form, "FileSave");
        } else if (step == QLatin1String("asking")) {
            QTimer::singleShot(300, [] {
                std::printf("ready\n");
                std::fflush(stdout);
            });
            run(form, "FileNew");
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return endRequested() ? 0 : app.exec();
}

QByteArray utf16Of(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Long lines (past the editor's display paragraphs), Japanese, a tab, empty lines and no line
// break at the end.
QString awkwardLetter()
{
    return QStringLiteral("Dear Mr. Tanaka,\n\n") + QString(30000, QLatin1Char('w')) + QStringLiteral("\n")
         + QStringLiteral("東京都港区\tよろしくお願いします。\n") + QString(12000, QChar(0x3042)) + QStringLiteral("\nSincerely");
}

QStringList recoveryFiles()
{
    return QDir(LetterRecovery::folder()).entryList(QDir::Files | QDir::Hidden);
}

}

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void endedProgramsLetterIsOffered_data();
    void endedProgramsLetterIsOffered();
    void textIsKeptExactly();
    void noThrowsTheLetterAway();
    void runningProgramsLettersAreNotOffered();
    void fileGoesWithTheUnsavedLetter();
    void killedWriteInPlaceIsOffered_data();
    void killedWriteInPlaceIsOffered();

private:
    // Starts a child with these steps and waits for it to be ready.
    bool startChild(QProcess &child, const QStringList &steps, const QProcessEnvironment &extra = {});
    QString textFile(const QString &text);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestRecovery::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A child running as another user reaches its files through this folder.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
}

void TestRecovery::init()
{
    QDir(LetterRecovery::folder()).removeRecursively();
}

QString TestRecovery::textFile(const QString &text)
{
    const QString path = m_dir.filePath(QStringLiteral("text%1").arg(++m_files));
    writeFileBytes(path, utf16Of(text));
    return path;
}

bool TestRecovery::startChild(QProcess &child, const QStringList &steps, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + steps);
    QByteArray said;
    while (!said.contains("ready\n")) {
        if (!child.waitForReadyRead(60000))
            return false;
        said += child.readAllStandardOutput();
    }
    return true;
}

void TestRecovery::endedProgramsLetterIsOffered_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("asking");
    QTest::newRow("SIGKILL") << int(SIGKILL) << false << false;
    QTest::newRow("SIGKILL, opened letter") << int(SIGKILL) << true << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false << false;
    QTest::newRow("SIGTERM, opened letter") << int(SIGTERM) << true << false;
    QTest::newRow("SIGTERM while the save question waits") << int(SIGTERM) << true << true;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false << false;
    QTest::newRow("SIGINT") << int(SIGINT) << true << false;
}

// A kill leaves what was written a moment after typing paused; a signal that can be caught writes
// the letter as it is and ends the program normally. The next start gets the letter exactly,
// counted as changed, under the name it had; saved, it is the bytes typed.
void TestRecovery::endedProgramsLetterIsOffered()
{
    QFETCH(int, signal);
    QFETCH(bool, named);
    QFETCH(bool, asking);
    const QString letter = m_dir.filePath(QStringLiteral("opened.txt"));
    writeFileBytes(letter, "Dear Ann,\r\n");
    const QString typed = awkwardLetter();
    QStringList steps;
    if (named)
        steps << QStringLiteral("open=") + letter;
    steps << QStringLiteral("type=") + textFile(typed);
    if (signal == SIGKILL)
        steps << QStringLiteral("kept");
    if (asking)
        steps << QStringLiteral("asking");

    QProcess child;
    QVERIFY(startChild(child, steps));
    ::kill(pid_t(child.processId()), signal);
    QVERIFY(child.waitForFinished(60000));
    if (signal != SIGKILL) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
    QCOMPARE(recoveryFiles().size(), 1);

    const QString expected = (named ? QStringLiteral("Dear Ann,\n") : QStringLiteral("\n")) + typed;
    TForm1 form;
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Yes));
    form.offerRecoveredLetters();
    QVERIFY(answer.allAnswered());
    QString question = QStringLiteral("前回保存されなかった手紙があります。復元しますか？");
    if (named)
        question += QStringLiteral("\n\n%1 の手紙として復元します。").arg(letter);
    QCOMPARE(answer.seen().constFirst().text, question);
    QCOMPARE(answer.seen().constFirst().title, QStringLiteral("手紙の復元"));
    QVERIFY(form.letterText() == expected);
    QVERIFY(form.isLetterModified());
    QCOMPARE(form.documentName(), named ? letter : QString());

    // Taken over: the file is now this program's, and goes once the letter is saved.
    QCOMPARE(recoveryFiles(), QStringList{QFileInfo(form.Recovery->letterFile()).fileName()});
    const QString saved = named ? letter : m_dir.filePath(QStringLiteral("saved.txt"));
    if (!named)
        answer.then(chooseFile(saved));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(saved), sjis(QString(expected).replace(QLatin1Char('\n'), QLatin1String("\r\n"))));
    QTRY_COMPARE(recoveryFiles(), QStringList());
}

// Whatever the letter holds comes back exactly: characters a letter file cannot hold, lone
// surrogates and NUL characters included.
void TestRecovery::textIsKeptExactly()
{
    TForm1 form;
    const QString text = QStringLiteral("emoji \U0001F600, lone ") + QChar(0xD800) + QStringLiteral(" and ") + QChar(0xDC00)
                       + QStringLiteral(", NUL ") + QChar(0) + QStringLiteral(", \u00e9\u20ac\n") + QString(25000, QChar(0x00E9));
    QTextCursor cursor(form.Memo->document());
    DisplayParagraphs::insert(cursor, text);
    form.keepLetterForEnd();
    const std::optional<LetterRecovery::Found> kept = LetterRecovery::read(form.Recovery->letterFile());
    QVERIFY(kept);
    QCOMPARE(kept->kind, LetterRecovery::Found::Letter);
    QVERIFY(kept->text == form.letterText());
    QVERIFY(form.letterText().startsWith(text));
    QFile::remove(form.Recovery->letterFile());
}

void TestRecovery::noThrowsTheLetterAway()
{
    QProcess child;
    QVERIFY(startChild(child, {QStringLiteral("type=") + textFile(QStringLiteral("Dear Tom,")), QStringLiteral("kept")}));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(60000));

    TForm1 form;
    ModalAnswerer answer;
    answer.then(press(QMessageBox::No));
    form.offerRecoveredLetters();
    QVERIFY(answer.allAnswered());
    QCOMPARE(form.letterText(), QStringLiteral("\n"));
    QVERIFY(!form.isLetterModified());
    QCOMPARE(recoveryFiles(), QStringList());
    // Nothing is asked again.
    form.offerRecoveredLetters();
    QCOMPARE(answer.seen().size(), 1);
}

// Two programs at once: neither is offered the other's letter, nor one of this process's own
// windows another's; once a program has ended, its letter is offered.
void TestRecovery::runningProgramsLettersAreNotOffered()
{
    QProcess child;
    QVERIFY(startChild(child, {QStringLiteral("type=") + textFile(QStringLiteral("from the other program")), QStringLiteral("kept")}));
    TForm1 first;
    QTextCursor(first.Memo->document()).insertText(QStringLiteral("from this one"));
    QTRY_VERIFY(QFile::exists(first.Recovery->letterFile()));
    QCOMPARE(recoveryFiles().size(), 2);

    TForm1 second;
    ModalAnswerer answer;
    second.offerRecoveredLetters();
    QVERIFY(answer.seen().isEmpty());

    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(60000));
    answer.then(press(QMessageBox::Yes));
    second.offerRecoveredLetters();
    QVERIFY(answer.allAnswered());
    QCOMPARE(second.letterText(), QStringLiteral("\nfrom the other program"));
    QCOMPARE(first.letterText(), QStringLiteral("from this one\n"));
    QVERIFY(QFile::exists(first.Recovery->letterFile()));
}

// The file is there while the letter is modified and unsaved, and goes with a save, with a letter
// thrown away (New answered No) and with the window closed normally.
void TestRecovery::fileGoesWithTheUnsavedLetter()
{
    const QString path = m_dir.filePath(QStringLiteral("goes.txt"));
    auto form = std::make_unique<TForm1>();
    ModalAnswerer answer;
    QTest::keyClicks(form->Memo, QStringLiteral("Dear Tom,"));
    const QString file = form->Recovery->letterFile();
    QTRY_VERIFY(QFile::exists(file));
    answer.then(chooseFile(path));
    run(*form, "FileSave");
    QTRY_VERIFY(!QFile::exists(file));

    QTest::keyClicks(form->Memo, QStringLiteral(" again"));
    QTRY_VERIFY(QFile::exists(file));
    answer.then(press(QMessageBox::No));
    run(*form, "FileNew");
    QTRY_VERIFY(!QFile::exists(file));

    // Kept as a session end without interaction keeps it; the user's own close after that still
    // throws the letter away as answered.
    QTest::keyClicks(form->Memo, QStringLiteral("once more"));
    form->keepLetterForEnd();
    QVERIFY(QFile::exists(file));
    answer.then(press(QMessageBox::No));
    form->show();
    QVERIFY(form->close());
    form.reset();
    QVERIFY(answer.allAnswered());
    QCOMPARE(recoveryFiles(), QStringList());
}

void TestRecovery::killedWriteInPlaceIsOffered_data()
{
    QTest::addColumn<QByteArray>("pauseAt");
    QTest::newRow("killed while writing") << QByteArray("pwrite-pause");
    QTest::newRow("killed before the sync") << QByteArray("fdatasync-pause");
}

// A letter in a folder its user may not write is written in place. Killed in the middle, the
// program leaves the letter half written, but its old bytes were kept first: the next start
// offers them under the letter's name, and Save puts them back.
void TestRecovery::killedWriteInPlaceIsOffered()
{
    QFETCH(QByteArray, pauseAt);
#ifndef FAILSHIM_PATH
    QSKIP("no failing-call library on this system");
#else
    if (::geteuid() != 0)
        QSKIP("needs root, to run the child as another user");
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/letter.txt");
    const QByteArray old = QByteArray("Dear Ann,\r\n") + QByteArray(200000, 'o') + "\r\nYours,";
    writeFileBytes(path, old);
    ::chmod(QFile::encodeName(path).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const QString state = LetterRecovery::folder();
    QVERIFY(QDir().mkpath(state));
    ::chmod(QFile::encodeName(state).constData(), 0777);
    // Where the child, another user, may leave its mark.
    const QString marks = m_dir.filePath(QStringLiteral("marks"));
    QVERIFY(QDir().mkpath(marks));
    ::chmod(QFile::encodeName(marks).constData(), 0777);
    const QString mark = marks + QStringLiteral("/paused");
    QFile::remove(mark);

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAILSHIM_PATH));
    extra.insert(QStringLiteral("FAILSHIM_RULE"), QString::fromLatin1(pauseAt) + QStringLiteral(":letter.txt:0"));
    extra.insert(QStringLiteral("FAILSHIM_PAUSED"), mark);
    QProcess child;
    child.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(extra);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QStringLiteral("open=") + path,
                 QStringLiteral("type=") + textFile(QString(300000, QLatin1Char('n'))), QStringLiteral("save")});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 60000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(60000));
    QVERIFY(readFileBytes(path) != old);

    TForm1 form;
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Yes));
    form.offerRecoveredLetters();
    QVERIFY(answer.allAnswered());
    QCOMPARE(answer.seen().constFirst().text,
             QStringLiteral("前回保存されなかった手紙があります。復元しますか？\n\n%1 の書き込みが終わる前の、元の内容です。").arg(path));
    QCOMPARE(form.documentName(), path);
    QVERIFY(form.isLetterModified());
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(readFileBytes(path), old);
#endif
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
