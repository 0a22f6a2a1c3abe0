#include "printing/printerselection.h"

#include "app/errors.h"

#include <QCoreApplication>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Qt's CUPS engine keeps the choices of its Properties dialog (job options, pages per sheet,
// page set and range) as name, value pairs under this key.
const auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The letter always prints whole: a page range or an odd/even page set chosen in the print
// dialog is dropped.
QStringList withoutPageChoices(const QStringList &options)
{
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString &name = options.at(i);
        if (name == QLatin1String("page-ranges") || name == QLatin1String("page-set"))
            continue;
        kept << name << options.at(i + 1);
    }
    return kept;
}

// The printer itself is copied only when wanted: a selection routed to a file keeps its file.
void copySettings(const QPrinter &from, QPrinter &to, bool withPrinter)
{
    if (withPrinter) {
        if (from.outputFormat() == QPrinter::NativeFormat) {
            to.setPrinterName(from.printerName());
        } else {
            to.setOutputFormat(from.outputFormat());
            to.setOutputFileName(from.outputFileName());
        }
    }
    // After the printer: choosing a printer resets the paper to one that printer has.
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPrintRange(QPrinter::AllPages);
    to.setPageRanges(QPageRanges());
    const QVariant options = from.printEngine()->property(CupsOptions);
    if (options.isValid())
        to.printEngine()->setProperty(CupsOptions, withoutPageChoices(options.toStringList()));
}

}

PrinterSelection::PrinterSelection(QObject *parent)
    : QObject(parent), m_installed(QPrinterInfo::availablePrinterNames())
{
    const QString name = usableDefault(m_installed, QPrinterInfo::defaultPrinterName());
    if (!name.isEmpty()) {
        m_current = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_current->setPrinterName(name);
    }
}

PrinterSelection::~PrinterSelection() = default;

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
    copySettings(from, *copy, true);
    return copy;
}

void PrinterSelection::adopt(const QPrinter &chosen)
{
    if (m_printing)
        throw UserError(QStringLiteral("Printing in progress"));
    copySettings(chosen, current(), !m_route);
}

void PrinterSelection::routeJobsToPdf(const QString &path, int dotsPerInch, const QPageLayout &layout)
{
    m_route = PdfRoute{path, dotsPerInch, layout};
    if (!m_current)
        m_current = std::make_unique<QPrinter>(QPrinter::HighResolution);
}

QPrinter &PrinterSelection::printerForJob()
{
    QPrinter &printer = current();
    if (!m_route)
        return printer;
    m_routed = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_routed->setOutputFormat(QPrinter::PdfFormat);
    m_routed->setOutputFileName(m_route->path);
    m_routed->setResolution(m_route->dotsPerInch);
    m_routed->setPageLayout(m_route->layout);
    return *m_routed;
}

PrintJob::PrintJob(PrinterSelection &selection, const QString &title)
    : m_selection(selection), m_printer(selection.printerForJob())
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
    if (!m_surface.begin(&m_printer))
        throw UserError(QStringLiteral("Printer selected is not valid"));
    m_selection.m_printing = true;
    return m_surface;
}

void PrintJob::newPage()
{
    m_printer.newPage();
}

void PrintJob::letEventsRun(int line)
{
    QCoreApplication::processEvents();
    emit m_selection.lineDue(line);
}
