#pragma once

#include <QString>

class FileDialog;

// Shows the loader's own open dialog and gives the chosen name, or an empty string when the
// user cancelled or chose something that is not an existing plain file; neither says a word.
// The dialog opens at the name last confirmed in it, also one that was then dropped.
QString ChooseLinePairFile(FileDialog &dialog);
