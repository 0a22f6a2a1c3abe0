/*
 * Checks English text against pattern rules and reports marks with an explanation and suggestions.
 * load() reads the data files, turns rule blocks into Rule objects and indexes them by the words
 * that can start them. checkLine() then tokenizes one line and tries the candidate rules at each
 * token, while checkLetter() compares salutation, date, closing and spellings across a letter. All
 * of them share one Rules object, which is filled during loading and only read through const
 * methods afterwards. Loading has a fixed order, since patterns use the tables, lists and
 * irregular forms read before them.
 */
#include "grammar/englishchecker.h"

#include "grammar/lettertext.h"
#include "grammar/wordforms.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <bitset>
#include <vector>

// The rules are data (data/grammar/*.txt): word lists ("@name" and the words), tables ("%name"
// and rows of fields) and rules ("rule CLASS id" and their fields). A rule's pattern is a row of
// elements matched against a sentence's tokens; the code here only applies them.

namespace {

// The width of the bitset each word carries. list() returns -1 once this many lists exist, and a
// list atom holding -1 matches no token, so raising the number costs memory per word but changes
// no rule.
constexpr int MaxLists = 512;
using ListSet = std::bitset<MaxLists>;

// One condition on a single token, as parseTest() reads it. Which of value and text counts depends
// on type: a Literal compares the word's id, a List tests a bit, Same names an earlier element,
// Exact compares text with its case, and the named classes use neither.
struct Atom {
    enum Type { Literal, Exact, List, Capital, LowerInitial, AnyWord, Number, Punctuation, Any, Year, Same, NoSpace,
                Stop, TakesAn, TakesA, Upper, Protected, Clock, Cardinal, Hyphen, San };
    Type type = Literal;
    bool negated = false;
    int value = -1; // the word's id, the list's index, the element's number
    QString text;
};

// One token's test: any of the alternatives, each all of its atoms.
using Alternatives = QList<QList<Atom>>;

// One step of a pattern. Only Consume moves forward over tokens; the other kinds test the position
// or record it. min and max are the quantifier's range and are read for Consume alone, and number
// stays 0 for the rest, so the highest number in a rule is also its count of captures.
struct Element {
    enum Kind { Consume, NotAhead, Behind, NotBehind, Start, End, Open, Close };
    Kind kind = Consume;
    Alternatives test;
    int min = 1;
    int max = 1;
    int number = 0; // the consuming elements' numbers, from 1, for the suggestions
};

// A piece of a suggestion. element 0 means literal text, which works because consuming elements
// are numbered from 1; for a single reference such as {2}, through equals element.
struct Part {
    QString text;           // literal text, or
    int element = 0;        // an element's words (or those of the elements through `through`) ...
    int through = 0;
    QStringList transforms; // ... changed by these, in turn
};

// One pattern rule, or one row of a rule that expands over a table. The defaults mean that a
// condition is not set: empty sets, minBefore 0, and maxFinite -1, because a maxFinite of 0 is a
// real limit that forbids any finite verb.
struct Rule {
    QString id;
    QString ruleClass;
    QString message;
    bool lineScope = false;
    bool cross = false; // reads back into the sentence before
    QList<Element> elements;
    QList<QList<Part>> suggestions;
    QSet<int> unless, ifAny, notBefore;
    QSet<QString> ends, firstNot;
    bool finiteBefore = false;
    int maxFinite = -1;
    int minBefore = 0;
};

// What is known of one word, keyed by its lower-case text in Rules::words. The id is -1 only until
// wordId() sets it; lists and rules are filled by buildIndex().
struct WordInfo {
    int id = -1;
    ListSet lists;
    std::vector<int> rules; // rules whose first element this word can match
};

// The tokens an element took, as a half-open range: {3, 5} is tokens 3 and 4. An optional element
// that took nothing has first equal to last, and -1 means that the element has not been matched.
struct Capture {
    int first = -1;
    int last = -1;
};

// What matchFrom() fills in. captures must be sized to the rule's consuming elements before
// matching starts. The mark positions stay -1 unless the pattern has brackets, and markLast is one
// past the last marked token.
struct Match {
    std::vector<Capture> captures;
    int markFirst = -1;
    int markLast = -1;
};

// Changes the first character only, so the rest of an acronym or a name keeps its case. The empty
// string is a real input here, since a suggestion may be nothing at all.
QString capitalised(const QString &s)
{
    if (s.isEmpty())
        return s;
    return s[0].toUpper() + s.mid(1);
}

bool isCapitalised(const QString &s)
{
    return !s.isEmpty() && s[0].isUpper();
}

}

// Everything load() builds and the checks read. Tokens under check point into words, so nothing
// may be inserted there while a check runs; the checking methods are const, and they look words up
// with constFind() instead of operator[], which would insert.
struct EnglishChecker::Rules {
    KnownWord known;
    WordForms forms;
    QHash<QString, int> listIndex;
    QList<QSet<QString>> lists;
    QHash<QString, QList<QStringList>> tables;
    // The same tables as lookups from first field to second, for transforms written @table and for
    // the spelling pairs in checkLetter().
    QHash<QString, QHash<QString, QString>> maps;
    QHash<QString, WordInfo> words;
    QHash<QString, QString> classNames;
    std::vector<Rule> rules;
    struct LetterRule {
        QString id, ruleClass, message;
        QStringList suggestions;
    };
    // Rules with scope letter, by id. They have no matching done on them; checkLetter() decides
    // when one applies and takes only its class, message and suggestions from here.
    QHash<QString, LetterRule> letterRules;
    QList<GrammarMark> checkLetter(int lineCount, const std::function<QString(int)> &lineAt) const;
    // Rules that no word can be the key for. They are tried at every token of a prose sentence, so
    // each one added here makes every check slower.
    std::vector<int> unindexed;
    std::vector<int> lineRules;
    // Indexes of the lists the code itself asks for, by finite(), transform() and takesAn(). At -1
    // the test that uses the list is skipped or fails.
    int finiteList = -1, objectList = -1, verbList = -1, pastList = -1, thirdList = -1, subjectList = -1, determinerList = -1,
        anWordList = -1, aPrefixList = -1;

    // The tokens of one check with what the lists say of each.
    struct Tok {
        // Pointers, not copies: the token list and the words table must both outlive the vector.
        // info is null for a word that no list, pattern or condition names.
        const LetterToken *token;
        const WordInfo *info;
    };

    int list(const QString &name);
    int wordId(const QString &word);
    bool parseFile(const QString &text, QStringList &ruleBlocks);
    void addRule(const QString &block);
    Alternatives parseTest(const QString &text);
    QList<Part> parseSuggestion(const QString &text);
    void buildIndex();

    bool atom(const Atom &a, const std::vector<Tok> &toks, int pos, const Match &m) const;
    bool test(const Alternatives &alts, const std::vector<Tok> &toks, int pos, const Match &m) const;
    bool matchFrom(const Rule &rule, int e, int pos, int low, int high, int sentenceFirst,
                   const std::vector<Tok> &toks, const QList<LetterSentence> &sentences, Match &m) const;
    bool takesAn(const LetterToken &token) const;
    bool finite(const std::vector<Tok> &toks, int k, int first) const;
    QString transform(const QString &text, const QString &how) const;
    void apply(const Rule &rule, int ruleIndex, const QString &line, const std::vector<Tok> &toks,
               const QList<LetterSentence> &sentences, int s, int pos, QList<GrammarMark> &marks,
               std::vector<int> &lastEnd) const;
    QList<GrammarMark> check(const QString &line) const;
};

// Gives a list's index and creates the list, empty, when the name is new. A pattern may therefore
// name a list that no file defines, and it simply matches nothing. Indexes never change
// afterwards, since lists are only appended.
int EnglishChecker::Rules::list(const QString &name)
{
    const auto found = listIndex.constFind(name);
    if (found != listIndex.constEnd())
        return *found;
    if (lists.size() >= MaxLists)
        return -1;
    const int index = int(lists.size());
    listIndex.insert(name, index);
    lists.append(QSet<QString>());
    return index;
}

