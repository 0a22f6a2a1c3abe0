#include "platform/thesaurus.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <mythes.hxx>

#include <cstdlib>

namespace {

// MyThes takes the counts its files give and allocates for them before it reads what they count:
// an index whose count is far past its lines, or an entry whose count of meanings is, takes
// gigabytes. The most meanings an entry of Debian's English thesaurus has is under a hundred.
constexpr int MostMeanings = 1000;

// The number after the first "|" of a line, read as MyThes reads it.
int countAfterBar(const QByteArray &line)
{
    const qsizetype bar = line.indexOf('|');
    return bar < 0 ? 0 : std::atoi(line.constData() + bar + 1);
}

}

std::unique_ptr<Thesaurus> Thesaurus::read(const QString &indexPath, const QString &dataPath)
{
    if (!QFileInfo(indexPath).isFile() || !QFileInfo(dataPath).isFile())
        return nullptr;
    std::unique_ptr<Thesaurus> thesaurus(new Thesaurus);
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return nullptr;
    thesaurus->m_index = index.readAll();
    thesaurus->m_dataPath = dataPath;
    // The second line counts the entries, one a line after it.
    const QList<QByteArray> head = thesaurus->m_index.left(256).split('\n');
    const int entries = head.size() > 1 ? std::atoi(head[1].constData()) : 0;
    if (entries < 0 || entries > thesaurus->m_index.count('\n'))
        return nullptr;
    thesaurus->m_thesaurus = std::make_unique<MyThes>(QFile::encodeName(indexPath).constData(),
                                                      QFile::encodeName(dataPath).constData());
    const char *encoding = thesaurus->m_thesaurus->get_th_encoding();
    thesaurus->m_encoding = encoding ? QByteArray(encoding) : QByteArray("UTF-8");
    if (!QStringDecoder(thesaurus->m_encoding.constData()).isValid())
        return nullptr;
    return thesaurus;
}

Thesaurus::~Thesaurus() = default;

QList<Thesaurus::Sense> Thesaurus::senses(const QString &word)
{
    QList<Sense> found;
    QStringEncoder encoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(word);
    // MyThes reads the word as a C string.
    if (encoder.hasError() || bytes.isEmpty() || bytes.contains('\0') || !entriesAreWhole(bytes))
        return found;
    mentry *meanings = nullptr;
    const int count = m_thesaurus->Lookup(bytes.constData(), int(bytes.size()), &meanings);
    QStringDecoder decoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    for (int i = 0; i < count; ++i) {
        Sense sense;
        sense.partOfSpeech = decoder.decode(QByteArrayView(meanings[i].defn));
        for (int j = 0; j < meanings[i].count; ++j) {
            QString synonym = QString(decoder.decode(QByteArrayView(meanings[i].psyns[j]))).trimmed();
            static const QLatin1String similar(" (similar term)");
            if (synonym.endsWith(similar))
                synonym = synonym.chopped(similar.size()).trimmed();
            else if (synonym.endsWith(u')'))
                continue;
            if (!synonym.isEmpty() && synonym.compare(word, Qt::CaseInsensitive) != 0 && !sense.words.contains(synonym))
                sense.words << synonym;
        }
        if (!sense.words.isEmpty())
            found << sense;
    }
    if (count > 0)
        m_thesaurus->CleanUpAfterLookup(&meanings, count);
    return found;
}

// Each entry the index gives for the word has at most MostMeanings meanings and a line for each.
bool Thesaurus::entriesAreWhole(const QByteArray &word) const
{
    QFile data(m_dataPath);
    if (!data.open(QIODevice::ReadOnly))
        return false;
    const QByteArray key = '\n' + word + '|';
    for (qsizetype at = m_index.indexOf(key); at >= 0; at = m_index.indexOf(key, at + 1)) {
        const qsizetype end = m_index.indexOf('\n', at + 1);
        const QByteArray line = m_index.mid(at + 1, end < 0 ? -1 : end - at - 1);
        const long offset = std::atol(line.constData() + word.size() + 1);
        if (offset < 0 || !data.seek(offset))
            return false;
        const int meanings = countAfterBar(data.readLine());
        if (meanings < 0 || meanings > MostMeanings)
            return false;
        for (int i = 0; i < meanings; ++i) {
            if (data.atEnd())
                return false;
            data.readLine();
        }
    }
    return true;
}
