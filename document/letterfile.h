#pragma once

#include <QByteArray>
#include <QString>

// The letter file: code page 932 text with CR LF line breaks, exactly as the editor holds it.
namespace LetterFile {

// The editor holds at most this much letter; a file past it is refused, not read on and on.
constexpr qint64 MemoCapacity = qint64(64) << 20;

// Every line break becomes CR LF. A lead byte is copied with the byte after it, whatever that
// byte is, so a double-byte character never loses its second byte to a line break.
QByteArray normalizeLineBreaks(const QByteArray &bytes);

// All bytes of the file, line breaks made CR LF. Raises the open error, or the capacity error
// when the file holds more than the editor takes.
QByteArray read(const QString &path, qint64 capacity = MemoCapacity);

// Replaces the file with these bytes only once all of them are written and on disk; on failure
// the old file stays as it was. A letter in a folder where no new file can be made is written in
// place. Raises the create error or the write error.
void write(const QString &path, const QByteArray &bytes);

// Letter bytes to the editor's text ("\n" line breaks), up to the first NUL byte.
QString toEditorText(const QByteArray &letter);

// The editor's text to letter bytes, the yen sign and the overline written as Windows writes
// them. Raises an error naming the first character that code page 932 cannot hold, with its
// line, and one naming the line of a kept undefined byte that would read back as other text.
QByteArray fromEditorText(const QString &text);

}
