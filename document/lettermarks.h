#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextEdit>

#include <limits>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

// One kind of mark in the letter: misspelt words, grammar advice.
class MarkProvider
{
public:
    virtual ~MarkProvider() = default;
    // Whether it has anything to mark at all (its dictionaries or rules are in).
    virtual bool isMarking() const = 0;
    // Called at the start of every marking turn, before any line is asked for: true when lines
    // whose text did not change may now be marked otherwise (the letter read as a whole).
    virtual bool beginMarking() { return false; }
    // Adds the marks of one shown line: a whole line of the letter, one paragraph of the editor.
    virtual void markLine(const QTextBlock &line, QList<QTextEdit::ExtraSelection> &marks) = 0;
};

// The one owner of the letter's extra selections: it asks its providers for the marks of the
// lines on screen and draws them over the text, never part of it. The text, its undo and its
// modified flag are the editor's alone.
//
// A letter may be tens of megabytes, so only the lines on screen are marked, again whenever the
// text there changes or the view scrolls or is resized, at most once a turn of the event loop.
// Lines longer than LongestCheckedLine characters are not marked: such a line is no letter's text
// (pasted data, say), and each of its marks would be a cursor the editor moves at every keystroke.
class LetterMarks : public QObject
{
    Q_OBJECT

public:
    static constexpr int LongestCheckedLine = 10000;

    // Drawn in this order: a misspelt word shows red also inside a grammar mark.
    enum class Layer { Grammar, Spelling };

    // The letter's marks, made the first time they are asked for.
    static LetterMarks *of(QPlainTextEdit *letter);

    // The provider's marks go when `owner` does.
    void addProvider(Layer layer, QObject *owner, MarkProvider *provider);
    // A provider's verdicts changed: every shown line is marked again within this turn.
    void remark();
    // Something a provider reads beyond the shown lines changed: a marking turn comes, and the
    // providers' beginMarking() says whether the shown lines' marks change.
    void markSoon();

    // Whether the providers mark `block`: it is a whole line of at most LongestCheckedLine.
    static bool isChecked(const QTextBlock &block);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LetterMarks(QPlainTextEdit *letter);
    void detach();
    void markShownLines();

    struct Provider {
        Layer layer;
        QPointer<QObject> owner;
        MarkProvider *marks;
    };
    QPlainTextEdit *m_letter;
    QTextDocument *m_document;
    QList<Provider> m_providers;
    // The shown lines the marks were made for: their first and last block number, and where the
    // last ends. A change there or above, and a change of verdict, has them made again.
    struct Marked {
        int first = -1;
        int last = -1;
        int end = std::numeric_limits<int>::max();
    };
    Marked m_marked;
    bool m_drawn = false;
    bool m_markingQueued = false;
    bool m_marksWaitForPaint = false;
};
