#include "printing/printerselection.h"

#include "platform/cupsprinting.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Long enough that letting the events run costs the job little, short enough that a key press
// or a repaint waits less than one frame of the screen.
constexpr qint64 EventBudgetMs = 10;

// The destination is copied only when the source names a printer or is the PDF printer: a dialog
// that shows no printer leaves the printer as it was.
void copySettings(const QPrinter &from, QPrinter &to)
{
    if (from.outputFormat() == QPrinter::NativeFormat && !from.printerName().isEmpty()) {
        PrinterSelection::chooseSystemPrinter(to, from.printerName());
    } else if (from.outputFormat() == QPrinter::PdfFormat) {
        // Qt turns a printer given an empty file name back to the system's printers.
        if (!from.outputFileName().isEmpty())
            to.setOutputFileName(from.outputFileName());
        to.setOutputFormat(QPrinter::PdfFormat);
    }
    // After the printer: choosing a printer resets the paper to one that printer has.
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPrintRange(QPrinter::AllPages);
    to.setPageRanges(QPageRanges());
    PrintServiceOptions::copyWithoutPageChoices(from, to);
}

}

PrinterSelection::PrinterSelection(QObject *parent)
    : QObject(parent), m_installed(QPrinterInfo::availablePrinterNames())
{
    m_current = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString name = usableDefault(m_installed, QPrinterInfo::defaultPrinterName());
    // Without a default the system's printers name, the PDF printer is the one always there:
    // both dialogs open on it, with the system's printers beside it to choose from.
    if (!name.isEmpty())
        m_current->setPrinterName(name);
    else
        m_current->setOutputFormat(QPrinter::PdfFormat);
}

PrinterSelection::PrinterSelection(std::unique_ptr<QPrinter> start, QObject *parent)
    : QObject(parent), m_installed(QPrinterInfo::availablePrinterNames()), m_current(std::move(start))
{
}

PrinterSelection::~PrinterSelection() = default;

QString PrinterSelection::pdfPrinterName()
{
    return QStringLiteral("PDF ファイル");
}

QString PrinterSelection::sendingPdfPrinterName()
{
    return QStringLiteral("PDF ファイル（送付用）");
}

bool PrinterSelection::isPdfPrinter(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

void PrinterSelection::chooseSystemPrinter(QPrinter &printer, const QString &name)
{
    if (printer.outputFormat() != QPrinter::NativeFormat) {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
    printer.setPrinterName(name);
}

QString PrinterSelection::usableDefault(const QStringList &installed, const QString &systemDefault)
{
    return !systemDefault.isEmpty() && installed.contains(systemDefault, Qt::CaseSensitive) ? systemDefault
                                                                                           : QString();
}

QPrinter &PrinterSelection::current()
{
    if (!m_current)
        throw UserError(QStringLiteral("There is no default printer currently selected"));
    return *m_current;
}

std::unique_ptr<QPrinter> PrinterSelection::copyOfCurrent()
{
    const QPrinter &from = current();
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copySettings(from, *copy);
    return copy;
}

void PrinterSelection::adopt(const QPrinter &chosen, bool forSending)
{
    if (m_printing)
        throw UserError(QStringLiteral("Printing in progress"));
    copySettings(chosen, current());
    m_forSending = forSending && isPdfPrinter(current());
}

PrintJob::PrintJob(PrinterSelection &selection, const QString &title)
    : m_selection(selection), m_printer(selection.current())
{
    m_printer.setDocName(title);
}

PrintJob::~PrintJob()
{
    if (m_surface.isActive())
        m_surface.end();
    m_selection.m_printing = false;
}

QPainter &PrintJob::begin()
{
    if (!m_surface.begin(&m_printer)) {
        if (PrinterSelection::isPdfPrinter(m_printer))
            throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(m_printer.outputFileName())));
        throw UserError(QStringLiteral("Printer selected is not valid"));
    }
    m_selection.m_printing = true;
    return m_surface;
}

void PrintJob::newPage()
{
    m_printer.newPage();
}

void PrintJob::letEventsRun()
{
    if (m_sinceEvents.isValid() && !m_sinceEvents.hasExpired(EventBudgetMs))
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}
