#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

// The program's one printer selection: the current printer with its settings (paper,
// orientation, copies, collation, the print service's own options), shared by the print dialog,
// the printer setup dialog and the print command. It is made at the first use of either command
// and starts on the system's default printer, which counts only if an installed printer bears
// exactly its name. The list of installed printers is taken then, once for the whole run.
//
// Besides the system's printers there is always the PDF printer, which writes the pages to a PDF
// file named at each print; where the system names no usable default printer (none at all, or
// queues but no default among them) the selection starts on it.
class PrinterSelection : public QObject
{
    Q_OBJECT

public:
    explicit PrinterSelection(QObject *parent);
    // Starts on the given printer instead of the system's default, a PDF file for instance.
    PrinterSelection(std::unique_ptr<QPrinter> start, QObject *parent);
    ~PrinterSelection() override;

    // The PDF printer's name, listed after the system's printers, and the second PDF printer's,
    // listed after it, which lays the letter out for sending.
    static QString pdfPrinterName();
    static QString sendingPdfPrinterName();
    static bool isPdfPrinter(const QPrinter &printer);
    // Puts a printer that was the PDF printer back on a system printer: Qt keeps the PDF output
    // otherwise, whatever printer it is then given.
    static void chooseSystemPrinter(QPrinter &printer, const QString &name);

    // The default printer's name if one of the installed printers bears it, case included;
    // otherwise empty.
    static QString usableDefault(const QStringList &installed, const QString &systemDefault);

    const QStringList &installedPrinters() const { return m_installed; }

    // Raises "There is no default printer currently selected" while there is no current printer,
    // which the PDF printer now rules out.
    QPrinter &current();
    // A new printer with the current printer and settings, for a dialog to work on: a dialog
    // that is dismissed then leaves the selection as it was.
    std::unique_ptr<QPrinter> copyOfCurrent();
    // Makes what a confirmed dialog chose current; `forSending` when that was the PDF printer for
    // sending. Raises "Printing in progress" while a job is open, and the selection stays as it
    // was.
    void adopt(const QPrinter &chosen, bool forSending);
    // Whether the current printer is the PDF printer for sending.
    bool isForSending() const { return m_forSending; }

    bool isPrinting() const { return m_printing; }

private:
    friend class PrintJob;

    QStringList m_installed;
    std::unique_ptr<QPrinter> m_current;
    bool m_forSending = false;
    bool m_printing = false;
};

// One print job on the selection's current printer. Made in two steps, as the print command
// needs: the printer first (its resolution and page size decide the layout), then the job
// begins, with page 1 begun. The job ends when this goes, however the command ends.
class PrintJob
{
public:
    PrintJob(PrinterSelection &selection, const QString &title);
    ~PrintJob();
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    QPrinter &printer() { return m_printer; }
    // Raises "Printer selected is not valid" when the print surface cannot be made.
    QPainter &begin();
    void newPage();
    // Lets the window's pending events run, as the print service's callback does, so that the
    // window stays usable during a long job: at the first call, then whenever the job has
    // worked for a few milliseconds since the last time.
    void letEventsRun();

private:
    PrinterSelection &m_selection;
    QPrinter &m_printer;
    QPainter m_surface;
    QElapsedTimer m_sinceEvents;
};
