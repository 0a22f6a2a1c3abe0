#pragma once

#include <QString>

// Where the program's own files are, found from its executable, so that the build tree and an
// installed tree (bin/, share/corvana/) both work.
namespace AppDirs {
QString dataDir();          // templates/ and dictionaries/ live here
QString templatesDir();
QString dictionariesDir();
QString manualDir();
// Where the user's own letters go first: the documents folder the desktop names (XDG), else the
// home folder.
QString documentsDir();
}
