#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

// The edit of the letter and of the translation pane. Its long lines show as several display
// paragraphs (document/displayparagraphs.h); keys, copy, cut, paste and drag and drop work on the
// text's lines as if the paragraphs were one. Text pasted or dropped in leaves NUL characters
// out: a letter file ends at its first NUL byte, so the letter would be cut short when opened
// again.
class PaneEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    // QPlainTextEdit::cut() is no virtual: the commands that cut call this one.
    void cut();
    // Qt's standard context menu, as Qt shows it, but for its Cut, Delete and Paste: they edit
    // as the Edit menu's commands do. Qt's own would cut and delete past the rules of the display
    // paragraphs. No virtual either: the panes' menus are made here.
    QMenu *createStandardContextMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void deleteSelection();
    void crossSoftBreaks(bool forward, bool select);
    bool editBesideSoftBreak(const QKeyEvent *event);
    template <typename Edit>
    void asOneEdit(Edit edit);

    QTextCursor m_dragged;
};
