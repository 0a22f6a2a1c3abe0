#include "datafiles/phrases.h"

#include "app/form1.h"
#include "datafiles/choosefile.h"
#include "datafiles/linepairs.h"
#include "document/letterloader.h"
#include "document/undostep.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

std::array<Phraserecord, PhraseEntries> Phrases;

namespace {

// The entry of the list's selected item, or none.
const Phraserecord *selectedEntry(const QListWidget *list)
{
    const int row = list->currentRow();
    if (row < 0 || row >= PhraseEntries)
        return nullptr;
    return &Phrases[std::size_t(row)];
}

}

void TForm1::ButtonLoadDicClick(QObject *)
{
    const QString path = ChooseLinePairFile(OpenDialogdic);
    if (path.isEmpty())
        return;
    Loader->whileRunning([&] { ReadLinePairs(path, Phrases, &Phraserecord::Heading, &Phraserecord::Phrase); });
    // Filling the list is not the user's choice: the label keeps its phrase until one is made.
    const QSignalBlocker blocker(ListBoxEng);
    ListBoxEng->clear();
    for (const Phraserecord &entry : Phrases)
        ListBoxEng->addItem(LinePairs::text(entry.Heading));
    // Said outright, "no item" also keeps the focus coming to the list from picking one.
    ListBoxEng->setCurrentIndex(QModelIndex());
}

void TForm1::ShowDetailClick(QObject *)
{
    if (const Phraserecord *entry = selectedEntry(ListBoxEng))
        LabelJphrase->setText(LinePairs::text(entry->Phrase));
}

// One edit of the letter: a single Undo takes the phrase out and brings back what it replaced.
void TForm1::AddtoMemoClick(QObject *)
{
    const Phraserecord *entry = selectedEntry(ListBoxEng);
    if (!entry)
        return;
    QTextCursor cursor = Memo->textCursor();
    insertAsOwnUndoStep(cursor, LinePairs::text(entry->Phrase));
    Memo->setTextCursor(cursor);
    Memo->ensureCursorVisible();
}
