#include "platform/filedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolTip>
#include <QTreeView>

namespace {

// Qt's own dialog names its parts; these names have held since Qt 4.
QLineEdit *nameBox(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void clearNameBox(QFileDialog *dialog)
{
    // The file list's selection counts as the chosen name too, so it goes first; then the box.
    if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->selectionModel()->clear();
    if (QLineEdit *box = nameBox(dialog))
        box->clear();
}

// The name box's completer pops up again whenever the file system model finishes reading a
// folder, even after the dialog has closed; a popup left mapped over the main window swallows the
// next key. Detaching the completer hides its popup and keeps it hidden until the box is used
// again; its tool tips go with it.
void dismissLeftovers(QFileDialog *dialog)
{
    if (QLineEdit *box = nameBox(dialog)) {
        if (QCompleter *completer = box->completer())
            completer->setWidget(nullptr);
    }
    QToolTip::hideText();
}

QFileDialog *makeDialog(QWidget *owner, const QString &name, const QString &filter, QFileDialog::AcceptMode mode,
                        const QString &firstFolder)
{
    auto *dialog = new QFileDialog(owner);
    dialog->setObjectName(name);
    // Qt's own dialog on every desktop, so that what the program does with its name box holds
    // everywhere and its texts come from the translation the program loads.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::ReadOnly, false);
    if (!firstFolder.isEmpty())
        dialog->setDirectory(firstFolder);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dismissLeftovers(dialog); });
    // Japanese file names run long, and the names column would cut them off in the middle; each
    // folder's names are shown whole once it is read.
    auto *model = dialog->findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model"));
    auto *names = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (model && names)
        QObject::connect(model, &QFileSystemModel::directoryLoaded, names, [names] { names->resizeColumnToContents(0); });
    return dialog;
}

}

FileDialog::FileDialog(QWidget *owner, const QString &name, const QString &filter, QFileDialog::AcceptMode mode,
                       const QString &firstFolder)
    : m_dialog(owner, [name, filter, mode, firstFolder](QWidget *parent) {
          return makeDialog(parent, name, filter, mode, firstFolder);
      })
{
}

bool FileDialog::choose(const QString &name, QString &chosen)
{
    QFileDialog *dialog = get();
    if (name.isEmpty())
        clearNameBox(dialog);
    else
        dialog->selectFile(name);
    // The completer starts each showing afresh: an entry kept from the last showing's typing
    // would not match what is typed now, and Return would take it.
    if (QLineEdit *box = nameBox(dialog)) {
        if (QCompleter *completer = box->completer()) {
            completer->setWidget(box);
            completer->setCompletionPrefix(QString());
            completer->popup()->hide();
        }
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    chosen = dialog->selectedFiles().constFirst();
    m_lastConfirmed = chosen;
    return true;
}
