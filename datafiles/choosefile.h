#pragma once

#include <QString>

class QFileDialog;

// Shows the loader's own open dialog and gives the chosen name, or an empty string when the
// user cancelled or chose something that is not an existing plain file; neither says a word.
// The dialog keeps the name last confirmed in it and opens there next time; until then it opens
// in `firstFolder`, where the program's own files are.
QString ChooseLinePairFile(QFileDialog *dialog, const QString &firstFolder);
