#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QTextFormat>

#include <climits>

class QPlainTextEdit;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// Qt lays a paragraph out whole at every change to it: a line of a megabyte would cost most of a
// second a key, and its layout would stay in memory at tens of bytes a character. So a text line
// longer than Longest characters shows in the panes as several paragraphs, joined by soft breaks:
// paragraph separators marked by their character format. A soft break is no character of the
// text; everything that reads or writes the text sees the one line it is.
//
// What the user types, Enter included, is never soft (Qt drops the object type from the format it
// copies), and undo brings back the separators with their formats: the text is a function of the
// document alone, so undo and redo give it back exactly.
namespace DisplayParagraphs {

// A key in a paragraph of 8,000 characters costs 2–7 ms, of 16,000 3–6 ms and of 64,000 9–23 ms
// (English words, Japanese, a run with nowhere to break); the spelling check takes lines as long.
constexpr qsizetype Longest = 10000;
constexpr int SoftBreak = QTextFormat::UserObject + 1;

// Where the first display paragraph of `line` ends, for a line longer than `longest`: at the last
// break opportunity within `longest` characters if it lies in their second half, else at the last
// character boundary there, never inside a surrogate pair.
qsizetype cut(QStringView line, qsizetype longest = Longest);

bool startsSoft(const QTextBlock &block);
// The block begins or ends at a soft break: it is a part of a longer line.
bool isPartOfLine(const QTextBlock &block);

// The text, "\n" for each line break (Shift+Enter's line separator included).
QString text(const QTextDocument *document);
QString selectedText(const QTextCursor &cursor);

// Puts `text` ("\n", "\r" or U+2029 line breaks) in place of the cursor's selection, as one
// edit, each line longer than Longest as several display paragraphs; the cursor ends after it.
// With `goesOn`, the text's last line continues in text still to come: of that line only the
// display paragraphs already whole go in. Returns how much of `text` went in.
qsizetype insert(QTextCursor &cursor, QStringView text, bool goesOn = false);

// The pane's whole text replaced by `text`, with nothing to undo and the modified flag clear; the
// caret at the start, as QPlainTextEdit::setPlainText() leaves it.
void setText(QPlainTextEdit *pane, QStringView text);

// A paragraph emptied by an edit, beside a soft break, would show as a blank screen line that is
// no line of the text: such a break beside `position` (one paragraph either way) goes, in the edit
// block the cursor is in.
void dropEmptyParagraphs(QTextCursor &cursor, int position);

// The text line (from 0) that `block` shows part of; `limit` once that is `limit` or more.
int lineNumber(const QTextBlock &block, int limit = INT_MAX);
// The first and the last display paragraph of text line `line`, or of the line `block` is in.
QTextBlock lineStart(const QTextDocument *document, int line);
QTextBlock lineEnd(const QTextBlock &block);

// Positions in the text and in the editor, where each soft break takes a position of its own.
class Positions
{
public:
    explicit Positions(const QTextDocument *document);

    qsizetype textPosition(int editorPosition) const;
    // At a soft break, a text position has two editor positions: before the break or after it.
    int editorPosition(qsizetype textPosition, bool afterBreak) const;

private:
    QList<int> m_softBreaks; // editor positions, in order
};

}
