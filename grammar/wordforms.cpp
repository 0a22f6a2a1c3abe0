/*
 * Builds English word forms from spelling rules and tables of irregular words, and lets a
 * dictionary test choose among them. candidates() lists possible spellings, wrong ones included,
 * and form() returns the first that the caller's test accepts, so the order of a list is its
 * ranking. baseCandidates() goes the other way, from a form back to its base. The tables start
 * empty and have to be filled through addVerb() and addPlural() before irregular words come out
 * right.
 */
#include "grammar/wordforms.h"

namespace {

// Expects lower case, which candidates() provides. "y" counts as a consonant.
bool isVowel(QChar c)
{
    return QStringView(u"aeiou").contains(c);
}

// One syllable ending consonant-vowel-consonant (stop, plan, big): the last letter doubles.
bool doublesLast(const QString &w)
{
    const qsizetype n = w.size();
    if (n < 3 || isVowel(w[n - 1]) || QStringView(u"wxy").contains(w[n - 1]) || !isVowel(w[n - 2])
        || isVowel(w[n - 3]))
        return false;
    // Runs of vowels stand in for syllables: "plan" has one and doubles, "visit" has two and does
    // not.
    int groups = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (isVowel(w[i]) && (i == 0 || !isVowel(w[i - 1])))
            ++groups;
    }
    return groups == 1;
}

// True for "carry", false for "play".
bool endsConsonantY(const QString &w)
{
    return w.size() > 1 && w.endsWith(u'y') && !isVowel(w[w.size() - 2]);
}

bool sibilant(const QString &w)
{
    return w.endsWith(u's') || w.endsWith(u'x') || w.endsWith(u'z') || w.endsWith(u"ch") || w.endsWith(u"sh");
}

QStringList withEnding(const QString &w, const QString &ending)
{
    // -ed, -ing, -er, -est after a silent e, a consonant y and a doubling consonant.
    QStringList list;
    const bool vowelEnding = isVowel(ending[0]);
    if (w.endsWith(u'e') && vowelEnding) {
        // "die" gives "dying" ahead of the misspelt "diing".
        if (ending == u"ing" && w.endsWith(u"ie"))
            list << w.chopped(2) + QStringLiteral("ying");
        // "see" keeps its e in "seeing". "dye" must list "dyeing" first, because "dying" is a word
        // as well and would be taken.
        if (ending == u"ing" && (w.endsWith(u"ee") || w.endsWith(u"ye") || w.endsWith(u"oe")))
            list << w + ending;
        // "make" gives "making", and "agree" with "ed" gives "agreed" without a third e.
        list << w.chopped(1) + ending;
        return list;
    }
    // "carry" becomes "carried" but keeps its y in "carrying".
    if (endsConsonantY(w) && ending != u"ing") {
        list << w.chopped(1) + u'i' + ending;
        return list;
    }
    if (w.endsWith(u'c') && vowelEnding && ending != u"er" && ending != u"est") {
        list << w + u'k' + ending; // picnic, panic
    }
    if (doublesLast(w)) {
        // "plan" gives "planned", then "planed". The doubled form has to lead, since "planed" is
        // also a word, from "plane".
        list << w + w.back() + ending << w + ending;
    } else {
        list << w + ending;
        // Spelling does not show where the stress falls, so both forms are listed, the plain one
        // first. For "prefer" the dictionary has to turn down "prefered" before "preferred" is
        // reached.
        if (w.size() > 3 && !isVowel(w.back()) && isVowel(w[w.size() - 2]) && !isVowel(w[w.size() - 3])
            && !QStringView(u"wxy").contains(w.back()))
            list << w + w.back() + ending; // travel → travelled, prefer → preferred
    }
    return list;
}

}

// Rows must be in lower case, because they are stored as given and looked up in lower case. A past
// of "learned/learnt" is offered in that order.
void WordForms::addVerb(const QString &base, const QString &past, const QString &participle)
{
    m_past.insert(base, past.split(u'/'));
    m_participle.insert(base, participle.split(u'/'));
    for (const QString &form : past.split(u'/') + participle.split(u'/')) {
        // A form equal to its base, such as "put", needs no way back. When two verbs share a form,
        // the row added first keeps it.
        if (form != base && !m_baseOf.contains(form))
            m_baseOf.insert(form, base);
    }
}

// Fills both directions. If two singulars share a plural, the later row decides the way back.
void WordForms::addPlural(const QString &singular, const QString &plural)
{
    m_plural.insert(singular, plural);
    m_singular.insert(plural, singular);
}

