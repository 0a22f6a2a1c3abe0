#pragma once

#include "document/spelling.h"
#include "platform/dictd.h"
#include "platform/edict.h"
#include "platform/morphology.h"
#include "platform/thesaurus.h"
#include "platform/wordforms.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTextCursor;
class PhraseBook;

// The dictionaries from the system's packages, and the program's own templates and phrases as a
// phrase book searched from Japanese, read once a run on a thread of their own and then shared.
// Any of them may be missing.
struct LookupDictionaries {
    struct Paths {
        QString edict;
        QString thesaurusIndex;
        QString thesaurusData;
        QString morphology;  // MeCab's dictionary folder
        QString englishIndex;  // the English-Japanese dictionary, dictd's index and text
        QString englishData;
        QString wordForms;  // WordNet's folder of exception lists
        QStringList library;  // folders of templates and phrase dictionaries
        bool operator==(const Paths &other) const
        {
            return edict == other.edict && thesaurusIndex == other.thesaurusIndex
                && thesaurusData == other.thesaurusData && morphology == other.morphology
                && englishIndex == other.englishIndex && englishData == other.englishData
                && wordForms == other.wordForms && library == other.library;
        }
    };
    // Where the system keeps them. The tests point them at files of their own.
    static Paths paths();
    static void setPaths(const Paths &paths);
    // Whether any of the dictionaries is there to be read; a quick look at the files.
    static bool available(const Paths &paths);

    using Shared = std::shared_ptr<LookupDictionaries>;
    static QFuture<Shared> load(const Paths &paths);

    LookupDictionaries();
    ~LookupDictionaries();

    std::unique_ptr<Edict> edict;
    std::unique_ptr<Thesaurus> thesaurus;
    std::unique_ptr<Morphology> morphology;
    std::unique_ptr<Dictd> english;
    std::unique_ptr<WordForms> wordForms;
    std::unique_ptr<PhraseBook> phraseBook;
};

// The ways an English word may have come from its dictionary form, the word itself first:
// received → receive, companies → company, stopped → stop. Irregular forms come from `forms`.
QStringList englishBaseForms(const QString &word, const WordForms *forms = nullptr);

struct EnglishLookup {
    QString word;  // the form found in the dictionary
    struct Entry {
        QString headword;
        QString reading;
        QString gloss;  // the English that matched the word
        bool verb = false;
        bool operator==(const Entry &other) const { return headword == other.headword; }
    };
    QList<Entry> entries;
};
// Up to MostEntries Japanese entries for an English word or, failing that, for its base form:
// the English-Japanese dictionary's first, then EDICT's. `before` is the word before it in the
// letter, which tells "am writing" from "the writing".
EnglishLookup lookUpEnglish(const LookupDictionaries &dictionaries, const QString &word, const QString &before = {});

struct Synonyms {
    QString sense;  // what the sense means, to head it
    QStringList words;
};
// The thesaurus's synonyms for the word as written, in its form: obtained for received. Forms
// that cannot be made with certainty are left out, and so are spellings of the word itself.
QList<Synonyms> synonymsFor(const LookupDictionaries &dictionaries, const QString &word);

struct JapaneseLookup {
    QString word;  // the dictionary form: 感謝する for 感謝します
    int start = 0;  // of the text it was found for
    int length = 0;
    struct Rendering {
        QString english;  // as a writer types it: no "to " before a verb, no notes
        QString partOfSpeech;
        bool operator==(const Rendering &other) const
        {
            return english == other.english && partOfSpeech == other.partOfSpeech;
        }
    };
    struct Entry {
        QString headword;
        QString reading;
        QList<Rendering> renderings;
    };
    QList<Entry> entries;
    QList<Rendering> renderings;  // of all the entries, up to MostRenderings
};

