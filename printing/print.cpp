#include "app/form1.h"

#include "printing/letterjob.h"
#include "printing/printerdialogs.h"
#include "printing/printerselection.h"

#include <QMessageBox>
#include <QPrinter>

#include <memory>

namespace {

bool confirmPrinting(QWidget *parent)
{
    return QMessageBox::information(parent, QStringLiteral("ファイルの印刷"),
                                    QStringLiteral("印刷を開始します。よろしいですか？"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

PrinterSelection &selectionOf(TForm1 &form)
{
    if (!form.Printer)
        form.Printer = new PrinterSelection(&form);
    return *form.Printer;
}

}

// Each showing has a dialog of its own, on a copy of the current printer: it opens on what is
// current now, a dismissed dialog changes nothing, and a print started from the window while a
// job runs has its own dialog and copy, leaving the running job's alone.
void TForm1::FilePrintClick(QObject *)
{
    if (!confirmPrinting(this))
        return;
    PrinterSelection &selection = selectionOf(*this);
    const std::unique_ptr<QPrinter> chosen = selection.copyOfCurrent();
    LetterPrintDialog dialog(chosen.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    selection.adopt(*chosen);
    printLetter(selection, *Memo, documentName());
}

void TForm1::FilePrintSetupClick(QObject *)
{
    PrinterSelection &selection = selectionOf(*this);
    const std::unique_ptr<QPrinter> chosen = selection.copyOfCurrent();
    PrinterSetupBox dialog(chosen.get(), selection.installedPrinters(), this);
    if (dialog.exec() == QDialog::Accepted)
        selection.adopt(*chosen);
}
