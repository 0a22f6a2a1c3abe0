#pragma once

#include "platform/onfirstuse.h"

#include <QFileDialog>
#include <QString>

// One of the window's file dialogs. Building a file dialog costs a good part of the program's
// start-up, so it is made the first time it is needed; from then on it is kept with the window,
// so that its title, folder and file name carry over from one showing to the next.
class FileDialog
{
public:
    // `firstFolder`, when given, is where the dialog opens until a name is chosen in it.
    FileDialog(QWidget *owner, const QString &name, const QString &filter, QFileDialog::AcceptMode mode,
               const QString &firstFolder = QString());

    QFileDialog *get() { return m_dialog.get(); }
    QFileDialog *operator->() { return get(); }

    // Shows the dialog modally with `name` in its name box (a full path opens it in that path's
    // folder; an empty name leaves the box empty, with nothing selected) and gives the full path
    // confirmed. Nothing of the dialog outlives the showing.
    bool choose(const QString &name, QString &chosen);
    // The full path last confirmed in this dialog; empty until one is.
    const QString &lastConfirmed() const { return m_lastConfirmed; }

private:
    OnFirstUse<QFileDialog> m_dialog;
    QString m_lastConfirmed;
};
