#pragma once

class QString;
class QTextCursor;

// Puts `text` in place of the cursor's selection as one undo step of its own. Qt merges an
// insertion into the typing before it, and typing into an insertion before it; the edit block
// stops the first, and a step that does nothing, closing the block, stops the second.
void insertAsOwnUndoStep(QTextCursor &cursor, const QString &text);
