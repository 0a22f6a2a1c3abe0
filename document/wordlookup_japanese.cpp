// 和英: the English for the Japanese word at the pointer in the translation pane.
#include "document/wordlookup.h"

#include <QSet>

namespace {

using Morpheme = Morphology::Morpheme;

bool isJapaneseWordCharacter(QChar c)
{
    // Takes in kana, the long mark ー, 々, 〆 and the kanji of the basic plane. Punctuation, blanks,
    // digits and Latin letters end a word, and so do surrogates, as one UTF-16 unit is tested at a
    // time.
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || u == 0x3005
        || u == 0x3006 || u == 0x30F6 || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF)
        || (u >= 0xF900 && u <= 0xFAFF);
}

// The longest text looked at from the pointer; EDICT's longest common words are shorter.
constexpr int LongestJapaneseWord = 16;

// How a verb or adjective of one of EDICT's classes changes: its dictionary ending and the
// endings of its stems.
struct Conjugation {
    // Taken off the dictionary form, this leaves the part that the stem endings below are joined
    // to: 書く without く, then 書き, 書か, 書いて.
    const char16_t *ending;
    const char16_t *continuative;  // before ます, たい
    const char16_t *negative;      // before ない
    const char16_t *te;            // the て form; its た form differs in the last kana
    const char *codes;
};

// The order of rows matters, as lookUpForm stops at the first rule that finds entries. する has
// several rows because its stem varies: し in しない, さ in される.
const Conjugation Conjugations[] = {
    {u"る", u"", u"", u"て", "v1"},
    {u"く", u"き", u"か", u"いて", "v5k"},
    {u"く", u"き", u"か", u"って", "v5k-s"},
    {u"ぐ", u"ぎ", u"が", u"いで", "v5g"},
    {u"す", u"し", u"さ", u"して", "v5s"},
    {u"つ", u"ち", u"た", u"って", "v5t"},
    {u"ぬ", u"に", u"な", u"んで", "v5n"},
    {u"ぶ", u"び", u"ば", u"んで", "v5b"},
    {u"む", u"み", u"ま", u"んで", "v5m"},
    {u"る", u"り", u"ら", u"って", "v5r"},
    {u"る", u"い", u"ら", u"って", "v5aru"},
    {u"う", u"い", u"わ", u"って", "v5u"},
    {u"くる", u"き", u"こ", u"きて", "vk"},
    {u"する", u"し", u"し", u"して", "vs"},
    {u"する", u"し", u"さ", u"して", "vs"},
    // The humble forms letters use: 感謝いたします.
    {u"する", u"いたし", u"いたさ", u"いたして", "vs"},
    {u"する", u"致し", u"致さ", u"致して", "vs"},
};

const char16_t *const AfterContinuative[] = {u"ます", u"ました", u"ません", u"ませんでした", u"ましょう",
                                             u"たい", u"たくない", u"たかった", u"ながら", u"なさい"};
// れる and せる follow stems like 書か, られる those like 食べ. Each row is joined to all of them, and the
// dictionary lookup has to turn down the pairings that do not exist.
const char16_t *const AfterNegative[] = {u"ない", u"なかった", u"なくて", u"なければ", u"れる", u"れます",
                                         u"れました", u"せる", u"せます", u"られる", u"られます", u"られました"};
// The empty string stands for the bare て form.
const char16_t *const AfterTe[] = {u"", u"いる", u"います", u"いました", u"いた", u"おります", u"おりました",
                                   u"ください", u"くださいました", u"しまう", u"しまいました", u"いただく",
                                   u"いただきます", u"いただきました"};
const char16_t *const AdjectiveEndings[] = {u"く", u"くない", u"くなかった", u"かった", u"くて", u"ければ",
                                            u"さ", u"くありません", u"くありませんでした", u"くないです"};

struct Deinflection {
    QString ending;   // of the text
    QString base;     // in its place
    QString codes;    // the classes the dictionary form must have, comma separated
};

