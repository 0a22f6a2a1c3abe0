// Where the file dialogs open: a letter never saved and its PDF in the user's documents folder
// (as the desktop names it, else the home folder), never in a folder a dialog visited before.

#include "app/form1.h"
#include "platform/appdirs.h"

#include "testutil.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

struct Shown {
    QString folder;
    QString name;
};

// Notes where a file dialog opened and what its name box held, then answers it.
ModalAnswerer::Answer note(Shown *shown, ModalAnswerer::Answer answer)
{
    return [shown, answer](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        shown->folder = dialog->directory().absolutePath();
        shown->name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        answer(modal);
    };
}

ModalAnswerer::Answer confirmPrintDialog()
{
    return [](QWidget *modal) {
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
}

}

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void documentsFolder_data();
    void documentsFolder();
    void saveAsOfANewLetter();
    void pdfOfANewLetterAndOfASavedOne();
    void openKeepsTheProgramsFolder();

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome, m_oldConfig;
};

// A home of the test's own, whose desktop names its documents folder "書類".
void TestFolders::init()
{
    QVERIFY(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".config"))));
    writeFileBytes(m_home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                   "XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x9b\xb8\xe9\xa1\x9e\"\n");
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("書類"))));
}

void TestFolders::cleanup()
{
    qputenv("HOME", m_oldHome);
    if (m_oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

void TestFolders::documentsFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("expected");  // under the home folder
    QTest::newRow("the desktop's documents folder") << true << "書類";
    QTest::newRow("named but missing: the home folder") << false << "";
}

void TestFolders::documentsFolder()
{
    QFETCH(bool, exists);
    QFETCH(QString, expected);
    if (!exists)
        QVERIFY(QDir(m_home.filePath(QStringLiteral("書類"))).removeRecursively());
    QCOMPARE(QDir(AppDirs::documentsDir()).absolutePath(), QDir(m_home.filePath(expected)).absolutePath());
}

// Save As of a letter never saved opens in the documents folder, also after the same dialog saved
// a letter in another folder and New started a new one; a saved letter's Save As opens on it.
void TestFolders::saveAsOfANewLetter()
{
    const QString documents = m_home.filePath(QStringLiteral("書類"));
    QTemporaryDir elsewhere;
    const QString first = elsewhere.filePath(QStringLiteral("first.txt"));
    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    Shown shown;
    ModalAnswerer answer;
    answer.then(note(&shown, chooseFile(first)));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, documents);
    QVERIFY(shown.name.isEmpty());

    answer.then(note(&shown, cancelDialog()));
    run(form, "FileSaveAs");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, elsewhere.path());
    QCOMPARE(shown.name, QStringLiteral("first.txt"));

    run(form, "FileNew");
    form.Memo->setPlainText(QStringLiteral("Dear Ken,\n"));
    answer.then(note(&shown, cancelDialog()));
    run(form, "FileSave");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, documents);
    QVERIFY(shown.name.isEmpty());
}

// The PDF of a letter never saved is offered as "letter.pdf" in the documents folder, whatever
// folder the PDF dialog visited last; a saved letter's PDF goes beside it.
void TestFolders::pdfOfANewLetterAndOfASavedOne()
{
    const QString documents = m_home.filePath(QStringLiteral("書類"));
    QTemporaryDir elsewhere;
    TForm1 form;
    form.Memo->setPlainText(QStringLiteral("Dear Ann,\n"));
    Shown shown;
    ModalAnswerer answer;
    answer.then(press(QMessageBox::Ok)).then(confirmPrintDialog())
        .then(note(&shown, chooseFile(elsewhere.filePath(QStringLiteral("first.pdf")))));
    run(form, "FilePrint");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, documents);
    QCOMPARE(shown.name, QStringLiteral("letter.pdf"));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("first.pdf"))));

    answer.then(press(QMessageBox::Ok)).then(confirmPrintDialog()).then(note(&shown, cancelDialog()));
    run(form, "FilePrint");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, documents);

    const QString letter = elsewhere.filePath(QStringLiteral("thanks.txt"));
    answer.then(chooseFile(letter));
    run(form, "FileSaveAs");
    answer.then(press(QMessageBox::Ok)).then(confirmPrintDialog()).then(note(&shown, cancelDialog()));
    run(form, "FilePrint");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, elsewhere.path());
    QCOMPARE(shown.name, QStringLiteral("thanks.pdf"));
}

// Open keeps its own rule: the program's folder, whatever the documents folder is.
void TestFolders::openKeepsTheProgramsFolder()
{
    TForm1 form;
    Shown shown;
    ModalAnswerer answer;
    answer.then(note(&shown, cancelDialog()));
    run(form, "FileOpen");
    QVERIFY(answer.allAnswered());
    QCOMPARE(shown.folder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
}

int main(int argc, char *argv[])
{
    // No print scheduler: the print dialog starts on the PDF printer.
    qputenv("CUPS_SERVER", "/nonexistent/corvana-tests/cups.sock");
    QApplication app(argc, argv);
    TestFolders test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folders.moc"
