#pragma once

#include <QDialog>
#include <QPrintDialog>
#include <QStringList>

class QComboBox;
class QPrinter;
class QRadioButton;

// The print dialog, on a copy of the current printer that outlives it: the printer with its
// properties, the number of copies and collation. Every page is printed: no page range, no
// selection, no current page, no printing to a file.
class LetterPrintDialog : public QPrintDialog
{
public:
    LetterPrintDialog(QPrinter *copy, QWidget *parent);

    void setVisible(bool visible) override;
};

// The printer setup dialog, on a copy of the current printer that outlives it: the printer,
// its paper and the orientation. It offers the printers that were installed when the selection
// was made.
class PrinterSetupBox : public QDialog
{
    Q_OBJECT

public:
    PrinterSetupBox(QPrinter *copy, const QStringList &installed, QWidget *parent);

    void accept() override;

private:
    void fillPaperSizes(const QString &printerName);

    QPrinter *m_printer;
    QComboBox *m_printers = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
};
