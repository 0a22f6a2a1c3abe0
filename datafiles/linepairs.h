#pragma once

#include "platform/errors.h"
#include "platform/memocapacity.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <array>
#include <cstddef>

// The templates and the dictionary share one file format: a fixed number of entries, each two
// consecutive lines of code page 932 bytes. Reading it needs no window.
namespace LinePairs {

// A file that could not be opened, read or closed. The text is what the user sees; the code is
// the system's error number.
class Error : public UserError
{
public:
    explicit Error(int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// The user's text for a system error number.
QString errorText(int code);

// Hands out the file's lines one by one. A CR ends a line, and an LF right after it belongs to
// that end; any other LF is text. The data ends at the first Ctrl-Z or at the end of the file;
// past that every line is empty. Once the lines handed out hold more than `capacity` bytes,
// reading stops with the capacity error.
class LineReader
{
public:
    // Bytes asked of the system at a time; a line may span any number of blocks.
    static constexpr qsizetype BlockSize = 64 * 1024;

    explicit LineReader(const QString &path, qint64 capacity);

    QByteArray next();
    void close();

private:
    bool fill();

    QFile m_file;
    qint64 m_left;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_ended = false;
};

// The first `count` lines of the file, or an error; the file is read no further.
QByteArrayList readLines(const QString &path, qsizetype count, qint64 capacity);

// A line as the panes, the list and the letter take it. Its bytes are not a letter's own, to be
// written back as they came, so nothing of it may keep the letter from being saved: a byte that
// code page 932 does not define shows as the geta mark 〓, as Japanese print marks a character it
// lacks, and a NUL byte, which would end the letter when it is opened again, is left out. A lone
// CR or LF, which the file's line end does not take, shows as a blank: in an editor it would break
// the line in two and put every translation after it one line off.
QString text(QByteArrayView line);

}

// Reads the first 2N lines of the file into the N entries of the table: the first line of each
// pair into `first`, the second into `second`. The lines all go to the editors, so together they
// may hold no more than an editor takes. The table changes only once every line is read: a
// failure leaves it as it was.
template <typename Entry, std::size_t N>
void ReadLinePairs(const QString &path, std::array<Entry, N> &table, QByteArray Entry::*first,
                   QByteArray Entry::*second, qint64 capacity = Memo::Capacity)
{
    QByteArrayList lines = LinePairs::readLines(path, qsizetype(2 * N), capacity);
    for (std::size_t i = 0; i < N; ++i) {
        table[i].*first = std::move(lines[qsizetype(2 * i)]);
        table[i].*second = std::move(lines[qsizetype(2 * i + 1)]);
    }
}
