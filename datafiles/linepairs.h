#pragma once

#include "app/errors.h"

#include <QByteArray>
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
// past that every line is empty.
class LineReader
{
public:
    // Bytes asked of the system at a time; a line may span any number of blocks.
    static constexpr qsizetype BlockSize = 64 * 1024;

    explicit LineReader(const QString &path);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    QByteArray next();
    void close();

private:
    bool fill();

    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_ended = false;
};

}

// Reads the first 2N lines of the file into the N entries of the table: the first line of each
// pair into `first`, the second into `second`. The table is written as the reading goes, so a
// failure part-way leaves the entries read so far holding this file's lines.
template <typename Entry, std::size_t N>
void ReadLinePairs(const QString &path, std::array<Entry, N> &table, QByteArray Entry::*first,
                   QByteArray Entry::*second)
{
    LinePairs::LineReader reader(path);
    for (Entry &entry : table) {
        entry.*first = reader.next();
        entry.*second = reader.next();
    }
    reader.close();
}
