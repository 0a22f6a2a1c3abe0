// 英和 and 類義語: the Japanese and the synonyms for the English word at the pointer in the letter.
#include "document/wordlookup.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

bool isVowel(QChar c)
{
    return QStringLiteral("aeiou").contains(c.toLower());
}

int syllables(const QString &word)
{
    int count = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (isVowel(word[i]) && (i == 0 || !isVowel(word[i - 1])))
            ++count;
    }
    return count;
}

// Whether a regular ending doubles the last consonant (stop → stopped), and whether that is
// certain: it follows the stress, which the spelling of a longer word does not show.
enum class Doubling { No, Yes, Unsure };
Doubling doubling(const QString &word)
{
    const qsizetype n = word.size();
    if (n < 3 || isVowel(word[n - 1]) || !isVowel(word[n - 2]) || isVowel(word[n - 3])
        || QStringLiteral("wxy").contains(word[n - 1]))
        return Doubling::No;
    if (syllables(word) == 1)
        return Doubling::Yes;
    static const char *const unstressed[] = {"en", "er", "on", "it", "et", "om", "or", "ar", "ow", "in", "ic", "ed"};
    for (const char *ending : unstressed) {
        if (word.endsWith(QLatin1String(ending)) && !word.endsWith(QLatin1String("mit"))
            && !word.endsWith(QLatin1String("fer")) && !word.endsWith(QLatin1String("gin")))
            return Doubling::No;
    }
    return Doubling::Unsure;
}

enum class Inflection { None, Past, Ing, S };

// A regular or listed form of a verb or noun; empty where it is not certain.
QString inflected(const QString &base, Inflection inflection, WordForms::Class wordClass, const WordForms *forms)
{
    if (inflection == Inflection::None)
        return base;
    // Without the lists of irregular forms no form is certain: get is not getted.
    if (!forms)
        return {};
    // In a phrase the verb changes, or the noun of a noun phrase.
    if (base.contains(u' ')) {
        const qsizetype space = base.indexOf(u' ');
        if (wordClass == WordForms::Verb) {
            const QString head = inflected(base.left(space), inflection, wordClass, forms);
            return head.isEmpty() ? QString() : head + base.mid(space);
        }
        if (base.contains(QLatin1String(" of ")) || base.left(space).endsWith(QLatin1String("ing")))
            return {};
        const qsizetype last = base.lastIndexOf(u' ');
        const QString tail = inflected(base.mid(last + 1), inflection, wordClass, forms);
        return tail.isEmpty() ? QString() : base.left(last + 1) + tail;
    }
    if (base.isEmpty() || !base[0].isLower())
        return {};
    QStringList listed = forms ? forms->formsOf(base, wordClass) : QStringList();
    if (inflection == Inflection::Ing) {
        listed.removeIf([](const QString &form) { return !form.endsWith(QLatin1String("ing")); });
    } else if (inflection == Inflection::Past) {
        listed.removeIf([](const QString &form) { return form.endsWith(QLatin1String("ing")) || form.endsWith(u's'); });
    } else if (wordClass == WordForms::Verb) {
        listed.clear();  // the lists hold no third persons: gets, not got
    }
    // Forms the lists keep that a letter would not use: wrought for worked.
    static const QStringList archaic{"wrought", "smote", "spake", "holpen", "clomb", "shapen", "writ", "crope", "bade"};
    listed.removeIf([](const QString &form) { return archaic.contains(form); });
    listed.removeDuplicates();
    // Verbs whose past is the verb itself, which the lists leave out: set up, not setted up.
    static const QStringList pastIsBase{"set", "put", "hit", "cut", "let", "shut", "cost", "hurt", "quit", "read",
                                        "spread", "split", "burst", "bet", "bid", "cast", "broadcast", "rid", "shed",
                                        "slit", "spit", "thrust", "upset", "wed", "knit", "forecast", "input",
                                        "offset", "output", "preset", "reset", "sublet", "typeset", "undercut", "beat"};
    if (inflection == Inflection::Past && pastIsBase.contains(base))
        return base;
    // Verbs whose past participle is the verb itself, which the lists leave out: ran, have run.
    static const QStringList participleIsBase{"run", "come", "become", "overcome", "outrun", "overrun", "outcome"};
    if (inflection == Inflection::Past && participleIsBase.contains(base))
        return {};
    if (listed.size() == 1)
        return listed[0];
    if (listed.size() > 1)
        return {};  // wrote or written: which one the letter's word is, its spelling does not say
    const QChar last = base.back();
    const bool consonantY = base.size() > 1 && last == u'y' && !isVowel(base[base.size() - 2]);
    const Doubling doubles = doubling(base);
    switch (inflection) {
    case Inflection::Past:
        if (doubles == Doubling::Unsure || base.endsWith(u'l'))
            return {};
        if (last == u'e')
            return base + u'd';
        if (consonantY)
            return base.chopped(1) + QStringLiteral("ied");
        return base + (doubles == Doubling::Yes ? QString(last) : QString()) + QStringLiteral("ed");
    case Inflection::Ing:
        if (doubles == Doubling::Unsure || base.endsWith(u'l'))
            return {};
        if (base.endsWith(QLatin1String("ie")))
            return base.chopped(2) + QStringLiteral("ying");
        if (last == u'e' && !base.endsWith(QLatin1String("ee")) && !base.endsWith(QLatin1String("ye"))
            && !base.endsWith(QLatin1String("oe")))
            return base.chopped(1) + QStringLiteral("ing");
        return base + (doubles == Doubling::Yes ? QString(last) : QString()) + QStringLiteral("ing");
    case Inflection::S:
        if (wordClass == WordForms::Verb) {
            static const QHash<QString, QString> irregular{{"be", "is"}, {"have", "has"}, {"do", "does"}, {"go", "goes"}};
            if (irregular.contains(base))
                return irregular.value(base);
        }
        // A verb in -o takes -es (undergoes); a noun may take either (photos, potatoes), and one in
        // -f or -fe either (roofs, knives).
        if (last == u'o' && wordClass == WordForms::Verb)
            return base + QStringLiteral("es");
        // A noun that is plural already, or that has none: compliments, goodness, paying attention.
        if (wordClass == WordForms::Noun
            && (last == u's' || base.endsWith(QLatin1String("ness")) || base.endsWith(QLatin1String("ing"))))
            return {};
        if (last == u'o' || base.endsWith(QLatin1String("f")) || base.endsWith(QLatin1String("fe")))
            return {};
        if (consonantY)
            return base.chopped(1) + QStringLiteral("ies");
        if (QStringLiteral("sxz").contains(last) || base.endsWith(QLatin1String("ch")) || base.endsWith(QLatin1String("sh")))
            return base + QStringLiteral("es");
        return base + u's';
    case Inflection::None:
        break;
    }
    return base;
}