const QList<Deinflection> &deinflections()
{
    // Built on the first call and shared from then on. The rules keep the order of the table, with
    // the adjectives last.
    static const QList<Deinflection> all = [] {
        QList<Deinflection> rules;
        for (const Conjugation &verb : Conjugations) {
            const QString ending = QString::fromUtf16(verb.ending);
            const QString codes = QLatin1String(verb.codes);
            // This rule changes nothing, and lookUpForm skips it except for する, where it lets 感謝する
            // reach the noun 感謝.
            rules.append({ending, ending, codes});
            for (const char16_t *after : AfterContinuative)
                rules.append({QString::fromUtf16(verb.continuative) + QString::fromUtf16(after), ending, codes});
            for (const char16_t *after : AfterNegative)
                rules.append({QString::fromUtf16(verb.negative) + QString::fromUtf16(after), ending, codes});
            QString te = QString::fromUtf16(verb.te);
            QString ta = te;
            // Only the last kana differs: 書いて gives 書いた, 読んで gives 読んだ. The te column must
            // therefore not be empty in any row.
            ta.back() = ta.back() == u'て' ? u'た' : u'だ';
            for (const char16_t *after : AfterTe)
                rules.append({te + QString::fromUtf16(after), ending, codes});
            rules.append({ta, ending, codes});
            rules.append({ta + QStringLiteral("ら"), ending, codes});
        }
        for (const char16_t *after : AdjectiveEndings)
            rules.append({QString::fromUtf16(after), QStringLiteral("い"), QStringLiteral("adj-i")});
        return rules;
    }();
    return all;
}

bool hasClass(const Edict::Entry &entry, const QStringList &classes)
{
    for (const Edict::Gloss &gloss : entry.glosses) {
        for (const QString &code : gloss.partsOfSpeech) {
            for (const QString &wanted : classes) {
                // The hyphen lets a class take in its subclasses, so v5k also accepts v5k-s, but
                // not a longer code that merely begins alike. One matching gloss is enough for the
                // whole entry.
                if (code == wanted || code.startsWith(wanted + u'-'))
                    return true;
            }
        }
    }
    return false;
}

bool isVerbCode(const QString &code)
{
    // vi and vt tell whether a verb takes an object, not how it inflects, so alone they do not
    // make a gloss a verb's.
    return code.startsWith(u'v') && code != QLatin1String("vi") && code != QLatin1String("vt");
}

JapaneseLookup renderingsOf(const QString &word, const QList<Edict::Entry> &entries)
{
    JapaneseLookup found;
    found.word = word;
    QList<Edict::Entry> sorted = entries;
    // The sort is stable, so common entries move to the front while the dictionary's order holds
    // within each group. This decides which renderings fit under MostRenderings.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Edict::Entry &a, const Edict::Entry &b) { return a.common && !b.common; });
    for (const Edict::Entry &entry : sorted) {
        JapaneseLookup::Entry shown{entry.headword, entry.reading, {}};
        for (const Edict::Gloss &gloss : entry.glosses) {
            const QString english = writtenRendering(gloss.text, gloss.partsOfSpeech);
            const JapaneseLookup::Rendering rendering{english, partOfSpeechLabel(gloss.partsOfSpeech)};
            if (english.isEmpty() || shown.renderings.contains(rendering))
                continue;
            shown.renderings << rendering;
            // The limit applies to the combined list only; each entry keeps all its distinct
            // renderings.
            if (found.renderings.size() < WordLookup::MostRenderings && !found.renderings.contains(rendering))
                found.renderings << rendering;
        }
        // An entry whose glosses come out empty is left out, so the result can have no entries
        // although the dictionary had some. Callers test for that.
        if (!shown.renderings.isEmpty())
            found.entries << shown;
    }
    return found;
}

// The entries for a text as it stands or as a form of a dictionary word.
JapaneseLookup lookUpForm(const Edict &edict, const QString &text, bool verbsOnly = false)
{
    if (!verbsOnly) {
        const QList<Edict::Entry> direct = edict.entriesForJapanese(text);
        if (!direct.isEmpty())
            return renderingsOf(text, direct);
    }
    for (const Deinflection &rule : deinflections()) {
        // At least one character must remain before the ending, so an ending alone is never taken
        // for a word.
        if (!text.endsWith(rule.ending) || text.size() <= rule.ending.size())
            continue;
        // For 送ります the ending ます of the v1 row gives 送りる, which is no word; later ります of the v5r
        // row gives 送る.
        const QString base = text.chopped(rule.ending.size()) + rule.base;
        if (base == text && rule.base != QStringLiteral("する"))
            continue;
        if (verbsOnly && rule.base == QStringLiteral("い"))
            continue;
        const QStringList classes = rule.codes.split(u',');
        QList<Edict::Entry> entries;
        for (const Edict::Entry &entry : edict.entriesForJapanese(base)) {
            // The class check turns down a base that is in the dictionary but does not inflect as
            // the rule says.
            if (hasClass(entry, classes))
                entries << entry;
        }
        // EDICT lists a noun that takes する under the noun alone: 感謝 (n,vs).
        if (rule.base == QStringLiteral("する") && base.size() > 2) {
            // Taking off する leaves the noun: 感謝いたします becomes 感謝する by the いたし row, then 感謝, which
            // passes by its vs code. The lookup still reports 感謝する as its word.
            for (const Edict::Entry &entry : edict.entriesForJapanese(base.chopped(2))) {
                if (hasClass(entry, classes))
                    entries << entry;
            }
        }
        if (!entries.isEmpty())
            return renderingsOf(base, entries);
    }
    return {};
}