QStringList WordForms::candidates(const QString &word, Form form) const
{
    const QString w = word.toLower();
    // Without this an empty word would get "s" as its third person.
    if (w.isEmpty())
        return {};
    switch (form) {
    case Base:
        return baseCandidates(w);
    case ThirdPerson:
        if (w == u"be")
            return {QStringLiteral("is")};
        if (w == u"have")
            return {QStringLiteral("has")};
        if (w == u"do" || w == u"go")
            return {w + QStringLiteral("es")};
        if (endsConsonantY(w))
            return {w.chopped(1) + QStringLiteral("ies")};
        if (sibilant(w) || w.endsWith(u'o'))
            return {w + QStringLiteral("es")};
        return {w + u's'};
    case Past:
        // A listed verb gets its table forms alone, with no regular "-ed" spelling beside them.
        if (m_past.contains(w))
            return m_past.value(w);
        return withEnding(w, QStringLiteral("ed"));
    case Participle:
        if (m_participle.contains(w))
            return m_participle.value(w);
        return withEnding(w, QStringLiteral("ed"));
    case Ing:
        return withEnding(w, QStringLiteral("ing"));
    case Plural:
        if (m_plural.contains(w))
            return {m_plural.value(w)};
        if (endsConsonantY(w))
            return {w.chopped(1) + QStringLiteral("ies")};
        if (sibilant(w))
            return {w + QStringLiteral("es")};
        // Spelling does not tell "photos" from "potatoes", so both endings are offered and the
        // dictionary picks.
        if (w.endsWith(u'o'))
            return {w + u's', w + QStringLiteral("es")};
        if (w.endsWith(u"fe"))
            return {w + u's', w.chopped(2) + QStringLiteral("ves")};
        if (w.endsWith(u'f'))
            return {w + u's', w.chopped(1) + QStringLiteral("ves")};
        return {w + u's'};
    case Singular: {
        if (m_singular.contains(w))
            return {m_singular.value(w)};
        // The endings overlap, so one word may pass several tests: "companies" gives "company",
        // "compani" and "companie". An unlisted word without a final s gives an empty list.
        QStringList list;
        if (w.endsWith(u"ies"))
            list << w.chopped(3) + u'y';
        if (w.endsWith(u"ves"))
            list << w.chopped(3) + u'f' << w.chopped(3) + QStringLiteral("fe");
        if (w.endsWith(u"es"))
            list << w.chopped(2);
        if (w.endsWith(u's') && !w.endsWith(u"ss"))
            list << w.chopped(1);
        return list;
    }
    case Comparative:
        return withEnding(w, QStringLiteral("er"));
    case Superlative:
        return withEnding(w, QStringLiteral("est"));
    case Adverb:
        // The special endings come before the plain "ly": "happy" gives "happily", "simple"
        // "simply", "basic" "basically", "true" "truly" and "full" "fully".
        if (endsConsonantY(w))
            return {w.chopped(1) + QStringLiteral("ily")};
        if (w.endsWith(u"le"))
            return {w.chopped(1) + u'y'};
        if (w.endsWith(u"ic"))
            return {w + QStringLiteral("ally")};
        if (w.endsWith(u"ue"))
            return {w.chopped(1) + QStringLiteral("ly")};
        if (w.endsWith(u"ll"))
            return {w + u'y'};
        return {w + QStringLiteral("ly")};
    case Adjective: {
        // Undoes the adverb spellings and collects every match. "simply" gives "simp", "simple"
        // and "simpe"; "truly" reaches "true" as its last candidate.
        QStringList list;
        if (w.endsWith(u"ically"))
            list << w.chopped(4);
        if (w.endsWith(u"ily"))
            list << w.chopped(3) + u'y';
        if (w.endsWith(u"lly"))
            list << w.chopped(1);
        if (w.endsWith(u"ly"))
            list << w.chopped(2) << w.chopped(1) + u'e' << w.chopped(2) + u'e';
        return list;
    }
    }
    return {};
}

// Strips endings and adds whatever base could lie beneath, table entries first. The word itself is
// not added, so an unlisted "visit" gives an empty list.
QStringList WordForms::baseCandidates(const QString &word) const
{
    const QString w = word.toLower();
    QStringList list;
    if (m_baseOf.contains(w))
        list << m_baseOf.value(w);
    if (w == u"is" || w == u"am" || w == u"are" || w == u"was" || w == u"were")
        list << QStringLiteral("be");
    if (w == u"has")
        list << QStringLiteral("have");
    if (w == u"does")
        list << QStringLiteral("do");
    if (w == u"goes")
        list << QStringLiteral("go");
    auto stems = [&](const QString &stem) {
        if (stem.size() < 2)
            return;
        // A doubled consonant is undone first: "running" leaves "runn" and lists "run" before it.
        // After l, s, f or z the double often belongs to the base, so "calling" lists "call" first
        // and "cal" last.
        if (stem.size() > 2 && stem.back() == stem[stem.size() - 2] && !QStringView(u"lsfz").contains(stem.back()))
            list << stem.chopped(1);
        list << stem << stem + u'e';
        if (stem.size() > 2 && stem.back() == stem[stem.size() - 2])
            list << stem.chopped(1);
    };
    // "untying" gives "untie", then "unty".
    if (w.endsWith(u"ying") && w.size() > 5)
        list << w.chopped(4) + QStringLiteral("ie") << w.chopped(3);
    if (w.endsWith(u"ing") && w.size() > 4)
        stems(w.chopped(3));
    // The length test keeps "tied" out, which would give "ty"; the next rule finds "tie" from it.
    if (w.endsWith(u"ied") && w.size() > 4)
        list << w.chopped(3) + u'y';
    if (w.endsWith(u"ed") && w.size() > 3)
        stems(w.chopped(2));
    if (w.endsWith(u"ies") && w.size() > 4)
        list << w.chopped(3) + u'y';
    if (w.endsWith(u"es") && w.size() > 3)
        list << w.chopped(2);
    if (w.endsWith(u's') && !w.endsWith(u"ss") && w.size() > 2)
        list << w.chopped(1);
    // Keeps the first of equal entries, so the ranking holds.
    list.removeDuplicates();
    return list;
}

// The result is in lower case whatever the case of `word`, so a caller that replaces a capitalised
// word has to restore the capital.
QString WordForms::form(const QString &word, Form form, const std::function<bool(const QString &)> &known) const
{
    // Calling an empty std::function would throw.
    if (!known)
        return {};
    for (const QString &candidate : candidates(word, form)) {
        if (known(candidate))
            return candidate;
    }
    return {};
}