// One spelling for the British and American ones: apologise and apologize, colour and color.
QString spellingKey(QString word)
{
    word = word.toLower();
    static const QList<QPair<QRegularExpression, QString>> rules{
        {QRegularExpression(QStringLiteral("is(e|ed|es|ing|ation|ations)$")), QStringLiteral("iz\\1")},
        {QRegularExpression(QStringLiteral("ys(e|ed|es|ing)$")), QStringLiteral("yz\\1")},
        {QRegularExpression(QStringLiteral("our")), QStringLiteral("or")},
        {QRegularExpression(QStringLiteral("tre(s?)$")), QStringLiteral("ter\\1")},
        {QRegularExpression(QStringLiteral("ogue(s?)$")), QStringLiteral("og\\1")},
        {QRegularExpression(QStringLiteral("ence(s?)$")), QStringLiteral("ense\\1")},
        {QRegularExpression(QStringLiteral("ll")), QStringLiteral("l")},
        {QRegularExpression(QStringLiteral("ae|oe")), QStringLiteral("e")},
    };
    for (const auto &[pattern, replacement] : rules)
        word.replace(pattern, replacement);
    return word;
}

bool glossHolds(const QString &gloss, const QString &word)
{
    for (qsizetype at = gloss.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = gloss.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || !gloss[at - 1].isLetter()) && (end == gloss.size() || !gloss[end].isLetter()))
            return true;
    }
    return false;
}

void addEdictEntries(const Edict &edict, const QString &form, QList<EnglishLookup::Entry> &entries,
                     int most = WordLookup::MostEntries)
{
    for (const Edict::Entry &entry : edict.entriesForEnglish(form, most)) {
        QString gloss = entry.glosses.first().text;
        for (const Edict::Gloss &each : entry.glosses) {
            if (glossHolds(each.text, form)) {
                gloss = each.text;
                break;
            }
        }
        const EnglishLookup::Entry shown{entry.headword, entry.reading, gloss};
        if (entries.size() < most && !entries.contains(shown))
            entries << shown;
    }
}

}

