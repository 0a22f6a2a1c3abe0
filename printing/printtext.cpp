/*
 * Cuts text to a byte budget in code page 932 by adding up the width of one character at a time
 * and stopping before the first that would exceed it.
 */
#include "printing/printtext.h"

#include "platform/cp932.h"

namespace {

qsizetype cp932Width(QStringView character)
{
    if (character.size() == 1 && character.front().unicode() < 0x80)
        return 1;
    const Cp932::Encoded encoded = Cp932::encode(character);
    return encoded.unencodable < 0 ? encoded.bytes.size() : 1;
}

}

namespace PrintText {

QString cutToCp932Bytes(const QString &text, qsizetype maxBytes)
{
    // No UTF-16 unit takes more than two bytes.
    if (text.size() * 2 <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        // A surrogate pair is measured and kept as one character; a lone surrogate advances by one
        // unit.
        const qsizetype units = text.at(at).isHighSurrogate() && at + 1 < text.size()
                && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        bytes += cp932Width(QStringView(text).mid(at, units));
        if (bytes > maxBytes)
            break;
        at += units;
    }
    return text.left(at);
}

}
