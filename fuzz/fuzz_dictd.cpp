// The dictd reader on any index and data file (plain, or what may be gzip): nothing crashes, and
// the senses of every headword the index names are well formed: each Japanese word trimmed and
// not empty, each gloss trimmed, and none for a word the dictionary does not contain. The input:
// the index's length (two bytes), the index, then the data file.
#include "fuzzinput.h"

#include "platform/dictd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString inFolder(const QString &name)
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    return QDir(folder.path()).filePath(name);
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const qsizetype indexSize = input.byte() | qsizetype(input.byte()) << 8;
    const QByteArray bytes = input.rest();
    const QByteArray index = bytes.left(indexSize);
    const QString indexPath = inFolder(QStringLiteral("eng-jpn.index"));
    const QString dataPath = inFolder(QStringLiteral("eng-jpn.dict.dz"));
    write(indexPath, index);
    write(dataPath, bytes.mid(indexSize));

    const std::unique_ptr<Dictd> dictd = Dictd::read(indexPath, dataPath);
    if (!dictd)
        return 0;
    QStringList words{QString(), QStringLiteral("letter"), QStringLiteral("00databaseinfo")};
    for (const QByteArray &line : index.split('\n').mid(0, 24))
        words << QString::fromUtf8(line.left(line.indexOf('\t')));
    for (const QString &word : words) {
        const QList<Dictd::Sense> senses = dictd->senses(word);
        if (!dictd->contains(word))
            FUZZ_CHECK(senses.isEmpty());
        for (const Dictd::Sense &sense : senses) {
            FUZZ_CHECK(sense.gloss == sense.gloss.trimmed());
            for (const QString &japanese : sense.japanese) {
                FUZZ_CHECK(!japanese.isEmpty());
                FUZZ_CHECK(japanese == japanese.trimmed());
            }
        }
    }
    return 0;
}
