#include "document/undostep.h"

#include <QAbstractUndoItem>
#include <QTextCursor>
#include <QTextDocument>

void insertAsOwnUndoStep(QTextCursor &cursor, const QString &text)
{
    struct Boundary : QAbstractUndoItem {
        void undo() override {}
        void redo() override {}
    };
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.document()->appendUndoItem(new Boundary);
    cursor.endEditBlock();
}