// The entry is inserted before the size is read, so ids run from 1 and stay unique as long as
// nothing is removed: the first word gets 1, the second 2. Callers pass lower-case words, because
// check() looks tokens up by their lower-case form.
int EnglishChecker::Rules::wordId(const QString &word)
{
    WordInfo &info = words[word];
    if (info.id < 0)
        info.id = int(words.size());
    return info.id;
}

// Reads one file line by line, with state saying which block the line belongs to. Lists and tables
// are stored at once, but rule blocks are only collected, as a rule may use a list or table from a
// file that is read later.
bool EnglishChecker::Rules::parseFile(const QString &text, QStringList &ruleBlocks)
{
    enum { None, InList, InTable, InRule } state = None;
    QString name;
    QString block;
    // Closes the open block when a new header or the end of the text comes. Without the last call
    // after the loop, a rule that ends the file would be lost.
    auto finish = [&] {
        if (state == InRule)
            ruleBlocks << block;
        block.clear();
        state = None;
    };
    for (QString line : text.split(u'\n')) {
        // A # starts a comment only at the start of the line or after a blank, so one inside a
        // word stays part of it.
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0 && (hash == 0 || line[hash - 1].isSpace()))
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // A header has no blank in it. A line such as "@a @b" is content and goes on to the branch
        // for the block that is open.
        if (line.startsWith(u'@') && !line.contains(u' ')) {
            finish();
            state = InList;
            name = line.mid(1);
            // Registers the list even if no words follow. A second header with the same name finds
            // the same index, so several files can add to one list; tables below work the same
            // way.
            list(name);
        } else if (line.startsWith(u'%')) {
            finish();
            state = InTable;
            name = line.mid(1);
            tables[name];
        } else if (line.startsWith(u"rule ")) {
            finish();
            state = InRule;
            block = line;
        } else if (state == InList) {
            const int index = list(name);
            if (index >= 0) {
                for (const QString &word : line.split(u' ', Qt::SkipEmptyParts))
                    lists[index].insert(word.toLower());
            }
        } else if (state == InTable) {
            tables[name].append(line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
        } else if (state == InRule) {
            block += u'\n' + line;
        }
    }
    finish();
    return true;
}

// Reads the test for one token: | separates alternatives, & joins atoms that must all hold, and ~
// negates one atom. "<w>&~@verbs|the" gives two alternatives: a word that is not in the list
// verbs, or the literal "the". It also fills derived lists and gives literals their ids, so it has
// to run before buildIndex().
Alternatives EnglishChecker::Rules::parseTest(const QString &text)
{
    Alternatives alts;
    // A lone bar is the token itself; splitting it would give two empty alternatives.
    const QStringList options = text == u"|" ? QStringList{text} : text.split(u'|');
    for (const QString &option : options) {
        QList<Atom> all;
        for (QString piece : option.split(u'&')) {
            Atom a;
            if (piece.size() > 1 && piece.startsWith(u'~')) {
                a.negated = true;
                piece = piece.mid(1);
            }
            static const QHash<QString, Atom::Type> named{
                {"<cap>", Atom::Capital}, {"<lower>", Atom::LowerInitial}, {"<w>", Atom::AnyWord},
                {"<num>", Atom::Number}, {"<punct>", Atom::Punctuation}, {"<any>", Atom::Any}, {"<year>", Atom::Year},
                {"<nospace>", Atom::NoSpace}, {"<stop>", Atom::Stop}, {"<an>", Atom::TakesAn}, {"<a>", Atom::TakesA},
                {"<upper>", Atom::Upper}, {"<protected>", Atom::Protected}, {"<clock>", Atom::Clock}, {"<cardinal>", Atom::Cardinal}, {"<hyphen>", Atom::Hyphen}, {"<san>", Atom::San}};
            // Stands for a question mark token where a plain one would be taken for a quantifier:
            // addRule() reads "!?" as an optional "!", while "!<q>" means that no question mark
            // follows.
            if (piece == u"<q>") {
                a.type = Atom::Literal;
                a.text = QStringLiteral("?");
                a.value = wordId(a.text);
            } else if (named.contains(piece)) {
                a.type = named.value(piece);
            } else if (piece.startsWith(u'@') && piece.size() > 1) {
                a.type = Atom::List;
                const QString listName = piece.mid(1);
                const qsizetype slash = listName.indexOf(u'/');
                a.value = list(listName);
                if (slash > 0) {
                    // A list of the forms of another list's words: @verbs/past, @countable/pl.
                    static const QHash<QString, QList<WordForms::Form>> derived{
                        {"pl", {WordForms::Plural}}, {"3sg", {WordForms::ThirdPerson}}, {"past", {WordForms::Past}},
                        {"pp", {WordForms::Participle}}, {"ing", {WordForms::Ing}}, {"ly", {WordForms::Adverb}},
                        {"er", {WordForms::Comparative}}, {"est", {WordForms::Superlative}},
                        {"v", {WordForms::ThirdPerson, WordForms::Past, WordForms::Participle, WordForms::Ing}}};
                    const int source = list(listName.left(slash));
                    // Filled once, the first time the name is used, from the words the source list
                    // has at that moment. The source list and the irregular forms must be complete
                    // by then, because words added to them later do not reach the derived list.
                    if (a.value >= 0 && source >= 0 && lists[a.value].isEmpty()) {
                        QSet<QString> set;
                        for (const QString &word : std::as_const(lists[source])) {
                            for (WordForms::Form form : derived.value(listName.mid(slash + 1)))
                                for (const QString &f : forms.candidates(word, form))
                                    set.insert(f);
                        }
                        lists[a.value] = set;
                    }
                }
            } else if (piece.startsWith(u'=') && piece.size() > 1 && piece[1].isDigit()) {
                // =1 asks for the same word as element 1. A digit after the sign decides it, so
                // "=2" is a back reference, while "=May" below is that exact text, case included.
                a.type = Atom::Same;
                a.value = piece.mid(1).toInt();
            } else if (piece.startsWith(u'=') && piece.size() > 1) {
                a.type = Atom::Exact;
                a.text = piece.mid(1);
            } else if (piece.endsWith(u"/v") && piece.size() > 2) {
                // Any form of one verb: depend/v is depend, depends, depended, depending.
                a.type = Atom::List;
                const QString verb = piece.chopped(2).toLower();
                // The forms go into a list of their own, named "verb:" and the verb, so that a
                // test costs one bit. Using the same verb in many patterns shares that list, and
                // inserting the forms again changes nothing.
                a.value = list(QStringLiteral("verb:") + verb);
                if (a.value >= 0) {
                    lists[a.value].insert(verb);
                    for (auto form : {WordForms::ThirdPerson, WordForms::Past, WordForms::Participle, WordForms::Ing})
                        for (const QString &f : forms.candidates(verb, form))
                            lists[a.value].insert(f);
                }
            } else {
                a.type = Atom::Literal;
                a.text = piece.toLower();
                // The id also puts the word into the words table. Without that entry check() would
                // find no info for the token, and the literal could never match.
                a.value = wordId(a.text);
            }
            all.append(a);
        }
        alts.append(all);
    }
    return alts;
}

// Splits a suggestion into literal text and references. "the {1:pl} of" becomes "the ", element 1
// with the transform pl, and " of"; {2-3:lower:past} covers elements 2 to 3 and applies lower,
// then past. Two quotation marks alone give no parts, which apply() turns into an empty text: the
// suggestion to delete the marked words.
QList<Part> EnglishChecker::Rules::parseSuggestion(const QString &text)
{
    QList<Part> parts;
    if (text == u"\"\"")
        return parts;
    static const QRegularExpression ref(QStringLiteral("\\{(\\d+)(?:-(\\d+))?((?::[^}:]+)*)\\}"));
    qsizetype at = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto found = it.next();
        if (found.capturedStart() > at)
            parts.append({text.mid(at, found.capturedStart() - at), 0, 0, {}});
        const int element = found.captured(1).toInt();
        const int through = found.captured(2).isEmpty() ? element : found.captured(2).toInt();
        parts.append({QString(), element, through, found.captured(3).split(u':', Qt::SkipEmptyParts)});
        at = found.capturedEnd();
    }
    if (at < text.size())
        parts.append({text.mid(at), 0, 0, {}});
    return parts;
}

