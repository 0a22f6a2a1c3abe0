#include "platform/filedialog.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QToolTip>
#include <QTreeView>

namespace {

// Icons and types by the name alone: Qt's own provider reads a file whose name says nothing, and
// a file such as /proc/kmsg gives nothing until the system has something to say.
class IconsByName : public QAbstractFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override
    {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
};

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

// Return takes the file list's selection before the name box. While the user edits the box, Qt
// selects in the list what the text names and takes the last text's entry out again with a toggle;
// its selection model then reports the new entry as unselected when it sits at the same row as the
// toggled one, in whatever folder (a folder alone in its parent, typed after a parent alone in its
// own). That entry never came out again, and Return entered the folder instead of opening the file
// typed after it. A folder's first reading reorders the rows and undid this, so it showed from a
// dialog's second showing on. After every edit the list holds what the box names and nothing else.
void selectWhatTheBoxNames(QFileDialog *dialog, QLineEdit *box, QAbstractItemView *list)
{
    // Text put in the box from the list follows the list's selection; only typing leads it.
    if (!box->hasFocus())
        return;
    QItemSelectionModel *selection = list->selectionModel();
    selection->clearSelection();
    auto *model = qobject_cast<QFileSystemModel *>(list->model());
    if (!model || box->text().isEmpty())
        return;
    for (const QString &path : dialog->selectedFiles()) {
        const QModelIndex entry = model->index(path);
        if (entry.isValid())
            selection->select(entry, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QFileDialog *makeDialog(QWidget *owner, const QString &name, const QString &filter, QFileDialog::AcceptMode mode,
                        const QString &firstFolder)
{
    auto *dialog = new QFileDialog(owner);
    dialog->setObjectName(name);
    // Qt's own dialog on every desktop, so that what the program does with its name box holds
    // everywhere and its texts come from the translation the program loads.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    static IconsByName icons;
    dialog->setIconProvider(&icons);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::ReadOnly, false);
    if (!firstFolder.isEmpty())
        dialog->setDirectory(firstFolder);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { dismissLeftovers(dialog); });
    // Connected after the dialog's own handling of the box, so that it has the last word.
    QLineEdit *box = nameBox(dialog);
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (box && list)
        QObject::connect(box, &QLineEdit::textChanged, dialog, [dialog, box, list] { selectWhatTheBoxNames(dialog, box, list); });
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
    // The completer starts each showing afresh: it completes again when a folder's reading
    // arrives, and with the last showing's text it would offer names that match nothing typed now.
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
