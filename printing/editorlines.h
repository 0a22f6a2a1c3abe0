#pragma once

#include <QString>
#include <QTextBlock>

class QPlainTextEdit;

// The letter editor's lines as it shows them: each screen line of a wrapped paragraph is a line
// of its own, broken where the editor breaks it. A line is read from the editor as it is at the
// moment of reading, so an edit made in between shows in the lines read after it.
class EditorLines
{
public:
    explicit EditorLines(const QPlainTextEdit &editor) : m_editor(editor) {}

    // The editor's line count, less one when the last line is empty: an empty editor has no
    // lines, and a line break at the very end of the letter adds none.
    int count() const;
    // Line j (from 0) without its line break; empty beyond the editor's end.
    QString line(int j);

private:
    const QPlainTextEdit &m_editor;
    // Where the previous read ended, valid while the document stays unchanged: reading the lines
    // in order then costs one step each.
    int m_revision = -1;
    QTextBlock m_block;
    int m_firstLineOfBlock = 0;
};
