#include "printing/letterprintlayout.h"

#include <limits>
#include <stdexcept>

qint64 LetterPrintLayout::scaleRounded(qint64 value, qint64 numerator, qint64 denominator)
{
    const qint64 product = value * numerator;
    const qint64 half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

LetterPrintLayout::LetterPrintLayout(int S, int Y, int H, int W)
    : W(W)
{
    const qint64 base = qAbs(scaleRounded(S, Y, 72));
    const qint64 row = base + (4 * base) / 10;
    if (row < 1)
        throw std::invalid_argument("row height below one device unit");
    if (2 * row > std::numeric_limits<int>::max())
        throw std::invalid_argument("row height beyond the device's coordinates");
    b = int(base);
    h = int(row);
    R = qint64(H) / h - 4;
}

// Page 1's body takes rows 5 to R - 1; every later page's, rows 4 to R - 1. With R <= 4 the row
// counter, 5 at the first line, never meets R: one page, one row after another.
LetterPrintLayout::Placement LetterPrintLayout::place(int line) const
{
    const qint64 onPage1 = R - 5;
    if (R <= 4 || line < onPage1)
        return {1, 5 + qint64(line), (5 + qint64(line)) * h};
    const qint64 k = line - onPage1;
    const qint64 perLaterPage = R - 4;
    const qint64 row = 4 + k % perLaterPage;
    return {2 + k / perLaterPage, row, row * h};
}
