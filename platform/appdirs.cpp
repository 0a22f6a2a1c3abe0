/*
 * Works out each folder's path afresh on every call, the program's own from where its executable
 * lies, so the application object must exist first.
 */
#include "platform/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppDirs {

QString dataDir()
{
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

QString documentsDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The desktop may name a documents folder that does not exist, so it is checked before use.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}
