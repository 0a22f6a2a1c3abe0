#pragma once

// Edits in the letter editor of a real window, as a user makes them, beside a model of the letter
// that is a plain string. Places are chosen in the letter's own positions; where a soft break
// gives one position two places in the editor, either may be taken. After every step the letter
// must read as the model, the caret must stand where the model has it, and no display paragraph
// may be left empty beside a soft break. Every undo and redo must give back a letter the session
// held (Qt's own undo has steps that change nothing: two line breaks typed at the start of a
// letter make three); at the end, undoing all the way gives the letter opened, redoing all the way
// the last one.
#include "app/form1.h"
#include "document/displayparagraphs.h"
#include "document/letterloader.h"
#include "platform/cp932.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

class EditSession
{
public:
    // `choice` gives the session's decisions, one byte at a time, 0 once they run out.
    EditSession(TForm1 &form, std::function<std::uint8_t()> choice) : m_form(form), m_choice(std::move(choice)) {}

    // Opens a letter made of some of the lines below, through the window's own loader. Each long
    // line is as short as its kind of soft break allows: every edit lays out the display
    // paragraph it is in, at about a millisecond for ten thousand characters.
    QString open(const QString &path)
    {
        using DisplayParagraphs::Longest;
        const QString words = QStringLiteral("We look forward to your visit. ").repeated(400);
        const QString lines[] = {
            QStringLiteral("Dear Ms. Carter,"),
            QString(),
            // Three display paragraphs: cut after a word, then after a space in a run of letters.
            words.left(Longest / 2 + 7) + QString(Longest / 2, u'x') + u' ' + QString(Longest / 2, u'y'),
            // Nowhere to break: cut at Longest itself.
            QString(int(Longest) + 40, u'x'),
            // The cut among Japanese characters.
            words.left(Longest - 20) + QStringLiteral("手紙をありがとうございました。").repeated(3),
            words.left(Longest),
            words.left(Longest + 1),
        };
        QString letter;
        const int count = 1 + byte() % 2;
        for (int i = 0; i < count; ++i)
            letter += lines[byte() % std::size(lines)] + u'\n';
        if (byte() % 2)
            letter.chop(1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(path);
        file.write(Cp932::encode(QString(letter).replace(u'\n', QStringLiteral("\r\n"))).bytes);
        file.close();
        m_form.Loader->load(path);
        m_text = letter;
        m_anchor = m_caret = 0;
        m_history = {letter};
        m_at = 0;
        return check(QStringLiteral("open"));
    }

    // One step; a description of what went wrong, or nothing.
    QString step()
    {
        switch (byte() % 13) {
        case 0:
        case 1:
            return place();
        case 2:
            return type(QStringList{QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("あ"), QStringLiteral("-")}[byte() % 4]);
        case 3:
            return type(QStringLiteral("\n"));
        case 4:
            return deleteKey(false);
        case 5:
            return deleteKey(true);
        case 6:
            return arrow(byte() % 2, byte() % 2);
        case 7:
            return paste(QStringList{QStringLiteral("p\nq"), QStringLiteral("\n"), QStringLiteral("r\n\ns "),
                                     QStringLiteral("To whom it may concern, ").repeated(420),
                                     QStringLiteral("end.\n") + QString(int(DisplayParagraphs::Longest) + 77, u'y') + u'\n',
                                     // Nowhere to break, and Longest falls inside a surrogate pair.
                                     QString(int(DisplayParagraphs::Longest) - 1, u'x') + QString::fromUtf8("\xF0\x9D\x91\xA5").repeated(20)}[byte() % 6]);
        case 8:
            return take(Taking(byte() % 4));
        case 12:
            return commit(QStringList{QStringLiteral("日本"), QStringLiteral("b")}[byte() % 2]);
        case 9:
        case 10:
            return undo();
        default:
            return redo();
        }
    }

    QString finish()
    {
        while (editor()->document()->isUndoAvailable()) {
            if (const QString failure = undo(); !failure.isEmpty())
                return failure;
        }
        if (m_form.letterText() != m_history.first())
            return QStringLiteral("undoing all the way does not give the letter opened");
        while (editor()->document()->isRedoAvailable()) {
            if (const QString failure = redo(); !failure.isEmpty())
                return failure;
        }
        if (m_form.letterText() != m_history.last())
            return QStringLiteral("redoing all the way does not give the last letter");
        return QString();
    }

private:
    QPlainTextEdit *editor() const { return m_form.Memo; }
    std::uint8_t byte() { return m_choice(); }

    QString place()
    {
        const DisplayParagraphs::Positions positions(editor()->document());
        const QList<qsizetype> breaks = softBreaks(positions);
        // A click never puts the caret between the halves of a surrogate pair.
        const auto somewhere = [&]() -> qsizetype {
            qsizetype at = 0;
            if (!breaks.isEmpty() && byte() % 4 != 0)
                at = qBound<qsizetype>(0, breaks[byte() % breaks.size()] + byte() % 7 - 3, m_text.size());
            else
                at = (qsizetype(byte()) << 8 | byte()) % (m_text.size() + 1);
            return insidePair(at) ? at - 1 : at;
        };
        m_caret = somewhere();
        m_anchor = byte() % 3 == 0 ? somewhere() : m_caret;
        QTextCursor cursor(editor()->document());
        cursor.setPosition(positions.editorPosition(m_anchor, byte() % 2));
        cursor.setPosition(positions.editorPosition(m_caret, byte() % 2), QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        return checkUnchanged(QStringLiteral("placing the caret at %1 from %2").arg(m_caret).arg(m_anchor));
    }

    QList<qsizetype> softBreaks(const DisplayParagraphs::Positions &positions) const
    {
        QList<qsizetype> breaks;
        for (QTextBlock block = editor()->document()->begin(); block.isValid(); block = block.next()) {
            if (DisplayParagraphs::startsSoft(block))
                breaks << positions.textPosition(block.position());
        }
        return breaks;
    }

    bool insidePair(qsizetype at) const
    {
        return at > 0 && at < m_text.size() && m_text[at - 1].isHighSurrogate() && m_text[at].isLowSurrogate();
    }
    qsizetype characterAfter(qsizetype at) const { return insidePair(at + 1) ? at + 2 : at + 1; }
    qsizetype characterBefore(qsizetype at) const { return insidePair(at - 1) ? at - 2 : at - 1; }

    void replaceSelection(const QString &by)
    {
        const qsizetype from = qMin(m_anchor, m_caret);
        m_text.replace(from, qMax(m_anchor, m_caret) - from, by);
        m_anchor = m_caret = from + by.size();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(editor(), &release);
    }

    QString type(const QString &text)
    {
        if (text == u'\n')
            key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else
            key(text == u'a' ? Qt::Key_A : text == u' ' ? Qt::Key_Space : text == u'-' ? Qt::Key_Minus : 0,
                Qt::NoModifier, text);
        replaceSelection(text);
        return edited(QStringLiteral("typing %1").arg(text == u'\n' ? QStringLiteral("Enter") : text));
    }

    // What an input method gives once the user has chosen the characters.
    QString commit(const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(editor(), &event);
        replaceSelection(text);
        return edited(QStringLiteral("committing %1").arg(text));
    }

    QString deleteKey(bool forward)
    {
        if (m_anchor == m_caret) {
            if (forward && m_caret < m_text.size())
                m_anchor = characterAfter(m_caret);
            else if (!forward && m_caret > 0)
                m_anchor = characterBefore(m_caret);
        }
        key(forward ? Qt::Key_Delete : Qt::Key_Backspace);
        replaceSelection(QString());
        return edited(forward ? QStringLiteral("Delete") : QStringLiteral("Backspace"));
    }

    QString arrow(bool right, bool extend)
    {
        if (m_anchor != m_caret)
            return QString();
        if (right && m_caret < m_text.size())
            m_caret = characterAfter(m_caret);
        else if (!right && m_caret > 0)
            m_caret = characterBefore(m_caret);
        if (!extend)
            m_anchor = m_caret;
        key(right ? Qt::Key_Right : Qt::Key_Left, extend ? Qt::ShiftModifier : Qt::NoModifier);
        return checkUnchanged(QStringLiteral("%1%2").arg(extend ? QStringLiteral("Shift+") : QString(), right ? QStringLiteral("Right") : QStringLiteral("Left")));
    }

    // An entry of the menu the letter pops up for a right-click at the caret, chosen if it is on.
    bool chooseFromMenu(const char *entry)
    {
        emit editor()->customContextMenuRequested(editor()->cursorRect().center());
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *action = menu ? menu->findChild<QAction *>(QLatin1String(entry)) : nullptr;
        const bool on = action && action->isEnabled();
        if (on)
            action->trigger();
        if (menu)
            menu->close();
        return on;
    }

    QString paste(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        const bool byMenu = byte() % 2;
        if (byMenu) {
            if (!chooseFromMenu("edit-paste"))
                return QStringLiteral("the context menu's Paste is off with text to paste");
        } else {
            m_form.EditPasteClick(nullptr);
        }
        replaceSelection(text);
        return edited(QStringLiteral("pasting %1 characters%2").arg(text.size()).arg(byMenu ? QStringLiteral(" from the context menu") : QString()));
    }

    // From the Edit menu, or from the letter's context menu.
    enum class Taking { Copy, Cut, MenuCut, MenuDelete };

    QString take(Taking how)
    {
        if (m_anchor == m_caret)
            return QString();
        const qsizetype from = qMin(m_anchor, m_caret);
        const QString selected = m_text.mid(from, qMax(m_anchor, m_caret) - from);
        QApplication::clipboard()->clear();
        QString what;
        switch (how) {
        case Taking::Copy:
            m_form.EditCopyClick(nullptr);
            what = QStringLiteral("Copy");
            break;
        case Taking::Cut:
            m_form.EditCutClick(nullptr);
            what = QStringLiteral("Cut");
            break;
        case Taking::MenuCut:
        case Taking::MenuDelete:
            what = how == Taking::MenuCut ? QStringLiteral("the context menu's Cut") : QStringLiteral("the context menu's Delete");
            if (!chooseFromMenu(how == Taking::MenuCut ? "edit-cut" : "edit-delete"))
                return what + QStringLiteral(" is off with text selected");
            break;
        }
        if (QApplication::clipboard()->text() != (how == Taking::MenuDelete ? QString() : selected))
            return what + QStringLiteral(": the clipboard does not hold what it should");
        if (how == Taking::Copy)
            return checkUnchanged(what);
        replaceSelection(QString());
        return edited(what);
    }

    QString undo()
    {
        const bool available = editor()->document()->isUndoAvailable();
        m_form.EditUndoClick(nullptr);
        const QString now = m_form.letterText();
        qsizetype found = m_at;
        if (available) {
            found = m_history.lastIndexOf(now, m_at);
            if (found < 0)
                return QStringLiteral("Undo gives a letter the session never held");
        } else if (now != m_history[m_at]) {
            return QStringLiteral("Undo with nothing to undo changes the letter");
        }
        return moved(found, QStringLiteral("Undo"));
    }

    QString redo()
    {
        const bool available = editor()->document()->isRedoAvailable();
        editor()->redo();
        const QString now = m_form.letterText();
        qsizetype found = m_at;
        if (available) {
            found = m_history.indexOf(now, m_at);
            if (found < 0)
                return QStringLiteral("Redo gives a letter the session never held");
        } else if (now != m_history[m_at]) {
            return QStringLiteral("Redo with nothing to redo changes the letter");
        }
        return moved(found, QStringLiteral("Redo"));
    }

    QString moved(qsizetype to, const QString &what)
    {
        m_at = to;
        m_text = m_history[m_at];
        const DisplayParagraphs::Positions positions(editor()->document());
        m_caret = positions.textPosition(editor()->textCursor().position());
        m_anchor = positions.textPosition(editor()->textCursor().anchor());
        // The letter has just been found in the history.
        m_revision = editor()->document()->revision();
        return checkCaret(what);
    }

    // An edit that changes nothing may still be a step of its own, and ends what there was to redo.
    QString edited(const QString &what)
    {
        if (!editor()->document()->isRedoAvailable())
            m_history.resize(m_at + 1);
        if (m_text != m_history[m_at]) {
            m_history.resize(m_at + 1);
            m_history.append(m_text);
            ++m_at;
        }
        return check(what);
    }

    // After an edit the letter is read whole; a step that does not edit must leave the document
    // as it was, which its revision tells without reading the letter.
    QString check(const QString &what)
    {
        if (m_form.letterText() != m_text)
            return what + QStringLiteral(": the letter differs from the model");
        m_revision = editor()->document()->revision();
        return checkCaret(what);
    }

    QString checkUnchanged(const QString &what) const
    {
        if (editor()->document()->revision() != m_revision)
            return what + QStringLiteral(": the letter changed");
        return checkCaret(what);
    }

    QString checkCaret(const QString &what) const
    {
        const DisplayParagraphs::Positions positions(editor()->document());
        const QTextCursor cursor = editor()->textCursor();
        if (positions.textPosition(cursor.position()) != m_caret || positions.textPosition(cursor.anchor()) != m_anchor)
            return what + QStringLiteral(": the caret is at %1 from %2, not at %3 from %4")
                              .arg(positions.textPosition(cursor.position()))
                              .arg(positions.textPosition(cursor.anchor()))
                              .arg(m_caret)
                              .arg(m_anchor);
        for (QTextBlock block = editor()->document()->begin(); block.isValid(); block = block.next()) {
            if (block.length() == 1 && DisplayParagraphs::isPartOfLine(block))
                return what + QStringLiteral(": an empty display paragraph beside a soft break");
        }
        return QString();
    }

    TForm1 &m_form;
    std::function<std::uint8_t()> m_choice;
    QString m_text;
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    QStringList m_history;
    qsizetype m_at = 0;
    int m_revision = 0;
};
