#pragma once

#include <QString>

namespace PrintText {

// The longest start of the text that code page 932 writes in at most maxBytes bytes, never
// ending inside a character. A character the code page lacks counts as the one byte of the "?"
// that would stand for it.
QString cutToCp932Bytes(const QString &text, qsizetype maxBytes);

}
