// Where a line goes on the printed page agrees with walking the row counter line by line, and
// with the same rule worked out in 64 bits for any line number: nothing overflows.
#include "fuzzcheck.h"

#include "printing/letterprintlayout.h"

#include <cstring>
#include <stdexcept>

namespace {

qint32 take(const std::uint8_t *&data, std::size_t &size)
{
    std::uint32_t value = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return qint32(value);
}

struct Expected {
    qint64 page;
    qint64 row;
    qint64 y;
};

// Page 1's body starts in row 5, later pages' in row 4; a page break comes when the counter
// reaches R, so with R <= 4 every line stays on page 1.
Expected byRule(qint64 R, qint64 h, qint64 line)
{
    if (R <= 4 || line < R - 5)
        return {1, 5 + line, (5 + line) * h};
    const qint64 k = line - (R - 5);
    const qint64 row = 4 + k % (R - 4);
    return {2 + k / (R - 4), row, row * h};
}

Expected byWalking(qint64 R, qint64 h, qint64 line)
{
    qint64 page = 1;
    qint64 counter = 4;
    for (qint64 j = 0; j <= line; ++j) {
        ++counter;
        if (counter == R) {
            counter = 4;
            ++page;
        }
    }
    return {page, counter, counter * h};
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int S = take(data, size);
    const int Y = take(data, size);
    const int H = take(data, size);
    const int W = take(data, size);
    const qint32 line = take(data, size) & 0x7FFFFFFF;
    try {
        const LetterPrintLayout layout(S, Y, H, W);
        const qint64 h = layout.rowHeight();
        const qint64 R = layout.rowsPerPage();
        FUZZ_CHECK(h >= 1);
        FUZZ_CHECK(R == H / h - 4);
        const auto placed = layout.place(line);
        const Expected expected = byRule(R, h, line);
        FUZZ_CHECK(qint64(placed.page) == expected.page);
        FUZZ_CHECK(qint64(placed.row) == expected.row);
        FUZZ_CHECK(qint64(placed.y) == expected.y);
        if (line < 100000) {
            const Expected walked = byWalking(R, h, line);
            FUZZ_CHECK(walked.page == expected.page && walked.row == expected.row);
        }
    } catch (const std::invalid_argument &) {
    }
    return 0;
}
