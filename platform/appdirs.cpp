#include "platform/appdirs.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString besideExecutable(const char *relativeDir)
{
    QDir prefix(QCoreApplication::applicationDirPath());
    const int depth = QString::fromLatin1(CORVANA_BIN_RELDIR).count(QLatin1Char('/')) + 1;
    for (int i = 0; i < depth; ++i)
        prefix.cdUp();
    return QDir::cleanPath(prefix.absoluteFilePath(QString::fromLatin1(relativeDir)));
}

}

namespace AppDirs {

QString dataDir()
{
    return besideExecutable(CORVANA_DATA_RELDIR);
}

QString templatesDir()
{
    return dataDir() + QStringLiteral("/templates");
}

QString dictionariesDir()
{
    return dataDir() + QStringLiteral("/dictionaries");
}

QString manualDir()
{
    return dataDir() + QStringLiteral("/manual");
}

}
