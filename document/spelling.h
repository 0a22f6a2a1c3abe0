#pragma once

#include "platform/hunspell.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTextCharFormat>

#include <chrono>
#include <functional>
#include <limits>

class QAction;
class QMenu;
class QPlainTextEdit;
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
// suggestions in the letter's context menu. The marks are the letter's extra selections, drawn
// over the text and never part of it: the text, its undo and its modified flag are the editor's
// alone. Nothing else sets the letter's extra selections.
//
// A letter may be tens of megabytes, so only the lines on screen are checked, again whenever the
// text there changes or the view scrolls or is resized. Lines longer than LongestCheckedLine
// characters are not checked: such a line is no letter's text (pasted data, say), and each of its
// marks would be a cursor the editor moves at every keystroke.
class LetterSpelling : public QObject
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDictionaries();
    void adopt(const SpellDictionaries::Shared &dictionaries);
    void remarkSoon();
    void markShownLinesSoon();
    void markShownLines();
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
    // The shown lines the marks were made for: their first and last block number, and where the
    // last ends. A change there or above, and a change of verdict, has them made again.
    struct Marked {
        int first = -1;
        int last = -1;
        int end = std::numeric_limits<int>::max();
    };
    Marked m_marked;
    bool m_markingQueued = false;
    bool m_marksWaitForPaint = false;
};
