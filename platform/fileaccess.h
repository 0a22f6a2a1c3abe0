#pragma once

#include <QByteArrayView>
#include <QString>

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
// input excepted), so that a slow writer never leaves the window unanswered. Returns 0 at the end,
// or -1 with errno set.
qint64 readSome(QFile &file, char *to, qint64 size);

// Counts the bytes left in `file` from where it stands, reading as readSome() does and stopping
// once more than `limit` are counted. Returns the count, or -1 with errno set when a read fails.
qint64 countRest(QFile &file, qint64 limit);

enum class WriteResult {
    Written,
    CannotCreate, // nothing was touched
    WriteFailed,  // the old file is as it was, or there is none where there was none
    OldDamaged,   // written in place, failed, and the old bytes could not be written back
    NewUnconfirmed, // the new file is under the name, the old one gone, but the folder would not sync
};

// Writes `bytes` as the whole new content of the file at `path` (through symbolic links). The
// old file is replaced only once every byte is written and on disk, so a failure leaves it as it
// was. Where no new file can be made beside it (a folder the user may not write), an existing
// file the user may write is written in place instead, its old bytes written back on failure.
// After a failed write, the temporary file that could not be removed is named in `leftBehind`.
WriteResult replaceFile(const QString &path, QByteArrayView bytes, QString *leftBehind = nullptr);

}
