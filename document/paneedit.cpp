#include "document/paneedit.h"

#include "document/displayparagraphs.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Where Qt puts a line's baseline, `top` being its paragraph's: Qt rounds that to 64ths of a pixel.
qreal baseline(qreal top, const QTextLine &line)
{
    return std::round(top * 64) / 64 + line.y() + line.ascent() + (line.leadingIncluded() ? qMax(0.0, line.leading()) : 0.0);
}

// A mark as it shows: its paragraph, where in it, and its look. After an edit, the marks of the
// other paragraphs show as they did, though their positions in the text moved.
using MarkPlace = std::tuple<int, int, int, QRgb, int>;

MarkPlace placeOf(const QTextEdit::ExtraSelection &mark)
{
    const QTextBlock block = mark.cursor.block();
    return {block.blockNumber(), mark.cursor.selectionStart() - block.position(),
            mark.cursor.selectionEnd() - block.position(), mark.format.underlineColor().rgba(),
            mark.format.underlineStyle()};
}

QList<MarkPlace> placesOf(const QList<QTextEdit::ExtraSelection> &marks)
{
    QList<MarkPlace> places;
    places.reserve(marks.size());
    for (const QTextEdit::ExtraSelection &mark : marks)
        places << placeOf(mark);
    std::sort(places.begin(), places.end());
    return places;
}

// Soft breaks alone, which only an empty paragraph between them could make longer.
bool selectsNoText(const QTextCursor &cursor)
{
    return cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() < 8
        && DisplayParagraphs::selectedText(cursor).isEmpty();
}

bool isBackspace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
}

}

void PaneEdit::cut()
{
    if (!textCursor().hasSelection() || selectsNoText(textCursor()))
        return;
    copy();
    asOneEdit([](QTextCursor &cursor) { cursor.removeSelectedText(); });
}

QMenu *PaneEdit::createStandardContextMenu()
{
    QMenu *menu = QPlainTextEdit::createStandardContextMenu();
    const auto reroute = [this, menu](const QString &name, void (PaneEdit::*edit)()) {
        if (auto *entry = menu->findChild<QAction *>(name, Qt::FindDirectChildrenOnly)) {
            disconnect(entry, &QAction::triggered, nullptr, nullptr);
            connect(entry, &QAction::triggered, this, edit);
        }
    };
    // Qt's names for its entries, checked with Qt 6.4.
    reroute(QStringLiteral("edit-cut"), &PaneEdit::cut);
    reroute(QStringLiteral("edit-delete"), &PaneEdit::deleteSelection);
    reroute(QStringLiteral("edit-paste"), &PaneEdit::paste);
    return menu;
}

void PaneEdit::setMarks(QList<QTextEdit::ExtraSelection> marks)
{
    // By paragraph, for the paint to walk; within one, in the order given, which is the order
    // they are drawn in where they overlap.
    std::stable_sort(marks.begin(), marks.end(), [](const auto &a, const auto &b) {
        return a.cursor.block().position() < b.cursor.block().position();
    });
    // Only where a mark comes or goes is the view painted again.
    const QList<MarkPlace> before = placesOf(m_marks);
    const QList<MarkPlace> after = placesOf(marks);
    for (const auto &[list, others] : {std::pair(&m_marks, &after), std::pair(&marks, &before)}) {
        for (const QTextEdit::ExtraSelection &mark : *list) {
            if (!std::binary_search(others->cbegin(), others->cend(), placeOf(mark)))
                viewport()->update(markRect(mark.cursor));
        }
    }
    m_marks = std::move(marks);
}

QRect PaneEdit::markRect(const QTextCursor &mark) const
{
    QTextCursor start = mark;
    start.setPosition(mark.selectionStart());
    QTextCursor end = mark;
    end.setPosition(mark.selectionEnd());
    const QRect first = cursorRect(start);
    const QRect last = cursorRect(end);
    QRect rect = first | last;
    if (first.top() != last.top()) {
        rect.setLeft(0);
        rect.setRight(viewport()->width());
    }
    return rect.adjusted(-1, 0, 1, 0);
}

void PaneEdit::paintEvent(QPaintEvent *event)
{
    if (!m_marks.isEmpty()) {
        QPainter painter(viewport());
        drawMarks(painter, event->rect());
    }
    QPlainTextEdit::paintEvent(event);
}