// Turns one block into rules. The head line needs the word rule, a class and an id, and a block
// with fewer words is dropped. The tables, class names and irregular forms must already be loaded,
// since they are looked up here.
void EnglishChecker::Rules::addRule(const QString &block)
{
    QStringList lines = block.split(u'\n');
    const QStringList head = lines.takeFirst().split(u' ', Qt::SkipEmptyParts);
    if (head.size() < 3)
        return;
    QHash<QString, QString> fields;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype space = line.indexOf(u' ');
        const QString key = space < 0 ? line : line.left(space);
        const QString value = space < 0 ? QString() : line.mid(space + 1).trimmed();
        // A key given twice adds to its earlier value with a blank between, so a long list of
        // words can be spread over several lines. A key without a value is stored empty, and its
        // presence alone is what finite-before tests.
        fields[key] = fields.contains(key) ? fields[key] + u' ' + value : value;
    }
    // A rule over a table makes one rule a row: $1, $2 ... are the row's fields, a/b in a field
    // alternatives.
    QList<QStringList> rows{QStringList()};
    // Without expand, the single empty row yields exactly one rule with nothing to fill in. A
    // table that does not exist yields no rows, and so no rule.
    if (fields.contains(QStringLiteral("expand")))
        rows = tables.value(fields.value(QStringLiteral("expand")));
    for (const QStringList &row : std::as_const(rows)) {
        auto fill = [&](QString text, bool forMatch) {
            // Counts down so that $12 is replaced before $1; the other way round, $1 would eat the
            // front of $12 and leave a stray 2.
            for (qsizetype k = row.size(); k >= 1; --k) {
                QString field = row[k - 1];
                // Rows are split at blanks, so an underscore stands for a blank inside a field:
                // in_spite_of becomes three words, which the pattern then reads as three elements.
                // In a pattern a/b becomes the alternatives a|b; in an explanation it reads "a /
                // b".
                field.replace(u'_', u' ');
                field.replace(u'/', forMatch ? QStringLiteral("|") : QStringLiteral(" / "));
                text.replace(u'$' + QString::number(k), field);
            }
            return text;
        };
        Rule rule;
        // The row's first alternative makes the id distinct: a rule named x with the row "a/b c"
        // gets the id x-a.
        rule.id = row.isEmpty() ? head[2] : head[2] + u'-' + row[0].section(u'/', 0, 0);
        rule.ruleClass = classNames.value(head[1], head[1]);
        rule.message = fill(fields.value(QStringLiteral("explain")), false);
        rule.lineScope = fields.value(QStringLiteral("scope")) == u"line";
        const QString pattern = fill(fields.value(QStringLiteral("match")), true);
        int number = 0;
        for (QString piece : pattern.split(u' ', Qt::SkipEmptyParts)) {
            Element element;
            if (piece == u"^") {
                element.kind = Element::Start;
                // A ^ after another element marks a boundary between sentences inside the pattern.
                // It widens the window in apply() and changes what ^ means in matchFrom().
                if (!rule.elements.isEmpty())
                    rule.cross = true;
            } else if (piece == u"$") {
                element.kind = Element::End;
            } else if (piece == u"[") {
                element.kind = Element::Open;
            } else if (piece == u"]") {
                element.kind = Element::Close;
            } else {
                static const QStringList namedAtoms{"<cap>", "<lower>", "<w>", "<num>", "<punct>", "<any>", "<year>",
                                                    "<nospace>", "<stop>", "<an>", "<a>", "<upper>", "<protected>", "<q>", "<clock>", "<cardinal>", "<hyphen>", "<san>"};
                // A quantifier ends a consuming element; a named atom such as <w> is never a lookbehind.
                QChar quantifier;
                // The size test keeps a lone ?, * or + as a literal token. The sign is also
                // removed from a lookahead or lookbehind, where it has no effect.
                if (piece.size() > 1 && (piece.endsWith(u'?') || piece.endsWith(u'*') || piece.endsWith(u'+'))) {
                    quantifier = piece.back();
                    piece.chop(1);
                }
                // Looks at the first atom only, without its negation, to tell a class such as <w>
                // from a lookbehind: "<w>&~@verbs" is consumed, "<the" looks back for "the", and
                // "<<w>" looks back for any word.
                auto named = [&](const QString &text) {
                    return namedAtoms.contains(text.section(u'|', 0, 0).section(u'&', 0, 0).section(u'~', -1));
                };
                // The order of these branches matters. "!<the" must be tried before the plain "!",
                // which would otherwise take it for a lookahead; "!<w>" fails the first test
                // because <w> is a class, and becomes the lookahead it should be.
                if (piece.startsWith(u"!<") && piece.size() > 2 && !named(piece.mid(1))) {
                    element.kind = Element::NotBehind;
                    piece = piece.mid(2);
                } else if (piece.startsWith(u'<') && piece.size() > 1 && !named(piece)) {
                    element.kind = Element::Behind;
                    piece = piece.mid(1);
                } else if (piece.startsWith(u'!') && piece.size() > 1) {
                    element.kind = Element::NotAhead;
                    piece = piece.mid(1);
                } else if (!quantifier.isNull()) {
                    // * and + stop at 10 tokens, which bounds how far matchFrom() has to try and
                    // back off.
                    element.min = quantifier == u'+' ? 1 : 0;
                    element.max = quantifier == u'?' ? 1 : 10;
                }
                element.test = parseTest(piece);
                // Only consuming elements are counted. In "<the @adj? @noun" the noun is {2}, as
                // the lookbehind has no number.
                if (element.kind == Element::Consume)
                    element.number = ++number;
            }
            rule.elements.append(element);
        }
        for (const QString &suggestion : fields.value(QStringLiteral("suggest")).split(QStringLiteral("||"))) {
            const QString trimmed = suggestion.trimmed();
            if (trimmed.isEmpty())
                continue;
            // A field with alternatives gives one suggestion for each.
            QStringList variants{trimmed};
            // Each field with alternatives multiplies the variants: if $1 is a/b and $2 is c/d, a
            // suggestion using both becomes four, while fields it does not mention are passed
            // over.
            for (qsizetype k = 1; k <= row.size(); ++k) {
                const QString token = u'$' + QString::number(k);
                if (!trimmed.contains(token))
                    continue;
                QStringList next;
                for (const QString &variant : std::as_const(variants))
                    for (QString alternative : row[k - 1].split(u'/')) {
                        alternative.replace(u'_', u' ');
                        next << QString(variant).replace(token, alternative);
                    }
                variants = next;
            }
            for (const QString &variant : std::as_const(variants))
                rule.suggestions.append(parseSuggestion(variant));
        }
        // Stores ids, so that apply() compares numbers. wordId() creates entries for words that
        // are in no list; otherwise such a word in a line would have no info and the condition
        // would never see it.
        auto wordSet = [&](const QString &key) {
            QSet<int> set;
            for (const QString &word : fill(fields.value(key), false).split(u' ', Qt::SkipEmptyParts))
                set.insert(wordId(word.toLower()));
            return set;
        };
        rule.unless = wordSet(QStringLiteral("unless"));
        rule.ifAny = wordSet(QStringLiteral("if"));
        rule.notBefore = wordSet(QStringLiteral("not-before"));
        for (const QString &word : fields.value(QStringLiteral("ends")).split(u' ', Qt::SkipEmptyParts))
            rule.ends.insert(word);
        for (const QString &word : fields.value(QStringLiteral("first-not")).split(u' ', Qt::SkipEmptyParts))
            rule.firstNot.insert(word.toLower());
        rule.finiteBefore = fields.contains(QStringLiteral("finite-before"));
        rule.maxFinite = fields.value(QStringLiteral("max-finite"), QStringLiteral("-1")).toInt();
        rule.minBefore = fields.value(QStringLiteral("min-before"), QStringLiteral("0")).toInt();
        // These rules leave the loop before they reach rules. Their suggestions are kept as plain
        // text, since no captures exist that a {1} could refer to.
        if (fields.value(QStringLiteral("scope")) == u"letter") {
            QStringList texts;
            for (const QString &suggestion : fields.value(QStringLiteral("suggest")).split(QStringLiteral("||")))
                if (!suggestion.trimmed().isEmpty())
                    texts << suggestion.trimmed();
            letterRules.insert(rule.id, {rule.id, rule.ruleClass, rule.message, texts});
            continue;
        }
        rules.push_back(rule);
    }
}

