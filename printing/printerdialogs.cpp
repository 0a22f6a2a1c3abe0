/*
 * Runs the two dialogs that let the user change a printer: Qt's print dialog, adapted each time it
 * is shown and confirmed, and a setup box built here from plain widgets. Each works on the
 * QPrinter it is given and reports through forSending() which of the two PDF entries was picked,
 * because the printer itself records only that its output is PDF. The setup box reads the printer
 * once while it is built, refills its paper list whenever another printer is picked, and writes to
 * the printer only in accept(). Its index arithmetic depends on the two PDF entries being last in
 * the list.
 */
#include "printing/printerdialogs.h"

#include "platform/cupsprinting.h"
#include "printing/printerselection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

// A request for sending counts only together with the PDF printer, so m_forSending starts false
// for a system printer whatever the caller passes.
LetterPrintDialog::LetterPrintDialog(QPrinter *copy, bool onPdfPrinter, bool forSending, QWidget *parent)
    : QPrintDialog(copy, parent), m_onPdfPrinter(onPdfPrinter), m_forSending(onPdfPrinter && forSending)
{
    // Qt's file printer, after the system's printers, is the PDF printer; its file is named in a
    // save dialog once the print dialog is confirmed.
    setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies
               | QAbstractPrintDialog::PrintToFile);
    setPrintRange(QAbstractPrintDialog::AllPages);
    PrintServiceOptions::keepFileNameAside(*this);
}

// Qt's own showing brings the page choices back each time; the selection keeps none of them.
void LetterPrintDialog::setVisible(bool visible)
{
    // Qt's part runs first, since it brings back the page choices that are hidden below; in the
    // other order they would show again.
    QPrintDialog::setVisible(visible);
    if (visible) {
        PrintServiceOptions::hidePageChoices(*this);
        PrintServiceOptions::nameFilePrinters(*this, PrinterSelection::pdfPrinterName(),
                                              PrinterSelection::sendingPdfPrinterName());
        // The exchange returns the flag and clears it, so the PDF printer is put back on the first
        // showing only. A later showing of the same dialog leaves the user's own choice alone.
        if (std::exchange(m_onPdfPrinter, false))
            PrintServiceOptions::chooseFilePrinter(*this, m_forSending);
    }
}

// Confirming can fail and leave the dialog open, so the second PDF entry is taken out for Qt's own
// accept and put back if the dialog is still there.
void LetterPrintDialog::accept()
{
    // Read before the entry is withdrawn, while the dialog can still tell which PDF printer is
    // chosen.
    m_forSending = PrintServiceOptions::secondFilePrinterChosen(*this);
    PrintServiceOptions::withdrawSecondFilePrinter(*this);
    QPrintDialog::accept();
    // Still visible means Qt did not close the dialog. The entry returns along with the choice
    // just read, so the user goes on from the same state.
    if (isVisible())
        PrintServiceOptions::restoreSecondFilePrinter(*this, PrinterSelection::sendingPdfPrinterName(), m_forSending);
}

namespace {

// For a printer that names no paper sizes of its own, such as a PDF file.
QList<QPageSize> commonPaperSizes()
{
    return {QPageSize(QPageSize::A3), QPageSize(QPageSize::A4), QPageSize(QPageSize::A5),
            QPageSize(QPageSize::JisB4), QPageSize(QPageSize::JisB5), QPageSize(QPageSize::Letter),
            QPageSize(QPageSize::Legal)};
}

// Compares papers by their dimensions and not by name, so a driver's own name for A4 still
// matches. Gives -1 when the list has no such paper.
int indexOfPaper(const QComboBox *paper, const QPageSize &size)
{
    for (int i = 0; i < paper->count(); ++i) {
        if (paper->itemData(i).value<QPageSize>().isEquivalentTo(size))
            return i;
    }
    return -1;
}

}

