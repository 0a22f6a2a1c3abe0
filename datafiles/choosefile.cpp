/*
 * Asks for a file and vets the answer.
 */
#include "datafiles/choosefile.h"

#include "platform/filedialog.h"

#include <QFileInfo>

QString ChooseLinePairFile(FileDialog &dialog)
{
    QString chosen;
    if (!dialog.choose(dialog.lastConfirmed(), chosen))
        return QString();
    // A symbolic link to a plain file passes too.
    return QFileInfo(chosen).isFile() ? chosen : QString();
}
