#include "datafiles/templates.h"

#include "app/form1.h"
#include "datafiles/choosefile.h"
#include "datafiles/linepairs.h"
#include "datafiles/translationpairing.h"
#include "document/displayparagraphs.h"
#include "document/letterloader.h"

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

// Setting the whole text leaves nothing to undo: a template load cannot be taken back.
void showFromTop(QPlainTextEdit *pane, const QString &text)
{
    DisplayParagraphs::setText(pane, text);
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
    Loader->whileRunning([&] { ReadLinePairs(path, Templates, &jetemplate::EngLine, &jetemplate::JapLine); });
    showFromTop(MemoJap, paneText(&jetemplate::JapLine));
    showFromTop(Memo, paneText(&jetemplate::EngLine));
    // A new letter, as "new from template" gives in any word processor: no file holds it yet, so
    // the next Save asks for a name instead of writing over the letter opened or saved before.
    // It counts as changed: New, Open, Exit and the next load ask first.
    setCurrentDocument(QString(), LetterIs::ReplacedUnsaved);
    Pairing->begin();
}
