/*
 * Loads a Japanese-English dictionary into memory, indexes it without decoding it, and answers
 * lookups in both directions. Reading makes one pass over the lines, collecting packed 32-bit
 * numbers for gloss words and plain offsets for headwords and readings, then sorts both lists by
 * the text they point at. A lookup finds its run of matches by binary search and decodes just the
 * lines it needs. Sorting and searching must share one term comparison, and the text must stay
 * unchanged after indexing, or the searches miss.
 */
#include "platform/edict.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr int OffsetBits = 26;
constexpr std::uint32_t OffsetMask = (std::uint32_t(1) << OffsetBits) - 1;
// The rank's six bits: 32 for not common, 16 for not exact, and 0 to 15 for the gloss's position.
// Lower is better, so a common entry with an inexact first gloss (16) comes before an uncommon one
// with an exact first gloss (32).
constexpr std::uint32_t NotCommon = 32;
constexpr std::uint32_t NotExact = 16;
// Later glosses share this position, as a greater number would run into the NotExact bit.
constexpr int LastGlossRank = 15;

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWordByte(char c)
{
    // The apostrophe keeps "one's" whole; a hyphen is no word byte, so "well-known" is indexed as
    // two words.
    return isAsciiLetter(c) || c == '\'';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Words too common in glosses to tell entries apart.
bool isStopWord(const char *word, int length)
{
    if (length > 6)
        return false;
    static const char *const stopWords[] = {"a", "an", "the", "to", "of", "and", "or", "in", "on", "at",
                                            "by", "for", "be", "is", "as", "with", "etc", "one's", "e", "g"};
    for (const char *stop : stopWords) {
        // The word is not null-terminated, so the lengths must agree before its bytes are
        // compared.
        if (int(std::strlen(stop)) != length)
            continue;
        int i = 0;
        while (i < length && lower(word[i]) == stop[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

// A headword ends at the space before the reading or the glosses, a reading at its bracket.
bool endsKey(char c)
{
    // These are ASCII bytes, while the bytes of a multi-byte EUC-JP character all have the high
    // bit set, so no key is cut inside a character.
    return c == ' ' || c == ']' || c == '\n' || c == '/';
}

bool endsWord(char c)
{
    return !isWordByte(c);
}

// Orders two terms of the text, or a term and a query, each running up to its end or to the first
// byte Ends stops at: English words without regard to case, Japanese keys by their bytes.
template <bool (*Ends)(char)>
int compareTerms(const char *a, const char *aEnd, const char *b, const char *bEnd)
{
    constexpr bool foldCase = Ends == endsWord;
    for (;; ++a, ++b) {
        const bool aStops = a >= aEnd || Ends(*a);
        const bool bStops = b >= bEnd || Ends(*b);
        // A term that ends first sorts before a longer one it begins: "test" before "tests".
        if (aStops || bStops)
            return aStops == bStops ? 0 : (aStops ? -1 : 1);
        // Compared unsigned, to agree with the packed numbers in sortByTerm(); signed bytes would
        // put EUC-JP characters before ASCII.
        const uchar ca = uchar(foldCase ? lower(*a) : *a), cb = uchar(foldCase ? lower(*b) : *b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

const QSet<QString> &partOfSpeechCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> all;
        for (const char *code : {"n", "n-adv", "n-t", "n-pr", "n-suf", "n-pref", "pn", "vs", "vs-s", "vs-i", "vs-c",
                                 "v1", "v1-s", "vk", "vz", "vn", "vr", "vi", "vt", "iv", "adj-i", "adj-ix", "adj-na",
                                 "adj-no", "adj-pn", "adj-t", "adj-f", "adj-kari", "adj-ku", "adj-shiku", "adj-nari",
                                 "adv", "adv-to", "aux", "aux-v", "aux-adj", "conj", "ctr", "exp", "int", "pref",
                                 "suf", "prt", "num", "cop-da", "unc"})
            all.insert(QLatin1String(code));
        return all;
    }();
    return codes;
}

bool isPartOfSpeechCode(const QString &code)
{
    // The v5, v2 and v4 classes come with many endings, such as "v5r", and are known by their
    // prefix alone.
    return partOfSpeechCodes().contains(code) || code.startsWith(QLatin1String("v5"))
        || code.startsWith(QLatin1String("v2")) || code.startsWith(QLatin1String("v4"));
}

// Takes the leading "(...)" and "{...}" notes off a gloss; the parts of speech among them replace
// `partsOfSpeech`, which otherwise carry over from the gloss before.
QString takeNotes(QStringView gloss, QStringList &partsOfSpeech)
{
    // Each turn removes one note: "(n,vs) (1) test" sets the codes to n and vs, drops "(1)", which
    // is no code, and leaves "test". An unclosed bracket ends the loop and stays in the text.
    for (;;) {
        gloss = gloss.trimmed();
        if (gloss.isEmpty() || (gloss[0] != u'(' && gloss[0] != u'{'))
            break;
        const qsizetype close = gloss.indexOf(gloss[0] == u'(' ? u')' : u'}');
        if (close < 0)
            break;
        if (gloss[0] == u'(') {
            const QStringList codes = gloss.mid(1, close - 1).toString().split(u',');
            // One unknown item among the comma-separated ones makes the note an ordinary remark:
            // it is dropped and the earlier codes stand.
            if (std::all_of(codes.begin(), codes.end(), isPartOfSpeechCode))
                partsOfSpeech = codes;
        }
        gloss = gloss.mid(close + 1);
    }
    return gloss.toString();
}

// Sorts offsets into the text by the term at each, then by the offset's whole number. Comparing
// terms in the 19 MB text misses the cache at every step; each is compared first by its first
// twelve bytes, packed in numbers beside it, and only longer terms that share those are compared
// in the text.
template <bool (*Ends)(char)>
void sortByTerm(std::vector<std::uint32_t> &index, const char *text, const char *end, std::uint32_t offsetMask)
{
    constexpr bool foldCase = Ends == endsWord;
    struct Keyed {
        std::uint64_t high;  // the term's first twelve bytes, zeros past its end
        std::uint32_t low;
        std::uint32_t value;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(index.size());
    for (const std::uint32_t value : index) {
        // The mask strips the rank from an English number; for Japanese keys it is all ones and
        // changes nothing.
        const char *term = text + (value & offsetMask);
        std::uint64_t high = 0;
        std::uint32_t low = 0;
        bool stopped = false;
        for (int i = 0; i < 12; ++i) {
            // Once the term has ended the flag stays set, so bytes of the next word cannot enter
            // the key and nothing is read beyond the text.
            stopped = stopped || term + i >= end || Ends(term[i]);
            const std::uint32_t byte = stopped ? 0 : uchar(foldCase ? lower(term[i]) : term[i]);
            // The first byte ends up highest, so comparing the numbers compares the terms byte by
            // byte, and the zeros put a shorter term first.
            if (i < 8)
                high = (high << 8) | byte;
            else
                low = (low << 8) | byte;
        }
        keyed.push_back({high, low, value});
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // A term shorter than twelve bytes ends in the key: the two are the same term.
        if ((a.low & 0xFF) != 0) {
            // The low parts are equal here, so a last byte other than zero means that both terms
            // have at least twelve bytes and may differ further on.
            const int order = compareTerms<Ends>(text + (a.value & offsetMask), end, text + (b.value & offsetMask), end);
            if (order != 0)
                return order < 0;
        }
        // An English value leads with the rank, so a word's best entries come first, and those of
        // equal rank in file order.
        return a.value < b.value;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        index[i] = keyed[i].value;
}

// A word found in one line's glosses: where its best occurrence starts in the text, and the rank
// of that occurrence.
struct EntryWord {
    const char *at;
    std::uint32_t rank;
};

// The indexing of one line's glosses: the text between " /" and the last '/'.
void indexGlosses(const char *text, const char *from, const char *to, bool common,
                  std::vector<EntryWord> &words, std::vector<std::uint32_t> &index)
{
    // The caller's vector is reused to save allocations; its contents matter for one line only.
    words.clear();
    int glossNumber = 0;
    const char *gloss = from;
    while (gloss < to) {
        const char *glossEnd = static_cast<const char *>(std::memchr(gloss, '/', size_t(to - gloss)));
        if (!glossEnd)
            glossEnd = to;
        // The common mark is not a gloss and takes no position.
        if (glossEnd - gloss == 3 && std::memcmp(gloss, "(P)", 3) == 0) {
            gloss = glossEnd + 1;
            continue;
        }
        const std::uint32_t position = std::uint32_t(std::min(glossNumber, LastGlossRank));

        // The gloss without its notes in front and its explanations behind: is it one word, or
        // "to" and one word?
        const char *plain = gloss;
        for (;;) {
            while (plain < glossEnd && *plain == ' ')
                ++plain;
            if (plain < glossEnd && (*plain == '(' || *plain == '{')) {
                const char *close = static_cast<const char *>(
                    std::memchr(plain, *plain == '(' ? ')' : '}', size_t(glossEnd - plain)));
                if (!close)
                    break;
                plain = close + 1;
                continue;
            }
            break;
        }
        // Cuts the gloss at the next bracket and trims the spaces before it: "(v5r) to run (fast)"
        // is now "to run", and taking off "to " leaves "run".
        const char *plainEnd = glossEnd;
        const char *paren = static_cast<const char *>(std::memchr(plain, '(', size_t(glossEnd - plain)));
        if (paren)
            plainEnd = paren;
        while (plainEnd > plain && plainEnd[-1] == ' ')
            --plainEnd;
        if (plainEnd - plain > 3 && std::memcmp(plain, "to ", 3) == 0)
            plain += 3;
        // Points at the gloss's sole word, or stays null. The scan below knows the exact word by
        // this address, so it must point into the same text.
        const char *exactWord = nullptr;
        if (plain < plainEnd && isAsciiLetter(*plain)) {
            const char *p = plain;
            while (p < plainEnd && isWordByte(*p))
                ++p;
            if (p == plainEnd)
                exactWord = plain;
        }

        // Words inside brackets are not indexed. The depth starts anew with each gloss and never
        // falls below zero, so a stray bracket cannot hide words of other glosses.
        int depth = 0;
        for (const char *p = gloss; p < glossEnd;) {
            if (*p == '(' || *p == '{') {
                ++depth;
                ++p;
                continue;
            }
            if (*p == ')' || *p == '}') {
                depth = std::max(0, depth - 1);
                ++p;
                continue;
            }
            if (!isAsciiLetter(*p) || (p > gloss && isWordByte(p[-1]))) {
                ++p;
                continue;
            }
            const char *end = p;
            while (end < glossEnd && isWordByte(*end))
                ++end;
            if (depth == 0 && !isStopWord(p, int(end - p))) {
                // In an uncommon entry, a first gloss "test run" gives "test" the rank 32 + 16 + 0
                // = 48, and a second gloss "test" gives it 32 + 0 + 1 = 33.
                const std::uint32_t rank = (common ? 0 : NotCommon) | (p == exactWord ? 0 : NotExact) | position;
                // A word is kept once per line, at its lowest rank, so that a lookup does not meet
                // the same line twice. In the example above 33 replaces 48.
                auto known = std::find_if(words.begin(), words.end(), [&](const EntryWord &word) {
                    return compareTerms<endsWord>(word.at, end, p, end) == 0;
                });
                if (known == words.end())
                    words.push_back({p, rank});
                else if (rank < known->rank)
                    *known = {p, rank};
            }
            p = end;
        }
        ++glossNumber;
        gloss = glossEnd + 1;
    }
    // The rank is at most 63 and the offset below 2^26, so the two share 32 bits without
    // overlapping.
    for (const EntryWord &word : words)
        index.push_back((word.rank << OffsetBits) | std::uint32_t(word.at - text));
}

}

std::unique_ptr<Edict> Edict::read(const QString &path, const std::atomic<bool> *cancelled)
{
    QFile file(path);
    // A file of exactly the limit is refused too, which keeps every offset within 26 bits.
    if (!file.open(QIODevice::ReadOnly) || file.size() >= LargestFile)
        return nullptr;
    std::unique_ptr<Edict> edict(new Edict);
    // Read to the byte, as readAll() would leave room for a file twice the size.
    edict->m_text = QByteArray(file.size(), Qt::Uninitialized);
    if (file.read(edict->m_text.data(), file.size()) != file.size())
        return nullptr;
    const char *text = edict->m_text.constData();
    const char *const end = text + edict->m_text.size();

    std::vector<EntryWord> words;
    int lineNumber = 0;
    for (const char *line = text; line < end; ++lineNumber) {
        // The flag is polled at the first line and then every 4096 lines. Relaxed order is enough,
        // as no other data depends on the flag.
        if (cancelled && (lineNumber & 0xFFF) == 0 && cancelled->load(std::memory_order_relaxed))
            return nullptr;
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        // Taken before a carriage return is trimmed, so that it points past the newline. After a
        // last line without a newline it lies beyond the end, and the loop stops.
        const char *next = lineEnd + 1;
        if (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        // A line not of the form "heading /.../" is left out, and so is the file's own first line,
        // which says what the file is in the form of an entry.
        const char *glosses = nullptr;
        for (const char *p = line; p + 1 < lineEnd; ++p) {
            if (p[0] == ' ' && p[1] == '/') {
                glosses = p + 2;
                break;
            }
        }
        // A line is passed over if it has no " /", nothing before it, or no slash at its end.
        if (!glosses || glosses == line + 2 || lineEnd[-1] != '/' || glosses > lineEnd
            || (lineNumber == 0 && std::strstr(std::string(line, lineEnd).c_str(), "/EDICT"))) {
            line = next;
            continue;
        }
        // The headword opens the line, so the line's offset is its key. A reading in brackets gets
        // a second key, so that the entry is found by either.
        edict->m_japanese.push_back(std::uint32_t(line - text));
        const char *bracket = static_cast<const char *>(std::memchr(line, '[', size_t(glosses - line)));
        if (bracket && bracket > line && bracket[-1] == ' ')
            edict->m_japanese.push_back(std::uint32_t(bracket + 1 - text));
        // Only a "(P)" that closes the line counts for the rank; the length test keeps the
        // comparison within the glosses.
        const bool common = lineEnd - glosses >= 4 && std::memcmp(lineEnd - 4, "(P)/", 4) == 0;
        indexGlosses(text, glosses, lineEnd - 1, common, words, edict->m_english);
        line = next;
    }

    // English numbers carry a rank above the offset and Japanese ones are bare offsets, hence the
    // two masks.
    sortByTerm<endsWord>(edict->m_english, text, end, OffsetMask);
    sortByTerm<endsKey>(edict->m_japanese, text, end, ~std::uint32_t(0));
    edict->m_english.shrink_to_fit();
    edict->m_japanese.shrink_to_fit();
    // The first conversion from EUC-JP loads the converter's tables, a tenth of a second that
    // would otherwise fall on the first menu.
    QStringDecoder("EUC-JP").decode(QByteArrayView("\xa4\xa2"));
    return edict;
}

qint64 Edict::memoryUsed() const
{
    return m_text.capacity() + qint64((m_english.capacity() + m_japanese.capacity()) * sizeof(std::uint32_t))
        + qint64(sizeof(Edict));
}

std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
Edict::englishRange(const QString &word) const
{
    // The query is brought to the form of the indexed words: a curly apostrophe becomes a plain
    // one and capitals become small. A character that no indexed word can hold, such as a space, a
    // hyphen or an accented letter, gives an empty range at once.
    QByteArray query;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (u == u'\u2019')
            query += '\'';
        else if (u < 0x80 && isWordByte(char(u)))
            query += lower(char(u));
        else
            return {m_english.end(), m_english.end()};
    }
    if (query.isEmpty())
        return {m_english.end(), m_english.end()};
    const char *text = m_text.constData();
    const char *end = text + m_text.size();
    const auto order = [&](std::uint32_t at) {
        return compareTerms<endsWord>(text + (at & OffsetMask), end, query.cbegin(), query.cend());
    };
    // The list is sorted by this same comparison, so the matches lie together: the first search
    // finds where they begin, the second where they end.
    const auto first = std::partition_point(m_english.begin(), m_english.end(), [&](std::uint32_t at) { return order(at) < 0; });
    const auto last = std::partition_point(first, m_english.end(), [&](std::uint32_t at) { return order(at) == 0; });
    return {first, last};
}

QList<Edict::Entry> Edict::entriesForEnglish(const QString &word, int most) const
{
    QList<Entry> entries;
    const auto [first, last] = englishRange(word);
    // The range runs from the best rank to the worst, so stopping at the limit keeps the best.
    // Lines that give no entry do not count towards it.
    for (auto at = first; at != last && entries.size() < most; ++at) {
        if (std::optional<Entry> entry = entryAt(*at & OffsetMask))
            entries << *entry;
    }
    return entries;
}

bool Edict::hasExactEnglish(const QString &word) const
{
    const auto [first, last] = englishRange(word);
    // The first match alone does not settle it: a common inexact entry, ranked 16 to 31, sorts
    // before an uncommon exact one, ranked 32 to 47.
    return std::any_of(first, last, [](std::uint32_t at) { return !((at >> OffsetBits) & NotExact); });
}

QList<Edict::Entry> Edict::entriesForJapanese(const QString &word) const
{
    QList<Entry> entries;
    QStringEncoder encoder("EUC-JP", QStringConverter::Flag::Stateless);
    const QByteArray query = encoder.encode(word);
    // A word with a character that EUC-JP lacks cannot be in the file.
    if (encoder.hasError() || query.isEmpty())
        return entries;
    const char *text = m_text.constData();
    const char *end = text + m_text.size();
    const auto order = [&](std::uint32_t key) {
        return compareTerms<endsKey>(text + key, end, query.cbegin(), query.cend());
    };
    auto at = std::partition_point(m_japanese.begin(), m_japanese.end(), [&](std::uint32_t key) { return order(key) < 0; });
    for (; at != m_japanese.end() && order(*at) == 0; ++at) {
        std::optional<Entry> entry = entryAt(*at);
        // A line is met twice where its headword equals its reading, and two lines may share both.
        // Entries compare by those two fields alone, so the first one met is kept, whatever the
        // glosses.
        if (entry && !entries.contains(*entry))
            entries << *entry;
    }
    // The sort is stable, so file order holds among the common entries and among the rest.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.common && !b.common; });
    return entries;
}

// The entry of the line holding `offset`; none for a line that is not EUC-JP.
std::optional<Edict::Entry> Edict::entryAt(std::uint32_t offset) const
{
    const char *text = m_text.constData();
    const char *line = text + offset;
    // The offset may point at a headword, a reading or a word deep in the glosses, so the line's
    // start is found by walking back.
    while (line > text && line[-1] != '\n')
        --line;
    const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(text + m_text.size() - line)));
    if (!lineEnd)
        lineEnd = text + m_text.size();
    if (lineEnd > line && lineEnd[-1] == '\r')
        --lineEnd;
    QStringDecoder decoder("EUC-JP", QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInvalidToNull);
    const QString decoded = decoder.decode(QByteArrayView(line, lineEnd - line));
    // Any one of these signs of invalid bytes rejects the whole line, so that no garbled entry is
    // returned.
    if (decoder.hasError() || decoded.contains(QChar(0)) || decoded.contains(QChar::ReplacementCharacter))
        return std::nullopt;

    const qsizetype glossesAt = decoded.indexOf(QLatin1String(" /"));
    if (glossesAt <= 0)
        return std::nullopt;
    Entry entry;
    const QStringView heading = QStringView(decoded).left(glossesAt);
    const qsizetype bracket = heading.indexOf(QLatin1String(" ["));
    // For "辞書 [じしょ]" the heading has 8 characters and the bracket is at 2, so the reading is the 8
    // - 2 - 3 = 3 characters from 4 on.
    if (bracket > 0 && heading.endsWith(u']')) {
        entry.headword = heading.left(bracket).toString();
        entry.reading = heading.mid(bracket + 2, heading.size() - bracket - 3).toString();
    } else {
        entry.headword = heading.toString();
    }
    // Kept outside the loop so that codes carry over: in "/(n) test/trial/" both glosses get n.
    QStringList partsOfSpeech;
    for (const QString &field : QStringView(decoded).mid(glossesAt + 2).toString().split(u'/', Qt::SkipEmptyParts)) {
        if (field == QLatin1String("(P)")) {
            entry.common = true;
            continue;
        }
        const QString text = takeNotes(field, partsOfSpeech);
        // A field of notes alone adds no gloss, though its codes still hold for the fields after
        // it.
        if (!text.isEmpty())
            entry.glosses << Gloss{text, partsOfSpeech};
    }
    if (entry.glosses.isEmpty())
        return std::nullopt;
    return entry;
}

QString partOfSpeechLabel(const QStringList &codes)
{
    QStringList labels;
    // The order of the tests matters: "vs" must come before the prefix "v", and "adj-na" and
    // "adj-pn" before "adj", or the general label would win. "vi", "vt" and unknown codes get no
    // label.
    for (const QString &code : codes) {
        QString label;
        if (code == QLatin1String("pn"))
            label = QStringLiteral("代名詞");
        else if (code == QLatin1String("n") || code.startsWith(QLatin1String("n-")))
            label = QStringLiteral("名詞");
        else if (code.startsWith(QLatin1String("vs")))
            label = QStringLiteral("する動詞");
        else if (code.startsWith(QLatin1String("v")) && code != QLatin1String("vi") && code != QLatin1String("vt"))
            label = QStringLiteral("動詞");
        else if (code == QLatin1String("adj-na"))
            label = QStringLiteral("形容動詞");
        else if (code == QLatin1String("adj-pn"))
            label = QStringLiteral("連体詞");
        else if (code.startsWith(QLatin1String("adj")))
            label = QStringLiteral("形容詞");
        else if (code.startsWith(QLatin1String("adv")))
            label = QStringLiteral("副詞");
        else if (code == QLatin1String("exp"))
            label = QStringLiteral("表現");
        else if (code == QLatin1String("int"))
            label = QStringLiteral("感動詞");
        else if (code == QLatin1String("conj"))
            label = QStringLiteral("接続詞");
        else if (code == QLatin1String("pref"))
            label = QStringLiteral("接頭辞");
        else if (code == QLatin1String("suf"))
            label = QStringLiteral("接尾辞");
        else if (code == QLatin1String("ctr"))
            label = QStringLiteral("助数詞");
        else if (code == QLatin1String("prt"))
            label = QStringLiteral("助詞");
        else if (code.startsWith(QLatin1String("aux")) || code == QLatin1String("cop-da"))
            label = QStringLiteral("助動詞");
        else if (code == QLatin1String("num"))
            label = QStringLiteral("数詞");
        // Codes that share a label give it once: n, n-adv and v5r become "名詞・動詞".
        if (!label.isEmpty() && !labels.contains(label))
            labels << label;
    }
    return labels.join(u'・');
}
