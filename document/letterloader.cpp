#include "document/letterloader.h"

#include "document/displayparagraphs.h"
#include "document/letterfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Bytes of the file decoded and put in at a time: a few milliseconds of the editor's work.
constexpr qsizetype PieceSize = qsizetype(1) << 17;

}

LetterLoader::LetterLoader(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
{
}

void LetterLoader::load(const QString &path)
{
    LetterFile::Opened opened;
    LetterFile::EditorTextReader letter(whileRunning([&] {
        const FileAccess::CancellableWait cancellable;
        return LetterFile::readText(path, opened);
    }));
    m_opened = opened;
    emit replacing();
    if (opened.fileEmpty && m_editor->document()->isEmpty())
        return;
    // Up to here the previous letter is whole; from here on a failure leaves neither letter.
    try {
        show(letter);
    } catch (...) {
        m_editor->clear();
        m_editor->document()->setModified(true);
        throw;
    }
}

void LetterLoader::show(LetterFile::EditorTextReader &letter)
{
    const QScopedValueRollback<bool> running(m_running, true);
    QTextDocument *document = m_editor->document();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    document->setUndoRedoEnabled(false);
    const auto restore = qScopeGuard([document] {
        document->setUndoRedoEnabled(true);
        document->setModified(false);
        QGuiApplication::restoreOverrideCursor();
    });
    // Cleared, not selected and replaced: a new document has no formats left from the old one.
    m_editor->clear();
    QTextCursor end(document);
    // The start of a line that goes on in the next piece, held back until it can be cut.
    QString held;
    for (bool first = true;; first = false) {
        const QString piece = held + letter.nextPiece(PieceSize);
        const bool last = letter.atEnd();
        held = piece.sliced(DisplayParagraphs::insert(end, piece, !last));
        // The caret stays at the start, where the editor shows the letter from.
        if (first || last)
            m_editor->setTextCursor(QTextCursor(document));
        if (last)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
