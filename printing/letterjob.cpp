#include "printing/letterjob.h"

#include "platform/apptitle.h"
#include "printing/editorlines.h"
#include "printing/letterprintlayout.h"
#include "printing/printerselection.h"
#include "printing/printtext.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>

namespace {

constexpr qsizetype JobTitleBytes = 31;
constexpr qsizetype LineBytes = 4096;

// The editor's size in whole points: its font is set in pixels for the screen it was made for.
int pointSizeOf(const QPlainTextEdit &editor)
{
    const QFont &font = editor.font();
    if (font.pointSize() > 0)
        return font.pointSize();
    return int(LetterPrintLayout::scaleRounded(font.pixelSize(), 72, editor.logicalDpiY()));
}

// Centred at the top of its rectangle in whatever font the surface holds, and cut off at the
// rectangle's edges, so a name wider than the page loses both of its ends.
void drawHeader(QPainter &surface, const QRect &rect, const QString &name)
{
    if (!name.isEmpty())
        surface.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
}

// The top-left corner of the text's cell at (0, y). Without Qt::TextExpandTabs a tab is drawn as
// one blank, not widened to a tab stop.
void drawLine(QPainter &surface, int y, int width, int height, const QString &text)
{
    surface.drawText(QRect(0, y, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     text);
}

}

void printLetter(PrinterSelection &selection, const QPlainTextEdit &editor, const QString &documentName)
{
    PrintJob job(selection, PrintText::cutToCp932Bytes(ApplicationTitle + QStringLiteral(" - ") + documentName, JobTitleBytes));
    QPrinter &printer = job.printer();
    const int points = pointSizeOf(editor);
    const int pageHeight = printer.height();
    const int pageWidth = printer.width();
    const LetterPrintLayout layout(points, printer.logicalDpiY(), pageHeight, pageWidth);
    QFont font = editor.font();
    font.setPointSize(points);

    QPainter &surface = job.begin();
    // Drawn before the letter's font is set: the header comes out in the surface's own font.
    drawHeader(surface, layout.headerRect(), documentName);
    surface.setFont(font);
    // Paper is white whatever the screen shows: the letter prints in black ink, as the header does,
    // also when a dark colour scheme draws the editor's text light.
    surface.setPen(Qt::black);

    EditorLines lines(editor);
    const int count = lines.count();
    qint64 page = 1;
    for (int j = 0; j < count; ++j) {
        const LetterPrintLayout::Placement place = layout.place(j);
        // Only on a page shorter than five rows: this line and all after it start below the
        // printable area, where nothing shows.
        if (place.y >= pageHeight)
            break;
        if (place.page != page) {
            job.newPage();
            page = place.page;
        }
        job.letEventsRun();
        drawLine(surface, int(place.y), pageWidth, layout.rowHeight(),
                 PrintText::cutToCp932Bytes(lines.line(j), LineBytes));
    }
}
