#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// English forms that no rule makes (met, children, better), from WordNet's exception lists as
// Debian's wordnet-base installs them: noun.exc, verb.exc, adj.exc and adv.exc, each line an
// inflected form and its dictionary forms, words joined by underscores.
class WordForms
{
public:
    enum Class { Noun, Verb, Adjective, Adverb };

    static QString defaultFolder();
    // None where the folder holds none of the lists.
    static std::unique_ptr<WordForms> read(const QString &folder);

    struct Base {
        QString word;
        Class wordClass;
    };
    // The dictionary forms the lists give for a word (any case); none for a regular one.
    QList<Base> basesOf(const QString &word) const;
    // The irregular forms of a dictionary form of the class: "went", "gone" for go.
    QStringList formsOf(const QString &base, Class wordClass) const;

private:
    WordForms() = default;
    QHash<QString, QList<Base>> m_bases;
    QHash<QString, QStringList> m_forms[4];
};
