#pragma once

#include <QDialog>
#include <QPrintDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace PrinterDialogsDetail {
// Comes first among the dialog's bases, so the printer outlives the dialog that points to it.
struct OwnedPrinter {
    std::unique_ptr<QPrinter> owned;
};
}

// The print dialog on a copy of the current printer: the printer with its properties, the
// number of copies and collation. Every page is printed: no page range, no selection, no current
// page, no printing to a file.
class LetterPrintDialog : private PrinterDialogsDetail::OwnedPrinter, public QPrintDialog
{
public:
    LetterPrintDialog(std::unique_ptr<QPrinter> copy, QWidget *parent);

    void setVisible(bool visible) override;
};

// The printer setup dialog on a copy of the current printer: the printer, its paper and the
// orientation. It offers the printers that were installed when the selection was made.
class PrinterSetupBox : public QDialog
{
    Q_OBJECT

public:
    PrinterSetupBox(std::unique_ptr<QPrinter> copy, const QStringList &installed, QWidget *parent);
    ~PrinterSetupBox() override;

    QPrinter *printer() const { return m_printer.get(); }
    void accept() override;

private:
    void fillPaperSizes(const QString &printerName);

    std::unique_ptr<QPrinter> m_printer;
    QComboBox *m_printers = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
};
