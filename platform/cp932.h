#pragma once
#include <QByteArray>
#include <QString>

// Microsoft's code page 932 (Shift_JIS) without loss: bytes the code page does not define
// decode to reserved private-use escapes, and escapes encode back to their bytes.
namespace Cp932 {
// Every byte sequence decodes; nothing is lost.
QString decode(QByteArrayView bytes);
// Decodes one piece of a longer text into `out`, which has room for one code unit per byte. A
// lead byte that ends the piece is left for the next piece unless the piece ends the text.
struct DecodedPiece {
    qsizetype read = 0;    // bytes used
    qsizetype written = 0; // code units written
};
DecodedPiece decodePiece(QByteArrayView bytes, char16_t *out, bool endOfText);
struct Encoded {
    QByteArray bytes;          // valid only when unencodable < 0
    qsizetype unencodable = -1; // UTF-16 index in the text of the first character code page 932 cannot hold
};
Encoded encode(QStringView text);
// Whether a byte starts a double-byte character: it takes the byte after it, whatever that is.
constexpr bool isLeadByte(uchar byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
// Whether this one code unit has a code; a surrogate never has one.
bool canEncode(char16_t c);
// The reserved private-use code point that stands for an undecodable byte, and back.
char16_t escapeFor(uchar byte);
bool isEscape(char16_t c);
}