QStringList englishBaseForms(const QString &word, const WordForms *wordForms)
{
    QStringList forms{word};
    const auto add = [&forms](const QString &form) {
        if (form.size() > 1 && !forms.contains(form))
            forms << form;
    };
    if (wordForms) {
        for (const WordForms::Base &base : wordForms->basesOf(word))
            add(base.word);
    }
    const auto doubled = [](const QString &stem) {
        return stem.size() > 2 && stem.back() == stem[stem.size() - 2]
            && !QStringLiteral("aeiouls").contains(stem.back());
    };
    const QString lower = word.toLower();
    if (lower.endsWith(QLatin1String("ies")))
        add(word.chopped(3) + u'y');
    if (lower.endsWith(QLatin1String("es")))
        add(word.chopped(2));
    if (lower.endsWith(u's') && !lower.endsWith(QLatin1String("ss")))
        add(word.chopped(1));
    if (lower.endsWith(QLatin1String("ied")))
        add(word.chopped(3) + u'y');
    if (lower.endsWith(QLatin1String("ed"))) {
        add(word.chopped(1));
        add(word.chopped(2));
        if (doubled(word.chopped(2)))
            add(word.chopped(3));
    }
    if (lower.endsWith(QLatin1String("ing"))) {
        add(word.chopped(3));
        add(word.chopped(3) + u'e');
        if (doubled(word.chopped(3)))
            add(word.chopped(4));
    }
    return forms;
}

namespace {

// The English-Japanese dictionary's entries for a form, then EDICT's; what both give comes first,
// in the first one's order. For a past form the verb's senses come first: booked is book's.
QList<EnglishLookup::Entry> rankedEntries(const LookupDictionaries &dictionaries, const QString &form,
                                          const QString &written, bool past, int *agreed)
{
    QList<Dictd::Sense> senses = dictionaries.english->senses(form);
    // Slang and the obsolete come after the senses a letter means.
    static const QRegularExpression marked(
        QStringLiteral("^\\(?(slang|obsolete|archaic|dated|dialectal|vulgar|colloquial|informal|rare)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    std::stable_sort(senses.begin(), senses.end(), [past](const Dictd::Sense &a, const Dictd::Sense &b) {
        const bool aVerb = a.partOfSpeech == QLatin1String("v"), bVerb = b.partOfSpeech == QLatin1String("v");
        if (past && aVerb != bVerb)
            return aVerb;
        return !marked.match(a.gloss).hasMatch() && marked.match(b.gloss).hasMatch();
    });
    QList<EnglishLookup::Entry> wiktionary;
    for (const Dictd::Sense &sense : std::as_const(senses)) {
        for (const QString &japanese : sense.japanese) {
            EnglishLookup::Entry entry{japanese, {}, sense.gloss.isEmpty() ? form : sense.gloss};
            entry.verb = sense.partOfSpeech == QLatin1String("v");
            // "日本語 (にほんご)": a reading in brackets after the word.
            const qsizetype open = japanese.indexOf(QLatin1String(" ("));
            if (open > 0 && japanese.endsWith(u')')) {
                entry.headword = japanese.left(open);
                entry.reading = japanese.mid(open + 2, japanese.size() - open - 3);
            }
            if (!wiktionary.contains(entry))
                wiktionary << entry;
        }
    }
    QList<EnglishLookup::Entry> edict;
    if (dictionaries.edict)
        addEdictEntries(*dictionaries.edict, form, edict, 4 * WordLookup::MostEntries);
    // EDICT agrees with an entry when it gives the same word for the form or for the word as
    // written (興味 for interested), a verb with or without its する.
    QSet<QString> agreeing;
    const auto key = [](QString japanese) {
        for (const char16_t *ending : {u"する", u"の", u"な"}) {
            if (japanese.size() > 2 && japanese.endsWith(QStringView(ending)))
                japanese.chop(QStringView(ending).size());
        }
        return japanese;
    };
    QList<EnglishLookup::Entry> forWritten;
    if (dictionaries.edict && written.compare(form, Qt::CaseInsensitive) != 0)
        addEdictEntries(*dictionaries.edict, written, forWritten, 4 * WordLookup::MostEntries);
    QSet<QString> agreeingWithWritten;
    for (const EnglishLookup::Entry &entry : std::as_const(forWritten))
        agreeingWithWritten.insert(key(entry.headword));
    for (const EnglishLookup::Entry &entry : std::as_const(edict))
        agreeing.insert(key(entry.headword));
    // The reading EDICT gives goes with the same word from the other dictionary, which has none.
    for (EnglishLookup::Entry &entry : wiktionary) {
        for (const QList<EnglishLookup::Entry> *list : {&edict, &forWritten}) {
            for (const EnglishLookup::Entry &same : *list) {
                if (entry.reading.isEmpty() && same.headword == entry.headword)
                    entry.reading = same.reading;
            }
        }
    }
    const auto agrees = [&](const EnglishLookup::Entry &entry) {
        return agreeing.contains(key(entry.headword)) || agreeingWithWritten.contains(key(entry.headword));
    };
    // First what EDICT gives for the word as written (興味 for interested), then a past form's verb
    // senses, then what EDICT agrees with, then the rest in the dictionary's order.
    QList<EnglishLookup::Entry> ranked;
    const auto take = [&](const std::function<bool(const EnglishLookup::Entry &)> &wanted) {
        for (const EnglishLookup::Entry &entry : std::as_const(wiktionary)) {
            if (wanted(entry) && !ranked.contains(entry))
                ranked << entry;
        }
    };
    take([&](const EnglishLookup::Entry &entry) { return agreeingWithWritten.contains(key(entry.headword)); });
    if (past) {
        take([&](const EnglishLookup::Entry &entry) { return entry.verb && agrees(entry); });
        take([&](const EnglishLookup::Entry &entry) { return entry.verb; });
    }
    take(agrees);
    take([](const EnglishLookup::Entry &) { return true; });
    *agreed = 0;
    for (const EnglishLookup::Entry &entry : ranked.mid(0, 3))
        *agreed += agrees(entry) ? 1 : 0;
    for (const QList<EnglishLookup::Entry> *list : {&wiktionary, &edict}) {
        for (const EnglishLookup::Entry &entry : *list) {
            if (!ranked.contains(entry))
                ranked << entry;
        }
    }
    return ranked.mid(0, WordLookup::MostEntries);
}

}

