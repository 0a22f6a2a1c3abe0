#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class MyThes;

// An English thesaurus in MyThes's form (an index file and a data file), as Debian's
// mythes-en-us installs it. Only the index is read ahead; each lookup reads its entry from the
// data file.
class Thesaurus
{
public:
    struct Sense {
        QString partOfSpeech;  // as the thesaurus heads the sense: "(adj) grateful", "(verb) get"...
        QStringList words;
    };

    // None where either file is missing or the index cannot be read.
    static std::unique_ptr<Thesaurus> read(const QString &indexPath, const QString &dataPath);
    ~Thesaurus();
    Thesaurus(const Thesaurus &) = delete;
    Thesaurus &operator=(const Thesaurus &) = delete;

    // The word's senses, each with its synonyms and similar terms; antonyms and the broader and
    // related terms are left out, and so are senses with none left.
    QList<Sense> senses(const QString &word);

private:
    Thesaurus() = default;
    bool entriesAreWhole(const QByteArray &word) const;

    std::unique_ptr<MyThes> m_thesaurus;
    QByteArray m_encoding;
    QByteArray m_index;
    QString m_dataPath;
};