JapaneseLookup found(JapaneseLookup lookup, int start, int length)
{
    // renderingsOf knows nothing of the place in the text, so the span is filled in here.
    lookup.start = start;
    lookup.length = length;
    return lookup;
}

bool is(const Morpheme &word, const char16_t *partOfSpeech)
{
    return word.partOfSpeech == QStringView(partOfSpeech);
}

bool isInflecting(const Morpheme &word)
{
    // Auxiliaries count as well, so a chain of endings such as まし|た can be followed one morpheme
    // at a time.
    return is(word, u"動詞") || is(word, u"形容詞") || is(word, u"助動詞");
}

bool isHonorificPrefix(const Morpheme &word)
{
    // Covers only a prefix that is a morpheme of its own. Where the segmentation has joined it to
    // the noun, lookUpMorpheme takes it off.
    return is(word, u"接頭詞")
        && (word.surface == QStringLiteral("お") || word.surface == QStringLiteral("ご")
            || word.surface == QStringLiteral("御"));
}

// Whether the morpheme only ends the word before it: 送り|ます, 届い|て|おり|ます, 確認|し|ます,
// ご確認|ください.
bool endsWordBefore(const Morpheme &word, const Morpheme &before)
{
    const bool afterSuru = is(before, u"名詞") && before.detail == QStringLiteral("サ変接続");
    // After a noun an auxiliary does not join, so です in 学生です leaves 学生 a word by itself.
    if (is(word, u"助動詞"))
        return isInflecting(before) || (is(before, u"助詞") && before.detail == QStringLiteral("接続助詞"));
    // Only て and で after an inflected word continue it; other particles end it.
    if (is(word, u"助詞"))
        return word.detail == QStringLiteral("接続助詞")
            && (word.surface == QStringLiteral("て") || word.surface == QStringLiteral("で")) && isInflecting(before);
    if (is(word, u"動詞")) {
        if (word.detail == QStringLiteral("接尾"))
            return isInflecting(before) || afterSuru;
        if (word.detail == QStringLiteral("非自立"))
            return isInflecting(before) || afterSuru || is(before, u"助詞");
        // する joins only a noun directly before it that can take it. In 確認をする the particle stands
        // between, and する is a word of its own.
        if (word.base == QStringLiteral("する") || word.base == QStringLiteral("いたす")
            || word.base == QStringLiteral("致す"))
            return afterSuru;
    }
    return false;
}

bool isPunctuation(const Morpheme &word)
{
    return is(word, u"記号") || word.surface.trimmed().isEmpty();
}

// The word itself by its dictionary form.
JapaneseLookup lookUpMorpheme(const Edict &edict, const Morpheme &word)
{
    const bool inflects = is(word, u"動詞") || is(word, u"形容詞");
    // An inflected word is tried by its dictionary form first, because its surface may be a noun
    // too: 送り in 送ります should give 送る. Other words are tried as written first.
    for (const QString &form : inflects ? QStringList{word.base, word.surface} : QStringList{word.surface, word.base}) {
        JapaneseLookup lookup = lookUpForm(edict, form);
        if (!lookup.entries.isEmpty())
            return lookup;
    }
    // お送り, ご連絡: the honorific form of the verb or noun after the prefix.
    if (word.surface.size() > 1 && QStringLiteral("おご御").contains(word.surface[0])) {
        const QString stem = word.surface.mid(1);
        // Adding ます turns a verb's stem into a form the rules can undo: お送り gives 送り, 送ります, 送る. If
        // no verb answers, as for ご連絡, the rest is looked up as it stands.
        JapaneseLookup lookup = lookUpForm(edict, stem + QStringLiteral("ます"), true);
        if (lookup.entries.isEmpty())
            lookup = lookUpForm(edict, stem);
        return lookup;
    }
    return {};
}

}

