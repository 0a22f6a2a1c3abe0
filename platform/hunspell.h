#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The system's Hunspell dictionaries for English, American and British: a word is correct when
// either accepts it, since letters go to both countries. Only what the system has installed is
// used; with none, nothing is ever rejected. Japanese names are accepted, also with the address
// endings -ku, -shi, -cho, -machi, -gun and -ken joined to them by a hyphen: Minato-ku.
class SpellDictionaries
{
public:
    // Where the system keeps its dictionaries. The tests point it at folders of their own.
    static QString folder();
    static void setFolder(const QString &folder);
    // Our own list of Japanese place and personal names, read into each dictionary beside its own
    // words.
    static QString namesDictionary();

    // Reads the dictionaries of `folder` on Qt's global thread pool, since that takes longer than
    // the rest of the start-up; each folder is read once a run and its dictionaries are then shared.
    using Shared = std::shared_ptr<SpellDictionaries>;
    static QFuture<Shared> load(const QString &folder);

    explicit SpellDictionaries(const QString &folder, const QString &names = namesDictionary());
    ~SpellDictionaries();
    SpellDictionaries(const SpellDictionaries &) = delete;
    SpellDictionaries &operator=(const SpellDictionaries &) = delete;

    bool isEmpty() const { return m_dictionaries.empty(); }
    bool accepts(const QString &word);
    // The dictionaries' suggestions taken in turn, best first, without repeats.
    QStringList suggestions(const QString &word);

private:
    struct Dictionary;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
};
