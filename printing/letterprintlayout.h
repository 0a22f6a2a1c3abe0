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
//
// Rows, pages and top edges are counted in 64 bits: on a page shorter than five rows, a letter of
// a few million lines puts its last lines billions of device units down.
class LetterPrintLayout
{
public:
    // Raises std::invalid_argument when the row height would be below one device unit (the
    // magnitude of S * Y under 36), or so large that the header's bottom edge, two rows down,
    // leaves the device's coordinates.
    LetterPrintLayout(int S, int Y, int H, int W);

    int baseHeight() const { return b; }   // the print font's character height on the surface
    int rowHeight() const { return h; }
    qint64 rowsPerPage() const { return R; }  // zero or negative on a very short page
    // Left 20, top h, right W, bottom 2h; right and bottom are outside, as x() + width() etc.
    QRect headerRect() const { return QRect(20, h, W - 20, h); }

    struct Placement {
        qint64 page = 1;  // from 1
        qint64 row = 0;
        qint64 y = 0;     // top edge; the left edge is always x = 0
    };
    // Where line j (from 0) of the body goes. Any line an editor can count fits: the row stays
    // below 2^32 and the row height below 2^30, so the top edge stays below 2^62.
    Placement place(int line) const;

    // S * Y / 72 rounded to the nearest integer, halves away from zero, on a 64-bit product.
    static qint64 scaleRounded(qint64 value, qint64 numerator, qint64 denominator);

private:
    int b;
    int h;
    qint64 R;
    int W;
};