QString writtenRendering(const QString &gloss, const QStringList &partsOfSpeech)
{
    QString text;
    // Both kinds of bracket share one count, so nested notes go as a whole. A closing bracket with
    // none open is kept as text; an opening one never closed drops all that follows.
    int depth = 0;
    for (QChar c : gloss) {
        if (c == u'(' || c == u'{')
            ++depth;
        else if ((c == u')' || c == u'}') && depth > 0)
            --depth;
        else if (depth == 0)
            text += c;
    }
    // Removing a note can leave a double blank or a trailing comma: "letter, (formal)" becomes
    // "letter, " and, after this and the loop below, "letter".
    text = text.simplified();
    while (text.endsWith(u',') || text.endsWith(u';'))
        text.chop(1);
    // Without a verb's code the "to " may belong to the phrase, as in "to the left", so it stays.
    if (text.startsWith(QLatin1String("to ")) && std::any_of(partsOfSpeech.begin(), partsOfSpeech.end(), isVerbCode))
        text = text.mid(3);
    return text.trimmed();
}

QString spacedForInsertion(const QString &text, QChar before, QChar after)
{
    if (text.isEmpty())
        return text;
    // A writer puts a blank between words, and after a sentence's or a clause's punctuation.
    const auto endsWord = [](QChar c) { return c.isLetterOrNumber() || QStringLiteral(".,;:!?").contains(c); };
    QString spaced = text;
    // Punctuation asks for a blank only when it stands to the left of the join. "letter" put
    // between "a" and "." becomes " letter", with nothing added before the full stop. A null QChar
    // as neighbour adds no blank.
    if (endsWord(before) && text.front().isLetterOrNumber())
        spaced.prepend(u' ');
    if (after.isLetterOrNumber() && endsWord(text.back()))
        spaced.append(u' ');
    return spaced;
}

JapaneseLookup lookUpJapaneseAt(const Edict &edict, const QString &text, int at)
{
    if (at < 0 || at >= text.size() || !isJapaneseWordCharacter(text[at]))
        return {};
    JapaneseLookup best;
    int bestStart = 0, bestLength = 0;
    // Tries each start from the pointer leftwards, and for each the longest span first. A later
    // start replaces the best only with a longer span, so of two equally long words the one
    // starting nearer the pointer wins.
    for (int start = at; start >= 0 && at - start < LongestJapaneseWord; --start) {
        if (!isJapaneseWordCharacter(text[start]))
            break;
        int end = at + 1;
        while (end < text.size() && end - start < LongestJapaneseWord && isJapaneseWordCharacter(text[end]))
            ++end;
        // A length above at - start keeps the pointer inside the span: with at 5 and start 3, at
        // least three characters are needed to reach position 5.
        for (int length = end - start; length > at - start && length > bestLength; --length) {
            JapaneseLookup lookup = lookUpForm(edict, text.mid(start, length));
            if (!lookup.renderings.isEmpty()) {
                best = lookup;
                bestStart = start;
                bestLength = length;
                break;
            }
        }
    }
    if (bestLength == 0)
        return {};
    return found(best, bestStart, bestLength);
}

