#include "document/lettermarks.h"

#include "document/displayparagraphs.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

// A line shown as several display paragraphs is longer than any paragraph.
static_assert(DisplayParagraphs::Longest == LetterMarks::LongestCheckedLine);

LetterMarks *LetterMarks::of(QPlainTextEdit *letter)
{
    auto *marks = letter->findChild<LetterMarks *>(QString(), Qt::FindDirectChildrenOnly);
    return marks ? marks : new LetterMarks(letter);
}

LetterMarks::LetterMarks(QPlainTextEdit *letter) : QObject(letter), m_letter(letter), m_document(letter->document())
{
    // What is on screen changes with the text there or above it, with the view's size, and
    // whenever the editor draws its whole view anew: it has scrolled (it moves its scroll bar with
    // the bar's signals blocked), or laid the text out again for another wrap mode or font.
    connect(m_document, &QTextDocument::contentsChange, this, [this](int from) {
        if (from <= m_marked.end)
            remark();
    });
    connect(letter, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (m_letter && (dy != 0 || rect.contains(m_letter->viewport()->rect())))
            markSoon();
    });
    letter->viewport()->installEventFilter(this);
    // The letter's viewport and document go after the letter has stopped being an editor and
    // before the marks go; what they send on their way is no change to mark.
    connect(letter, &QObject::destroyed, this, &LetterMarks::detach);
}

void LetterMarks::detach()
{
    if (!m_letter)
        return;
    disconnect(m_document, nullptr, this, nullptr);
    disconnect(m_letter, nullptr, this, nullptr);
    m_letter = nullptr;
}

void LetterMarks::addProvider(Layer layer, QObject *owner, MarkProvider *provider)
{
    const auto after = std::upper_bound(m_providers.begin(), m_providers.end(), layer,
                                        [](Layer l, const Provider &p) { return l < p.layer; });
    m_providers.insert(after, {layer, owner, provider});
    connect(owner, &QObject::destroyed, this, [this, provider] {
        m_providers.removeIf([provider](const Provider &p) { return p.marks == provider; });
        remark();
    });
    remark();
}

void LetterMarks::remark()
{
    m_marked = {};
    markSoon();
}

// A keystroke, a scroll and the layout they bring make one marking of the screen, made before the
// letter is next painted.
void LetterMarks::markSoon()
{
    if (m_markingQueued || !m_letter)
        return;
    m_markingQueued = true;
    QMetaObject::invokeMethod(this, &LetterMarks::markShownLines, Qt::QueuedConnection);
}

bool LetterMarks::isChecked(const QTextBlock &block)
{
    return block.length() - 1 <= LongestCheckedLine && !DisplayParagraphs::isPartOfLine(block);
}

void LetterMarks::markShownLines()
{
    m_markingQueued = false;
    if (!m_letter)
        return;
    QWidget *viewport = m_letter->viewport();
    // Finding the shown lines lays them out as a paint would. While the editor is not painted (it
    // is hidden) that could lay a line out at the wrong width. While a long letter comes in, a
    // piece at a time with undo off, the document would move every mark with every line that
    // comes in. Either way the marks wait for the next paint.
    const bool comingIn = !m_letter->document()->isUndoRedoEnabled();
    if (comingIn || !viewport->isVisible()) {
        if (comingIn && m_drawn) {
            m_letter->setExtraSelections({});
            m_drawn = false;
            m_marked = {};
        }
        m_marksWaitForPaint = true;
        return;
    }
    QList<MarkProvider *> marking;
    bool changed = false;
    for (const Provider &provider : std::as_const(m_providers)) {
        if (provider.owner && provider.marks->isMarking()) {
            marking << provider.marks;
            changed |= provider.marks->beginMarking();
        }
    }
    if (marking.isEmpty()) {
        if (m_drawn)
            m_letter->setExtraSelections({});
        m_drawn = false;
        m_marked = {};
        return;
    }
    if (changed)
        m_marked = {};
    const QTextBlock first = m_letter->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = m_letter->cursorForPosition(QPoint(0, viewport->height())).block();
    if (first.blockNumber() == m_marked.first && last.blockNumber() == m_marked.last)
        return;
    m_marked = {first.blockNumber(), last.blockNumber(), last.position() + last.length()};
    QList<QTextEdit::ExtraSelection> marks;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (isChecked(block)) {
            for (MarkProvider *provider : std::as_const(marking))
                provider->markLine(block, marks);
        }
        if (block == last)
            break;
    }
    m_letter->setExtraSelections(marks);
    m_drawn = !marks.isEmpty();
}

bool LetterMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (m_letter && watched == m_letter->viewport()) {
        if (event->type() == QEvent::Paint) {
            if (m_marksWaitForPaint) {
                m_marksWaitForPaint = false;
                markSoon();
            }
        } else if (event->type() == QEvent::Resize) {
            markSoon();
        }
    }
    return QObject::eventFilter(watched, event);
}
