#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// English word forms: the forms of a verb and the number of a noun, from tables of the irregular
// ones and the spelling rules for the rest. A rule offers only forms the spelling dictionaries
// know, so each form is checked through `known`; without it no form is offered.
class WordForms
{
public:
    enum Form { Base, ThirdPerson, Past, Participle, Ing, Plural, Singular, Comparative, Superlative, Adverb, Adjective };

    // A row of the irregular verbs: base, past, past participle (alternatives split by '/').
    void addVerb(const QString &base, const QString &past, const QString &participle);
    void addPlural(const QString &singular, const QString &plural);

    // Every spelling the rules could give, unchecked: for the word lists the patterns match.
    QStringList candidates(const QString &word, Form form) const;
    // The form to offer: the first candidate `known` accepts, or empty.
    QString form(const QString &word, Form form, const std::function<bool(const QString &)> &known) const;
    // The base form of a verb form (went, visited, hearing, goes): every candidate.
    QStringList baseCandidates(const QString &word) const;

private:
    QHash<QString, QStringList> m_past, m_participle;
    QHash<QString, QString> m_baseOf; // an irregular past or participle's base
    QHash<QString, QString> m_plural, m_singular;
};
