/*
 * Prints a letter as a sequence of equally high rows on whole paper, with margins of its own. The
 * letter is split into lines, each line is wrapped into rows using the printer's own font metrics,
 * and SendingLayout then assigns each row a page and a position. Only after that does the job
 * begin and the rows get drawn, so the layout is settled before the first page opens. Three things
 * are tied together by index: the rows, their blank flags and their placements.
 */
#include "printing/sendingjob.h"

#include "printing/printerselection.h"
#include "printing/sendinglayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace {

constexpr qreal FontPoints = 11;

// One printed row. It refers to its layout by index, so it stays valid while the vector of layouts
// grows.
struct Row {
    int layout = -1;  // the letter line's layout; -1 for a blank line
    int line = 0;     // the row within that layout
};

// The printer back as the other printers' layout has it, however the job ends.
class WholePaper
{
public:
    explicit WholePaper(QPrinter &printer) : m_printer(printer), m_fullPage(printer.fullPage())
    {
        // With the full page in use, the painter's origin is the corner of the paper and not of
        // the printable area, so margins count from the paper's edge.
        m_printer.setFullPage(true);
    }
    ~WholePaper() { m_printer.setFullPage(m_fullPage); }
    WholePaper(const WholePaper &) = delete;
    WholePaper &operator=(const WholePaper &) = delete;

private:
    QPrinter &m_printer;
    bool m_fullPage;
};

}

QFont sendingFont()
{
    QFont font;
    // The order matters: a character is taken from the first family that has it, so Latin text
    // gets the first font and Japanese text falls through to the later ones.
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                      QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(FontPoints);
    return font;
}

void printLetterForSending(PrinterSelection &selection, const QString &letter, const QString &documentName)
{
    // An empty letter still yields one empty line, hence one blank row and a single empty page.
    QStringList lines = letter.split(QLatin1Char('\n'));
    // The line break that ends the letter starts no line of its own.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();

    // Made before the job, so that it puts the printer back once the job has ended.
    const WholePaper wholePaper(selection.current());
    PrintJob job(selection, SendingLayout::titleOf(lines, documentName));
    QPrinter &printer = job.printer();
    const qreal dpi = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QMarginsF marginsMm = SendingLayout::marginsMm(printer.pageLayout().pageSize());
    // Millimetres to printer dots: at 600 dpi a margin of 25.4 mm is 600 units and one of 25 mm
    // about 590.6.
    const auto units = [dpi](qreal mm) { return mm * dpi / 25.4; };
    const QRectF text(paper.left() + units(marginsMm.left()), paper.top() + units(marginsMm.top()),
                      paper.width() - units(marginsMm.left()) - units(marginsMm.right()),
                      paper.height() - units(marginsMm.top()) - units(marginsMm.bottom()));

    const QFont font = sendingFont();
    // Measured for the printer and not the screen, so that the height is in the same units as the
    // text area.
    const qreal rowHeight = QFontMetricsF(font, &printer).lineSpacing();
    // Only whole rows count: a text height of 9100 with rows of 200 gives 45. At least one row is
    // allowed, however small the paper.
    const int rowsPerPage = qMax(1, int(text.height() / rowHeight));

    // Each line wrapped at the text's width where the language allows a break, anywhere in a
    // word longer than the width.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char(' ')) * 8);
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    QList<Row> rows;
    QList<bool> blank;
    QList<int> firstRowOfLine;
    for (const QString &line : std::as_const(lines)) {
        firstRowOfLine.append(int(rows.size()));
        if (line.trimmed().isEmpty()) {
            rows.append(Row{});
            blank.append(true);
            continue;
        }
        auto layout = std::make_unique<QTextLayout>(line, font, &printer);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
            // The width decides how much text this row takes, so it has to be set before the next
            // row is created. Positions stay at zero because drawing supplies the place.
            row.setLineWidth(text.width());
            row.setPosition(QPointF(0, 0));
            // The layout joins the vector only after this loop, so the present size is the index
            // it will have.
            rows.append(Row{int(layouts.size()), row.lineNumber()});
            blank.append(false);
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }

    const int closing = SendingLayout::closingLine(lines);
    // The closing is found as a line but kept as a row, hence the conversion; -1 passes through
    // when there is no closing.
    const int keepFrom = SendingLayout::keepFrom(blank, closing < 0 ? -1 : firstRowOfLine.at(closing));
    const QList<SendingLayout::Placement> placed = SendingLayout::paginate(blank, keepFrom, rowsPerPage);

    // Raises an error if the printer or file cannot be opened; the printer's full-page setting is
    // still restored on the way out.
    QPainter &surface = job.begin();
    surface.setPen(Qt::black);
    int page = 1;
    const auto footer = [&](int number) {
        surface.setFont(font);
        // Centres the number's row in the bottom margin: with a margin of 1000 units and rows of
        // 200 it starts 400 below the text.
        const QRectF foot(text.left(), text.bottom() + (paper.bottom() - text.bottom() - rowHeight) / 2, text.width(),
                          rowHeight);
        surface.drawText(foot, Qt::AlignHCenter | Qt::AlignTop, QString::number(number));
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SendingLayout::Placement &place = placed.at(i);
        if (place.page == 0 || rows.at(i).layout < 0)
            continue;
        // A page is opened only when a row with text needs it. Page 1 is already open and gets no
        // number.
        while (page < place.page) {
            job.newPage();
            ++page;
            footer(page);
        }
        job.letEventsRun();
        const QTextLayout &layout = *layouts.at(rows.at(i).layout);
        layout.lineAt(rows.at(i).line).draw(&surface, QPointF(text.left(), text.top() + place.row * rowHeight));
    }
}
