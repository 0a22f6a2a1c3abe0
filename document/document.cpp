#include "app/form1.h"

#include "app/errors.h"
#include "document/letterfile.h"
#include "platform/errorbox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

// An editor that is already empty is left alone rather than cleared: clearing resets the
// letter's modified flag, and a letter typed and then deleted must still count as changed.
bool holdsText(const QPlainTextEdit *edit)
{
    return !edit->document()->isEmpty();
}

QMessageBox::StandardButton askSaveQuestion(QWidget *parent)
{
    return QMessageBox::warning(parent, QStringLiteral("ファイルの保存"),
                                QStringLiteral("ファイルが変更されています。保存しますか？"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

bool chooseFile(QFileDialog *dialog, const QString &preset, QString &chosen)
{
    dialog->selectFile(preset);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    chosen = dialog->selectedFiles().constFirst();
    return true;
}

}

void TForm1::FileSaveClick(QObject *)
{
    saveLetter();
}

void TForm1::FileSaveAsClick(QObject *)
{
    saveLetterAs();
}

// False when the user cancelled the save dialog and nothing was written.
bool TForm1::saveLetter()
{
    if (DocumentName.isEmpty())
        return saveLetterAs();
    writeLetter(DocumentName);
    return true;
}

bool TForm1::saveLetterAs()
{
    // A letter that cannot be written as code page 932 is refused before any dialog or file.
    const QByteArray bytes = LetterFile::fromEditorText(letterText());
    SaveDialog->setWindowTitle(QStringLiteral("Save AS"));
    QString path;
    if (!chooseFile(SaveDialog, DocumentName, path))
        return false;
    DocumentName = path;
    LetterFile::write(DocumentName, bytes);
    Memo->document()->setModified(false);
    return true;
}

void TForm1::writeLetter(const QString &path)
{
    LetterFile::write(path, LetterFile::fromEditorText(letterText()));
    Memo->document()->setModified(false);
}

// A Yes whose save dialog is then cancelled counts as Cancel: nothing the user asked to keep
// is thrown away.
TForm1::SaveAnswer TForm1::AskToSave()
{
    if (!isLetterModified())
        return SaveAnswer::Proceed;
    switch (askSaveQuestion(this)) {
    case QMessageBox::Yes:
        return saveLetter() ? SaveAnswer::Proceed : SaveAnswer::Stop;
    case QMessageBox::No:
        return SaveAnswer::Proceed;
    default:
        return SaveAnswer::Stop;
    }
}

void TForm1::QuerySaveBeforeClose()
{
    if (AskToSave() == SaveAnswer::Stop)
        throw SilentAbort();
}

void TForm1::FormCloseQuery(QObject *, bool &CanClose)
{
    // Half a letter is neither asked about nor thrown away.
    if (LetterLoading) {
        CanClose = false;
        return;
    }
    try {
        QuerySaveBeforeClose();
    } catch (const SilentAbort &) {
        CanClose = false;
    } catch (const UserError &error) {
        CanClose = false;
        showErrorBox(this, error.text());
    }
}

void TForm1::clearLetter()
{
    Memo->clear();
    Memo->document()->setModified(false);
}

void TForm1::FileNewClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    if (holdsText(MemoJap))
        MemoJap->clear();
    if (holdsText(Memo))
        clearLetter();
    DocumentName.clear();
}

void TForm1::FileOpenClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    OpenDialog->setDirectory(QCoreApplication::applicationDirPath());
    LastOpenedName.clear();
    if (!chooseFile(OpenDialog, QString(), LastOpenedName))
        return;
    openLastOpenedName();
}

void TForm1::openLetter(const QString &path)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    LastOpenedName = path;
    openLastOpenedName();
}

// What Open does with the name once it has one, whoever gave it.
void TForm1::openLastOpenedName()
{
    loadLetterFile(LastOpenedName);
    DocumentName = LastOpenedName;
}

// The file is read in full before anything on screen changes: a failed Open keeps the letter.
void TForm1::loadLetterFile(const QString &path)
{
    const QByteArray letter = LetterFile::read(path);
    const QString text = LetterFile::toEditorText(letter);
    if (holdsText(MemoJap))
        MemoJap->clear();
    if (letter.isEmpty() && !holdsText(Memo))
        return;
    showLetter(text);
}

namespace {

// The end of the next piece of a long text: just after a line break where there is one. (A
// decoded letter holds no surrogate pairs to keep together.)
qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype size)
{
    const qsizetype end = qMin(text.size(), from + size);
    if (end == text.size())
        return end;
    const qsizetype lineBreak = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    return lineBreak >= from ? lineBreak + 1 : end;
}

}

// A long letter goes into the editor piece by piece and the window repaints in between, so it
// never hangs for longer than the editor needs for one piece. The user's input waits until the
// whole letter is in, and the window does not close meanwhile: nothing ever sees half a letter.
void TForm1::showLetter(const QString &text)
{
    constexpr qsizetype PieceSize = qsizetype(1) << 19;
    QTextDocument *document = Memo->document();
    if (text.size() <= PieceSize) {
        Memo->setPlainText(text);
        document->setModified(false);
        return;
    }

    const QScopedValueRollback<bool> loading(LetterLoading, true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    document->setUndoRedoEnabled(false);
    auto restore = qScopeGuard([document] {
        document->setUndoRedoEnabled(true);
        document->setModified(false);
        QGuiApplication::restoreOverrideCursor();
    });
    qsizetype from = pieceEnd(text, 0, PieceSize);
    Memo->setPlainText(text.left(from));
    QTextCursor end(document);
    while (from < text.size()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qsizetype to = pieceEnd(text, from, PieceSize);
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(from, to - from));
        from = to;
    }
}

void TForm1::FileExitClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    close();
}
