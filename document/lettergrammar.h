#pragma once

#include "document/lettermarks.h"
#include "grammar/englishchecker.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTextCharFormat>

#include <memory>

class LetterSpelling;
class QAction;
class QMenu;
class QPlainTextEdit;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// Advice on the letter's grammar and usage from the English checker: a blue wavy underline under
// the words a rule marks, beside spelling's red, and in the letter's context menu the rule's
// suggestions, its explanation and a way to ignore it. Only the letter is marked, never the
// translation pane; a mark is advice, nothing in the text or the file.
//
// Each shown line is checked alone, and the letter as a whole (its salutation against its closing,
// one convention throughout) is read again after each change, which costs a few lines. The letter
// is read by its paragraphs: a line too long to be marked, shown as several paragraphs, reads as
// that many empty lines.
class LetterGrammar : public QObject, public MarkProvider
{
    Q_OBJECT

public:
    static constexpr int MostSuggestions = 5;

    // The rules are read on a thread of their own once the spelling dictionaries are in: the rules
    // that suggest word forms ask the dictionaries whether a form exists.
    LetterGrammar(QPlainTextEdit *letter, LetterSpelling *spelling);

    // Where the rules are: the program's data folder's grammar/.
    static QString folder();

    bool isLoaded() const { return m_loaded; }
    // For the rest of the run; nothing is kept on disk.
    void ignoreRule(const QString &rule);

    bool isMarking() const override { return bool(m_checker); }
    bool beginMarking() override;
    void markLine(const QTextBlock &line, QList<QTextEdit::ExtraSelection> &marks) override;

signals:
    void loaded();

private:
    void load(const EnglishChecker::KnownWord &knownWord);
    QList<GrammarMark> marksOf(const QTextBlock &line);
    void addMenuEntries(QMenu *menu, QAction *before, const QTextCursor &at);

    QPlainTextEdit *m_letter;
    QTextDocument *m_document;
    LetterMarks *m_marks;
    bool m_loadStarted = false;
    bool m_loaded = false;
    std::shared_ptr<const EnglishChecker> m_checker;
    QTextCharFormat m_mark;
    QSet<QString> m_ignored;
    // The marks of each line text seen lately: a key changes one line, the others are as they were.
    QHash<QString, QList<GrammarMark>> m_lineMarks;
    // The letter scope's marks, their `line` a paragraph number.
    QList<GrammarMark> m_letterMarks;
    bool m_letterChanged = true;
};
