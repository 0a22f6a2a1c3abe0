/*
 * Checks an installed tree against the build it came from: files, icons, desktop entry and
 * metainfo, and finally whether programs run from it. prefix() supplies the tree, installing it on
 * first use, and the tests stop at once if it returns an empty path. Expected paths come from
 * AppDirs, made relative to the running tree and then joined to the build and installed roots, so
 * both must share one layout. The last two tests start processes from the installed bin folder,
 * one of them a copy of this program that runs findsItsFilesBesideItsExecutable() there.
 */
#include "app/form1.h"
#include "platform/appdirs.h"
#include "platform/shell.h"
#include "testutil.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Installs the build into a scratch prefix and looks at the installed tree as a desktop would.
// With CORVANA_INSTALLED_TREE naming an installed prefix (the Debian package unpacked, say), it
// looks at that tree instead.
// The program finds its files from its own executable; to see it do so in the installed tree, this
// test program, which holds the same code, is copied beside the installed one and run there from
// another folder.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    // The one test that needs neither prefix() nor the build folder, which is why the copy in the
    // installed tree can run it alone.
    void findsItsFilesBesideItsExecutable();
    void everyFileInItsPlace_data();
    void everyFileInItsPlace();
    void shippedDataIsInstalledWhole_data();
    void shippedDataIsInstalledWhole();
    void iconsHaveTheirSizes_data();
    void iconsHaveTheirSizes();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void installedProgramFindsItsFiles();
    void installedProgramStarts();

private:
    const QString &prefix();
    QString buildDir() const;

    // Holds the installed tree and deletes it when the test object is destroyed.
    QTemporaryDir m_scratch;
    // Set only once a usable tree is known. While it is empty, each call to prefix() tries again.
    QString m_prefix;
};

namespace {

const QString MetainfoPath = QStringLiteral("share/metainfo/example.corvana.corvana.metainfo.xml");

// An exit code of -1 stands for a program that did not start, did not finish in time or crashed,
// so callers need to test only this one number.
struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    // Error output is merged in, so a failure message shows it, and a check for empty output
    // covers warnings too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The limit is 300000 ms, five minutes. An empty program name, as tool() returns for a missing
    // tool, ends here as a failed start.
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return {-1, program + QStringLiteral(": ") + process.errorString()};
    const QString output = QString::fromLocal8Bit(process.readAll());
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

// Returns an empty path when the tool is missing, after a warning that names the package; the
// caller has to turn that into a failure.
QString tool(const QString &name, const char *package)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("%s is missing: install Debian's %s", qPrintable(name), package);
    return path;
}

QString cacheValue(const QString &buildDir, const QString &key)
{
    QFile cache(buildDir + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!cache.atEnd()) {
        const QString line = QString::fromUtf8(cache.readLine()).trimmed();
        // Cache lines have the form KEY:TYPE=VALUE. Matching the colon as well keeps a longer key
        // with the same beginning from being taken.
        if (line.startsWith(key + QLatin1Char(':')))
            return line.section(QLatin1Char('='), 1);
    }
    return QString();
}

// Relative paths make the lists of two trees comparable, and sorting is needed because the
// iterator promises no order. Hidden files are left out, and a missing folder gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be read from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Where the program keeps its files, relative to the tree it runs in.
QString relativeToTree(const QString &path)
{
    // The tree is the parent of the folder that holds the executable: for a program in /t/bin,
    // /t/share/x becomes share/x.
    QDir tree(QCoreApplication::applicationDirPath());
    tree.cdUp();
    return tree.relativeFilePath(path);
}

}

// The test program must sit one folder below the build's root, since CMakeCache.txt and the built
// data are looked for there.
QString TestInstall::buildDir() const
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return dir.absolutePath();
}

// Installs at most once successfully and then returns the remembered path. Each failure prints a
// warning and returns an empty string, so callers must check for that before joining a path to it.
const QString &TestInstall::prefix()
{
    if (!m_prefix.isEmpty())
        return m_prefix;
    const QString given = qEnvironmentVariable("CORVANA_INSTALLED_TREE");
    // A tree named by the variable but lacking bin/corvana yields an empty prefix; it does not
    // fall back to a fresh install, which would test something other than what was asked for.
    if (!given.isEmpty()) {
        if (QFileInfo(given + QStringLiteral("/bin/corvana")).isExecutable())
            m_prefix = QDir(given).absolutePath();
        else
            qWarning("CORVANA_INSTALLED_TREE: no bin/corvana in %s", qPrintable(given));
        return m_prefix;
    }
    // The same cmake that configured the build does the installing, whatever PATH holds.
    const QString cmake = cacheValue(buildDir(), QStringLiteral("CMAKE_COMMAND"));
    if (cmake.isEmpty() || !m_scratch.isValid()) {
        qWarning("no CMake build beside this test program at %s", qPrintable(buildDir()));
        return m_prefix;
    }
    const QString target = m_scratch.filePath(QStringLiteral("prefix"));
    // The --prefix option overrides the configured one, so the files go to the scratch folder
    // instead of the system.
    const Run install = run(cmake, {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), target});
    if (install.exitCode != 0) {
        qWarning("cmake --install failed:\n%s", qPrintable(install.output));
        return m_prefix;
    }
    m_prefix = target;
    return m_prefix;
}

