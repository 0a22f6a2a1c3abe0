/*
 * Cuts Japanese text into morphemes with a MeCab tagger and maps each one back to its place in the
 * QString. open() checks the dictionary folder before it makes the tagger, so an object it returns
 * has one that parse() can use. parse() hands MeCab UTF-8, turns the byte offsets of its nodes
 * into UTF-16 positions and lets fromFeature() split each node's feature line into fields.
 */
#include "platform/morphology.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <mecab.h>

#include <vector>

namespace {

// MeCab's parser keeps its state in the tagger; one lookup at a time uses it.
QMutex &taggerLock()
{
    // One lock for all Morphology objects, so parses on different taggers also wait for each
    // other.
    static QMutex lock;
    return lock;
}

// Whether the dictionary's dicrc says its files are UTF-8.
bool isUtf8Dictionary(const QString &folder)
{
    QFile dicrc(QDir(folder).filePath(QStringLiteral("dicrc")));
    if (!dicrc.open(QIODevice::ReadOnly) || !QFileInfo(QDir(folder).filePath(QStringLiteral("sys.dic"))).isFile())
        return false;
    while (!dicrc.atEnd()) {
        const QByteArray line = dicrc.readLine().trimmed();
        if (!line.startsWith("config-charset"))
            continue;
        // The first config-charset line decides: "config-charset = utf-8" becomes UTF-8 and
        // passes, as upper-casing makes the check ignore case.
        const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed().toUpper();
        return value == "UTF-8" || value == "UTF8";
    }
    return false;
}

}

QString Morphology::defaultDictionary()
{
    return QStringLiteral("/var/lib/mecab/dic/ipadic-utf8");
}

std::unique_ptr<Morphology> Morphology::open(const QString &dictionaryFolder)
{
    if (dictionaryFolder.isEmpty() || !isUtf8Dictionary(dictionaryFolder))
        return nullptr;
    // No mecabrc of the system's is read: -r names an empty one, -d the dictionary.
    const QByteArray folder = QFile::encodeName(dictionaryFolder);
    const char *argv[] = {"corvana", "-r", "/dev/null", "-d", folder.constData()};
    std::unique_ptr<Morphology> morphology(new Morphology);
    morphology->m_tagger = mecab_new(5, const_cast<char **>(argv));
    if (!morphology->m_tagger)
        return nullptr;
    return morphology;
}

Morphology::~Morphology()
{
    // Null when mecab_new failed in open(), which then drops the half-made object.
    if (m_tagger)
        mecab_destroy(m_tagger);
}

Morphology::Morpheme Morphology::fromFeature(const QString &surface, int start, const QString &feature)
{
    // value() gives an empty string past the last field, so a short line is accepted:
    // 名詞,一般,*,*,*,*,* leaves reading and conjugation empty and makes the base the surface itself.
    const QStringList fields = feature.split(u',');
    Morpheme morpheme;
    morpheme.start = start;
    morpheme.length = int(surface.size());
    morpheme.surface = surface;
    morpheme.partOfSpeech = fields.value(0);
    morpheme.detail = fields.value(1);
    const QString conjugation = fields.value(4);
    morpheme.conjugation = conjugation == QLatin1String("*") ? QString() : conjugation;
    const QString base = fields.value(6);
    const QString reading = fields.value(7);
    morpheme.reading = reading == QLatin1String("*") ? QString() : reading;
    morpheme.base = base.isEmpty() || base == QLatin1String("*") ? surface : base;
    return morpheme;
}

QList<Morphology::Morpheme> Morphology::parse(const QString &text) const
{
    QList<Morpheme> morphemes;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return morphemes;
    // The UTF-16 position of each byte of the UTF-8 text that starts a character.
    std::vector<int> position(size_t(utf8.size()) + 1, int(text.size()));
    int unit = 0;
    // For "aあ𠮷", bytes 0, 1 and 4 map to 0, 1 and 2, and the end, byte 8, to 4, since a four-byte
    // character takes two UTF-16 units.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const uchar byte = uchar(utf8[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        position[size_t(i)] = unit;
        unit += byte >= 0xF0 ? 2 : 1;
    }
    // Held until the return, because the nodes and their feature strings belong to the tagger and
    // its next parse overwrites them.
    QMutexLocker locker(&taggerLock());
    for (const mecab_node_t *node = mecab_sparse_tonode2(m_tagger, utf8.constData(), size_t(utf8.size())); node;
         node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0)
            continue;
        const qsizetype from = node->surface - utf8.constData();
        const qsizetype to = from + node->length;
        if (from < 0 || to > utf8.size())
            continue;
        const int start = position[size_t(from)];
        const QString surface = text.mid(start, position[size_t(to)] - start);
        morphemes << fromFeature(surface, start, QString::fromUtf8(node->feature));
    }
    return morphemes;
}