// Without the word segmentation: the longest dictionary word that covers `at` in `text`, its
// verb or adjective ending taken off where that finds it (送りました → 送る, 高くない → 高い).
JapaneseLookup lookUpJapaneseAt(const Edict &edict, const QString &text, int at);
// With it: the longest EDICT compound of the words around `at` that covers it, then the word at
// `at` by its dictionary form, honorific お and ご and the verb endings after it taken with it.
QList<JapaneseLookup> lookUpJapaneseIn(const Edict &edict, const QList<Morphology::Morpheme> &words,
                                       const QString &text, int at);
// What 和英 shows for the pointer at `at`, through the segmentation where it is installed.
QList<JapaneseLookup> lookUpJapanese(const LookupDictionaries &dictionaries, const QString &text, int at);
// The same for a whole selected text, which must be one word.
JapaneseLookup lookUpJapaneseWord(const Edict &edict, const QString &word);

// An English rendering as a writer types it: "to send (a thing)" → "send".
QString writtenRendering(const QString &gloss, const QStringList &partsOfSpeech);
// `text` with a blank between it and a letter or digit on either side of where it goes, and
// between punctuation that ends a sentence or clause and a word after it.
QString spacedForInsertion(const QString &text, QChar before, QChar after);

// A line of the shipped templates or phrases whose Japanese holds a word.
struct Example {
    QString english;
    QString japanese;
};
// Up to MostExamples lines for the word that 和英 finds at `at`.
QList<Example> examplesFor(const LookupDictionaries &dictionaries, const QString &text, int at);

// The English word in the letter's line at `at`, as the spelling marks see it, without a
// possessive ending; none where there is no word.
WordRange englishWordAt(const QString &line, int at);
// The word before `start` in the line, if only blanks come between.
QString englishWordBefore(const QString &line, int start);

// The synonym written as the word it replaces is: "Grateful" → "Thankful".
QString withCaseOf(const QString &word, const QString &synonym);

// What the menus offer of each, in their order: only what a letter file can hold (code page
// 932), synonyms written as the word is and up to MostSynonyms in all.
QList<JapaneseLookup::Rendering> offeredRenderings(const JapaneseLookup &found);
QList<Example> offeredExamples(const QList<Example> &examples);
QList<Synonyms> offeredSynonyms(const LookupDictionaries &dictionaries, const QString &word);

// In the context menus of the letter and of the translation pane: the Japanese for the English
// word under the pointer and its synonyms in the letter, the English for the Japanese word in the
// translation pane and example lines holding it. Only choosing a synonym, an English rendering or
// an example changes the letter, each as one undoable edit; everything else is a view.
class WordLookup : public QObject
{
    Q_OBJECT

public:
    static constexpr int MostEntries = 8;
    static constexpr int MostSynonyms = 10;
    static constexpr int MostRenderings = 8;
    static constexpr int MostExamples = 8;

    WordLookup(QPlainTextEdit *letter, QPlainTextEdit *translation, LetterSpelling *spelling);

    bool isLoaded() const { return bool(m_dictionaries); }
    const LookupDictionaries *dictionaries() const { return m_dictionaries.get(); }

signals:
    void loaded();

private:
    void startLoading();
    void addLetterEntries(QMenu *menu, QAction *before, const QTextCursor &at);
    void showTranslationMenu(const QPoint &at);
    QMenu *englishMenu(const QString &word, const QString &before, QMenu *parent);
    QMenu *synonymMenu(const QTextCursor &word, QMenu *parent);
    QMenu *japaneseMenu(const JapaneseLookup &found, const QString &asked, QMenu *parent);
    QMenu *examplesMenu(const QList<Example> &examples, QMenu *parent);
    void insertInLetter(const QString &text);
    QAction *loadingEntry(QMenu *parent);

    QPlainTextEdit *m_letter;
    QPlainTextEdit *m_translation;
    LookupDictionaries::Paths m_paths;
    bool m_available;
    bool m_loadStarted = false;
    LookupDictionaries::Shared m_dictionaries;
};