// Runs in the build tree with the other tests, and again from the installed tree.
void TestInstall::findsItsFilesBesideItsExecutable()
{
    QDir tree(QCoreApplication::applicationDirPath());
    tree.cdUp();
    const QString manual = AppDirs::manualDir() + QStringLiteral("/crvn_manual.htm");
    QVERIFY2(QFileInfo(manual).isFile(), qPrintable(manual));
    // The slash added to the tree's path keeps a neighbour such as /tree2 from passing for /tree.
    QVERIFY2(manual.startsWith(tree.absolutePath() + QLatin1Char('/')), qPrintable(manual));
    QVERIFY2(!shippedFiles(AppDirs::templatesDir(), QStringLiteral("*.etemp")).isEmpty(),
             qPrintable(AppDirs::templatesDir()));
    QVERIFY2(!shippedFiles(AppDirs::dictionariesDir(), QStringLiteral("*.edic")).isEmpty(),
             qPrintable(AppDirs::dictionariesDir()));

    QList<QUrl> opened;
    // The opener is replaced before the command runs and reset before the checks: a failing check
    // returns at once, and the lambda refers to a local list that would then be gone.
    setSystemOpener([&opened](const QUrl &url) { opened.append(url); });
    TForm1 form;
    form.HelpRefClickClick(&form);
    setSystemOpener({});
    QCOMPARE(opened.size(), 1);
    // Canonical paths resolve links and "..", so two spellings of one file compare equal. The
    // manual is known to exist by now, so its path is not empty.
    QCOMPARE(QFileInfo(opened.first().toLocalFile()).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());
}

void TestInstall::everyFileInItsPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sameAsInBuild");   // empty: nothing to compare with
    const QString manual = relativeToTree(AppDirs::manualDir()) + QStringLiteral("/crvn_manual.htm");
    const QString desktop = QStringLiteral("share/applications/corvana.desktop");
    const QString svg = QStringLiteral("share/icons/hicolor/scalable/apps/corvana.svg");
    // Installing may rewrite a binary's library search path, so the program is tested for presence
    // and the execute bit, not byte for byte.
    QTest::newRow("program") << "bin/corvana" << "";
    QTest::newRow("manual") << manual << manual;
    QTest::newRow("desktop entry") << desktop << desktop;
    QTest::newRow("metainfo") << MetainfoPath << MetainfoPath;
    QTest::newRow("scalable icon") << svg << svg;
    const QString names = relativeToTree(AppDirs::dataDir()) + QStringLiteral("/spelling/ja_names.dic");
    QTest::newRow("Japanese names") << names << names;
    QTest::newRow("manual page") << "share/man/man1/corvana.1" << "share/man/man1/corvana.1";
}

void TestInstall::everyFileInItsPlace()
{
    QFETCH(QString, path);
    QFETCH(QString, sameAsInBuild);
    QVERIFY(!prefix().isEmpty());
    QFileInfo installed(prefix() + QLatin1Char('/') + path);
    // Debian's packaging compresses manual pages; what they hold must still be what was built.
    const QFileInfo compressed(installed.filePath() + QStringLiteral(".gz"));
    // The .gz form is accepted for manual pages alone, and only where the plain file is absent;
    // elsewhere a compressed file counts as missing.
    const bool isCompressed = path.startsWith(QLatin1String("share/man/")) && !installed.exists() && compressed.isFile();
    if (isCompressed)
        installed = compressed;
    QVERIFY2(installed.isFile(), qPrintable(installed.filePath()));
    QVERIFY(installed.size() > 0);
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(installed.isExecutable());
    if (sameAsInBuild.isEmpty())
        return;
    QByteArray bytes = bytesOf(installed.filePath());
    if (isCompressed) {
        // If gzip is not installed, tool() returns an empty name, run() gives -1 and the next
        // check fails.
        const Run gunzip = run(tool(QStringLiteral("gzip"), "gzip"), {QStringLiteral("-dc"), installed.filePath()});
        QCOMPARE(gunzip.exitCode, 0);
        // The output has passed through a QString, which suits text such as a manual page but not
        // binary data.
        bytes = gunzip.output.toUtf8();
    }
    QCOMPARE(bytes, bytesOf(buildDir() + QLatin1Char('/') + sameAsInBuild));
}

void TestInstall::shippedDataIsInstalledWhole_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("templates") << relativeToTree(AppDirs::templatesDir());
    QTest::newRow("dictionaries") << relativeToTree(AppDirs::dictionariesDir());
}

