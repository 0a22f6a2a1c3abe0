/*
 * Builds paths under one data folder, without checking that they exist.
 */
#include "platform/appdirs.h"

#include <QCoreApplication>
#include <QDir>

namespace AppDirs {

QString dataDir()
{
    // Needs the QCoreApplication to exist; cleanPath folds any ".." steps in the joined path.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(CORVANA_DATA_FROM_BIN)));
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
