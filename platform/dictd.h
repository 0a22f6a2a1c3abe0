#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// A dictionary in dictd's form, as Debian's dict-freedict-* packages install it: an index of
// "headword<TAB>offset<TAB>length" lines, the numbers in base 64, into a text that is kept
// gzip-compressed (dictzip) or plain. Read for FreeDict's English-Japanese dictionary from
// Wiktionary: each entry a line "headword /pronunciation/ <part of speech>", then its senses,
// each the Japanese words, comma separated and numbered "1." where there are several, over a
// line of English that says what the sense means.
class Dictd
{
public:
    struct Sense {
        QStringList japanese;
        QString gloss;          // may be empty
        QString partOfSpeech;   // of its entry: "n", "v", "adj"...
    };

    // None where either file is missing or cannot be read.
    static std::unique_ptr<Dictd> read(const QString &indexPath, const QString &dataPath);

    // The senses of every entry for the headword (any case), in the dictionary's order.
    QList<Sense> senses(const QString &word) const;
    bool contains(const QString &word) const;

    qint64 memoryUsed() const { return m_text.capacity(); }

private:
    Dictd() = default;
    QByteArray m_text;
    QHash<QString, QList<std::pair<quint32, quint32>>> m_index;
};
