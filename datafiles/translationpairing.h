#pragma once

#include <QColor>
#include <QObject>

class QPlainTextEdit;
class QTextBlock;

// After a template load, line k of the letter has its translation in line k of the translation
// pane. While that holds, the translation of the caret's line is highlighted in the pane and
// scrolled into view. Lines count as the text's lines, not as the screen's wrapped ones, and the
// pairing goes by number, also after lines are added or removed in either pane. The pane's text,
// caret, selection and undo are left alone.
class TranslationPairing : public QObject
{
    Q_OBJECT

public:
    TranslationPairing(QPlainTextEdit *letter, QPlainTextEdit *translation);

    // A template's lines are in both panes.
    void begin();
    // The letter no longer holds them: another has taken its place.
    void end();
    bool isActive() const { return m_active; }

private:
    void follow(bool show);
    void showLine(const QTextBlock &line);

    QPlainTextEdit *m_letter;
    QPlainTextEdit *m_translation;
    QColor m_colour;
    bool m_active = false;
    int m_line = -1;
};
