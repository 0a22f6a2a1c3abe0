#include "app/form1.h"

#include "datafiles/translationpairing.h"
#include "document/displayparagraphs.h"
#include "document/letterfile.h"
#include "document/letterloader.h"
#include "document/nearestforms.h"
#include "document/recovery.h"
#include "platform/appdirs.h"
#include "platform/apptitle.h"
#include "platform/errors.h"
#include "platform/memocapacity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTextCursor>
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

// No ends the save and whatever command asked for it, without a word.
void askToOverwrite(QWidget *parent, const QString &question)
{
    if (QMessageBox::warning(parent, QStringLiteral("ファイルの保存"), question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
        != QMessageBox::Yes)
        throw SilentAbort();
}

// A space or nothing at all would not show between brackets.
QString shownForm(const QString &form)
{
    if (form.isEmpty())
        return QStringLiteral("（削除）");
    if (form == QLatin1String(" "))
        return QStringLiteral("（空白）");
    return QStringLiteral("「%1」").arg(form);
}

// Lists what the letter file cannot hold, as the user sees it, and what each would become.
QMessageBox::StandardButton askToReplaceUnsavable(QWidget *parent, const NearestForms::Found &found)
{
    QString list;
    for (const NearestForms::Unsavable &unsavable : found.first) {
        list += QStringLiteral("\n%1 行目　「%2」 U+%3 → %4")
                    .arg(unsavable.line)
                    .arg(QString::fromUcs4(&unsavable.character, 1))
                    .arg(QString::number(uint(unsavable.character), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                    .arg(shownForm(NearestForms::nearestForm(unsavable.character)));
    }
    if (found.distinct > found.first.size())
        list += QStringLiteral("\nほかに %1 種類").arg(found.distinct - found.first.size());
    return QMessageBox::warning(parent, QStringLiteral("ファイルの保存"),
                                QStringLiteral("Shift_JIS で保存できない文字があります。%1\n\n"
                                               "近い文字に置き換えて保存しますか？\n"
                                               "［いいえ］を選ぶと、何も変えずに保存をやめます。")
                                    .arg(list),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

}

namespace {

// A letter that Open would refuse is not written: it could not be opened again.
QByteArray withinCapacity(QByteArray bytes)
{
    if (bytes.size() > Memo::Capacity)
        throw UserError(Memo::capacityError());
    return bytes;
}

}

// The letter's bytes for the file. Characters that it cannot hold are listed in a question
// first: Yes puts their nearest forms in the letter, as one step that Undo takes back; No ends
// the save, and whatever command asked for it, without a word.
QByteArray TForm1::letterBytes()
{
    const QString text = letterText();
    if (const NearestForms::Found found = NearestForms::unsavable(text, 10); found.distinct > 0) {
        // A kept byte that would read back as other text is refused as ever, before any question.
        LetterFile::refuseMisreadBytes(text);
        if (askToReplaceUnsavable(this, found) != QMessageBox::Yes)
            throw SilentAbort();
        replaceUnsavable(text);
        return withinCapacity(LetterFile::fromEditorText(letterText()));
    }
    return withinCapacity(LetterFile::fromEditorText(text));
}

// `text` is letterText(), whose positions are the editor's but for the soft breaks.
void TForm1::replaceUnsavable(const QString &text)
{
    const QList<NearestForms::Replacement> runs = NearestForms::replacements(text);
    const DisplayParagraphs::Positions positions(Memo->document());
    QTextCursor cursor(Memo->document());
    cursor.beginEditBlock();
    // From the end, so that the places still to come stay where they are.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        cursor.setPosition(positions.editorPosition(run->at, true));
        cursor.setPosition(positions.editorPosition(run->at + run->length, false), QTextCursor::KeepAnchor);
        DisplayParagraphs::insert(cursor, run->by);
    }
    cursor.endEditBlock();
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
    const QByteArray bytes = letterBytes();
    confirmOverwrite(DocumentName);
    writeLetter(DocumentName, bytes);
    return true;
}

// Before the file that the letter was opened from or saved to is written over: another program
// may have changed, replaced or removed it since, and a part of it that the editor never took
// would be lost.
void TForm1::confirmOverwrite(const QString &path)
{
    if (path != DocumentName || !DocumentStamp.exists)
        return;
    if (FileAccess::stampOf(path) != DocumentStamp) {
        askToOverwrite(this, QStringLiteral("このファイルはほかのプログラムで変更されています。上書きしますか？"));
        return;
    }
    if (DocumentUnread > 0) {
        askToOverwrite(this, QStringLiteral("このファイルには NUL 文字から先の読み込んでいない %1 バイトがあり、上書きするとその部分は失われます。上書きしますか？")
                                 .arg(DocumentUnread));
    }
}

bool TForm1::saveLetterAs()
{
    // A letter that cannot be written as code page 932 is mended or refused before any dialog.
    const QByteArray bytes = letterBytes();
    SaveDialog->setWindowTitle(QStringLiteral("Save AS"));
    // The name box holds the current document name and nothing else: after New it is empty, so
    // Enter cannot replace the letter saved before. A letter never saved starts in the user's
    // documents, not wherever a dialog was last (the program's own data, say).
    if (DocumentName.isEmpty())
        SaveDialog->setDirectory(AppDirs::documentsDir());
    QString path;
    if (!SaveDialog.choose(DocumentName, path))
        return false;
    confirmOverwrite(path);
    setCurrentDocument(path, LetterIs::Named);
    writeLetter(path, bytes);
    return true;
}

void TForm1::writeLetter(const QString &path, const QByteArray &bytes)
{
    LetterFile::write(path, bytes, Recovery, Recovery->oldBytesFile());
    setCurrentDocument(path, LetterIs::Saved);
}

// The window shows neither the name nor the flag: its caption never changes. A letter that
// takes the place of another no longer holds the lines of a template, so the translation pane
// no longer pairs with it.
void TForm1::setCurrentDocument(const QString &name, LetterIs state)
{
    // What is known of the file goes with its name: a template or a cleared letter under the same
    // name is still written over that file.
    if (name != DocumentName) {
        DocumentStamp = {};
        DocumentUnread = 0;
    }
    DocumentName = name;
    switch (state) {
    case LetterIs::Saved:
        DocumentStamp = FileAccess::stampOf(name);
        DocumentUnread = 0;
        Memo->document()->setModified(false);
        break;
    case LetterIs::Named:
        break;
    case LetterIs::ReplacedUnsaved:
        Memo->document()->setModified(true);
        [[fallthrough]];
    case LetterIs::Replaced:
        Pairing->end();
        break;
    }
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
    if (Loader->isRunning()) {
        CanClose = false;
        return;
    }
    // Any error, running out of memory included, keeps the window open and is shown as
    // everywhere else; Cancel keeps it open without a word.
    CanClose = false;
    guard([this, &CanClose] {
        QuerySaveBeforeClose();
        CanClose = true;
    });
}

// Clearing leaves the editor's modified flag clear and nothing to undo.
void TForm1::clearLetter()
{
    Memo->clear();
}

void TForm1::FileNewClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    if (holdsText(MemoJap))
        MemoJap->clear();
    if (holdsText(Memo))
        clearLetter();
    setCurrentDocument(QString(), LetterIs::Replaced);
}

void TForm1::FileOpenClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    OpenDialog->setDirectory(QCoreApplication::applicationDirPath());
    // The name box starts empty: a name kept from the last Open would name a file in another folder.
    QString path;
    if (!OpenDialog.choose(QString(), path))
        return;
    loadOpenedLetter(path);
}

void TForm1::openLetter(const QString &path)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    loadOpenedLetter(path);
}

