// Any file loaded as a template and as a dictionary, through the window's own loaders into its
// own controls: the tables hold the lines a plain reading gives, the letter and the translation
// pane each 20 lines (where no line holds a lone LF), the list 50 items, and a line of ordinary
// text shows exactly as its characters; the phrase chosen goes into the letter as one Undo step.
// Nothing crashes while the window paints it all. The input's first byte chooses the phrase, the
// rest is the file.
#include "fuzzinput.h"
#include "fuzzwindow.h"
#include "plainreading.h"

#include "datafiles/choosefile.h"
#include "datafiles/phrases.h"
#include "datafiles/templates.h"
#include "platform/cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

QString chosenFile()
{
    return QDir(fuzzFolder()).filePath(QStringLiteral("chosen"));
}

// Text whose showing is settled: characters that code page 932 defines, no NUL and no line feed.
// How the others show (a mark, a blank, nothing) is the display's choice and is not checked.
bool isPlainText(const QByteArray &line)
{
    if (line.contains('\0') || line.contains('\n'))
        return false;
    for (const QChar c : Cp932::decode(line)) {
        if (Cp932::isEscape(c.unicode()))
            return false;
    }
    return true;
}

void checkPane(const QString &pane, const std::array<jetemplate, TemplateLines> &table, QByteArray jetemplate::*field)
{
    // A lone LF is text in the file's format, yet the pane breaks its line there, so the lines
    // are counted only where the file holds none.
    bool lineFeeds = false;
    for (const jetemplate &entry : table)
        lineFeeds = lineFeeds || Cp932::decode(entry.*field).contains(QLatin1Char('\n'));
    FUZZ_CHECK(pane.endsWith(QLatin1Char('\n')));
    if (lineFeeds)
        return;
    const QStringList lines = pane.chopped(1).split(QLatin1Char('\n'));
    FUZZ_CHECK(lines.size() == TemplateLines);
    for (int k = 0; k < TemplateLines; ++k) {
        if (isPlainText(table[std::size_t(k)].*field))
            FUZZ_CHECK(lines[k] == Cp932::decode(table[std::size_t(k)].*field));
    }
}

void loadTemplate(TForm1 &form, const QByteArray &file)
{
    form.Memo->document()->setModified(false);
    form.ButtonTempLoadClick(nullptr);
    QCoreApplication::processEvents();

    const QByteArrayList lines = plainLines(file, 2 * TemplateLines);
    for (int k = 0; k < TemplateLines; ++k) {
        FUZZ_CHECK(Templates[std::size_t(k)].EngLine == lines[2 * k]);
        FUZZ_CHECK(Templates[std::size_t(k)].JapLine == lines[2 * k + 1]);
    }
    checkPane(form.letterText(), Templates, &jetemplate::EngLine);
    checkPane(form.MemoJap->toPlainText(), Templates, &jetemplate::JapLine);
    FUZZ_CHECK(form.isLetterModified());
    // The load is not a step the user can take back.
    const QString letter = form.letterText();
    form.EditUndoClick(nullptr);
    FUZZ_CHECK(form.letterText() == letter);
}

void loadDictionary(TForm1 &form, const QByteArray &file, int row)
{
    form.ButtonLoadDicClick(nullptr);
    QCoreApplication::processEvents();

    const QByteArrayList lines = plainLines(file, 2 * PhraseEntries);
    FUZZ_CHECK(form.ListBoxEng->count() == PhraseEntries);
    FUZZ_CHECK(form.ListBoxEng->currentRow() < 0);
    for (int k = 0; k < PhraseEntries; ++k) {
        const Phraserecord &entry = Phrases[std::size_t(k)];
        FUZZ_CHECK(entry.Heading == lines[2 * k]);
        FUZZ_CHECK(entry.Phrase == lines[2 * k + 1]);
        if (isPlainText(entry.Heading))
            FUZZ_CHECK(form.ListBoxEng->item(k)->text() == Cp932::decode(entry.Heading));
    }

    const QByteArray &phrase = Phrases[std::size_t(row)].Phrase;
    form.ListBoxEng->setCurrentRow(row);
    if (isPlainText(phrase))
        FUZZ_CHECK(form.LabelJphrase->text() == Cp932::decode(phrase));

    form.Memo->setPlainText(QStringLiteral("Dear Ms Tanaka,"));
    form.Memo->moveCursor(QTextCursor::End);
    form.AddtoMemoClick(nullptr);
    QCoreApplication::processEvents();
    if (isPlainText(phrase))
        FUZZ_CHECK(form.letterText() == QStringLiteral("Dear Ms Tanaka,") + Cp932::decode(phrase));
    form.EditUndoClick(nullptr);
    FUZZ_CHECK(form.letterText() == QStringLiteral("Dear Ms Tanaka,"));
}

}

// The loaders ask their dialog for a file; here the answer is always the file the input wrote.
// Defined here, this takes the place of the dialog's own, which the linker then leaves out.
QString ChooseLinePairFile(FileDialog &)
{
    return chosenFile();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TForm1 &form = fuzzWindow();
    if (!form.isVisible())
        form.show();
    FuzzInput input(data, size);
    const int row = input.byte() % PhraseEntries;
    const QByteArray file = input.rest();
    writeFuzzFile(chosenFile(), file);

    loadTemplate(form, file);
    loadDictionary(form, file, row);
    form.Memo->document()->setModified(false);
    return 0;
}