void TestInstall::shippedDataIsInstalledWhole()
{
    QFETCH(QString, folder);
    QVERIFY(!prefix().isEmpty());
    const QString built = buildDir() + QLatin1Char('/') + folder;
    const QString installed = prefix() + QLatin1Char('/') + folder;
    const QStringList files = filesUnder(built);
    // Without this, an empty build folder would match an empty installed one and the test would
    // pass on nothing.
    QVERIFY2(!files.isEmpty(), qPrintable(built));
    // Equal lists rule out files left behind as well as extra ones; the loop then compares the
    // contents.
    QCOMPARE(filesUnder(installed), files);
    for (const QString &file : files)
        QCOMPARE(bytesOf(installed + QLatin1Char('/') + file), bytesOf(built + QLatin1Char('/') + file));
}

void TestInstall::iconsHaveTheirSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestInstall::iconsHaveTheirSizes()
{
    QFETCH(int, size);
    QVERIFY(!prefix().isEmpty());
    // One arg() call fills both places of %1, so 16 gives 16x16.
    const QString path = prefix() + QStringLiteral("/share/icons/hicolor/%1x%1/apps/corvana.png").arg(size);
    QImageReader reader(path);
    // The format is detected by the reader, and a missing file gives an empty one, so it fails
    // here.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage icon = reader.read();
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // A transparent corner shows that the icon was not drawn on a filled square; an alpha channel
    // alone would not prove it.
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
}

void TestInstall::desktopEntryIsValid()
{
    QVERIFY(!prefix().isEmpty());
    const QString validator = tool(QStringLiteral("desktop-file-validate"), "desktop-file-utils");
    QVERIFY(!validator.isEmpty());
    const QString entry = prefix() + QStringLiteral("/share/applications/corvana.desktop");
    const Run check = run(validator, {entry});
    // The validator may print warnings and still exit with 0, so its output has to be empty too.
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));
    // The desktop hands over the one file chosen; the program claims no file type for itself.
    const QStringList lines = QString::fromUtf8(bytesOf(entry)).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Exec=corvana %f")));
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("MimeType")), qPrintable(line));
}

// validate-tree also checks that the entry, its desktop file and its icon are where a software
// centre looks for them.
void TestInstall::metainfoIsValid()
{
    QVERIFY(!prefix().isEmpty());
    const QString appstream = tool(QStringLiteral("appstreamcli"), "appstream");
    QVERIFY(!appstream.isEmpty());
    // With --no-net the result does not depend on a network connection. Only the exit code
    // decides, and the output is shown on failure.
    const Run file = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                                     prefix() + QLatin1Char('/') + MetainfoPath});
    QVERIFY2(file.exitCode == 0, qPrintable(file.output));
    const Run tree = run(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix()});
    QVERIFY2(tree.exitCode == 0, qPrintable(tree.output));
}

void TestInstall::installedProgramFindsItsFiles()
{
    QVERIFY(!prefix().isEmpty());
    // Must come before the copy is made, as it allows no file in bin but the program.
    QCOMPARE(QDir(prefix() + QStringLiteral("/bin")).entryList(QDir::Files), QStringList{QStringLiteral("corvana")});

    // A system may strip share/doc (Debian allows it): the program must not need anything there.
    QVERIFY(QDir(prefix() + QStringLiteral("/share/doc")).removeRecursively());

    const QString copy = prefix() + QStringLiteral("/bin/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // QFile::copy() keeps the permissions, so the copy can be executed, and it refuses to
    // overwrite an existing file.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Naming the one test keeps the copy from running this test again. The empty working folder
    // makes a lookup relative to the current directory fail.
    const Run probe = run(copy, {QStringLiteral("findsItsFilesBesideItsExecutable")}, elsewhere.path());
    // Removed before the result is checked, so a failed probe does not leave an extra program in
    // bin.
    QFile::remove(copy);
    QVERIFY2(probe.exitCode == 0, qPrintable(probe.output));
}

// The installed program itself, not this test's copy of its code: its libraries and plug-ins load
// and it stays up until it is closed.
void TestInstall::installedProgramStarts()
{
    QVERIFY(!prefix().isEmpty());
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    program.setWorkingDirectory(elsewhere.path());
    program.start(prefix() + QStringLiteral("/bin/corvana"), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // Here false is the good result: the program was still running after three seconds.
    const bool ended = program.waitForFinished(3000);
    const QString output = QString::fromLocal8Bit(program.readAll());
    // Does nothing to a program that has already ended; the wait after it lets the process be gone
    // before its QProcess is destroyed.
    program.kill();
    program.waitForFinished();
    QVERIFY2(!ended, qPrintable(QStringLiteral("exit code %1: %2").arg(program.exitCode()).arg(output)));
}

// The copy placed in the installed tree starts from this main() as well, which takes the name of
// the test to run from the command line.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"
