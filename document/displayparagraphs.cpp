#include "document/displayparagraphs.h"

#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace DisplayParagraphs {

namespace {

// Whether there is a break opportunity before a character depends on a few characters after it.
constexpr qsizetype LookAhead = 32;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

qsizetype lastBoundary(QTextBoundaryFinder::BoundaryType type, QStringView window, qsizetype within)
{
    QTextBoundaryFinder finder(type, window.data(), window.size());
    finder.setPosition(within);
    return finder.isAtBoundary() ? within : finder.toPreviousBoundary();
}

// Finding the soft breaks takes a look at every paragraph's format, most of a second in a letter of
// hundreds of thousands of lines; a document that never had one has no format for one.
bool mayHoldSoftBreaks(const QTextDocument *document)
{
    const QList<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        return format.objectType() == SoftBreak;
    });
}

// The text with each paragraph and line separator as "\n", in place.
void plainLineBreaks(QString &text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
}

}

qsizetype cut(QStringView line, qsizetype longest)
{
    const QStringView window = line.left(longest + LookAhead);
    const qsizetype opportunity = lastBoundary(QTextBoundaryFinder::Line, window, longest);
    if (opportunity > longest / 2)
        return opportunity;
    const qsizetype character = lastBoundary(QTextBoundaryFinder::Grapheme, window, longest);
    if (character > 0)
        return character;
    // One character with more marks on it than a paragraph holds.
    return line[longest].isLowSurrogate() && line[longest - 1].isHighSurrogate() ? longest - 1 : longest;
}

bool startsSoft(const QTextBlock &block)
{
    return block.isValid() && block.position() > 0 && block.charFormat().objectType() == SoftBreak;
}

bool isPartOfLine(const QTextBlock &block)
{
    return startsSoft(block) || startsSoft(block.next());
}

QString text(const QTextDocument *document)
{
    // The raw text keeps no-break spaces as they are. The soft breaks are taken out in place.
    QString text = document->toRawText();
    if (!mayHoldSoftBreaks(document)) {
        plainLineBreaks(text);
        return text;
    }
    QChar *const out = text.data();
    qsizetype read = 0;
    qsizetype written = 0;
    const auto copyTo = [&](qsizetype end) {
        if (read != written)
            std::copy(out + read, out + end, out + written);
        written += end - read;
        read = end;
    };
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (startsSoft(block)) {
            copyTo(block.position() - 1);
            ++read;
        }
    }
    copyTo(text.size());
    text.truncate(written);
    plainLineBreaks(text);
    return text;
}

QString selectedText(const QTextCursor &cursor)
{
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start && !startsSoft(block))
            text += u'\n';
        const int from = qMax(start, block.position()) - block.position();
        const int to = qMin(end, block.position() + block.length() - 1) - block.position();
        text += QStringView(block.text()).mid(from, to - from);
    }
    plainLineBreaks(text);
    return text;
}

qsizetype insert(QTextCursor &cursor, QStringView text, bool goesOn)
{
    cursor.beginEditBlock();
    const auto closeBlock = qScopeGuard([&cursor] { cursor.endEditBlock(); });
    const int from = cursor.selectionStart();
    cursor.removeSelectedText();
    QTextCharFormat soft = cursor.charFormat();
    soft.setObjectType(SoftBreak);

    // Short lines go in together, as far as the next cut of a long one.
    qsizetype done = 0;
    const auto insertTo = [&](qsizetype end) {
        cursor.insertText(text.sliced(done, end - done).toString());
        done = end;
    };
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const bool open = goesOn && i == text.size();
        // A line that goes on is cut only where what follows cannot move the cut.
        const qsizetype enough = open ? Longest + LookAhead : Longest + 1;
        qsizetype at = lineStart;
        while (i - at >= enough) {
            at += cut(text.sliced(at, i - at));
            insertTo(at);
            cursor.insertBlock(cursor.blockFormat(), soft);
        }
        // The paragraph it goes on in stays empty until the rest comes.
        if (open) {
            insertTo(qMax(lineStart, done));
            return done;
        }
        lineStart = i + 1;
    }
    insertTo(text.size());
    dropEmptyParagraphs(cursor, from);
    dropEmptyParagraphs(cursor, cursor.position());
    return done;
}

void setText(QPlainTextEdit *pane, QStringView text)
{
    QTextDocument *document = pane->document();
    const bool undo = document->isUndoRedoEnabled();
    pane->clear();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    insert(cursor, text);
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    pane->setTextCursor(QTextCursor(document));
}

void dropEmptyParagraphs(QTextCursor &cursor, int position)
{
    QTextDocument *document = cursor.document();
    for (;;) {
        QTextBlock block = document->findBlock(position);
        if (block.previous().isValid())
            block = block.previous();
        int separator = -1;
        for (int n = 0; n < 3 && block.isValid() && separator < 0; ++n, block = block.next()) {
            if (block.length() != 1)
                continue;
            if (startsSoft(block))
                separator = block.position() - 1;
            else if (startsSoft(block.next()))
                separator = block.position();
        }
        if (separator < 0)
            return;
        QTextCursor remove(document);
        remove.setPosition(separator);
        remove.setPosition(separator + 1, QTextCursor::KeepAnchor);
        remove.removeSelectedText();
        if (separator < position)
            --position;
    }
}

int lineNumber(const QTextBlock &block, int limit)
{
    if (!block.isValid())
        return 0;
    int number = 0;
    for (QTextBlock at = block.document()->begin(); at.isValid() && at != block && number < limit;) {
        at = at.next();
        if (!startsSoft(at))
            ++number;
    }
    return qMin(number, limit);
}

QTextBlock lineStart(const QTextDocument *document, int line)
{
    QTextBlock block = document->begin();
    for (int number = 0; block.isValid() && number < line;) {
        block = block.next();
        if (!startsSoft(block))
            ++number;
    }
    return block;
}

QTextBlock lineEnd(const QTextBlock &block)
{
    QTextBlock end = block;
    while (startsSoft(end.next()))
        end = end.next();
    return end;
}

Positions::Positions(const QTextDocument *document)
{
    if (!mayHoldSoftBreaks(document))
        return;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        if (startsSoft(block))
            m_softBreaks.append(block.position() - 1);
    }
}

qsizetype Positions::textPosition(int editorPosition) const
{
    const auto before = std::lower_bound(m_softBreaks.cbegin(), m_softBreaks.cend(), editorPosition);
    return editorPosition - (before - m_softBreaks.cbegin());
}

int Positions::editorPosition(qsizetype textPosition, bool afterBreak) const
{
    // Soft break i stands at text position m_softBreaks[i] - i; the text positions of the breaks
    // never fall, so the breaks before a text position are a run from the start.
    qsizetype first = 0;
    qsizetype last = m_softBreaks.size();
    while (first < last) {
        const qsizetype i = (first + last) / 2;
        const qsizetype at = m_softBreaks[i] - i;
        if (at < textPosition || (afterBreak && at == textPosition))
            first = i + 1;
        else
            last = i;
    }
    return int(textPosition + first);
}

}
