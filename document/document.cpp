#include "app/form1.h"

#include "datafiles/translationpairing.h"
#include "document/letterfile.h"
#include "document/nearestforms.h"
#include "document/wordwrap.h"
#include "platform/errorbox.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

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
        return LetterFile::fromEditorText(letterText());
    }
    return LetterFile::fromEditorText(text);
}

// The editor's positions are those of letterText(): each paragraph break is one character there.
void TForm1::replaceUnsavable(const QString &text)
{
    const QList<NearestForms::Replacement> runs = NearestForms::replacements(text);
    QTextCursor cursor(Memo->document());
    cursor.beginEditBlock();
    // From the end, so that the places still to come stay where they are.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        cursor.setPosition(int(run->at));
        cursor.setPosition(int(run->at + run->length), QTextCursor::KeepAnchor);
        cursor.insertText(run->by);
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
    writeLetter(DocumentName, letterBytes());
    return true;
}

bool TForm1::saveLetterAs()
{
    // A letter that cannot be written as code page 932 is mended or refused before any dialog.
    const QByteArray bytes = letterBytes();
    SaveDialog->setWindowTitle(QStringLiteral("Save AS"));
    // The name box holds the current document name and nothing else: after New it is empty, so
    // Enter cannot replace the letter saved before.
    QString path;
    if (!SaveDialog.choose(DocumentName, path))
        return false;
    setCurrentDocument(path, LetterIs::Named);
    writeLetter(path, bytes);
    return true;
}

void TForm1::writeLetter(const QString &path, const QByteArray &bytes)
{
    LetterFile::write(path, bytes);
    setCurrentDocument(path, LetterIs::Saved);
}

// The window shows neither the name nor the flag: its caption never changes. A letter that
// takes the place of another no longer holds the lines of a template, so the translation pane
// no longer pairs with it.
void TForm1::setCurrentDocument(const QString &name, LetterIs state)
{
    DocumentName = name;
    switch (state) {
    case LetterIs::Saved:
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
    if (LetterLoading) {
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
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
    loadLetterFile(path);
    setCurrentDocument(path, LetterIs::Replaced);
}

// The file is read in full, and checked against the capacity, before anything on screen
// changes: a failed Open keeps the letter.
void TForm1::loadLetterFile(const QString &path)
{
    bool fileEmpty = true;
    LetterFile::EditorTextReader letter(readWithWindowAnswering([&] { return LetterFile::readText(path, &fileEmpty); }));
    if (holdsText(MemoJap))
        MemoJap->clear();
    if (fileEmpty && !holdsText(Memo))
        return;
    showLetter(letter);
}

// A load that failed once the new letter began to replace the old one (out of memory on the way)
// leaves no part of it: that would be no file's text, yet Save would write it under the previous
// file's name. What remains is an empty letter without a name, counted as changed.
void TForm1::abandonLetter()
{
    Memo->viewport()->setUpdatesEnabled(true);
    clearLetter();
    setCurrentDocument(QString(), LetterIs::ReplacedUnsaved);
}

namespace {

constexpr qsizetype LetterPieceSize = qsizetype(1) << 17;

// Qt's word wrap (which breaks a run too long for a line anywhere) looks for a break opportunity
// afresh from the start of every screen line, so a stretch with none (encoded data, a long run of
// symbols) costs time that grows with the square of its length: on a quiet machine 6 ms to lay
// out a paragraph with a run of 10,000 characters, 0.2 s for 50,000, 0.5 s for 100,000 (2, 12 and
// 32 ms wrapping anywhere). While a pane holds a longer run, it wraps every paragraph at any
// character instead; ordinary letters never come near it.
constexpr qsizetype LongestWordWrapped = 10000;

qsizetype longestUnbreakable(QStringView run)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, run.data(), run.size());
    qsizetype longest = 0;
    qsizetype previous = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        longest = qMax(longest, at - previous);
        previous = at;
    }
    return longest;
}

bool needsWrapAnywhere(QStringView text)
{
    // A space is always a break opportunity, so only a long run without one needs a closer look.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ' && text[i] != u'\n' && text[i] != u'\t' && text[i] != u'\u3000')
            continue;
        if (i - runStart > LongestWordWrapped && longestUnbreakable(text.sliced(runStart, i - runStart)) > LongestWordWrapped)
            return true;
        runStart = i + 1;
    }
    return false;
}

// Qt lays a paragraph out in one pass: most of a second for a line of a megabyte. Such a line is
// laid out here instead, as the editor would lay it out, a slice at a time with the window's
// events in between; the editor then keeps the lines it finds, as it keeps its own. The pane is
// not painted meanwhile, since a paint would lay the paragraph out again in one go.
void layOutInSlices(QPlainTextEdit *pane, QTextBlock block)
{
    constexpr qint64 SliceMs = 50;
    QTextDocument *document = pane->document();
    auto *editorLayout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    const QTextOption option = document->defaultTextOption();
    // A shown editor lays its text out to the width of its viewport.
    if (!editorLayout || !pane->isVisible() || (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators))
        return;
    const qreal margin = document->documentMargin();
    const qreal width = pane->viewport()->width() - 2 * margin;

    pane->viewport()->setUpdatesEnabled(false);
    QTextLayout *lines = block.layout();
    lines->setTextOption(option);
    // Qt would otherwise let go of the line's measure once it is laid out, and take it again,
    // whole, at every paint and every click.
    lines->setCacheEnabled(true);
    // Qt takes the whole paragraph's measure first, in two steps that cannot be cut short: about
    // 20 ms a megabyte when it begins, and 60 ms with the first line.
    lines->beginLayout();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer slice;
    slice.start();
    qreal height = 0;
    for (QTextLine line = lines->createLine(); line.isValid(); line = lines->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
        if (slice.elapsed() >= SliceMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            slice.restart();
        }
    }
    lines->endLayout();
    block.setLineCount(block.isVisible() ? lines->lineCount() : 0);
    pane->viewport()->setUpdatesEnabled(true);
    emit editorLayout->documentSizeChanged(editorLayout->documentSize());
    pane->viewport()->update();
}

}

