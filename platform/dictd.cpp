/*
 * Loads a dictd dictionary, an index file and a data file, into memory and looks words up in it.
 * read() unpacks the whole text and maps each lower-cased headword to the places of its entries
 * there. contains() and senses() lower-case the word they are given in the same way, so case does
 * not matter. Entries are parsed only when senses() asks for them, and it relies on read() having
 * kept only places that lie within the text.
 */
#include "platform/dictd.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

namespace {

// dictd's numbers: base 64 with the digits A-Z a-z 0-9 + /.
bool decodeNumber(QByteArrayView digits, quint32 &value)
{
    // Six digits of six bits make at most 36 bits, so the sum cannot overflow here and a number
    // too large for 32 bits is still seen below.
    quint64 number = 0;
    if (digits.isEmpty() || digits.size() > 6)
        return false;
    for (char c : digits) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            return false;
        // The most significant digit comes first: "Bk" is 1 * 64 + 36 = 100.
        number = number * 64 + quint64(digit);
    }
    // "D/////" is the largest number that passes, 4294967295; "EAAAAA", one more, is refused.
    if (number > 0xFFFFFFFFu)
        return false;
    value = quint32(number);
    return true;
}

// The whole of a gzip file (a dictzip file is one, with an index in its header that plain
// reading passes over); a text not gzip-compressed is taken as it is.
bool inflated(const QByteArray &bytes, QByteArray &text)
{
    // A gzip file starts with these two bytes.
    if (bytes.size() < 2 || uchar(bytes[0]) != 0x1f || uchar(bytes[1]) != 0x8b) {
        text = bytes;
        return true;
    }
    // Zeroed, so that zlib uses its own default memory functions.
    z_stream stream{};
    // Adding 16 to the window size tells zlib to expect a gzip header and trailer rather than its
    // own format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    // Only a first guess at the unpacked size; the loop doubles it whenever the buffer is full.
    text.resize(bytes.size() * 3);
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out == uLong(text.size()))
            text.resize(text.size() * 2);
        // Worked out anew on each pass, since resizing may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(text.data() + stream.total_out);
        stream.avail_out = uInt(text.size() - qsizetype(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
    }
    text.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    // Data cut short ends the loop with an error code instead of the end mark, so half a text is
    // never passed off as a whole one.
    if (result != Z_STREAM_END)
        return false;
    text.squeeze();
    return true;
}

}

// Returns null when either file cannot be opened or the data cannot be unpacked. A malformed index
// line is merely skipped, and the rest of the dictionary stays usable.
std::unique_ptr<Dictd> Dictd::read(const QString &indexPath, const QString &dataPath)
{
    QFile indexFile(indexPath);
    QFile dataFile(dataPath);
    if (!indexFile.open(QIODevice::ReadOnly) || !dataFile.open(QIODevice::ReadOnly))
        return nullptr;
    std::unique_ptr<Dictd> dictd(new Dictd);
    if (!inflated(dataFile.readAll(), dictd->m_text))
        return nullptr;
    const QByteArray index = indexFile.readAll();
    for (const QByteArray &line : index.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        const qsizetype secondTab = tab < 0 ? -1 : line.indexOf('\t', tab + 1);
        quint32 offset = 0, length = 0;
        // The missing-tab test must come first, as the slices need both tabs; it also drops the
        // empty piece after the last newline. The end of the entry is summed in 64 bits, so that a
        // large offset cannot wrap round and pass the check.
        if (secondTab < 0 || !decodeNumber(line.sliced(tab + 1, secondTab - tab - 1), offset)
            || !decodeNumber(line.sliced(secondTab + 1).trimmed(), length)
            || quint64(offset) + length > quint64(dictd->m_text.size()))
            continue;
        const QString headword = QString::fromUtf8(line.first(tab)).toLower();
        // dictd's own entries about the database.
        if (headword.startsWith(QLatin1String("00database")))
            continue;
        // A headword on several lines, or in several spellings by case, gathers all its entries in
        // index order.
        dictd->m_index[headword].append({offset, length});
    }
    return dictd;
}

// A word can be found here and still have no senses, when its entry holds nothing below the
// headword line.
bool Dictd::contains(const QString &word) const
{
    return m_index.contains(word.toLower());
}

QList<Dictd::Sense> Dictd::senses(const QString &word) const
{
    QList<Sense> found;
    for (const auto &[offset, length] : m_index.value(word.toLower())) {
        const QStringList lines = QString::fromUtf8(m_text.constData() + offset, length).split(u'\n');
        if (lines.isEmpty())
            continue;
        QString partOfSpeech;
        const qsizetype open = lines[0].lastIndexOf(u'<');
        // The part of speech closes the headword line in angle brackets: "run <v>" gives "v".
        // Without them it stays empty.
        if (open >= 0 && lines[0].endsWith(u'>'))
            partOfSpeech = lines[0].mid(open + 1, lines[0].size() - open - 2);
        // Kept apart for each entry, so that the first line of the next entry starts a new sense
        // instead of joining the previous entry's last one.
        QList<Sense> entry;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            // "2. 頂く, 受ける" starts a sense; so does the first line of an entry of one sense.
            qsizetype digits = 0;
            while (digits < line.size() && line[digits].isDigit())
                ++digits;
            // A sense number alone on its line, as some entries have, starts nothing.
            if (digits > 0 && digits + 1 == line.size() && line.back() == u'.')
                continue;
            // For "2. 頂く, 受ける" digits is 1 and the words are read from position 3. A line that
            // merely begins with a number, with no full stop and space after it, does not count as
            // numbered.
            const bool startsSense = digits > 0 && line.mid(digits, 2) == QLatin1String(". ");
            if (startsSense || entry.isEmpty()) {
                Sense sense;
                sense.partOfSpeech = partOfSpeech;
                for (const QString &japanese : line.mid(startsSense ? digits + 2 : 0).split(u',')) {
                    QString trimmed = japanese.trimmed();
                    // "契約 2.": the number of a sense that lost its words.
                    static const QRegularExpression strayNumber(QStringLiteral("\\s+\\d+\\.$"));
                    trimmed.remove(strayNumber);
                    if (!trimmed.isEmpty())
                        sense.japanese << trimmed;
                }
                entry << sense;
            } else {
                // Any other line belongs to the latest sense, which exists because an empty entry
                // takes the branch above; several such lines are joined with spaces.
                QString &gloss = entry.last().gloss;
                gloss += (gloss.isEmpty() ? QString() : QStringLiteral(" ")) + line;
            }
        }
        found += entry;
    }
    return found;
}