EnglishLookup lookUpEnglish(const LookupDictionaries &dictionaries, const QString &word, const QString &before)
{
    const QStringList forms = englishBaseForms(word, dictionaries.wordForms.get());
    EnglishLookup found{word, {}};
    if (dictionaries.english) {
        const Dictd &wiktionary = *dictionaries.english;
        // A past form may be a verb's (booked, went) or an adjective of its own (interested):
        // where the dictionary has both, the one whose first entries EDICT agrees with more wins,
        // the verb on a tie. So is an -ing form after "be" or "to": we are looking, I'm writing, forward to hearing.
        static const QStringList beOrTo{"am", "is", "are", "was", "were", "be", "been", "being", "to"};
        const QString previous = QString(before).replace(u'\u2019', u'\'').toLower();
        const bool afterBe = beOrTo.contains(previous) || previous.endsWith(QLatin1String("'m"))
            || previous.endsWith(QLatin1String("'re"));
        bool past = word.endsWith(QLatin1String("ed"), Qt::CaseInsensitive)
            || (word.endsWith(QLatin1String("ing"), Qt::CaseInsensitive) && afterBe);
        if (dictionaries.wordForms) {
            for (const WordForms::Base &base : dictionaries.wordForms->basesOf(word))
                past = past || (base.wordClass == WordForms::Verb && !word.endsWith(QLatin1String("ing")));
        }
        // The verb it comes from, which must be one: writing is write's, not writ's.
        QString base;
        for (const QString &form : forms.mid(1)) {
            if (!past || !base.isEmpty() || !wiktionary.contains(form))
                continue;
            const QList<Dictd::Sense> senses = wiktionary.senses(form);
            if (std::any_of(senses.begin(), senses.end(),
                            [](const Dictd::Sense &sense) { return sense.partOfSpeech == QLatin1String("v"); }))
                base = form;
        }
        int agreedWithBase = -1, agreedWithWord = -1;
        QList<EnglishLookup::Entry> fromBase, fromWord;
        if (!base.isEmpty())
            fromBase = rankedEntries(dictionaries, base, word, true, &agreedWithBase);
        if (wiktionary.contains(word))
            fromWord = rankedEntries(dictionaries, word, word, false, &agreedWithWord);
        // After "be" or "to" the -ing form is the verb's whatever its own entries.
        if (!fromBase.isEmpty() && (agreedWithBase >= agreedWithWord || afterBe))
            return {base, fromBase};
        if (!fromWord.isEmpty())
            return {word, fromWord};
        for (const QString &form : forms.mid(1)) {
            if (wiktionary.contains(form)) {
                int agreed = 0;
                return {form, rankedEntries(dictionaries, form, word, false, &agreed)};
            }
        }
    }
    if (!dictionaries.edict)
        return found;
    const Edict &edict = *dictionaries.edict;
    // A listed irregular form's dictionary form comes before the form itself, which EDICT knows
    // mostly from names: met → meet.
    QStringList ordered = forms;
    if (dictionaries.wordForms && !dictionaries.wordForms->basesOf(word).isEmpty())
        ordered.move(0, ordered.size() > 1 ? 1 : 0);
    // A form with an entry that means just it wins; otherwise the word as written, with any entry.
    for (const QString &form : ordered) {
        if (edict.hasExactEnglish(form)) {
            found.word = form;
            addEdictEntries(edict, form, found.entries);
            return found;
        }
    }
    for (const QString &form : ordered) {
        addEdictEntries(edict, form, found.entries);
        if (!found.entries.isEmpty()) {
            found.word = form;
            return found;
        }
    }
    return found;
}

