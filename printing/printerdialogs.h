#pragma once

#include <QDialog>
#include <QPrintDialog>
#include <QStringList>

class QComboBox;
class QPrinter;
class QRadioButton;

// The print dialog, on a copy of the current printer that outlives it: the printer with its
// properties, the number of copies and collation, the system's printers and then the two PDF
// printers. Every page is printed: no page range, no selection, no current page.
class LetterPrintDialog : public QPrintDialog
{
public:
    // Qt's dialog puts the printer it is given on a system printer as it is made: whether that
    // was a PDF printer, and which, is read first.
    LetterPrintDialog(QPrinter *copy, bool onPdfPrinter, bool forSending, QWidget *parent);

    void setVisible(bool visible) override;
    void accept() override;

    // Whether the PDF printer for sending was chosen; read once the dialog is confirmed.
    bool forSending() const { return m_forSending; }

private:
    bool m_onPdfPrinter;
    bool m_forSending;
};

// The printer setup dialog, on a copy of the current printer that outlives it: the printer,
// its paper and the orientation. It offers the printers that were installed when the selection
// was made, then the two PDF printers.
class PrinterSetupBox : public QDialog
{
    Q_OBJECT

public:
    PrinterSetupBox(QPrinter *copy, bool forSending, const QStringList &installed, QWidget *parent);

    void accept() override;

    // Whether the PDF printer for sending was chosen; read once the dialog is confirmed.
    bool forSending() const { return m_forSending; }

private:
    void fillPaperSizes();
    int pdfIndex() const;
    bool onPdfPrinter() const;

    QPrinter *m_printer;
    QComboBox *m_printers = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    bool m_forSending = false;
};