// Runs once, after the last rule is added. It sets each word's list bits, files each rule under
// the words or lists that can begin it, and then joins both into one rule list per word. A list or
// rule added later would be missed by the checks.
void EnglishChecker::Rules::buildIndex()
{
    // Every word of every list is known by its id, so that a token is looked up once.
    for (int index = 0; index < lists.size(); ++index) {
        for (const QString &word : std::as_const(lists[index])) {
            wordId(word);
            words[word].lists.set(size_t(index));
        }
    }
    QHash<int, std::vector<int>> byWord;
    std::vector<std::vector<int>> byList(size_t(lists.size()));
    for (int r = 0; r < int(rules.size()); ++r) {
        const Rule &rule = rules[size_t(r)];
        if (rule.lineScope)
            lineRules.push_back(r);
        // Finds the element that must take the token at the start position. Lookaheads and
        // lookbehinds before it are passed over, as they take no token. If a cross rule has its
        // boundary first, no element is found and the rule goes to unindexed.
        const Element *first = nullptr;
        for (const Element &element : rule.elements) {
            if (element.kind == Element::Consume) {
                first = &element;
                break;
            }
            if (element.kind == Element::Start && rule.cross)
                break;
        }
        // An optional first element may take nothing and leave the token to the next one, so it
        // cannot be the key. Each alternative also needs a literal or list atom that is not
        // negated: "<cap>&@months" can be filed under the list, but "@months|<num>" cannot, as no
        // set of words covers every number.
        bool indexable = first && first->min >= 1;
        if (indexable) {
            for (const QList<Atom> &all : first->test) {
                const bool keyed = std::any_of(all.begin(), all.end(), [](const Atom &a) {
                    return !a.negated && (a.type == Atom::Literal || a.type == Atom::List);
                });
                indexable = indexable && keyed;
            }
        }
        if (rule.lineScope)
            continue;
        if (!indexable) {
            unindexed.push_back(r);
            continue;
        }
        for (const QList<Atom> &all : first->test) {
            for (const Atom &a : all) {
                if (a.negated)
                    continue;
                // One key per alternative is enough. All its atoms must hold, so a token that
                // fails this one fails the alternative; the others are tested when the rule is
                // matched.
                if (a.type == Atom::Literal) {
                    byWord[a.value].push_back(r);
                    break;
                }
                if (a.type == Atom::List && a.value >= 0) {
                    byList[size_t(a.value)].push_back(r);
                    break;
                }
            }
        }
    }
    for (auto it = words.begin(); it != words.end(); ++it) {
        std::vector<int> list = byWord.value(it->id);
        for (int index = 0; index < lists.size(); ++index) {
            if (it->lists.test(size_t(index)))
                list.insert(list.end(), byList[size_t(index)].begin(), byList[size_t(index)].end());
        }
        // A rule can arrive both by the word and by several of its lists, and must be tried once.
        // Sorting keeps the order in which the rules were loaded.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        it->rules = list;
    }
}

// Says whether "an" goes before the token. The tests run from special to general: numbers,
// capitals read as letters, single letters, the two lists of exceptions, and only then the vowels.
// Moving the vowel test up would make the lists useless.
bool EnglishChecker::Rules::takesAn(const LetterToken &token) const
{
    const QString &w = token.lower;
    if (w.isEmpty())
        return false;
    if (token.kind == LetterToken::Number) {
        // eight, eleven, eighteen, eighty
        return w.startsWith(u'8') || w == u"11" || w == u"18" || w.startsWith(u"11-") || w.startsWith(u"18-");
    }
    // Letters read one by one: an SMS, a UK office.
    bool upper = token.text.size() >= 2 && token.text.size() <= 5;
    for (QChar c : token.text)
        upper = upper && (c.isUpper() || c == u'-');
    // The sound of the letter's name decides, not whether it is a vowel: "ess" makes it an SMS,
    // "you" makes it a UK office, which is why s is in the set and u is not.
    if (upper)
        return QStringView(u"aefhilmnorsx").contains(w[0]);
    if (token.text.size() == 1)
        return QStringView(u"aefhilmnorsx").contains(w[0]);
    // Entries are compared as beginnings of the word, so one entry also covers longer words that
    // start with it. This list is read first and wins over the other if a word fits both.
    if (anWordList >= 0) {
        for (const QString &start : lists[anWordList])
            if (w.startsWith(start))
                return true;
    }
    if (aPrefixList >= 0) {
        for (const QString &start : lists[aPrefixList])
            if (w.startsWith(start))
                return false;
    }
    return QStringView(u"aeiou").contains(w[0]);
}

// Tests one atom against the token at pos, which must be a valid index. Negation is applied at the
// very end, so a negated atom holds wherever the plain one fails: ~@verbs is true for an unknown
// word, for punctuation and for a protected token.
bool EnglishChecker::Rules::atom(const Atom &a, const std::vector<Tok> &toks, int pos, const Match &m) const
{
    const LetterToken &t = *toks[size_t(pos)].token;
    const WordInfo *info = toks[size_t(pos)].info;
    bool result = false;
    switch (a.type) {
    case Atom::Literal:
        result = info && info->id == a.value && t.kind != LetterToken::Protected;
        break;
    case Atom::Exact:
        result = t.text == a.text;
        break;
    case Atom::List:
        result = info && a.value >= 0 && info->lists.test(size_t(a.value)) && t.kind != LetterToken::Protected;
        break;
    case Atom::Capital:
        result = t.kind == LetterToken::Word && t.capital();
        break;
    case Atom::LowerInitial:
        result = t.kind == LetterToken::Word && t.lowerInitial();
        break;
    case Atom::AnyWord:
        result = t.kind == LetterToken::Word;
        break;
    case Atom::Number:
        result = t.kind == LetterToken::Number;
        break;
    case Atom::Punctuation:
        result = t.kind == LetterToken::Punct;
        break;
    case Atom::Any:
        result = true;
        break;
    case Atom::Year:
        result = t.kind == LetterToken::Number && t.text.size() == 4
            && (t.text.startsWith(u"19") || t.text.startsWith(u"20"));
        break;
    case Atom::Same: {
        // Only the first token of the earlier element is compared. An element that took nothing at
        // the end of the line has first equal to the number of tokens, hence the upper bound; an
        // element number of 0 wraps to a huge index and fails the size test.
        const size_t k = size_t(a.value - 1);
        result = k < m.captures.size() && m.captures[k].first >= 0 && m.captures[k].first < int(toks.size())
            && toks[size_t(m.captures[k].first)].token->lower == t.lower;
        break;
    }
    case Atom::NoSpace:
        result = !t.spaceBefore;
        break;
    case Atom::Stop:
        result = t.kind == LetterToken::Punct && (t.text == u"." || t.text == u"!");
        break;
    case Atom::TakesAn:
        result = (t.kind == LetterToken::Word || t.kind == LetterToken::Number) && takesAn(t);
        break;
    case Atom::TakesA:
        result = (t.kind == LetterToken::Word || t.kind == LetterToken::Number) && !takesAn(t);
        break;
    case Atom::Upper:
        result = t.kind == LetterToken::Word && t.text.size() >= 2 && t.text == t.text.toUpper();
        break;
    case Atom::Protected:
        result = t.kind == LetterToken::Protected;
        break;
    case Atom::San:
        // Smith-san, Tanaka-sama: the Japanese honorific joined to a name.
        result = t.kind == LetterToken::Word && t.capital()
            && (t.lower.endsWith(u"-san") || t.lower.endsWith(u"-sama") || t.lower.endsWith(u"-sensei"));
        break;
    case Atom::Hyphen:
        // part-time, two-day, well-known
        result = t.kind == LetterToken::Word && t.lowerInitial() && t.text.contains(u'-');
        break;
    case Atom::Cardinal: {
        // 2, 300, 1,000: a count, not 20th, 3-4 or 10:30.
        static const QRegularExpression count(QStringLiteral("^\\d{1,3}(?:,\\d{3})*$"));
        result = t.kind == LetterToken::Number && count.match(t.text).hasMatch();
        break;
    }
    case Atom::Clock: {
        // 9, 10, 10:30: the hours of a day.
        static const QRegularExpression clock(QStringLiteral("^(?:[01]?\\d|2[0-4])(?:[:.][0-5]\\d)?$"));
        result = t.kind == LetterToken::Number && clock.match(t.text).hasMatch();
        break;
    }
    }
    return result != a.negated;
}

