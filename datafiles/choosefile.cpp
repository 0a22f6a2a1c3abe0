#include "datafiles/choosefile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Kept on the dialog itself: each loader's dialog remembers its own name.
const char LastChosen[] = "corvanaLastChosen";
const char FolderSet[] = "corvanaFolderSet";

void presetDialog(QFileDialog *dialog, const QString &firstFolder)
{
    const QString last = dialog->property(LastChosen).toString();
    if (!last.isEmpty()) {
        dialog->selectFile(last);
    } else if (!dialog->property(FolderSet).toBool()) {
        dialog->setDirectory(firstFolder);
        dialog->setProperty(FolderSet, true);
    }
}

}

QString ChooseLinePairFile(QFileDialog *dialog, const QString &firstFolder)
{
    presetDialog(dialog, firstFolder);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog->selectedFiles().constFirst();
    dialog->setProperty(LastChosen, chosen);
    return QFileInfo(chosen).isFile() ? chosen : QString();
}
