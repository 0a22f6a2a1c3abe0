#pragma once

#include <QStringList>

class TForm1;

// The one optional argument, a letter file (a desktop's "Open with", `corvana letter.txt`), is
// opened as Open would open it; an error shows in the error box and the program goes on with
// its empty letter. `arguments` are the program's, its own name first; Qt's options are gone.
void openCommandLineFile(TForm1 &form, const QStringList &arguments);