bool EnglishChecker::Rules::test(const Alternatives &alts, const std::vector<Tok> &toks, int pos, const Match &m) const
{
    for (const QList<Atom> &all : alts) {
        bool ok = true;
        for (const Atom &a : all) {
            if (!atom(a, toks, pos, m)) {
                ok = false;
                break;
            }
        }
        if (ok)
            return true;
    }
    return false;
}

// Matches elements e onwards at token pos and calls itself for the rest, backing off until the
// whole pattern fits. low and high bound the tokens it may look at, and sentenceFirst is where a
// plain ^ holds. It returns the first fit found, with m filled in; after a failure, m must not be
// used.
bool EnglishChecker::Rules::matchFrom(const Rule &rule, int e, int pos, int low, int high, int sentenceFirst,
                                      const std::vector<Tok> &toks, const QList<LetterSentence> &sentences,
                                      Match &m) const
{
    if (e == rule.elements.size())
        return true;
    const Element &element = rule.elements[e];
    switch (element.kind) {
    case Element::Start:
        if (rule.cross) {
            // In a cross rule, every ^ asks for the first token of some sentence other than the
            // line's first token, because a boundary needs a sentence before it.
            for (const LetterSentence &s : sentences) {
                if (s.first == pos && pos > 0)
                    return matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
            }
            return false;
        }
        return pos == sentenceFirst && matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::End:
        return pos == high && matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::Open:
        // Not undone when the rest fails. Any path that succeeds passes this element again and
        // overwrites the value, so the mark always belongs to the final match.
        m.markFirst = pos;
        return matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::Close:
        m.markLast = pos;
        return matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::NotAhead:
        // The end of the window counts as nothing ahead, so the test passes there. In the same way
        // NotBehind passes at the window's start, while Behind needs a real token and fails.
        return (pos >= high || !test(element.test, toks, pos, m))
            && matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::Behind:
        return pos - 1 >= low && test(element.test, toks, pos - 1, m)
            && matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::NotBehind:
        return (pos - 1 < low || !test(element.test, toks, pos - 1, m))
            && matchFrom(rule, e + 1, pos, low, high, sentenceFirst, toks, sentences, m);
    case Element::Consume:
        break;
    }
    int count = 0;
    // Takes as many tokens as the element allows, then gives them back one at a time. For "<w>*
    // dog" on "the big dog" it first takes three words, finds nothing left for "dog", and succeeds
    // with two.
    while (count < element.max && pos + count < high && test(element.test, toks, pos + count, m))
        ++count;
    const size_t slot = size_t(element.number - 1);
    for (; count >= element.min; --count) {
        // Recorded before the rest is tried, because later elements may refer back to it with =1
        // and the like.
        m.captures[slot] = {pos, pos + count};
        if (matchFrom(rule, e + 1, pos + count, low, high, sentenceFirst, toks, sentences, m))
            return true;
    }
    m.captures[slot] = {-1, -1};
    return false;
}

// Estimates from the word lists whether token k is a finite verb. first is the sentence's first
// token, and looking back never goes past it. A word in the list finite counts at once; other
// forms depend on their neighbours.
bool EnglishChecker::Rules::finite(const std::vector<Tok> &toks, int k, int first) const
{
    const WordInfo *info = toks[size_t(k)].info;
    if (!info)
        return false;
    auto in = [&](int list, int at) {
        const WordInfo *w = at >= first ? toks[size_t(at)].info : nullptr;
        return list >= 0 && w && w->lists.test(size_t(list));
    };
    if (in(finiteList, k))
        return true;
    const bool afterDeterminer = in(determinerList, k - 1);
    // The same form is often a noun or an adjective after a determiner, so "the visits" does not
    // count while "he visits" can. As the sentence's first word it does not count either.
    if ((in(pastList, k) || in(thirdList, k)) && !afterDeterminer && k > first)
        return true;
    // A verb's base form is finite after its subject or as a command: "I hope", "Please send the file".
    const bool command = (k == first || toks[size_t(k - 1)].token->lower == u"please") && k + 1 < int(toks.size())
        && (in(determinerList, k + 1) || in(objectList, k + 1));
    if (in(verbList, k) && (command || in(subjectList, k - 1)))
        return true;
    return false;
}

// Applies one named change to the words of a suggestion. An empty result means that the change
// could not be made, and apply() then drops the whole suggestion instead of showing half of it.
QString EnglishChecker::Rules::transform(const QString &text, const QString &how) const
{
    if (text.isEmpty() && how != u"lower" && how != u"cap")
        return {};
    if (how == u"cap")
        return capitalised(text);
    if (how == u"lower") {
        if (text == u"I" || text.startsWith(u"I'"))
            return text;
        return text.isEmpty() ? text : text[0].toLower() + text.mid(1);
    }
    if (how.startsWith(u'@')) {
        const auto map = maps.constFind(how.mid(1));
        if (map == maps.constEnd())
            return {};
        return map->value(text.toLower());
    }
    // Cuts the last hyphenated piece only: Smith-san becomes Smith, and Jean-Luc-san becomes
    // Jean-Luc.
    if (how == u"unsan")
        return text.section(u'-', 0, -2);
    if (how == u"known")
        return known && known(text) ? text : QString();
    if (how == u"a") {
        // Builds a token from the first word, since that word alone decides the article: "SMS
        // message" gives "an SMS message".
        LetterToken token;
        token.text = text.section(u' ', 0, 0);
        token.lower = token.text.toLower();
        token.kind = token.text.isEmpty() || !token.text[0].isDigit() ? LetterToken::Word : LetterToken::Number;
        return (takesAn(token) ? QStringLiteral("an ") : QStringLiteral("a ")) + text;
    }
    // The changes below offer only words the dictionary confirms, so without a dictionary they
    // give nothing.
    if (!known)
        return {};
    // A form of the last word of the words: "single room" → "single rooms".
    const qsizetype space = text.lastIndexOf(u' ');
    // Without a blank lastIndexOf() gives -1, which makes before empty and word the whole text.
    const QString before = text.left(space + 1);
    const QString word = text.mid(space + 1);
    static const QHash<QString, WordForms::Form> kinds{
        {"ing", WordForms::Ing},      {"3sg", WordForms::ThirdPerson}, {"past", WordForms::Past},
        {"pp", WordForms::Participle}, {"pl", WordForms::Plural},      {"sg", WordForms::Singular},
        {"er", WordForms::Comparative}, {"est", WordForms::Superlative}, {"ly", WordForms::Adverb},
        {"adj", WordForms::Adjective}};
    QString result;
    if (how == u"base") {
        // A form of a verb in the lists comes back to that verb, not to another word: used → use.
        const QStringList candidates = QStringList{word.toLower()} + forms.baseCandidates(word);
        for (const QString &candidate : candidates) {
            const auto info = words.constFind(candidate);
            if (info != words.constEnd() && verbList >= 0 && info->lists.test(size_t(verbList)) && known(candidate)) {
                result = candidate;
                break;
            }
        }
    } else if (kinds.contains(how)) {
        QString lemma = word.toLower();
        result = forms.form(lemma, kinds.value(how), known);
    }
    if (result.isEmpty())
        return {};
    if (isCapitalised(word))
        result = capitalised(result);
    return before + result;
}

