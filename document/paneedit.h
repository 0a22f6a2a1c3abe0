#pragma once

#include <QImage>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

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

    // Marks of the text, each a range and a format that sets a wavy underline and its colour and
    // nothing else. They look as Qt draws extra selections of those formats, under the text, the
    // caret and a selection's highlight; but Qt draws each extra selection in a pass of its own
    // over its paragraph's lines, and these are drawn all in one.
    void setMarks(QList<QTextEdit::ExtraSelection> marks);
    const QList<QTextEdit::ExtraSelection> &marks() const { return m_marks; }

protected:
    void paintEvent(QPaintEvent *event) override;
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

    void drawMarks(QPainter &painter, const QRect &exposed);
    QRect markRect(const QTextCursor &mark) const;

    QTextCursor m_dragged;
    QList<QTextEdit::ExtraSelection> m_marks;
    // A format's underline as Qt draws it from the view's left edge, under a line of the letter's
    // font whose baseline lies `fraction` into a device pixel; each mark is a piece of it.
    struct Underline {
        QTextCharFormat format;
        QFont font;
        bool leadingIncluded;
        int fraction;   // of the baseline below its pixel, in 64ths of a device pixel
        qreal pixelRatio;
        QImage image;
        qreal baseline; // in the image
    };
    const Underline &underline(const QTextCharFormat &format, const QTextLine &line, int fraction);
    QList<Underline> m_underlines;
};
