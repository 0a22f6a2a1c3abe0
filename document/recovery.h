#pragma once

#include "platform/fileaccess.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

class QTextDocument;

// A letter modified and not saved lives on in a file of the program's own in the user's state
// folder, so that a crash, a kill or the session's end does not take it with the program. The file
// is written a moment after typing pauses, on a thread of its own (the text alone is taken on the
// window's thread), and goes once the letter is saved, replaced or thrown away. Each program has
// its own files, named by its process and start time, so that a start offers only the files of
// programs no longer running. The old bytes of a letter written in place are kept here too while
// the write runs.
class LetterRecovery : public QObject, public FileAccess::OldBytesKeeper
{
public:
    struct Letter {
        QString name;                 // the file the letter stands for, empty when none
        FileAccess::FileStamp stamp;  // that file as it was last opened or saved
        QString text;
    };
    using Snapshot = std::function<Letter()>;

    // `busy` tells when the letter is only half there (a load running): the write waits.
    LetterRecovery(QTextDocument *letter, Snapshot snapshot, std::function<bool()> busy, QObject *parent);
    ~LetterRecovery() override;

    // $XDG_STATE_HOME/corvana, else ~/.local/state/corvana.
    static QString folder();
    QString letterFile() const;
    QString oldBytesFile() const;

    // The modified letter on disk now, the wait included: for the program's end by a signal or the
    // session. With keepOnEnd() the file then outlives the program; otherwise it goes with it.
    void keepNow();
    void keepOnEnd(bool keep = true) { m_keepOnEnd = keep; }

    struct Found {
        enum Kind { Letter, OldBytes } kind = Letter;
        QString name;
        FileAccess::FileStamp stamp;
        QString text;     // Letter
        QByteArray bytes; // OldBytes: the file's bytes before a write in place that did not finish
    };
    // Files left by programs no longer running, newest first.
    QStringList leftByEndedPrograms() const;
    static std::optional<Found> read(const QString &file);

    bool keep(const QString &path, QByteArrayView old) override;
    void discard() override;

private:
    void queueWrite();
    void queueRemoval();

    QTextDocument *m_letter;
    Snapshot m_snapshot;
    std::function<bool()> m_busy;
    QString m_base;
    QTimer m_pause;
    QThreadPool m_writer;
    std::atomic<quint64> m_generation{0};
    bool m_keepOnEnd = false;
    bool m_onDisk = false; // the letter's file may be there
};