// What Open does with the name once it has one, whoever gave it.
void TForm1::loadOpenedLetter(const QString &path)
{
    Loader->load(path);
    setCurrentDocument(path, LetterIs::Replaced);
    DocumentStamp = Loader->opened().stamp;
    DocumentUnread = Loader->opened().unread;
    if (DocumentUnread > 0) {
        QMessageBox::warning(this, ApplicationTitle,
                             QStringLiteral("このファイルには NUL 文字があり、そこから先の %1 バイトは読み込んでいません。\n"
                                            "このまま上書き保存すると、その部分は失われます。")
                                 .arg(DocumentUnread));
    }
}

void TForm1::offerRecoveredLetters()
{
    for (const QString &file : Recovery->leftByEndedPrograms()) {
        const std::optional<LetterRecovery::Found> found = LetterRecovery::read(file);
        if (!found)
            continue;
        QString question = QStringLiteral("前回保存されなかった手紙があります。復元しますか？");
        if (found->kind == LetterRecovery::Found::OldBytes)
            question += QStringLiteral("\n\n%1 の書き込みが終わる前の、元の内容です。").arg(QDir::toNativeSeparators(found->name));
        else if (!found->name.isEmpty())
            question += QStringLiteral("\n\n%1 の手紙として復元します。").arg(QDir::toNativeSeparators(found->name));
        if (QMessageBox::warning(this, QStringLiteral("手紙の復元"), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes)
            != QMessageBox::Yes) {
            QFile::remove(file);
            continue;
        }
        QString text = found->text;
        if (found->kind == LetterRecovery::Found::OldBytes) {
            LetterFile::EditorTextReader reader(found->bytes);
            while (!reader.atEnd())
                text += reader.nextPiece(qsizetype(1) << 20);
        }
        DisplayParagraphs::setText(Memo, text);
        setCurrentDocument(found->name, LetterIs::ReplacedUnsaved);
        // The file the old bytes came from is what the write left: Save puts them back without a question.
        DocumentStamp = found->kind == LetterRecovery::Found::OldBytes ? FileAccess::stampOf(found->name) : found->stamp;
        Recovery->keepNow();
        QFile::remove(file);
        return;
    }
}

void TForm1::keepLetterForEnd()
{
    Recovery->keepNow();
    Recovery->keepOnEnd();
}

// The file is read and the open goes ahead: the translation goes with the old letter, and the
// letter is no file's until the new one is in. A load that fails on the way (out of memory) leaves
// an empty letter, counted as changed, without a name: Save would otherwise write a part of the new
// letter under the previous file's name.
void TForm1::replacingLetter()
{
    if (holdsText(MemoJap))
        MemoJap->clear();
    setCurrentDocument(QString(), LetterIs::Replaced);
}

void TForm1::FileExitClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    close();
}
