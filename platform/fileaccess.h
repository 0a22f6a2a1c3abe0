#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class QFile;

// How the program's files are opened and written, where the system needs more care than QFile
// gives.
namespace FileAccess {

// Opens the named file of `file` for reading, without waiting when it is a FIFO nobody writes
// to (nor, through readSome(), for a writer that is slow to write), and under a shared lock: a program that has locked the file to write it makes the open
// fail, and cannot take its lock while we read. A folder is refused (EISDIR). Returns 0, or the
// system's error number; reads and closing after it set errno as usual when they fail.
int openForReading(QFile &file);

// Reads up to `size` bytes of a file opened by openForReading(), as QFile::read() would. A pipe or
// device with nothing to give yet is waited for with the window's events running (the user's
// input excepted, or taken as a cancel while a CancellableWait lives), so that a slow writer never
// leaves the window unanswered. Returns 0 at the end, or -1 with errno set (ECANCELED: the user
// ended the wait).
qint64 readSome(QFile &file, char *to, qint64 size);

// While one lives, a read that waits for a pipe or device takes the user's input: Esc, or closing
// a window, ends the wait (the read fails with ECANCELED, the window stays open); every other key
// and click is refused, so that no command starts in the middle of the read.
class CancellableWait
{
public:
    CancellableWait();
    ~CancellableWait();
    CancellableWait(const CancellableWait &) = delete;
    CancellableWait &operator=(const CancellableWait &) = delete;
};

// Which file a name stands for and how it was when last seen: another program that writes the
// file, replaces it or removes it changes one of these.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modified == other.modified;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
// Through symbolic links; `exists` is false when nothing is there.
FileStamp stampOf(const QString &path);
FileStamp stampOf(const QFile &file);

// Counts the bytes left in `file` from where it stands, reading as readSome() does and stopping
// once more than `limit` are counted. Returns the count, or -1 with errno set when a read fails.
qint64 countRest(QFile &file, qint64 limit);

enum class WriteResult {
    Written,
    CannotCreate, // nothing was touched: no file could be made, or what is there is no plain file
    WriteFailed,  // the old file is as it was, or there is none where there was none
    NoSafeCopy,   // to be written in place, but its old bytes could not be kept first: untouched
    OldDamaged,   // written in place, failed, and the file holds neither the old nor the new bytes
    NewUnconfirmed, // the new bytes are under the name, but they could not be confirmed on disk
};

// Keeps a file's old bytes somewhere safe while it is written in place.
class OldBytesKeeper
{
public:
    virtual ~OldBytesKeeper() = default;
    // True once `old` is on disk, synced, in a file of the keeper's own.
    virtual bool keep(const QString &path, QByteArrayView old) = 0;
    // The write is over and the file holds the old or the new bytes whole: the copy may go.
    virtual void discard() = 0;
};

struct WriteReport {
    QString leftBehind; // the temporary file a failed write could not remove
    int error = 0;      // the system's error number of the step that failed, 0 when none is known
};

// Writes `bytes` as the whole new content of the file at `path` (through symbolic links). The
// old file is replaced only once every byte is written and on disk, so a failure leaves it as it
// was. Only a plain file is replaced: a folder, pipe, device or socket is refused untouched. Where
// no new file can be made beside it (a folder the user may not write), or where the file has
// other names (hard links) that must see the new letter too, an existing file the user may write
// is written in place instead: its old bytes go to `keeper` first (when given), and are written
// back on failure. A file replaced by root keeps its owner and group.
WriteResult replaceFile(const QString &path, QByteArrayView bytes, WriteReport *report = nullptr,
                        OldBytesKeeper *keeper = nullptr);

}