// Tries one rule at one token and adds at most one mark. It matches first, then settles which
// tokens to mark, checks the rule's conditions on the sentence, and builds the suggestions last,
// as each step is needed only if the one before succeeds. lastEnd holds, for each rule, the token
// after its latest mark.
void EnglishChecker::Rules::apply(const Rule &rule, int ruleIndex, const QString &line, const std::vector<Tok> &toks,
                                  const QList<LetterSentence> &sentences, int s, int pos, QList<GrammarMark> &marks,
                                  std::vector<int> &lastEnd) const
{
    const LetterSentence &sentence = sentences[s];
    // A cross rule sees from the start of the sentence before to the end of the one after; any
    // other rule is held inside its own sentence, lookbehinds included.
    const int low = rule.cross && s > 0 ? sentences[s - 1].first : sentence.first;
    int high = sentence.last;
    if (rule.cross && s + 1 < sentences.size())
        high = sentences[s + 1].last;
    Match m;
    int consuming = 0;
    for (const Element &element : rule.elements)
        consuming = std::max(consuming, element.number);
    m.captures.assign(size_t(consuming), Capture{});
    if (!matchFrom(rule, 0, pos, low, high, sentence.first, toks, sentences, m))
        return;
    // Without brackets the mark runs from the starting token to the last token any element took.
    int markFirst = m.markFirst >= 0 ? m.markFirst : pos;
    int markLast = m.markLast >= 0 ? m.markLast : -1;
    if (markLast < 0) {
        for (const Capture &c : m.captures)
            markLast = std::max(markLast, c.last);
    }
    // Nothing to mark, as when every element was optional and took no token.
    if (markLast <= markFirst)
        return;
    // Keeps a rule from marking overlapping words. After a mark over tokens 2 to 4 its lastEnd is
    // 5, so a match from token 3 is dropped and one from token 5 is allowed.
    if (markFirst < lastEnd[size_t(ruleIndex)])
        return;
    // The sentence the rule's conditions read: the one the mark ends in.
    const LetterSentence *where = &sentence;
    for (const LetterSentence &candidate : sentences) {
        if (markLast - 1 >= candidate.first && markLast - 1 < candidate.last)
            where = &candidate;
    }
    // A fragment of names ("Such as Kyoto and Nara.") is judged with the sentence it follows.
    if (!rule.lineScope && !where->prose && !(rule.cross && sentence.prose))
        return;
    // Both sets are read in one pass over the whole sentence, not just the mark. One word from
    // unless rejects the match even when a word from ifAny is also there.
    if (!rule.unless.isEmpty() || !rule.ifAny.isEmpty()) {
        bool any = false;
        for (int k = where->first; k < where->last; ++k) {
            const WordInfo *info = toks[size_t(k)].info;
            if (!info)
                continue;
            if (rule.unless.contains(info->id))
                return;
            any = any || rule.ifAny.contains(info->id);
        }
        if (!rule.ifAny.isEmpty() && !any)
            return;
    }
    if (!rule.ends.isEmpty() && !rule.ends.contains(toks[size_t(where->last - 1)].token->text))
        return;
    if (!rule.firstNot.isEmpty() && rule.firstNot.contains(toks[size_t(where->first)].token->lower))
        return;
    // Counts the tokens between the sentence's start and the mark. When a cross rule's mark begins
    // in the sentence before, the difference is negative and this condition fails as well.
    if (rule.minBefore > 0 && markFirst - where->first < rule.minBefore)
        return;
    for (int k = where->first; k < markFirst && !rule.notBefore.isEmpty(); ++k) {
        const WordInfo *info = toks[size_t(k)].info;
        if (info && rule.notBefore.contains(info->id))
            return;
    }
    // Asks for a finite verb between the start of the sentence and the mark; the limit below
    // counts them over the whole sentence.
    if (rule.finiteBefore) {
        bool found = false;
        for (int k = where->first; k < markFirst && !found; ++k)
            found = finite(toks, k, where->first);
        if (!found)
            return;
    }
    if (rule.maxFinite >= 0) {
        int count = 0;
        for (int k = where->first; k < where->last; ++k)
            count += finite(toks, k, where->first) ? 1 : 0;
        if (count > rule.maxFinite)
            return;
    }
    const int start = toks[size_t(markFirst)].token->start;
    const int end = toks[size_t(markLast - 1)].token->end;
    const QString marked = line.mid(start, end - start);
    QStringList suggestions;
    for (const QList<Part> &parts : rule.suggestions) {
        QString text;
        bool ok = true;
        for (const Part &part : parts) {
            if (part.element == 0) {
                text += part.text;
                continue;
            }
            // A reference to an element the pattern does not have drops this suggestion; the
            // others are still built.
            if (part.through > int(m.captures.size()) || part.element < 1) {
                ok = false;
                break;
            }
            int first = -1, last = -1;
            // Finds the outer ends of the elements named and skips those that took nothing. The
            // words are then cut from the line itself, so the spacing and punctuation between them
            // stay as typed.
            for (int k = part.element; k <= part.through; ++k) {
                const Capture c = m.captures[size_t(k - 1)];
                if (c.first < 0 || c.last <= c.first)
                    continue;
                if (first < 0)
                    first = c.first;
                last = c.last;
            }
            QString words;
            if (first >= 0)
                words = line.mid(toks[size_t(first)].token->start,
                                 toks[size_t(last - 1)].token->end - toks[size_t(first)].token->start);
            for (const QString &how : part.transforms) {
                words = transform(words, how);
                if (words.isEmpty() && how != u"lower" && how != u"cap")
                    break;
            }
            // An optional element that took nothing adds nothing when it is used as it stands, but
            // with a transform the suggestion is dropped.
            if (words.isEmpty() && !part.transforms.isEmpty()) {
                ok = false;
                break;
            }
            text += words;
        }
        if (!ok)
            continue;
        // Empty parts leave double blanks, or a blank before a comma or full stop; these steps
        // close them up, so "rooms , and" becomes "rooms, and".
        text = text.simplified();
        text.replace(QStringLiteral(" ,"), QStringLiteral(","));
        text.replace(QStringLiteral(" ."), QStringLiteral("."));
        // Keeps the capital when the mark opens the sentence, even if the suggestion puts another
        // word first.
        if (markFirst == where->first && isCapitalised(marked))
            text = capitalised(text);
        if (text != marked && !suggestions.contains(text))
            suggestions << text;
    }
    // A rule that has suggestions but could form none stays silent, for instance when the
    // dictionary confirms no form. A rule written without any suggestion still marks the words.
    if (suggestions.isEmpty() && !rule.suggestions.isEmpty())
        return;
    // Rules that mark the same words offer their suggestions under the first one's explanation.
    for (GrammarMark &other : marks) {
        if (other.start == start && other.end == end) {
            for (const QString &suggestion : std::as_const(suggestions))
                if (!other.suggestions.contains(suggestion) && other.suggestions.size() < 5)
                    other.suggestions << suggestion;
            lastEnd[size_t(ruleIndex)] = markLast;
            return;
        }
    }
    lastEnd[size_t(ruleIndex)] = markLast;
    // The 0 is the line number, which has no meaning for a single line; checkLetter() puts the
    // real one there.
    marks.append({0, start, end, rule.id, rule.ruleClass, rule.message, suggestions.mid(0, 5)});
}

