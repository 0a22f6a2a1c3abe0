#include "platform/cp932.h"

#include <array>
#include <cstdint>

namespace {

constexpr char16_t kEscapeBase = 0xEF00;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFD - kTrailFirst;
constexpr int kLeadCount = (0xA0 - 0x81) + (0xFD - 0xE0);

constexpr std::uint16_t kDoubleByte[kLeadCount * kTrailCount] = {
#include "platform/cp932_table.inc"
};

constexpr bool isLead(int byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr int leadRow(int lead)
{
    return lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + (0xA0 - 0x81);
}

char16_t doubleByte(int lead, int trail)
{
    if (trail < kTrailFirst || trail >= kTrailFirst + kTrailCount)
        return 0;
    return kDoubleByte[leadRow(lead) * kTrailCount + trail - kTrailFirst];
}

char16_t singleByte(int byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    if (byte >= 0xA1 && byte <= 0xDF)
        return char16_t(0xFF61 + byte - 0xA1);
    return Cp932::escapeFor(uchar(byte));
}

// Pairs are looked up by lead << 8 | trail; 0 marks a pair that names no character.
// Lead bytes keep 0 in `single`: the decoder never reads it for them.
struct DecodeTables {
    std::array<char16_t, 256> single{};
    std::array<char16_t, 0x10000> pair{};

    DecodeTables()
    {
        for (int byte = 0; byte < 0x100; ++byte) {
            if (!isLead(byte))
                single[byte] = singleByte(byte);
        }
        for (int lead = 0; lead < 0x100; ++lead) {
            if (!isLead(lead))
                continue;
            for (int trail = 0; trail < 0x100; ++trail)
                pair[lead << 8 | trail] = doubleByte(lead, trail);
        }
    }
};

const DecodeTables &decodeTables()
{
    static const DecodeTables tables;
    return tables;
}

// Windows writes these duplicate codes in one form: the JIS X 0208 code first, then NEC row 13,
// then the IBM extensions, never the NEC-selected IBM extensions; so do we, so that a file saved
// here matches one saved there.
int writeRank(int lead)
{
    if (lead == 0xED || lead == 0xEE)
        return -1;
    if (lead == 0x87)
        return 1;
    if (lead >= 0xFA)
        return 2;
    return 0;
}

// Text pasted from other systems carries the JIS forms of these characters, which Microsoft's
// table maps elsewhere; Windows writes them as the code of the same JIS character, and so do we.
constexpr struct {
    char16_t character;
    std::uint16_t code;
} kJisForms[] = {
    {0x301C, 0x8160}, {0x2016, 0x8161}, {0x2212, 0x817C}, {0x00A2, 0x8191},
    {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2014, 0x815C},
};

// Indexed by UTF-16 code unit: 0 cannot be encoded, 0x100 | byte is one byte, anything from
// 0x8140 up is a lead byte << 8 | trail byte.
struct EncodeTable {
    std::array<std::uint16_t, 0x10000> code{};

    EncodeTable()
    {
        const DecodeTables &decode = decodeTables();
        for (int byte = 0; byte < 0x100; ++byte) {
            code[kEscapeBase + byte] = std::uint16_t(0x100 | byte);
            if (!isLead(byte) && !Cp932::isEscape(decode.single[byte]))
                code[decode.single[byte]] = std::uint16_t(0x100 | byte);
        }
        for (int rank = 0; rank <= 2; ++rank)
            addPairs(decode, rank);
        for (const auto &form : kJisForms)
            code[form.character] = form.code;
    }

    void addPairs(const DecodeTables &decode, int rank)
    {
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(lead) || writeRank(lead) != rank)
                continue;
            for (int trail = kTrailFirst; trail < kTrailFirst + kTrailCount; ++trail) {
                const char16_t c = decode.pair[lead << 8 | trail];
                if (c && !code[c])
                    code[c] = std::uint16_t(lead << 8 | trail);
            }
        }
    }
};

const EncodeTable &encodeTable()
{
    static const EncodeTable table;
    return table;
}

} // namespace

namespace Cp932 {

char16_t escapeFor(uchar byte)
{
    return char16_t(kEscapeBase + byte);
}

bool isEscape(char16_t c)
{
    return (c & 0xFF00) == kEscapeBase;
}

QString decode(QByteArrayView bytes)
{
    const DecodeTables &tables = decodeTables();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const char16_t *const begin = out;
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = in + bytes.size();
    while (in < end) {
        const uchar byte = *in++;
        if (byte < 0x80) {
            *out++ = byte;
        } else if (!isLead(byte)) {
            *out++ = tables.single[byte];
        } else if (in == end) {
            *out++ = escapeFor(byte);
        } else {
            // A lead byte always takes the next byte, whatever it is, as the letter file reader does.
            const uchar trail = *in++;
            const char16_t c = tables.pair[byte << 8 | trail];
            if (c) {
                *out++ = c;
            } else {
                *out++ = escapeFor(byte);
                *out++ = escapeFor(trail);
            }
        }
    }
    text.truncate(out - begin);
    return text;
}

Encoded encode(QStringView text)
{
    const EncodeTable &table = encodeTable();
    Encoded result;
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    const char *const begin = out;
    const char16_t *const first = text.utf16();
    const char16_t *const end = first + text.size();
    for (const char16_t *in = first; in < end; ++in) {
        const char16_t c = *in;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        const std::uint16_t code = table.code[c];
        if (code >= 0x8000) {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        } else if (code) {
            *out++ = char(code & 0xFF);
        } else {
            result.unencodable = in - first;
            return result;
        }
    }
    bytes.truncate(out - begin);
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Cp932
