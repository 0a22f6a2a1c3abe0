/*
 * Passes edit commands straight to Memo, which keeps the selection and undo history they act on;
 * only clearing the document asks first.
 */
#include "app/form1.h"

#include <QMessageBox>
#include <QPlainTextEdit>

// Every edit command works on the letter, whichever control has the focus.

void TForm1::EditUndoClick(QObject *)
{
    Memo->undo();
}

void TForm1::EditCutClick(QObject *)
{
    Memo->cut();
}

void TForm1::EditCopyClick(QObject *)
{
    Memo->copy();
}

void TForm1::EditPasteClick(QObject *)
{
    Memo->paste();
}

void TForm1::EditSelectAllClick(QObject *)
{
    Memo->selectAll();
}

void TForm1::AllClearClick(QObject *)
{
    const auto answer = QMessageBox::warning(this, QStringLiteral("文書のクリア"),
                                             QStringLiteral("文書をクリアします。よろしいですか？"),
                                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok) {
        clearLetter();
        // The present name is handed back in, so clearing the text does not leave the letter
        // unnamed.
        setCurrentDocument(documentName(), LetterIs::Replaced);
    }
}

void TForm1::AllCutClick(QObject *)
{
    Memo->selectAll();
    Memo->cut();
}

void TForm1::AllCopyClick(QObject *)
{
    // copy() takes only the selection; afterwards the whole letter stays selected.
    Memo->selectAll();
    Memo->copy();
}