void wrapFor(QPlainTextEdit *pane, QStringView text)
{
    if (needsWrapAnywhere(text))
        pane->setWordWrapMode(QTextOption::WrapAnywhere);
}

namespace {

// Keeps a pane wrapping anywhere exactly while its text holds a run that needs it. A change that
// brings such a run switches at once, before Qt lays the paragraph out; whether one is left is
// checked once the window is idle, first in the paragraph that last needed it.
class WrapWatch : public QObject
{
public:
    WrapWatch(QPlainTextEdit *pane, const bool &loading) : QObject(pane), m_pane(pane), m_loading(loading)
    {
        m_recheck.setSingleShot(true);
        connect(&m_recheck, &QTimer::timeout, this, &WrapWatch::recheck);
        connect(pane->document(), &QTextDocument::contentsChange, this, &WrapWatch::changed);
    }

private:
    bool anywhere() const { return m_pane->wordWrapMode() == QTextOption::WrapAnywhere; }

    // A long letter coming in sets the mode piece by piece itself.
    void changed(int from, int, int added)
    {
        if (m_loading)
            return;
        if (anywhere()) {
            m_recheck.start(0);
            return;
        }
        const QTextDocument *document = m_pane->document();
        for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= from + added;
             block = block.next()) {
            if (needsWrapAnywhere(block.text())) {
                m_cause = QTextCursor(block);
                m_pane->setWordWrapMode(QTextOption::WrapAnywhere);
                return;
            }
        }
    }

    void recheck()
    {
        if (m_loading || !anywhere())
            return;
        if (!m_cause.isNull() && needsWrapAnywhere(m_cause.block().text()))
            return;
        for (QTextBlock block = m_pane->document()->begin(); block.isValid(); block = block.next()) {
            if (needsWrapAnywhere(block.text())) {
                m_cause = QTextCursor(block);
                return;
            }
        }
        m_cause = QTextCursor();
        m_pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    QPlainTextEdit *m_pane;
    const bool &m_loading;
    QTextCursor m_cause;
    QTimer m_recheck;
};

}

void TForm1::watchWrapNeeds(QPlainTextEdit *pane)
{
    new WrapWatch(pane, LetterLoading);
}

// A long letter goes into the editor a few lines at a time, decoded as it goes, and the window
// repaints in between, so it never hangs for longer than the editor needs for one piece. The
// editor lays a line out again whenever it grows, so a line longer than a piece comes in as
// paragraphs of its own, joined once the whole line is in and then laid out once. The user's
// input waits until the whole letter is in, and the window does not close meanwhile: nothing
// ever sees half a letter.
void TForm1::showLetter(LetterFile::EditorTextReader &letter)
{
    QString piece = letter.nextPiece(LetterPieceSize);
    // Up to here the previous letter is whole; from here on a failure leaves neither letter.
    try {
        showLetterFrom(piece, letter);
    } catch (...) {
        abandonLetter();
        throw;
    }
}

void TForm1::showLetterFrom(QString &piece, LetterFile::EditorTextReader &letter)
{
    QTextDocument *document = Memo->document();
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapFor(Memo, piece);
    if (letter.atEnd()) {
        Memo->setPlainText(piece);
        document->setModified(false);
        return;
    }

    const QScopedValueRollback<bool> loading(LetterLoading, true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    QList<qsizetype> partBreaks; // the line breaks that keep parts of one line apart for now
    // The joined line is left without a layout, for layOutInSlices(): the editor would otherwise
    // lay it out at once, to size its scroll bar.
    const auto joinParts = [&] {
        if (partBreaks.isEmpty())
            return QTextBlock();
        const QSignalBlocker quiet(document->documentLayout());
        end.beginEditBlock();
        const auto closeBlock = qScopeGuard([&end] { end.endEditBlock(); });
        for (auto at = partBreaks.crbegin(); at != partBreaks.crend(); ++at) {
            end.setPosition(int(*at));
            end.deleteChar();
        }
        partBreaks.clear();
        return end.block();
    };
    auto restore = qScopeGuard([&] {
        if (!partBreaks.isEmpty()) // an error on the way: the line is laid out when it is shown
            joinParts();
        document->setUndoRedoEnabled(true);
        document->setModified(false);
        QGuiApplication::restoreOverrideCursor();
    });
    Memo->setPlainText(piece);
    while (!letter.atEnd()) {
        const bool withinLine = !piece.endsWith(QLatin1Char('\n'));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        piece = letter.nextPiece(LetterPieceSize);
        wrapFor(Memo, piece);
        // The editor lays out the paragraphs at the end at once, to size its scroll bar, and a
        // cursor outside an edit block lays out the paragraph it stands in; a part of a line is
        // not worth it, the joined line is laid out when its last part is in.
        const QSignalBlocker quiet(withinLine ? document->documentLayout() : nullptr);
        {
            end.beginEditBlock();
            const auto closeBlock = qScopeGuard([&end] { end.endEditBlock(); });
            end.setPosition(document->characterCount() - 1);
            if (withinLine) {
                partBreaks.append(end.position());
                piece.prepend(QLatin1Char('\n'));
            }
            end.insertText(piece);
        }
        if (piece.endsWith(QLatin1Char('\n')) || letter.atEnd()) {
            const QTextBlock joined = joinParts();
            if (joined.isValid())
                layOutInSlices(Memo, joined);
        }
    }
}

void TForm1::FileExitClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    close();
}
