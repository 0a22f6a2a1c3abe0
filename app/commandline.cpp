#include "app/commandline.h"

#include "app/form1.h"

#include <QDir>
#include <QFileInfo>

void openCommandLineFile(TForm1 &form, const QStringList &arguments)
{
    // A desktop passes one file; of more typed in a shell, the first is opened, as with a drop.
    // An empty argument (a desktop's %f without a file, an unset variable in a shell) names none.
    QStringList names = arguments.mid(1);
    names.removeAll(QString());
    if (names.isEmpty())
        return;
    const QString path = QDir::cleanPath(QFileInfo(names.constFirst()).absoluteFilePath());
    form.guard([&form, &path] { form.openLetter(path); });
}
