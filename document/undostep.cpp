/*
 * Makes an edit that undo takes back by itself; replacing puts the selection into the editor first
 * and hands its cursor on to the inserting.
 */
#include "document/undostep.h"

#include "document/displayparagraphs.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

void insertAsOwnUndoStep(QTextCursor &cursor, const QString &text)
{
    struct Boundary : QAbstractUndoItem {
        void undo() override {}
        void redo() override {}
    };
    cursor.beginEditBlock();
    DisplayParagraphs::insert(cursor, text);
    cursor.document()->appendUndoItem(new Boundary);
    cursor.endEditBlock();
}

void replaceAsOwnUndoStep(QPlainTextEdit *editor, const QTextCursor &where, const QString &text)
{
    const QTextCursor caret = editor->textCursor();
    editor->setTextCursor(where);
    QTextCursor cursor = editor->textCursor();
    insertAsOwnUndoStep(cursor, text);
    // A cursor shifts with edits before it, so the saved one still fits the changed text.
    editor->setTextCursor(caret);
}
