// The EDICT reader on any file: nothing crashes, and every lookup of an English word or a
// headword the file holds gives what it says: no more entries than asked for, common entries
// first, each English entry with a gloss that holds the word, each Japanese one with the word as
// its headword or reading; a word with an exact gloss has an entry. A reading of a file with
// lines, cancelled before it starts, gives no dictionary. The input: whether the reading is
// cancelled (the first byte's low bit), how many entries an English lookup asks for, then the file.
#include "fuzzinput.h"

#include "platform/edict.h"

#include <algorithm>

#include <QRegularExpression>
#include <QStringList>
#include <QStringDecoder>

namespace {

void commonFirst(const QList<Edict::Entry> &entries)
{
    bool uncommonSeen = false;
    for (const Edict::Entry &entry : entries) {
        FUZZ_CHECK(!(entry.common && uncommonSeen));
        uncommonSeen = uncommonSeen || !entry.common;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const bool cancel = input.byte() & 1;
    const int most = 1 + input.byte() % 8;
    const QByteArray file = input.rest();
    const QString path = onDisk(file);

    const std::atomic<bool> cancelled{cancel};
    const std::unique_ptr<Edict> edict = Edict::read(path, &cancelled);
    if (cancel) {
        // An empty file has nothing to index, and so nothing to stop.
        FUZZ_CHECK(!edict || file.isEmpty());
        return 0;
    }
    if (!edict)
        return 0;
    FUZZ_CHECK(edict->fileSize() == file.size());

    const QString text = QStringDecoder("EUC-JP").decode(file);
    QStringList english{QString(), QStringLiteral("a"), QStringLiteral("to"), QStringLiteral("letter")};
    QStringList japanese{QString(), QStringLiteral("手紙"), QStringLiteral("てがみ")};
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = word.globalMatch(text); it.hasNext() && english.size() < 24;)
        english << it.next().captured();
    for (const QString &line : text.split(u'\n').mid(0, 16)) {
        japanese << line.section(u' ', 0, 0);
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = line.indexOf(u']');
        if (open >= 0 && close > open)
            japanese << line.mid(open + 1, close - open - 1);
    }

    for (const QString &w : english) {
        const QList<Edict::Entry> entries = edict->entriesForEnglish(w, most);
        FUZZ_CHECK(entries.size() <= most);
        commonFirst(entries);
        for (const Edict::Entry &entry : entries) {
            FUZZ_CHECK(std::any_of(entry.glosses.cbegin(), entry.glosses.cend(), [&w](const Edict::Gloss &gloss) {
                return gloss.text.contains(w, Qt::CaseInsensitive);
            }));
        }
        if (edict->hasExactEnglish(w))
            FUZZ_CHECK(!edict->entriesForEnglish(w, 1).isEmpty());
    }
    for (const QString &w : japanese) {
        const QList<Edict::Entry> entries = edict->entriesForJapanese(w);
        commonFirst(entries);
        for (const Edict::Entry &entry : entries)
            FUZZ_CHECK(entry.headword == w || entry.reading == w);
    }
    return 0;
}
