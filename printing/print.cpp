#include "app/form1.h"

#include "platform/appdirs.h"
#include "printing/letterjob.h"
#include "printing/printerdialogs.h"
#include "printing/printerselection.h"
#include "printing/sendingjob.h"

#include <QDir>
#include <QFileInfo>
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

// The PDF printer's file: the letter's own name with ".pdf" beside it, "letter.pdf" in the
// user's documents for a letter never saved. Unlike the letter's own save dialog, this one adds
// the extension and asks before it replaces a file: nothing the user wrote is lost to a PDF.
bool choosePdfFile(FileDialog &dialog, const QString &documentName, QString &path)
{
    dialog->setWindowTitle(QStringLiteral("PDF ファイルに印刷"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    const QFileInfo letter(documentName);
    const QString name = documentName.isEmpty()
        ? QDir(AppDirs::documentsDir()).filePath(QStringLiteral("letter.pdf"))
        : letter.dir().filePath(letter.completeBaseName() + QStringLiteral(".pdf"));
    return dialog.choose(name, path);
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
    LetterPrintDialog dialog(chosen.get(), PrinterSelection::isPdfPrinter(selection.current()), selection.isForSending(),
                             this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    selection.adopt(*chosen, dialog.forSending());
    if (PrinterSelection::isPdfPrinter(selection.current())) {
        QString path;
        if (!choosePdfFile(PdfDialog, documentName(), path))
            return;
        selection.current().setOutputFileName(path);
    }
    if (selection.isForSending())
        printLetterForSending(selection, letterText(), documentName());
    else
        printLetter(selection, *Memo, documentName());
}

void TForm1::FilePrintSetupClick(QObject *)
{
    PrinterSelection &selection = selectionOf(*this);
    const std::unique_ptr<QPrinter> chosen = selection.copyOfCurrent();
    PrinterSetupBox dialog(chosen.get(), selection.isForSending(), selection.installedPrinters(), this);
    if (dialog.exec() == QDialog::Accepted)
        selection.adopt(*chosen, dialog.forSending());
}
