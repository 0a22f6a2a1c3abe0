// Any file loaded as a template and as a dictionary, through the window's own loaders into its
// own controls: the tables hold the lines a plain reading gives, the letter and the translation
// pane each 20 lines, the list 50 items, every line shows as the panes' decoding gives it, and
// what reaches the letter holds no NUL and can always be saved; the phrase chosen goes into the
// letter as one Undo step. Nothing crashes while the window paints it all. The input's first byte chooses the phrase, the
// rest is the file.
#include "fuzzinput.h"
#include "fuzzwindow.h"
#include "plainreading.h"

#include "datafiles/choosefile.h"
#include "datafiles/linepairs.h"
#include "datafiles/phrases.h"
#include "datafiles/templates.h"
#include "document/displayparagraphs.h"
#include "document/letterfile.h"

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

// Shown text never holds a NUL, which would cut the letter short when it is opened again.
void checkShown(const QString &shown, const QByteArray &line)
{
    FUZZ_CHECK(!shown.contains(QChar(0)));
    FUZZ_CHECK(shown == LinePairs::text(line));
}

// Whatever a template or phrase brings, the letter it makes can be saved.
void checkSaveable(const TForm1 &form)
{
    const QString letter = form.letterText();
    FUZZ_CHECK(!letter.contains(QChar(0)));
    try {
        LetterFile::fromEditorText(letter);
    } catch (const std::exception &) {
        FUZZ_CHECK(!"a letter made from a data file cannot be saved");
    }
}

void checkPane(const QString &pane, const std::array<jetemplate, TemplateLines> &table, QByteArray jetemplate::*field)
{
    FUZZ_CHECK(pane.endsWith(QLatin1Char('\n')));
    const QStringList lines = pane.chopped(1).split(QLatin1Char('\n'));
    FUZZ_CHECK(lines.size() == TemplateLines);
    for (int k = 0; k < TemplateLines; ++k)
        checkShown(lines[k], table[std::size_t(k)].*field);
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
    checkPane(DisplayParagraphs::text(form.MemoJap->document()), Templates, &jetemplate::JapLine);
    FUZZ_CHECK(form.isLetterModified());
    checkSaveable(form);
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
        checkShown(form.ListBoxEng->item(k)->text(), entry.Heading);
    }

    const QByteArray &phrase = Phrases[std::size_t(row)].Phrase;
    form.ListBoxEng->setCurrentRow(row);
    checkShown(form.LabelJphrase->text(), phrase);

    form.Memo->setPlainText(QStringLiteral("Dear Ms Tanaka,"));
    form.Memo->moveCursor(QTextCursor::End);
    form.AddtoMemoClick(nullptr);
    QCoreApplication::processEvents();
    FUZZ_CHECK(form.letterText() == QStringLiteral("Dear Ms Tanaka,") + LinePairs::text(phrase));
    checkSaveable(form);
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
