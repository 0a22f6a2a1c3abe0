#pragma once

#include <QRect>
#include <QtGlobal>

// The printed letter's fixed page layout, from the print font's size in points (S), the surface's
// vertical resolution in dots per inch (Y) and the printable area's height and width in device
// units (H, W). Nothing here knows a printer.
//
// Page 1: the header in row 1, the body from row 5. Later pages: the body from row 4. Rows R and
// below are never used. A page break comes when the row counter equals R, never when it passes
// it, so with R <= 4 every line stays on page 1 and runs off its bottom.
class LetterPrintLayout
{
public:
    // Raises std::invalid_argument when the row height would be below one device unit (the
    // magnitude of S * Y under 36).
    LetterPrintLayout(int S, int Y, int H, int W);

    int baseHeight() const { return b; }   // the print font's character height on the surface
    int rowHeight() const { return h; }
    int rowsPerPage() const { return R; }  // zero or negative on a very short page
    // Left 20, top h, right W, bottom 2h; right and bottom are outside, as x() + width() etc.
    QRect headerRect() const { return QRect(20, h, W - 20, h); }

    struct Placement {
        int page = 1;  // from 1
        int row = 0;
        int y = 0;     // top edge; the left edge is always x = 0
    };
    // Where line j (from 0) of the body goes.
    Placement place(int line) const;

    // Feeds the lines in order, as the print loop does: each step says whether a new page begins
    // before the line and where the line's top edge is.
    class Rows
    {
    public:
        explicit Rows(const LetterPrintLayout &layout) : m_layout(layout) {}
        struct Step {
            bool newPage = false;
            int y = 0;
        };
        Step next();

    private:
        const LetterPrintLayout &m_layout;
        int m_counter = RowBeforeBody;
    };

    // S * Y / 72 rounded to the nearest integer, halves away from zero, on a 64-bit product.
    static qint64 scaleRounded(qint64 value, qint64 numerator, qint64 denominator);

private:
    // The row counter starts here and moves on before each line, so page 1's body begins in
    // row 5; a page break sets it back here, and the line that broke the page takes row 4.
    static constexpr int RowBeforeBody = 4;


    int b;
    int h;
    int R;
    int W;
};
