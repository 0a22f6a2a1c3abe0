#include "app/commandline.h"

#include "app/form1.h"

#include <QDir>
#include <QFileInfo>

void openCommandLineFile(TForm1 &form, const QStringList &arguments)
{
    // A desktop passes one file; of more typed in a shell, the first is opened, as with a drop.
    if (arguments.size() < 2)
        return;
    const QString path = QDir::cleanPath(QFileInfo(arguments.at(1)).absoluteFilePath());
    form.guard([&form, &path] { form.openLetter(path); });
}
