#pragma once

#include <QString>

// Where the program's own files are, found from its executable, so that the build tree and an
// installed tree (bin/, share/corvana/) both work.
namespace AppDirs {
QString dataDir();          // templates/ and dictionaries/ live here
QString templatesDir();
QString dictionariesDir();
QString manualDir();
}
