#include "document/paneedit.h"

#include "document/displayparagraphs.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

namespace {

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
    if (!textCursor().hasSelection())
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

void PaneEdit::deleteSelection()
{
    if (textCursor().hasSelection())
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
