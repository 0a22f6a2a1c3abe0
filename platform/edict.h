#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The EDRDG's EDICT Japanese-English dictionary as Debian's edict package installs it: one entry
// a line in EUC-JP, "見出し [よみ] /(pos) gloss/gloss/.../(P)/", (P) marking the common words.
//
// The file stays in memory as it was read, and two sorted lists of offsets into it index it: one
// by the English words of the glosses, one by headword and reading. A line is decoded only when
// a lookup returns it, so the whole costs about 1.3 times the file's size.
class Edict
{
public:
    // Larger files cannot be indexed with the offsets' 26 bits.
    static constexpr qint64 LargestFile = qint64(1) << 26;

    struct Gloss {
        QString text;
        QStringList partsOfSpeech;  // EDICT's codes as the entry gives them: n, vs, v5r, adj-i...
    };
    struct Entry {
        QString headword;
        QString reading;  // empty where the headword is written in kana
        QList<Gloss> glosses;
        bool common = false;
        bool operator==(const Entry &other) const
        {
            return headword == other.headword && reading == other.reading;
        }
    };

    // Reads and indexes the file; none for a file that is missing, unreadable or too large.
    // Indexing stops, giving none, once `cancelled` is set.
    static std::unique_ptr<Edict> read(const QString &path, const std::atomic<bool> *cancelled = nullptr);

    // The entries whose glosses hold the English word (any case), common entries first, then
    // those with a gloss that is exactly the word or "to <word>", then by where that gloss comes.
    QList<Entry> entriesForEnglish(const QString &word, int most) const;
    // Whether some entry has a gloss that is exactly the word or "to <word>".
    bool hasExactEnglish(const QString &word) const;
    // The entries whose headword or reading is `word`, common entries first.
    QList<Entry> entriesForJapanese(const QString &word) const;

    qint64 fileSize() const { return m_text.size(); }
    qint64 memoryUsed() const;

private:
    Edict() = default;
    std::optional<Entry> entryAt(std::uint32_t offset) const;
    std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
    englishRange(const QString &word) const;

    QByteArray m_text;
    // Each: the rank in the top 6 bits, the offset of the word in the text in the low 26; sorted
    // by the word, then by that number, so a word's best entries come first.
    std::vector<std::uint32_t> m_english;
    // Offsets of headwords and readings, sorted by their bytes.
    std::vector<std::uint32_t> m_japanese;
};

// EDICT's part of speech codes as a Japanese reader names them: "名詞", "する動詞", "形容詞"...
QString partOfSpeechLabel(const QStringList &codes);