QList<JapaneseLookup> lookUpJapaneseIn(const Edict &edict, const QList<Morpheme> &words, const QString &text, int at)
{
    // Stays -1 when the pointer is in a gap between morphemes or outside the text, which gives an
    // empty result.
    qsizetype pointed = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (at >= words[i].start && at < words[i].start + words[i].length)
            pointed = i;
    }
    if (pointed < 0 || isPunctuation(words[pointed]))
        return {};
    const auto adjacent = [&words](qsizetype i) {
        // Reads the morpheme after i, so each caller must first make sure there is one. A gap
        // between the two, such as a blank, keeps them from being joined.
        return words[i].start + words[i].length == words[i + 1].start;
    };
    qsizetype head = pointed;
    // On the ご of ご|連絡 the word meant is the noun, so the head moves on to it.
    if (isHonorificPrefix(words[head]) && head + 1 < words.size() && adjacent(head)
        && !isPunctuation(words[head + 1]) && !is(words[head + 1], u"助詞"))
        ++head;
    // Goes back over the endings to the word they belong to: from た in 確認|し|まし|た by way of まし and
    // し to 確認. The loop after it goes forward again to find where the endings stop.
    while (head > 0 && adjacent(head - 1) && endsWordBefore(words[head], words[head - 1]))
        --head;
    qsizetype last = head;
    while (last + 1 < words.size() && adjacent(last) && endsWordBefore(words[last + 1], words[last]))
        ++last;

    // The longest compound in EDICT as it is written, its last word perhaps in its dictionary form.
    constexpr qsizetype MostWords = 5;
    // A compound must hold both the head and the morpheme pointed at, so it starts no later than
    // low and ends no earlier than high.
    const qsizetype low = std::min(head, pointed), high = std::max(head, pointed);
    JapaneseLookup compound;
    // Starting from the head's own length means a compound counts only if it is longer than the
    // head alone.
    int compoundLength = words[head].length;
    for (qsizetype first = std::max<qsizetype>(0, high - MostWords + 1); first <= low; ++first) {
        if (is(words[first], u"助詞") || is(words[first], u"助動詞") || isPunctuation(words[first]))
            continue;
        QString written;
        for (qsizetype end = first; end < words.size() && end - first < MostWords; ++end) {
            if (isPunctuation(words[end]) || (end > first && !adjacent(end - 1)))
                break;
            const QString before = written;
            written += words[end].surface;
            // A compound needs at least two morphemes and may not end in a particle, though one
            // may stand inside it, as in 気に入る. The text goes on growing in the cases passed over
            // here.
            if (end < high || end == first || written.size() > LongestJapaneseWord || is(words[end], u"助詞"))
                continue;
            QStringList forms{written};
            if (is(words[end], u"動詞") || is(words[end], u"形容詞"))
                forms << before + words[end].base;
            for (const QString &form : forms) {
                // The form as written is tried first and a tie does not replace it, so the
                // dictionary form wins only when it is longer or the written one has no entry.
                if (form.size() <= compoundLength)
                    continue;
                const QList<Edict::Entry> entries = edict.entriesForJapanese(form);
                if (entries.isEmpty())
                    continue;
                // The span covers the text as written, while compoundLength measures the form that
                // matched; the two differ when the last word's dictionary form is longer or
                // shorter.
                compound = found(renderingsOf(form, entries), words[first].start, int(written.size()));
                compoundLength = int(form.size());
            }
        }
    }

    QList<JapaneseLookup> lookups;
    if (!compound.entries.isEmpty())
        lookups << compound;
    // A separate honorific prefix belongs to the span shown but not to the lookup, which uses the
    // head alone.
    const qsizetype first = head > 0 && adjacent(head - 1) && isHonorificPrefix(words[head - 1]) ? head - 1 : head;
    const int start = words[first].start;
    const int length = words[last].start + words[last].length - start;
    JapaneseLookup word = lookUpMorpheme(edict, words[head]);
    if (word.entries.isEmpty()) {
        // A word the segmentation does not know: the dictionary's longest within it.
        const int within = std::clamp(at, words[head].start, start + length - 1);
        word = lookUpJapaneseAt(edict, text.mid(start, length), within - start);
        // The search ran on a piece of the text, so its start is counted from that piece and has
        // to be moved back to the whole text.
        word.start += start;
    } else {
        word = found(word, start, length);
    }
    // A word with the same dictionary form as the compound would only repeat it. Otherwise the
    // compound comes first and the word last, an order examplesFor relies on.
    if (!word.entries.isEmpty() && (lookups.isEmpty() || lookups[0].word != word.word))
        lookups << word;
    return lookups;
}

QList<JapaneseLookup> lookUpJapanese(const LookupDictionaries &dictionaries, const QString &text, int at)
{
    if (!dictionaries.edict)
        return {};
    // With a morphology the words follow its segmentation, and both a compound and its head may
    // come back. Without one, the longest dictionary match around the pointer is the only result.
    if (dictionaries.morphology)
        return lookUpJapaneseIn(*dictionaries.edict, dictionaries.morphology->parse(text), text, at);
    JapaneseLookup lookup = lookUpJapaneseAt(*dictionaries.edict, text, at);
    if (lookup.entries.isEmpty())
        return {};
    return {lookup};
}

JapaneseLookup lookUpJapaneseWord(const Edict &edict, const QString &word)
{
    // Takes the whole text as one word or one inflected form and does not search within it. The
    // length is set even when nothing is found, so only the entries tell a failed lookup.
    JapaneseLookup lookup = lookUpForm(edict, word.trimmed());
    lookup.length = int(word.size());
    return lookup;
}