QList<Synonyms> synonymsFor(const LookupDictionaries &dictionaries, const QString &word)
{
    QList<Synonyms> found;
    if (!dictionaries.thesaurus || word.isEmpty())
        return found;
    Thesaurus &thesaurus = *dictionaries.thesaurus;
    const QString lower = word.toLower();
    const WordForms *wordForms = dictionaries.wordForms.get();

    // How the word may have come from a dictionary form, and which senses of that form then fit.
    struct Reading {
        QString base;
        Inflection inflection;
        QStringList partsOfSpeech;
    };
    QList<Reading> readings;
    const QStringList verb{"(verb)"}, noun{"(noun)"};
    if (wordForms) {
        for (const WordForms::Base &base : wordForms->basesOf(lower)) {
            if (base.wordClass == WordForms::Verb)
                readings.append({base.word, lower.endsWith(QLatin1String("ing")) ? Inflection::Ing : Inflection::Past, verb});
            else if (base.wordClass == WordForms::Noun)
                readings.append({base.word, Inflection::S, noun});
        }
    }
    // A word in -s the thesaurus has as it is stands for itself: goods, regards, thanks.
    if (lower.endsWith(u's') && !thesaurus.senses(lower).isEmpty())
        readings.clear();
    else if (readings.isEmpty()) {
        for (const QString &base : englishBaseForms(lower).mid(1)) {
            if (lower.endsWith(QLatin1String("ed")))
                readings.append({base, Inflection::Past, verb});
            else if (lower.endsWith(QLatin1String("ing")))
                readings.append({base, Inflection::Ing, verb});
            else if (lower.endsWith(u's'))
                readings.append({base, Inflection::S, {"(noun)", "(verb)"}});
        }
    }

    QSet<QString> offered{lower};
    QSet<QString> spellings{spellingKey(lower)};
    const auto addSenses = [&](const QString &base, Inflection inflection, const QStringList &partsOfSpeech) {
        spellings.insert(spellingKey(base));
        bool any = false;
        for (const Thesaurus::Sense &sense : thesaurus.senses(base)) {
            // MyThes names a sense by its part of speech and its first word: "(verb) get".
            const QString partOfSpeech = sense.partOfSpeech.left(sense.partOfSpeech.indexOf(u')') + 1);
            if (!partsOfSpeech.isEmpty() && !partsOfSpeech.contains(partOfSpeech))
                continue;
            const WordForms::Class wordClass = partOfSpeech == QLatin1String("(verb)") ? WordForms::Verb : WordForms::Noun;
            Synonyms shown;
            for (const QString &synonym : sense.words) {
                const QString form = inflected(synonym, inflection, wordClass, wordForms);
                if (form.isEmpty() || offered.contains(form.toLower()) || spellings.contains(spellingKey(synonym))
                    || spellings.contains(spellingKey(form)))
                    continue;
                offered.insert(form.toLower());
                spellings.insert(spellingKey(form));
                shown.words << form;
            }
            if (shown.words.isEmpty())
                continue;
            shown.sense = writtenRendering(sense.partOfSpeech.mid(partOfSpeech.size()), {});
            shown.sense = shown.sense.isEmpty() ? partOfSpeech : partOfSpeech + u' ' + shown.sense;
            found << shown;
            any = true;
        }
        return any;
    };
    bool any = false;
    for (const Reading &reading : std::as_const(readings)) {
        if (!thesaurus.senses(reading.base).isEmpty())
            any = addSenses(reading.base, reading.inflection, reading.partsOfSpeech) || any;
        if (any)
            break;
    }
    if (!any)
        addSenses(lower, Inflection::None, {});
    return found;
}

QString withCaseOf(const QString &word, const QString &synonym)
{
    if (synonym.isEmpty() || word.isEmpty())
        return synonym;
    const bool allCapitals = word.size() > 1 && word == word.toUpper() && word != word.toLower();
    if (allCapitals)
        return synonym.toUpper();
    if (word[0].isUpper())
        return synonym[0].toUpper() + synonym.mid(1);
    return synonym;
}