// Checks one line in two rounds: line rules over all its tokens, then the other rules sentence by
// sentence. toks points into tokens and words, so tokens must live until the end of the method.
QList<GrammarMark> EnglishChecker::Rules::check(const QString &line) const
{
    QList<GrammarMark> marks;
    const QList<LetterToken> tokens = LetterText::tokenize(line);
    if (tokens.isEmpty())
        return marks;
    std::vector<Tok> toks;
    toks.reserve(size_t(tokens.size()));
    for (const LetterToken &token : tokens) {
        const auto found = words.constFind(token.lower);
        toks.push_back({&token, found == words.constEnd() ? nullptr : &*found});
    }
    std::vector<int> lastEnd(rules.size(), 0);
    // Treats the line as one prose sentence, so that line rules go through the same apply() as the
    // others.
    const QList<LetterSentence> whole{{0, int(tokens.size()), true}};
    for (int r : lineRules) {
        for (int pos = 0; pos < int(tokens.size()); ++pos)
            apply(rules[size_t(r)], r, line, toks, whole, 0, pos, marks, lastEnd);
    }
    // On a field line only the line rules have a say; they have run by now.
    if (LetterText::isFieldLine(tokens))
        return marks;
    const QList<LetterSentence> sentences = LetterText::sentences(tokens);
    std::vector<int> candidates;
    for (int s = 0; s < sentences.size(); ++s) {
        if (!sentences[s].prose)
            continue;
        for (int pos = sentences[s].first; pos < sentences[s].last; ++pos) {
            candidates.clear();
            if (toks[size_t(pos)].info)
                candidates = toks[size_t(pos)].info->rules;
            candidates.insert(candidates.end(), unindexed.begin(), unindexed.end());
            // Puts indexed and unindexed rules back into load order. That order decides which
            // rule's explanation stands when two of them mark the same words.
            std::sort(candidates.begin(), candidates.end());
            for (int r : candidates)
                apply(rules[size_t(r)], r, line, toks, sentences, s, pos, marks, lastEnd);
        }
    }
    std::sort(marks.begin(), marks.end(), [](const GrammarMark &a, const GrammarMark &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return marks;
}

namespace {

// Unknown means that the letter gives no sign either way. checkLetter() never reports a conflict
// with an Unknown date, salutation or closing.
enum class Convention { Unknown, American, British };

// The salutation, the date and the closing are near the letter's two ends.
constexpr int EndLines = 40;

// Group 1 is the greeting, 2 the name after "Dear" and 3 the comma or colon. The name is matched
// lazily, so "Dear Mr. Smith:" gives "Mr. Smith" and ":". Group 2 is empty for "To whom it may
// concern".
const QRegularExpression &salutationPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(Dear\\s+(.*?)|To whom it may concern)\\s*([,:])?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Group 1 is the closing without its comma, so that a suggestion replaces only the words. Group 2
// is set only when "Yours" comes first: "Yours truly" gives "truly", while "Sincerely yours"
// leaves it empty, which checkLetter() uses to tell the conventions apart.
const QRegularExpression &closingPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(Yours\\s+(sincerely|faithfully|truly)|Sincerely(\\s+yours)?|(Very\\s+)?truly\\s+yours|"
                       "Respectfully(\\s+yours)?)\\s*[,.]?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The parentheses are a capture group and count in both date patterns. Removing them would shift
// the numbers that checkLetter() reads for the day and the year.
const QString &monthNames()
{
    static const QString names = QStringLiteral(
        "(January|February|March|April|May|June|July|August|September|October|November|December)");
    return names;
}

}

// Looks for parts of a letter that disagree on American or British custom. It finds the
// salutation, the date and the closing, works out what each suggests, and then compares them, with
// the salutation weighing most. Line numbers count from 0, and lineAt is called once for each line
// that is read.
QList<GrammarMark> EnglishChecker::Rules::checkLetter(int lineCount, const std::function<QString(int)> &lineAt) const
{
    QList<GrammarMark> marks;
    if (lineCount <= 0 || !lineAt)
        return marks;
    // Reports under a rule from the data. If no file defines the id, nothing is reported, so
    // removing a rule from the data switches its check off. Empty suggestions mean the rule's own.
    auto mark = [&](const QString &id, int line, int start, int end, QStringList suggestions) {
        const auto rule = letterRules.constFind(id);
        if (rule == letterRules.constEnd())
            return;
        if (suggestions.isEmpty())
            suggestions = rule->suggestions;
        marks.append({line, start, end, rule->id, rule->ruleClass, rule->message, suggestions});
    };
    QList<int> read;
    for (int n = 0; n < std::min(lineCount, EndLines); ++n)
        read << n;
    // Starts no earlier than where the first loop stopped, so no line is read twice: 100 lines
    // give 0 to 39 and 60 to 99, and 50 lines give 0 to 39 and 40 to 49.
    for (int n = std::max(EndLines, lineCount - EndLines); n < lineCount; ++n)
        read << n;
    QHash<int, QString> text;
    for (int n : read)
        text.insert(n, lineAt(n));

    static const QRegularExpression usDate(QStringLiteral("^\\s*(?:[A-Z][a-z]+day,\\s+)?") + monthNames()
                                           + QStringLiteral("\\s+(\\d{1,2}),\\s+(\\d{4})\\s*$"));
    static const QRegularExpression ukDate(QStringLiteral("^\\s*(?:([A-Z][a-z]+day),?\\s+)?(\\d{1,2})(?:st|nd|rd|th)?\\s+")
                                           + monthNames() + QStringLiteral("\\s+(\\d{4})\\s*$"));
    int salutation = -1, closing = -1, date = -1;
    Convention dateWay = Convention::Unknown;
    for (int n : read) {
        if (n >= EndLines)
            break;
        const QString &line = text[n];
        if (salutation < 0 && salutationPattern().match(line).hasMatch())
            salutation = n;
        // Takes the first date above the salutation; a date on a line of its own further down
        // belongs to the text and is ignored.
        if (date < 0 && salutation < 0) {
            if (usDate.match(line).hasMatch()) {
                date = n;
                dateWay = Convention::American;
            } else if (ukDate.match(line).hasMatch()) {
                date = n;
                dateWay = Convention::British;
            }
        }
    }
    // Searches from the end for the last closing and stops at the salutation, so a closing always
    // lies below it. Without a salutation the search runs through all the lines read.
    for (int k = int(read.size()) - 1; k >= 0; --k) {
        const int n = read[k];
        if (n <= salutation)
            break;
        if (closingPattern().match(text[n]).hasMatch()) {
            closing = n;
            break;
        }
    }
    bool unnamed = false, named = false;
    Convention salutationWay = Convention::Unknown;
    QRegularExpressionMatch greeting;
    if (salutation >= 0) {
        greeting = salutationPattern().match(text[salutation]);
        const QString who = greeting.captured(2).trimmed();
        static const QRegularExpression noName(QStringLiteral("^(Sir|Madam|Sirs|Sir or Madam|Sir/Madam|Madam or Sir)$"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression titled(QStringLiteral("^(Mr|Mrs|Ms|Miss|Dr|Prof|Professor)(\\.?)\\s+\\S"));
        unnamed = greeting.captured(1).startsWith(u"To", Qt::CaseInsensitive) || noName.match(who).hasMatch();
        const auto title = titled.match(who);
        named = title.hasMatch();
        // A colon points to American use and a title without its full stop to British. "Dear Mr
        // Smith," is British and "Dear Ms. Jones:" American, while "Dear Mr. Smith," stays
        // Unknown. Miss and Prof do not count, because they say nothing about the convention here.
        if (greeting.captured(3) == u":")
            salutationWay = Convention::American;
        else if (named && title.captured(2).isEmpty() && title.captured(1) != u"Miss" && !title.captured(1).startsWith(u"Prof"))
            salutationWay = Convention::British;
        // A British title with an American colon: the colon gives way.
        if (greeting.captured(3) == u":" && named && title.captured(2).isEmpty() && title.captured(1) != u"Miss"
            && !title.captured(1).startsWith(u"Prof")) {
            mark(QStringLiteral("salutation-colon-uk"), salutation, int(greeting.capturedStart(3)),
                 int(greeting.capturedEnd(3)), {});
            salutationWay = Convention::British;
        }
    }
    Convention closingWay = Convention::Unknown;
    QRegularExpressionMatch ending;
    QString closingWords;
    int closingStart = 0;
    if (closing >= 0) {
        ending = closingPattern().match(text[closing]);
        closingWords = ending.captured(1);
        closingStart = int(ending.capturedStart(1));
        // "Yours sincerely" and "Yours faithfully" are British; "Sincerely", "Sincerely yours" and
        // "Yours truly" are American. "Respectfully" also leaves group 2 empty, so the next lines
        // set it back to Unknown.
        closingWay = ending.captured(2).isEmpty() || ending.captured(2).compare(u"truly", Qt::CaseInsensitive) == 0
            ? Convention::American
            : Convention::British;
        if (closingWords.startsWith(u"Respectfully", Qt::CaseInsensitive))
            closingWay = Convention::Unknown;
    }
    const int closingEnd = closingStart + int(closingWords.size());
    const QString lowerClosing = closingWords.toLower().simplified();
    // The salutation counts before the date, which is used only if the salutation tells nothing.
    const Convention letterWay = salutationWay != Convention::Unknown ? salutationWay : dateWay;
    if (closing >= 0 && salutation >= 0) {
        // At most one of these marks the closing. Whether the name fits comes first, but only in a
        // letter that is not American: "Dear Sir or Madam," with "Yours sincerely" is marked here,
        // while in an American letter the same closing is marked as British below.
        if (unnamed && lowerClosing == u"yours sincerely" && letterWay != Convention::American) {
            mark(QStringLiteral("faithfully-for-unnamed"), closing, closingStart, closingEnd, {});
        } else if (named && lowerClosing == u"yours faithfully" && letterWay != Convention::American) {
            mark(QStringLiteral("sincerely-for-named"), closing, closingStart, closingEnd, {});
        } else if (letterWay == Convention::American && closingWay == Convention::British) {
            mark(QStringLiteral("closing-us"), closing, closingStart, closingEnd, {});
        } else if (letterWay == Convention::British && closingWay == Convention::American) {
            mark(QStringLiteral("closing-uk"), closing, closingStart, closingEnd,
                 {unnamed ? QStringLiteral("Yours faithfully") : QStringLiteral("Yours sincerely")});
        }
    }
    // The date answers the salutation, or else the closing.
    const Convention way = salutationWay != Convention::Unknown ? salutationWay : closingWay;
    // The date's own convention is left out of way, since it would always agree with itself. If
    // neither salutation nor closing gives a sign, the date stands.
    if (date >= 0 && way != Convention::Unknown && dateWay != way) {
        const QString &line = text[date];
        QString suggestion;
        if (way == Convention::British) {
            const auto m = usDate.match(line);
            suggestion = m.captured(2) + u' ' + m.captured(1) + u' ' + m.captured(3);
        } else {
            // The month names form group 3 here, so the day is 2 and the year 4. A weekday, if
            // there is one, is kept and gets the comma that the American form wants.
            const auto m = ukDate.match(line);
            suggestion = (m.captured(1).isEmpty() ? QString() : m.captured(1) + QStringLiteral(", ")) + m.captured(3)
                + u' ' + m.captured(2) + QStringLiteral(", ") + m.captured(4);
        }
        const QString trimmed = line.trimmed();
        // Leaves the indentation out of the mark, so that replacing the marked text keeps the date
        // where it stands.
        const int start = int(line.indexOf(trimmed));
        mark(QStringLiteral("date-convention"), date, start, start + int(trimmed.size()), {suggestion});
    }
    // The spellings of the lines read keep to the letter's convention.
    const Convention spellingWay = way != Convention::Unknown ? way : dateWay;
    const auto pairs = maps.constFind(QStringLiteral("us_uk"));
    if (spellingWay != Convention::Unknown && pairs != maps.constEnd()) {
        // Maps each spelling of the other convention to the letter's own. The table has the
        // American word first, so a British letter uses it as it is and an American letter uses it
        // reversed.
        QHash<QString, QString> other;
        for (auto it = pairs->constBegin(); it != pairs->constEnd(); ++it) {
            if (spellingWay == Convention::British)
                other.insert(it.key(), it.value());
            else
                other.insert(it.value(), it.key());
        }
        for (int n : read) {
            for (const LetterToken &token : LetterText::tokenize(text[n])) {
                const auto found = other.constFind(token.lower);
                if (token.kind != LetterToken::Word || found == other.constEnd())
                    continue;
                // The table's keys are lower case, so the capital of the word in the letter has to
                // be put back.
                const QString suggestion = token.capital() ? capitalised(*found) : *found;
                mark(QStringLiteral("spelling-convention"), n, token.start, token.end, {suggestion});
            }
        }
    }
    return marks;
}

// Both are defined here, where Rules is a complete type, as creating and destroying one requires.
EnglishChecker::EnglishChecker() : m_rules(std::make_unique<Rules>()) {}
EnglishChecker::~EnglishChecker() = default;

// Builds a checker from every .txt file in the folder. The order is fixed: all files, then
// irregular forms and class names, then the lists the code needs, then the rules, and the index
// last. A file that cannot be opened is skipped, and a folder without files gives a checker that
// marks nothing, not a null pointer.
std::shared_ptr<const EnglishChecker> EnglishChecker::load(const QString &folder, KnownWord knownWord)
{
    std::shared_ptr<EnglishChecker> checker(new EnglishChecker);
    Rules &r = *checker->m_rules;
    r.known = std::move(knownWord);
    QDir dir(folder);
    QStringList blocks;
    // Sorted by name, so rules load in the same order on each run; that order settles whose
    // explanation is shown for the same words.
    const QStringList names = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            r.parseFile(QString::fromUtf8(file.readAll()), blocks);
    }
    for (const QStringList &row : r.tables.value(QStringLiteral("irregular_verbs")))
        if (row.size() >= 3)
            r.forms.addVerb(row[0], row[1], row[2]);
    for (const QStringList &row : r.tables.value(QStringLiteral("irregular_plurals")))
        if (row.size() >= 2)
            r.forms.addPlural(row[0], row[1]);
    for (const QStringList &row : r.tables.value(QStringLiteral("classes")))
        if (row.size() >= 2)
            r.classNames.insert(row[0], row.mid(1).join(u' '));
    // Every table with two fields or more also becomes a lookup, with a lower-case key and with
    // underscores in the second field turned into blanks. Where two rows share a first field, the
    // later one wins.
    for (auto it = r.tables.constBegin(); it != r.tables.constEnd(); ++it) {
        QHash<QString, QString> &map = r.maps[it.key()];
        for (const QStringList &row : it.value())
            if (row.size() >= 2)
                map.insert(row[0].toLower(), QString(row[1]).replace(u'_', u' '));
    }
    r.finiteList = r.list(QStringLiteral("finite"));
    r.verbList = r.list(QStringLiteral("verbs"));
    r.objectList = r.list(QStringLiteral("objpron"));
    r.subjectList = r.list(QStringLiteral("subject"));
    r.determinerList = r.list(QStringLiteral("det_noun"));
    r.anWordList = r.list(QStringLiteral("an_starts"));
    r.aPrefixList = r.list(QStringLiteral("a_starts"));
    // Called only to fill these two lists, which finite() needs even if no pattern names them;
    // list() alone would register them empty. The irregular verbs have been added above, so their
    // forms can be included.
    r.parseTest(QStringLiteral("@verbs/past"));
    r.parseTest(QStringLiteral("@verbs/3sg"));
    r.pastList = r.list(QStringLiteral("verbs/past"));
    r.thirdList = r.list(QStringLiteral("verbs/3sg"));
    for (const QString &block : std::as_const(blocks))
        r.addRule(block);
    // Must stay last, because parsing the rules still adds words and derived lists that the index
    // has to cover.
    r.buildIndex();
    return checker;
}

QList<GrammarMark> EnglishChecker::checkLine(const QString &line) const
{
    return m_rules->check(line);
}

QList<GrammarMark> EnglishChecker::checkLetter(int lineCount, const std::function<QString(int)> &lineAt) const
{
    return m_rules->checkLetter(lineCount, lineAt);
}
