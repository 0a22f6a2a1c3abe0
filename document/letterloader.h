#pragma once

#include "document/letterfile.h"

#include <QObject>
#include <QScopedValueRollback>
#include <QString>

class QPlainTextEdit;

// Opens letter files in the letter editor. A letter is read whole first, with the window's events
// going on, so that a slow pipe never freezes it; then it goes into the editor a few lines at a
// time, decoded as it goes, each line longer than a display paragraph as several of them. The
// window repaints in between and never waits on more than one piece. The user's input waits
// until the whole letter is in; the window neither closes nor takes a dropped file while a load
// runs (isRunning()), so nothing ever sees half a letter.
class LetterLoader : public QObject
{
    Q_OBJECT

public:
    explicit LetterLoader(QPlainTextEdit *editor);

    // Loads the file at `path`. The open error and the capacity error come before anything
    // changes. Once the file is read, replacing() says that the open goes ahead; a failure after
    // that (out of memory on the way) leaves no part of the new letter: the editor is empty and
    // counts as changed. Opening an empty file into an empty editor leaves the editor alone.
    // While the read waits for a pipe, Esc or closing the window ends it (the silent abort), with
    // nothing changed.
    void load(const QString &path);
    bool isRunning() const { return m_running; }
    // What the last load found besides the text.
    const LetterFile::Opened &opened() const { return m_opened; }

    // Runs `read`, the reading of some other file, as a load: the window answers meanwhile.
    template <typename Read>
    auto whileRunning(Read read)
    {
        const QScopedValueRollback<bool> running(m_running, true);
        return read();
    }

signals:
    void replacing();

private:
    void show(LetterFile::EditorTextReader &letter);

    QPlainTextEdit *m_editor;
    bool m_running = false;
    LetterFile::Opened m_opened;
};
