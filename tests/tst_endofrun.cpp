#include "document/wordlookup.h"
#include "platform/edict.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// What the end of the run does to dictionaries still being read. A program of its own, as the
// end of the run lasts for the rest of the process.
class TestEndOfRun : public QObject
{
    Q_OBJECT

private slots:
    void lookupReadStopsWhenTheRunEnds();
};

// Reading Debian's EDICT takes a second or more; a user who closes the window sooner does not
// wait for it.
void TestEndOfRun::lookupReadStopsWhenTheRunEnds()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString edict = folder.filePath(QStringLiteral("edict"));
    const QByteArray entry =
        QStringEncoder("EUC-JP").encode(QStringLiteral("受け取る [うけとる] /(v5r,vt) to receive/to get/(P)/\n"));
    writeFileBytes(edict, entry.repeated(300000));
    QVERIFY(Edict::read(edict));

    LookupDictionaries::Paths paths;
    paths.edict = edict;
    QFuture<LookupDictionaries::Shared> read = LookupDictionaries::load(paths);
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    read.waitForFinished();
    QCOMPARE(read.resultCount(), 1);
    QVERIFY(!read.result()->edict);
}

QTEST_GUILESS_MAIN(TestEndOfRun)
#include "tst_endofrun.moc"
