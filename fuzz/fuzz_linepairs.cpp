// ReadLinePairs gives the lines a plain reading of the format gives: a CR ends a line and takes
// an LF right after it, Ctrl-Z ends the data, missing lines are empty, only 2N lines are read,
// and lines past the capacity are refused with the table left as it was. The same from a file
// and from a pipe that gives its bytes in pieces; for the real table sizes as for a small one;
// and where the input sits just before the end of the reader's first block, behind a filler of
// its choosing, so that line breaks, CR LF pairs, lead bytes and Ctrl-Z fall on the boundary.
#include "fuzzinput.h"
#include "plainreading.h"

#include "datafiles/linepairs.h"

#include <optional>

#include <sys/mman.h>

namespace {

struct Pair {
    QByteArray first;
    QByteArray second;
};

// The lines read, or none when refused; a refused read must leave the table as it was.
template <std::size_t N>
std::optional<QByteArrayList> readPairs(const QString &path, qint64 capacity)
{
    std::array<Pair, N> table;
    for (Pair &pair : table)
        pair = {"stale", "stale"};
    bool refused = false;
    try {
        ReadLinePairs(path, table, &Pair::first, &Pair::second, capacity);
    } catch (const UserError &) {
        refused = true;
    }
    QByteArrayList lines;
    for (const Pair &pair : table) {
        FUZZ_CHECK(!refused || (pair.first == "stale" && pair.second == "stale"));
        lines << pair.first << pair.second;
    }
    return refused ? std::nullopt : std::optional<QByteArrayList>(lines);
}

template <std::size_t N>
void check(const QByteArray &bytes, qint64 capacity, const QList<qsizetype> &pieces)
{
    const QByteArrayList expected = plainLines(bytes, 2 * N);
    qint64 total = 0;
    for (const QByteArray &line : expected)
        total += line.size();
    const std::optional<QByteArrayList> whole = total > capacity ? std::nullopt : std::optional<QByteArrayList>(expected);

    const int fd = ::memfd_create("linepairs", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
    FUZZ_CHECK(readPairs<N>(QStringLiteral("/proc/self/fd/%1").arg(fd), capacity) == whole);
    ::close(fd);

    const PiecewisePipe pipe(bytes, pieces);
    FUZZ_CHECK(readPairs<N>(pipe.path(), capacity) == whole);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t capacityStep = input.byte();
    const std::uint8_t tableSize = input.byte() % 3;
    // The input's own bytes start this far before the end of the first block.
    const std::uint8_t beforeBoundary = input.byte();
    QByteArray pattern;
    for (int length = input.byte() % 8; length > 0; --length)
        pattern += char(input.byte());
    const QList<qsizetype> pieces = input.pieceSizes(input.byte() % 16);

    QByteArray bytes;
    if (beforeBoundary != 0) {
        const qsizetype filler = LinePairs::LineReader::BlockSize - beforeBoundary;
        if (pattern.isEmpty())
            pattern = "x";
        bytes = pattern.repeated(filler / pattern.size() + 1).left(filler);
    }
    bytes += input.rest();

    // The capacity comes in steps of 4 bytes around the filler's size, so that refusals come up as
    // often as readings; the last step is the editor's own.
    const qint64 capacity = capacityStep == 0xFF
        ? Memo::Capacity
        : qMax<qint64>(0, (beforeBoundary != 0 ? LinePairs::LineReader::BlockSize - 512 : 0) + qint64(capacityStep) * 4);

    switch (tableSize) {
    case 0:
        check<3>(bytes, capacity, pieces);
        break;
    case 1:
        check<20>(bytes, capacity, pieces);
        break;
    default:
        check<50>(bytes, capacity, pieces);
        break;
    }
    return 0;
}
