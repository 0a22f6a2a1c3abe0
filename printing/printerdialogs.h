#pragma once

#include <QDialog>
#include <QPrintDialog>
#include <QStringList>

class QComboBox;
class QPrinter;
class QRadioButton;

// The print dialog, on a copy of the current printer that outlives it: the printer with its
// properties, the number of copies and collation, the system's printers and then the PDF
// printer. Every page is printed: no page range, no selection, no current page.
class LetterPrintDialog : public QPrintDialog
{
public:
    // Qt's dialog puts the printer it is given on a system printer as it is made: whether that
    // was the PDF printer is read first.
    LetterPrintDialog(QPrinter *copy, bool onPdfPrinter, QWidget *parent);

    void setVisible(bool visible) override;

private:
    bool m_onPdfPrinter;
};

// The printer setup dialog, on a copy of the current printer that outlives it: the printer,
// its paper and the orientation. It offers the printers that were installed when the selection
// was made, then the PDF printer.
class PrinterSetupBox : public QDialog
{
    Q_OBJECT

public:
    PrinterSetupBox(QPrinter *copy, const QStringList &installed, QWidget *parent);

    void accept() override;

private:
    void fillPaperSizes(const QString &printerName);
    int pdfIndex() const;

    QPrinter *m_printer;
    QComboBox *m_printers = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
};