PrinterSetupBox::PrinterSetupBox(QPrinter *copy, bool forSending, const QStringList &installed, QWidget *parent)
    : QDialog(parent), m_printer(copy)
{
    setWindowTitle(QStringLiteral("プリンタの設定"));

    auto *printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    m_printers = new QComboBox(printerBox);
    m_printers->setObjectName(QStringLiteral("printerName"));
    m_printers->addItems(installed);
    m_printers->addItem(PrinterSelection::pdfPrinterName());
    m_printers->addItem(PrinterSelection::sendingPdfPrinterName());
    auto *printerForm = new QFormLayout(printerBox);
    printerForm->addRow(QStringLiteral("プリンタ名(&N):"), m_printers);

    auto *paperBox = new QGroupBox(QStringLiteral("用紙"), this);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paperSize"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("サイズ(&Z):"), m_paper);

    auto *orientationBox = new QGroupBox(QStringLiteral("印刷の向き"), this);
    m_portrait = new QRadioButton(QStringLiteral("縦(&O)"), orientationBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横(&A)"), orientationBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    auto *orientationColumn = new QVBoxLayout(orientationBox);
    orientationColumn->addWidget(m_portrait);
    orientationColumn->addWidget(m_landscape);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(printerBox, 0, 0, 1, 2);
    grid->addWidget(paperBox, 1, 0);
    grid->addWidget(orientationBox, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // With three system printers the list has five entries: the plain PDF printer is at 3 and the
    // one for sending at 4. A system printer is looked up by its exact name, and one that is no
    // longer listed gives -1, which leaves the box on its first entry.
    const int current = PrinterSelection::isPdfPrinter(*m_printer)
        ? pdfIndex() + (forSending ? 1 : 0)
        : m_printers->findText(m_printer->printerName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (current >= 0)
        m_printers->setCurrentIndex(current);
    // Called by hand because the signal is connected only at the end of the constructor. The list
    // is still empty here, so there is no earlier paper to keep, and the printer's actual paper is
    // selected just below.
    fillPaperSizes();
    const int paper = indexOfPaper(m_paper, m_printer->pageLayout().pageSize());
    if (paper >= 0) {
        m_paper->setCurrentIndex(paper);
    } else {
        // A paper the list lacks, such as a custom size, is added at the top so that confirming
        // without a change keeps it. The next change of printer rebuilds the list without it.
        const QPageSize size = m_printer->pageLayout().pageSize();
        m_paper->insertItem(0, size.name(), QVariant::fromValue(size));
        m_paper->setCurrentIndex(0);
    }
    (m_printer->pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

    // Connected last, so that filling the printer list and choosing its entry above do not refill
    // the papers halfway through construction.
    connect(m_printers, &QComboBox::currentIndexChanged, this, &PrinterSetupBox::fillPaperSizes);
}

// The PDF printers come last, after the system's printers: the plain one, then the one for
// sending.
int PrinterSetupBox::pdfIndex() const
{
    // Valid only once both PDF entries have been added. With no system printers it is 0, and both
    // entries of the list are PDF printers.
    return m_printers->count() - 2;
}

bool PrinterSetupBox::onPdfPrinter() const
{
    return m_printers->currentIndex() >= pdfIndex();
}

// A paper kept across a change of printer when the new printer has it too; otherwise that
// printer's own default.
void PrinterSetupBox::fillPaperSizes()
{
    // Must be read before the list is cleared below, which loses the current entry.
    const QPageSize before = m_paper->currentData().value<QPageSize>();
    // A null info stands for the PDF printers and also for a name the system no longer knows; both
    // then get the common sizes.
    const QPrinterInfo info = onPdfPrinter() ? QPrinterInfo() : QPrinterInfo::printerInfo(m_printers->currentText());
    QList<QPageSize> sizes = info.isNull() ? QList<QPageSize>() : info.supportedPageSizes();
    if (sizes.isEmpty())
        sizes = commonPaperSizes();
    m_paper->clear();
    for (const QPageSize &size : sizes)
        m_paper->addItem(size.name(), QVariant::fromValue(size));
    int index = before.isValid() ? indexOfPaper(m_paper, before) : -1;
    if (index < 0 && !info.isNull())
        index = indexOfPaper(m_paper, info.defaultPageSize());
    // When neither the earlier paper nor a default is found, the first entry is taken. Going to a
    // PDF printer from a paper the common list lacks therefore gives A3.
    m_paper->setCurrentIndex(qMax(index, 0));
}

// The only place where the box writes to the printer; cancelling leaves the printer as it was
// handed in.
void PrinterSetupBox::accept()
{
    m_forSending = m_printers->currentIndex() == pdfIndex() + 1;
    if (onPdfPrinter())
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    else if (m_printers->currentIndex() >= 0)
        PrinterSelection::chooseSystemPrinter(*m_printer, m_printers->currentText());
    // Paper and orientation are set after the printer, because choosing a printer can replace the
    // paper with one of its own.
    const QPageSize size = m_paper->currentData().value<QPageSize>();
    if (size.isValid())
        m_printer->setPageSize(size);
    m_printer->setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QDialog::accept();
}
