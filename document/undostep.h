#pragma once

class QPlainTextEdit;
class QString;
class QTextCursor;

// Puts `text` in place of the cursor's selection as one undo step of its own. Qt merges an
// insertion into the typing before it, and typing into an insertion before it; the edit block
// stops the first, and a step that does nothing, closing the block, stops the second.
void insertAsOwnUndoStep(QTextCursor &cursor, const QString &text);

// Replaces the text `where` selects in the editor as one undo step of its own, leaving the caret
// where it was. It goes in through the editor's own cursor, as typing does: from another cursor,
// Qt still merges the typing that follows into it.
void replaceAsOwnUndoStep(QPlainTextEdit *editor, const QTextCursor &where, const QString &text);
