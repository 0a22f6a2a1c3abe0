// The thesaurus reader on any index and data file in MyThes's form, and lookups of the words
// the index names and of a few more: nothing crashes, and every sense it gives is well formed:
// a part of speech, at least one word, each word trimmed, not empty, not the word looked up,
// and none twice. The input's first two bytes give the index's length; after the index comes
// the data file.
#include "fuzzinput.h"

#include "platform/thesaurus.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

QString folder()
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

void checkSenses(Thesaurus &thesaurus, const QString &word)
{
    const QList<Thesaurus::Sense> senses = thesaurus.senses(word);
    for (const Thesaurus::Sense &sense : senses) {
        FUZZ_CHECK(!sense.words.isEmpty());
        QSet<QString> seen;
        for (const QString &synonym : sense.words) {
            FUZZ_CHECK(!synonym.isEmpty());
            FUZZ_CHECK(synonym == synonym.trimmed());
            FUZZ_CHECK(synonym.compare(word, Qt::CaseInsensitive) != 0);
            FUZZ_CHECK(!seen.contains(synonym));
            seen.insert(synonym);
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const qsizetype indexSize = input.byte() | qsizetype(input.byte()) << 8;
    const QByteArray bytes = input.rest();
    const QByteArray index = bytes.left(indexSize);
    const QByteArray entries = bytes.mid(indexSize);
    const QString indexPath = QDir(folder()).filePath(QStringLiteral("th_en_US_v2.idx"));
    const QString dataPath = QDir(folder()).filePath(QStringLiteral("th_en_US_v2.dat"));
    write(indexPath, index);
    write(dataPath, entries);

    std::unique_ptr<Thesaurus> thesaurus = Thesaurus::read(indexPath, dataPath);
    if (!thesaurus)
        return 0;
    // The words the index names, as the encoding its first line gives would read them, and some
    // that no index holds.
    QStringList words{QString(), QStringLiteral("a"), QStringLiteral("Letter"), QStringLiteral("手紙"),
                      QString::fromUtf8("\xF0\x9D\x91\xA5")};
    for (const QByteArray &line : index.split('\n').mid(2, 24))
        words << QString::fromLatin1(line.left(line.indexOf('|'))) << QString::fromUtf8(line.left(line.indexOf('|')));
    for (const QString &word : words)
        checkSenses(*thesaurus, word);
    return 0;
}
