/*
 * Looks up synonyms through the MyThes library, translating between QString and the byte encoding
 * the thesaurus names for itself. The factory opens the files and settles that encoding once; each
 * lookup then encodes the word, has the library find its entries, and decodes and filters them
 * into senses.
 */
#include "platform/thesaurus.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <mythes.hxx>

std::unique_ptr<Thesaurus> Thesaurus::read(const QString &indexPath, const QString &dataPath)
{
    if (!QFileInfo(indexPath).isFile() || !QFileInfo(dataPath).isFile())
        return nullptr;
    std::unique_ptr<Thesaurus> thesaurus(new Thesaurus);
    thesaurus->m_thesaurus = std::make_unique<MyThes>(QFile::encodeName(indexPath).constData(),
                                                      QFile::encodeName(dataPath).constData());
    const char *encoding = thesaurus->m_thesaurus->get_th_encoding();
    thesaurus->m_encoding = encoding ? QByteArray(encoding) : QByteArray("UTF-8");
    // An encoding Qt cannot convert ends here with no thesaurus, so senses() can count on valid
    // converters.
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
    if (encoder.hasError() || bytes.isEmpty())
        return found;
    mentry *meanings = nullptr;
    const int count = m_thesaurus->Lookup(bytes.constData(), int(bytes.size()), &meanings);
    QStringDecoder decoder(m_encoding.constData(), QStringConverter::Flag::Stateless);
    for (int i = 0; i < count; ++i) {
        Sense sense;
        sense.partOfSpeech = decoder.decode(QByteArrayView(meanings[i].defn));
        // The "similar" mark is tested first because it ends in a bracket too: "large (similar
        // term)" is kept as "large", while "small (antonym)" is skipped whole.
        for (int j = 0; j < meanings[i].count; ++j) {
            QString synonym = QString(decoder.decode(QByteArrayView(meanings[i].psyns[j]))).trimmed();
            static const QLatin1String similar(" (similar term)");
            if (synonym.endsWith(similar))
                synonym.chop(similar.size());
            else if (synonym.endsWith(u')'))
                continue;
            if (!synonym.isEmpty() && synonym.compare(word, Qt::CaseInsensitive) != 0 && !sense.words.contains(synonym))
                sense.words << synonym;
        }
        if (!sense.words.isEmpty())
            found << sense;
    }
    // The entries are the library's to free, with the count it returned, and only after their
    // strings are decoded.
    if (count > 0)
        m_thesaurus->CleanUpAfterLookup(&meanings, count);
    return found;
}
