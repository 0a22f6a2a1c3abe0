#include "datafiles/translationpairing.h"

#include "document/displayparagraphs.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

TranslationPairing::TranslationPairing(QPlainTextEdit *letter, QPlainTextEdit *translation)
    : QObject(letter), m_letter(letter), m_translation(translation)
{
    // The pane hides its own selection while it has no focus, which is nearly always; the
    // highlight takes the focused selection colour, see-through so the text keeps its colour.
    m_colour = translation->palette().color(QPalette::Active, QPalette::Highlight);
    m_colour.setAlpha(70);

    connect(letter, &QPlainTextEdit::cursorPositionChanged, this, [this] { follow(true); });
    connect(letter, &QPlainTextEdit::blockCountChanged, this, [this] { follow(true); });
    connect(translation, &QPlainTextEdit::textChanged, this, [this] { follow(false); });
}

void TranslationPairing::begin()
{
    m_active = true;
    m_line = -1;
    follow(true);
}

void TranslationPairing::end()
{
    m_active = false;
    m_line = -1;
    m_translation->setExtraSelections({});
}

// `show` scrolls the pane when the caret has moved to another line; an edit in the pane itself
// only moves the highlight with the text.
void TranslationPairing::follow(bool show)
{
    if (!m_active)
        return;
    const QTextDocument *pane = m_translation->document();
    // No line of the pane lies beyond its paragraph count.
    const int number = DisplayParagraphs::lineNumber(m_letter->textCursor().block(), pane->blockCount());
    const bool moved = number != m_line;
    m_line = number;
    // The empty end after the pane's last line break is no line of its own.
    const QTextBlock line = DisplayParagraphs::lineStart(pane, number);
    if (!line.isValid() || (line == pane->lastBlock() && line.length() == 1 && number > 0)) {
        m_translation->setExtraSelections({});
        return;
    }
    // Taking in the line break makes the highlight run the pane's full width on the last screen
    // line too.
    const QTextBlock end = DisplayParagraphs::lineEnd(line);
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = QTextCursor(line);
    highlight.cursor.setPosition(end.next().isValid() ? end.next().position() : end.position() + end.length() - 1,
                                 QTextCursor::KeepAnchor);
    highlight.format.setBackground(m_colour);
    highlight.format.setProperty(QTextFormat::FullWidthSelection, true);
    m_translation->setExtraSelections({highlight});
    if (show && moved)
        showLine(line);
}

// Scrolled by its scroll bar, which counts screen lines: the pane's caret stays where the user
// left it.
void TranslationPairing::showLine(const QTextBlock &line)
{
    QTextCursor end(DisplayParagraphs::lineEnd(line));
    end.movePosition(QTextCursor::EndOfBlock);
    const QRect top = m_translation->cursorRect(QTextCursor(line));
    const QRect bottom = m_translation->cursorRect(end);
    if (top.top() >= 0 && bottom.bottom() <= m_translation->viewport()->height())
        return;
    m_translation->verticalScrollBar()->setValue(line.firstLineNumber());
}
