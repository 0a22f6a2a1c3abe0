#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One piece of advice on the letter's English: the words from `start` to `end` (UTF-16 offsets
// in the line, or in the text given), what the rule calls them and what it offers instead. A
// suggestion replaces the marked words and may be empty, to remove them.
struct GrammarMark {
    int line = 0;   // the letter's line, for marks of the letter as a whole
    int start = 0;
    int end = 0;
    QString rule;       // the rule's id, for "ignore this rule"
    QString ruleClass;  // the kind of mistake: articles, prepositions, ...
    QString message;    // one line of Japanese a learner understands
    QStringList suggestions;
};

// Marks the grammar and usage mistakes Japanese writers of English letters make. It knows no
// widget: it is given lines of text and gives marks back.
class EnglishChecker
{
public:
    // Whether a word form is one the spelling dictionaries know; without it, the rules that
    // suggest word forms stay silent.
    using KnownWord = std::function<bool(const QString &)>;

    // The rules kept under `folder` (the program's data/grammar); an empty checker where they
    // cannot be read.
    static std::shared_ptr<const EnglishChecker> load(const QString &folder, KnownWord knownWord = {});

    ~EnglishChecker();

    // The sentence and line scopes of one line of the letter. The marks' `line` is 0.
    QList<GrammarMark> checkLine(const QString &line) const;
    // The letter as a whole (the closing against the salutation, one convention throughout).
    // It reads only the lines it needs through `lineAt`, so a letter of any length costs little.
    QList<GrammarMark> checkLetter(int lineCount, const std::function<QString(int)> &lineAt) const;

private:
    EnglishChecker();
    struct Rules;
    std::unique_ptr<Rules> m_rules;
};
