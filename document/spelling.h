#pragma once

#include "document/lettermarks.h"
#include "platform/hunspell.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTextCharFormat>

#include <chrono>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTextBlock;
class QTextCursor;

struct WordRange {
    int start = 0;
    int length = 0;
    friend bool operator==(const WordRange &a, const WordRange &b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

// The words of one line that `accepts` rejects. Words holding Japanese characters or digits, mail
// and web addresses, abbreviations with inner dots and words in capitals are never asked about;
// a hyphenated word that is rejected whole is asked about part by part, and only the rejected
// parts are returned.
QList<WordRange> misspelledWords(const QString &line, const std::function<bool(const QString &)> &accepts);

// Marks misspelt words in the letter with the platform's spelling underline, through the letter's
// marks (document/lettermarks.h), and offers suggestions in the letter's context menu.
class LetterSpelling : public QObject, public MarkProvider
{
    Q_OBJECT

public:
    static constexpr int MostSuggestions = 5;
    static constexpr int LongestCheckedLine = LetterMarks::LongestCheckedLine;
    // How long after the window is first drawn data that nothing needs yet waits to be read.
    static constexpr std::chrono::milliseconds StartUpSettles{250};

    explicit LetterSpelling(QPlainTextEdit *letter);

    // The dictionaries are in and at least one was found.
    bool isChecking() const { return m_dictionaries && !m_dictionaries->isEmpty(); }
    bool isLoaded() const { return bool(m_dictionaries); }

    bool accepts(const QString &word);
    QStringList suggestions(const QString &word);
    // For the rest of the run; nothing is kept on disk.
    void ignore(const QString &word);
    // Whether the dictionaries know a word, as the rules that suggest word forms ask it from any
    // thread; empty without dictionaries.
    std::function<bool(const QString &)> knownWord() const;

    bool isMarking() const override { return isChecking(); }
    void markLine(const QTextBlock &line, QList<QTextEdit::ExtraSelection> &marks) override;

signals:
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDictionaries();
    void adopt(const SpellDictionaries::Shared &dictionaries);
    QTextCursor misspeltWordAt(const QTextCursor &at);
    void addMenuEntries(QMenu *menu, QAction *before, const QTextCursor &at);

    QPlainTextEdit *m_letter;
    LetterMarks *m_marks;
    QString m_folder;
    bool m_loadStarted = false;
    SpellDictionaries::Shared m_dictionaries;
    QTextCharFormat m_mark;
    QSet<QString> m_ownWords;
    QSet<QString> m_ignored;
    QHash<QString, bool> m_verdicts;
};
