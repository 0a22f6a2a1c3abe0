// ReadLinePairs gives the lines a plain reading of the format gives: a CR ends a line and takes
// an LF right after it, Ctrl-Z ends the data, missing lines are empty, only 2N lines are read,
// and lines past the capacity are refused with the table left as it was.
#include "fuzzcheck.h"

#include "datafiles/linepairs.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Pair {
    QByteArray first;
    QByteArray second;
};

constexpr std::size_t Pairs = 3;

QByteArrayList referenceLines(const QByteArray &bytes, int count)
{
    QByteArray data = bytes;
    if (data.indexOf('\x1a') >= 0)
        data.truncate(data.indexOf('\x1a'));
    QByteArrayList lines;
    QByteArray line;
    for (qsizetype i = 0; i < data.size() && lines.size() < count; ++i) {
        if (data[i] == '\r') {
            lines << line;
            line.clear();
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            line += data[i];
        }
    }
    if (!line.isEmpty() && lines.size() < count)
        lines << line;
    while (lines.size() < count)
        lines << QByteArray();
    return lines;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte sets the capacity, so that refusals come up as often as readings.
    const qint64 capacity = qint64(data[0]) * 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const int fd = ::memfd_create("linepairs", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());

    const QByteArrayList expected = referenceLines(bytes, 2 * Pairs);
    qint64 total = 0;
    for (const QByteArray &line : expected)
        total += line.size();

    std::array<Pair, Pairs> table;
    for (Pair &pair : table)
        pair = {"stale", "stale"};
    bool refused = false;
    try {
        ReadLinePairs(QStringLiteral("/proc/self/fd/%1").arg(fd), table, &Pair::first, &Pair::second, capacity);
    } catch (const UserError &) {
        refused = true;
    }
    ::close(fd);

    FUZZ_CHECK(refused == (total > capacity));
    for (std::size_t i = 0; i < Pairs; ++i) {
        FUZZ_CHECK(table[i].first == (refused ? QByteArray("stale") : expected[qsizetype(2 * i)]));
        FUZZ_CHECK(table[i].second == (refused ? QByteArray("stale") : expected[qsizetype(2 * i + 1)]));
    }
    return 0;
}
