#pragma once

#include "platform/fileaccess.h"
#include "platform/memocapacity.h"

#include <QByteArray>
#include <QString>

// The letter file: code page 932 text with CR LF line breaks, exactly as the editor holds it.
namespace LetterFile {

// The bytes of the file the editor takes: those before its first NUL byte. The rest is read only
// to be counted against the capacity. `fileEmpty` tells whether the file held no byte at all.
// Raises the open error, or the capacity error when the file holds more than the editor takes.
QByteArray readText(const QString &path, bool *fileEmpty, qint64 capacity = Memo::Capacity);

// What readText() found besides the text.
struct Opened {
    bool fileEmpty = true;
    qint64 unread = 0;            // bytes from the first NUL byte to the end, which the editor never sees
    FileAccess::FileStamp stamp;  // the file as it was read
};
// As above; a read that the user ends while it waits for a pipe raises the silent abort.
QByteArray readText(const QString &path, Opened &opened, qint64 capacity = Memo::Capacity);

// Replaces the file with these bytes only once all of them are written and on disk; on failure
// the old file stays as it was. A letter in a folder where no new file can be made, or with
// other names, is written in place, its old bytes kept by `keeper` meanwhile. Only a plain file
// is replaced. Raises the create error or the write error, each naming its cause where the system
// gives a known one, and the write error what is on disk.
void write(const QString &path, const QByteArray &bytes, FileAccess::OldBytesKeeper *keeper = nullptr,
           const QString &keptIn = QString());

// The cause of a failed read or write in the user's words, for the system's error number; empty
// for one the user can do nothing about.
QString causeOf(int error);

// The editor's text of a letter file's bytes, decoded a few lines at a time, so that a long letter
// never exists whole beside the editor's own copy. Every line break, CR LF, lone CR or lone LF
// (never a byte a lead byte takes), becomes "\n"; the text ends at the first NUL byte.
class EditorTextReader
{
public:
    explicit EditorTextReader(QByteArray bytes);

    bool atEnd() const { return m_carry.isEmpty() && m_next == m_bytes.size(); }
    // The next whole lines, about `size` bytes of them. A line longer than that comes in parts of
    // about `size` bytes, each without a line break at its end; so does the letter's last line
    // when it has none.
    QString nextPiece(qsizetype size);

private:
    void releaseDecoded();

    QByteArray m_bytes;
    qsizetype m_next = 0;
    quintptr m_released = 0;
    QString m_carry;
    bool m_afterCr = false;
};

// Whether a letter file can hold this character: code page 932 has it, or it is the yen sign or
// the overline, which are written as Windows writes them.
bool canSave(char32_t character);

// The editor's text to letter bytes, the yen sign and the overline written as Windows writes
// them. Raises an error naming the first character that code page 932 cannot hold, with its
// line, one naming the line of a kept undefined byte that would read back as other text, and one
// naming the line of a NUL character.
QByteArray fromEditorText(const QString &text);

// Raises the error of fromEditorText() for a kept undefined byte that would read back as other
// text; no replacement of characters can mend that.
void refuseMisreadBytes(QStringView text);

}
