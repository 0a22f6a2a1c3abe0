#include "datafiles/templates.h"

#include "app/form1.h"
#include "datafiles/choosefile.h"
#include "datafiles/linepairs.h"
#include "datafiles/translationpairing.h"
#include "document/wordwrap.h"

#include <QPlainTextEdit>
#include <QTextDocument>

std::array<jetemplate, TemplateLines> Templates;

namespace {

QString paneText(QByteArray jetemplate::*line)
{
    QString text;
    for (const jetemplate &entry : Templates)
        text += LinePairs::text(entry.*line) + QLatin1Char('\n');
    return text;
}

// Setting the whole text leaves nothing to undo: a template load cannot be taken back. A
// template may hold a line no word wrap can break in reasonable time, as a letter may.
void showFromTop(QPlainTextEdit *pane, const QString &text)
{
    pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapFor(pane, text);
    pane->setPlainText(text);
    pane->moveCursor(QTextCursor::Start);
    pane->ensureCursorVisible();
}

}

void TForm1::ButtonTempLoadClick(QObject *)
{
    if (AskToSave() == SaveAnswer::Stop)
        return;
    const QString path = ChooseLinePairFile(OpenDialogtemp);
    if (path.isEmpty())
        return;
    readWithWindowAnswering([&] { ReadLinePairs(path, Templates, &jetemplate::EngLine, &jetemplate::JapLine); });
    showFromTop(MemoJap, paneText(&jetemplate::JapLine));
    showFromTop(Memo, paneText(&jetemplate::EngLine));
    // The letter now differs from any file: New, Open, Exit and the next load ask first.
    setCurrentDocument(documentName(), LetterIs::ReplacedUnsaved);
    Pairing->begin();
}
