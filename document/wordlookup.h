#pragma once

#include "document/spelling.h"
#include "platform/edict.h"
#include "platform/thesaurus.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTextCursor;

// The Japanese-English dictionary and the English thesaurus from the system's packages, read
// once a run on a thread of their own and then shared. Either may be missing.
struct LookupDictionaries {
    struct Paths {
        QString edict;
        QString thesaurusIndex;
        QString thesaurusData;
        bool operator==(const Paths &other) const
        {
            return edict == other.edict && thesaurusIndex == other.thesaurusIndex
                && thesaurusData == other.thesaurusData;
        }
    };
    // Where the system keeps them. The tests point them at files of their own.
    static Paths paths();
    static void setPaths(const Paths &paths);
    // Whether any of them is there to be read; a quick look at the files, nothing is read.
    static bool available(const Paths &paths);

    using Shared = std::shared_ptr<LookupDictionaries>;
    static QFuture<Shared> load(const Paths &paths);

    std::unique_ptr<Edict> edict;
    std::unique_ptr<Thesaurus> thesaurus;
};

// The ways an English word may have come from its dictionary form, the word itself first:
// received → receive, companies → company, stopped → stop. Irregular forms are not known.
QStringList englishBaseForms(const QString &word);

struct EnglishLookup {
    QString word;  // the form found in the dictionary
    QList<Edict::Entry> entries;
};
// Up to MostEntries Japanese entries for an English word or, failing that, for its base form.
EnglishLookup lookUpEnglish(const Edict &edict, const QString &word);

struct JapaneseLookup {
    QString word;  // the dictionary form: 感謝する for 感謝します
    int length = 0;  // of the text it was found for
    struct Rendering {
        QString english;
        QString partOfSpeech;
        bool operator==(const Rendering &other) const
        {
            return english == other.english && partOfSpeech == other.partOfSpeech;
        }
    };
    QList<Rendering> renderings;
};
// The longest dictionary word that starts at `at` in `text`, its verb or adjective ending taken
// off where that finds it (送りました → 送る, 高くない → 高い), with up to MostRenderings English
// renderings; none where no word starts there.
JapaneseLookup lookUpJapaneseAt(const Edict &edict, const QString &text, int at);
// The same for a whole selected text, which must be one word.
JapaneseLookup lookUpJapaneseWord(const Edict &edict, const QString &word);

// The synonym written as the word it replaces is: "Grateful" → "Thankful".
QString withCaseOf(const QString &word, const QString &synonym);

// In the context menus of the letter and of the translation pane: the Japanese for the English
// word under the pointer and its synonyms in the letter, the English for the Japanese word in the
// translation pane. Only choosing a synonym or an English rendering changes the letter, each as
// one undoable edit; everything else is a view.
class WordLookup : public QObject
{
    Q_OBJECT

public:
    static constexpr int MostEntries = 8;
    static constexpr int MostSynonyms = 10;
    static constexpr int MostRenderings = 8;

    WordLookup(QPlainTextEdit *letter, QPlainTextEdit *translation, LetterSpelling *spelling);

    bool isLoaded() const { return bool(m_dictionaries); }
    const LookupDictionaries *dictionaries() const { return m_dictionaries.get(); }

signals:
    void loaded();

private:
    void startLoading();
    void addLetterEntries(QMenu *menu, QAction *before, const QTextCursor &at);
    void showTranslationMenu(const QPoint &at);
    QMenu *englishMenu(const QString &word, QMenu *parent);
    QMenu *synonymMenu(const QTextCursor &word, QMenu *parent);
    QMenu *japaneseMenu(const JapaneseLookup &found, const QString &asked, QMenu *parent);
    QAction *loadingEntry(QMenu *parent);

    QPlainTextEdit *m_letter;
    QPlainTextEdit *m_translation;
    LookupDictionaries::Paths m_paths;
    bool m_available;
    bool m_loadStarted = false;
    LookupDictionaries::Shared m_dictionaries;
};
