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
    if (row > std::numeric_limits<int>::max())
        throw std::invalid_argument("row height beyond the device's coordinates");
    b = int(base);
    h = int(row);
    R = H / h - 4;
}

LetterPrintLayout::Placement LetterPrintLayout::place(int line) const
{
    const int onPage1 = R - 5;
    if (R <= 4 || line < onPage1)
        return {1, 5 + line, (5 + line) * h};
    const int k = line - onPage1;
    const int perLaterPage = R - 4;
    const int row = 4 + k % perLaterPage;
    return {2 + k / perLaterPage, row, row * h};
}

LetterPrintLayout::Rows::Step LetterPrintLayout::Rows::next()
{
    Step step;
    ++m_counter;
    if (m_counter == m_layout.R) {
        m_counter = RowBeforeBody;
        step.newPage = true;
    }
    step.y = m_counter * m_layout.h;
    return step;
}
