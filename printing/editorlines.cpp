#include "printing/editorlines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The editor lays blocks out only as it shows them; asking for a block's rectangle lays it out
// at the editor's width, as scrolling to it would.
int screenLines(const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        block.document()->documentLayout()->blockBoundingRect(block);
    return layout->lineCount();
}

}

int EditorLines::count() const
{
    const QTextDocument *document = m_editor.document();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += screenLines(block);
    if (document->lastBlock().text().isEmpty())
        --lines;
    return lines;
}

QString EditorLines::line(int j)
{
    const QTextDocument *document = m_editor.document();
    if (document->revision() != m_revision || !m_block.isValid() || j < m_firstLineOfBlock) {
        m_revision = document->revision();
        m_block = document->begin();
        m_firstLineOfBlock = 0;
    }
    for (; m_block.isValid(); m_block = m_block.next()) {
        const int lines = screenLines(m_block);
        if (j < m_firstLineOfBlock + lines) {
            const QTextLine screenLine = m_block.layout()->lineAt(j - m_firstLineOfBlock);
            QString text = m_block.text().mid(screenLine.textStart(), screenLine.textLength());
            // A line break typed with Shift+Enter stays inside the paragraph's text.
            text.remove(QChar::LineSeparator);
            return text;
        }
        m_firstLineOfBlock += lines;
    }
    return QString();
}
