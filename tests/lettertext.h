#pragma once

// Letter bytes in the forms the tests and fuzz targets compare against.
#include "document/letterfile.h"
#include "platform/cp932.h"

#include <QByteArray>
#include <QString>

// Every line break made CR LF, read the plainest way, byte by byte: a lead byte takes the byte
// after it, whatever it is; any other CR LF, lone CR or lone LF is one line break.
inline QByteArray normalizeLineBreaks(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (Cp932::isLeadByte(uchar(c)) && i + 1 < bytes.size()) {
            out += c;
            out += bytes[++i];
        } else if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The editor's text of letter bytes as Open makes it, taken in one piece.
inline QString toEditorText(const QByteArray &letter)
{
    LetterFile::EditorTextReader reader(letter);
    QString text;
    while (!reader.atEnd())
        text += reader.nextPiece(letter.size() + 1);
    return text;
}
