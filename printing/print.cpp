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

// A printer dialog is built anew for every showing, on a copy of the current printer, so that it
// opens on what is current now. The window keeps the latest one.
template <class Member, class Dialog>
Dialog *keep(Member *&member, Dialog *dialog)
{
    std::unique_ptr<Member> previous(member);
    member = dialog;
    return dialog;
}

}

void TForm1::FilePrintClick(QObject *)
{
    if (!confirmPrinting(this))
        return;
    PrinterSelection &selection = selectionOf(*this);
    auto *dialog = keep(PrintDialog, new LetterPrintDialog(selection.copyOfCurrent(), this));
    if (dialog->exec() != QDialog::Accepted)
        return;
    selection.adopt(*dialog->printer());
    printLetter(selection, *Memo, documentName());
}

void TForm1::FilePrintSetupClick(QObject *)
{
    PrinterSelection &selection = selectionOf(*this);
    auto *dialog = keep(PrinterSetupDialog,
                        new PrinterSetupBox(selection.copyOfCurrent(), selection.installedPrinters(), this));
    if (dialog->exec() == QDialog::Accepted)
        selection.adopt(*dialog->printer());
}