// Drawn before the text, as Qt draws an extra selection: the text, the caret and the highlight
// of a selection come over it. The paragraphs are walked as Qt's paint walks them.
void PaneEdit::drawMarks(QPainter &painter, const QRect &exposed)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    QPointF offset = contentOffset();
    auto mark = m_marks.cbegin();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && mark != m_marks.cend(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        const int start = block.position();
        const int end = start + block.length() - 1;
        while (mark != m_marks.cend() && mark->cursor.selectionEnd() < start)
            ++mark;
        QTextLayout *layout = block.layout();
        if (block.isVisible() && bounds.bottom() >= exposed.top() && bounds.top() <= exposed.bottom() && layout) {
            for (auto m = mark; m != m_marks.cend() && m->cursor.selectionStart() <= end; ++m) {
                const int to = qMin(m->cursor.selectionEnd(), end) - start;
                for (int at = qMax(m->cursor.selectionStart(), start) - start; at < to;) {
                    const QTextLine line = layout->lineForTextPosition(at);
                    if (!line.isValid())
                        break;
                    const int lineEnd = qMin(to, line.textStart() + line.textLength());
                    if (lineEnd <= at)
                        break;
                    // Every pixel of the view the marked characters reach into, as Qt clips the
                    // underline (whole pixels of the view, not of the screen); the spaces where
                    // the line wraps have no underline.
                    const qreal textEnd = line.x() + line.naturalTextWidth();
                    const qreal base = baseline(offset.y(), line) * ratio;
                    const int fraction = int(std::round((base - std::floor(base)) * 64)) % 64;
                    const Underline &shape = underline(m->format, line, fraction);
                    const qreal from = std::floor(offset.x() + line.cursorToX(at));
                    const qreal to = std::ceil(offset.x() + qMin(line.cursorToX(lineEnd), textEnd));
                    const int left = qMax(0, int(std::floor(from * ratio)));
                    const int right = qMin(shape.image.width(), int(std::ceil(to * ratio)));
                    if (right > left) {
                        const qreal top = std::round(base - shape.baseline * ratio) / ratio;
                        painter.drawImage(QRectF(left / ratio, top, (right - left) / ratio, shape.image.height() / ratio),
                                          shape.image, QRectF(left, 0, right - left, shape.image.height()));
                    }
                    at = lineEnd;
                }
            }
        }
        offset.ry() += bounds.height();
        if (offset.y() > viewport()->height())
            break;
    }
}

// Drawn by Qt, as a line of transparent characters with the mark's format, so that it is the
// underline Qt draws under the letter's characters: the wave starts at the view's left edge, as
// Qt's does at every mark.
const PaneEdit::Underline &PaneEdit::underline(const QTextCharFormat &format, const QTextLine &line, int fraction)
{
    const QFont font = document()->defaultFont();
    const qreal ratio = viewport()->devicePixelRatioF();
    const int width = int(std::ceil(viewport()->width() * ratio)) + 64;
    for (const Underline &shape : std::as_const(m_underlines)) {
        if (shape.fraction == fraction && shape.pixelRatio == ratio && shape.leadingIncluded == line.leadingIncluded()
            && shape.image.width() >= width && shape.format == format && shape.font == font)
            return shape;
    }
    if (m_underlines.size() >= 256)
        m_underlines.clear();
    QTextCharFormat hidden = format;
    hidden.setForeground(QColor(Qt::transparent));
    const int count = int(width / ratio / QFontMetricsF(font).horizontalAdvance(u'x')) + 2;
    QTextLayout layout(QString(count, u'x'), font);
    layout.setFormats({QTextLayout::FormatRange{0, count, hidden}});
    layout.beginLayout();
    QTextLine drawn = layout.createLine();
    drawn.setLeadingIncluded(line.leadingIncluded());
    layout.endLayout();
    // Placed so that its baseline falls at the same fraction of a device pixel as the line's.
    const qreal base = baseline(0, drawn) * ratio;
    qreal shift = fraction / 64.0 - (base - std::floor(base));
    if (shift < 0)
        shift += 1;
    const qreal top = shift / ratio;
    QImage image(width, int(std::ceil((top + drawn.height()) * ratio)) + 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layout.draw(&painter, QPointF(0, top));
    painter.end();
    m_underlines.append({format, font, line.leadingIncluded(), fraction, ratio, image, top + base / ratio});
    return m_underlines.last();
}

void PaneEdit::deleteSelection()
{
    if (textCursor().hasSelection() && !selectsNoText(textCursor()))
        asOneEdit([](QTextCursor &cursor) { cursor.removeSelectedText(); });
}

// A key that acts on the character before the caret, or after it, acts on the text's character:
// at a soft break the caret first goes over it. A selection of soft breaks alone selects no text.
void PaneEdit::keyPressEvent(QKeyEvent *event)
{
    if (QTextCursor caret = textCursor(); selectsNoText(caret)) {
        caret.clearSelection();
        setTextCursor(caret);
    }
    const bool selection = textCursor().hasSelection();
    const bool extends = event->matches(QKeySequence::SelectPreviousChar) || event->matches(QKeySequence::SelectNextChar);
    const bool back = event->matches(QKeySequence::SelectPreviousChar)
        || (!selection && (event->matches(QKeySequence::MoveToPreviousChar) || isBackspace(event)
                           || event->matches(QKeySequence::DeleteStartOfWord)));
    const bool on = event->matches(QKeySequence::SelectNextChar)
        || (!selection && (event->matches(QKeySequence::MoveToNextChar) || event->matches(QKeySequence::Delete)
                           || event->matches(QKeySequence::DeleteEndOfWord)));
    if (back || on)
        crossSoftBreaks(on, extends);
    if (editBesideSoftBreak(event))
        event->accept();
    else
        QPlainTextEdit::keyPressEvent(event);
}

// Text moved within the pane also leaves the place it came from.
void PaneEdit::dropEvent(QDropEvent *event)
{
    m_dragged = textCursor();
    QPlainTextEdit::dropEvent(event);
    m_dragged = QTextCursor();
}

QMimeData *PaneEdit::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(DisplayParagraphs::selectedText(textCursor()));
    return data;
}

void PaneEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    text.remove(QChar(0));
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    DisplayParagraphs::insert(cursor, text);
    if (!m_dragged.isNull())
        DisplayParagraphs::dropEmptyParagraphs(cursor, m_dragged.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void PaneEdit::crossSoftBreaks(bool forward, bool select)
{
    QTextCursor cursor = textCursor();
    QTextBlock block = cursor.block();
    int position = cursor.position();
    if (forward) {
        while (position == block.position() + block.length() - 1 && DisplayParagraphs::startsSoft(block.next())) {
            block = block.next();
            position = block.position();
        }
    } else {
        while (position == block.position() && DisplayParagraphs::startsSoft(block)) {
            block = block.previous();
            position = block.position() + block.length() - 1;
        }
    }
    if (position == cursor.position())
        return;
    cursor.setPosition(position, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

// Enter breaks the line here, as Qt would but for one thing: after an empty paragraph, Qt first
// resets the formats of what is selected, as an undo step of its own, and so would make the soft
// breaks in the selection hard until it is undone too.
//
// Beside a soft break, a key that removes text could leave a display paragraph empty, showing as
// a blank screen line that is no line of the text: such a key also makes its edit here, with the
// soft break beside the empty paragraph taken out in the same undo step. Elsewhere the keys are
// Qt's, which merges the typing and the deleting of neighbouring characters into one step.
bool PaneEdit::editBesideSoftBreak(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        asOneEdit([](QTextCursor &cursor) { cursor.insertBlock(); });
        return true;
    }
    const QTextCursor caret = textCursor();
    if (!DisplayParagraphs::isPartOfLine(caret.block()) && !DisplayParagraphs::isPartOfLine(document()->findBlock(caret.anchor())))
        return false;
    const bool selection = caret.hasSelection();
    if (isBackspace(event) || event->matches(QKeySequence::Delete)) {
        const bool back = isBackspace(event);
        // One character out of a paragraph that keeps others.
        if (!selection && caret.block().length() > 3)
            return false;
        asOneEdit([back](QTextCursor &cursor) {
            if (cursor.hasSelection())
                cursor.removeSelectedText();
            else if (back)
                cursor.deletePreviousChar();
            else
                cursor.deleteChar();
        });
    } else if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)) {
        const bool back = event->matches(QKeySequence::DeleteStartOfWord);
        asOneEdit([back](QTextCursor &cursor) {
            if (!cursor.hasSelection())
                cursor.movePosition(back ? QTextCursor::PreviousWord : QTextCursor::NextWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        });
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // To the end of the text's line, not of the display paragraph.
        asOneEdit([](QTextCursor &cursor) {
            const QTextBlock end = DisplayParagraphs::lineEnd(cursor.block());
            cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        });
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else {
        return false;
    }
    return true;
}

// Done on a cursor of its own and only then given to the editor: the editor lays the text out
// anew after each edit, which an edit block holds back until it closes.
template <typename Edit>
void PaneEdit::asOneEdit(Edit edit)
{
    QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    cursor.beginEditBlock();
    edit(cursor);
    DisplayParagraphs::dropEmptyParagraphs(cursor, from);
    DisplayParagraphs::dropEmptyParagraphs(cursor, cursor.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
