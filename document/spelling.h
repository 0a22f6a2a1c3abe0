#pragma once

#include "platform/hunspell.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSyntaxHighlighter>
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

// Marks misspelt words in the letter with the platform's spelling underline, and offers
// suggestions in the letter's context menu. The marks are a view only: the text, its undo and its
// modified flag are the editor's alone.
//
// A letter may be tens of megabytes, so only what is on screen is checked: a changed line that
// is shown is checked at once, any other line when it is next painted. Lines longer than
// LongestCheckedLine characters are not checked.
class LetterSpelling : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    static constexpr int MostSuggestions = 5;
    static constexpr int LongestCheckedLine = 10000;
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

signals:
    void loaded();
    // The letter's context menu for the point `at` is about to be shown, so that others may add
    // their entries ahead of the editor's own, which begin at `standard`.
    void contextMenuOpening(QMenu *menu, QAction *standard, const QTextCursor &at);

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDictionaries();
    void adopt(const SpellDictionaries::Shared &dictionaries);
    void textChanged(int from, int removed, int added);
    void checkShownLines();
    void check(QTextBlock block);
    void recheckAll();
    QTextCursor misspeltWordAt(const QTextCursor &at);
    void showContextMenu(const QPoint &at);

    QPlainTextEdit *m_letter;
    QString m_folder;
    bool m_loadStarted = false;
    SpellDictionaries::Shared m_dictionaries;
    QTextCharFormat m_mark;
    QSet<QString> m_ownWords;
    QSet<QString> m_ignored;
    QHash<QString, bool> m_verdicts;
    // A line checked since the last change holds the current generation as its block state;
    // ignoring a word or the dictionaries arriving starts a new one.
    int m_generation = 0;
    int m_shownFirst = 0;
    int m_shownLast = 0;
    bool m_checking = false;
};
