#include "platform/cp932.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kEscapeBase = 0xEF00;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFD - kTrailFirst;
constexpr int kLeadCount = (0xA0 - 0x81) + (0xFD - 0xE0);

constexpr std::uint16_t kDoubleByte[kLeadCount * kTrailCount] = {
#include "platform/cp932_table.inc"
};

constexpr int leadRow(int lead)
{
    return lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + (0xA0 - 0x81);
}

char16_t singleByte(int byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    if (byte >= 0xA1 && byte <= 0xDF)
        return char16_t(0xFF61 + byte - 0xA1);
    return Cp932::escapeFor(uchar(byte));
}

// One entry per byte: the character a single byte stands for, or kLead. One lookup sorts a byte,
// where range compares mispredict on Japanese text. Pairs are looked up by lead << 8 | trail, 0
// for a pair that names no character and for every non-lead row, so a run of kanji costs one load
// and one well-predicted test per character.
constexpr std::uint32_t kLead = 0x10000;

struct DecodeTables {
    std::array<std::uint32_t, 256> byteClass{};
    std::array<char16_t, 0x10000> pairs{};

    DecodeTables()
    {
        for (int byte = 0; byte < 0x100; ++byte)
            byteClass[byte] = Cp932::isLeadByte(byte) ? kLead : singleByte(byte);
        for (int lead = 0; lead < 0x100; ++lead) {
            if (!Cp932::isLeadByte(lead))
                continue;
            for (int column = 0; column < kTrailCount; ++column)
                pairs[lead << 8 | (kTrailFirst + column)] = kDoubleByte[leadRow(lead) * kTrailCount + column];
        }
    }

    bool isSingle(uchar byte) const { return !(byteClass[byte] & kLead); }
    char16_t single(uchar byte) const { return char16_t(byteClass[byte]); }
    // 0 when the pair names no character.
    char16_t pair(uchar lead, uchar trail) const { return pairs[lead << 8 | trail]; }
};

const DecodeTables &decodeTables()
{
    static const DecodeTables tables;
    return tables;
}

// Copies the run of ASCII bytes that starts at `in`, sixteen at a time where the processor can.
// Runs are entered only from an ASCII byte: Japanese text never pays for a vector that finds none.
// `out` has room for one code unit per byte left, so a whole vector may be stored past the run.
const uchar *widenAscii(const uchar *in, const uchar *end, char16_t *&out)
{
#if defined(__SSE2__) && defined(__GNUC__)
    const __m128i zero = _mm_setzero_si128();
    while (end - in >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned nonAscii = unsigned(_mm_movemask_epi8(bytes));
        if (nonAscii) {
            const int run = __builtin_ctz(nonAscii);
            out += run;
            return in + run;
        }
        in += 16;
        out += 16;
    }
#endif
    while (in < end && *in < 0x80)
        *out++ = *in++;
    return in;
}

// Decodes the run of defined pairs that starts at `in`: the inner loop of Japanese text, with
// every test in it predictable.
const uchar *widenPairs(const DecodeTables &tables, const uchar *in, const uchar *end, char16_t *&out)
{
    while (end - in >= 2) {
        const char16_t c = tables.pairs[in[0] << 8 | in[1]];
        if (!c)
            break;
        *out++ = c;
        in += 2;
    }
    return in;
}

// The same for encoding: copies the run of ASCII code units that starts at `in`. `out` has room
// for two bytes per code unit left.
const char16_t *narrowAscii(const char16_t *in, const char16_t *end, char *&out)
{
#if defined(__SSE2__) && defined(__GNUC__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    while (end - in >= 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(first, second));
        const __m128i asciiFirst = _mm_cmpeq_epi16(_mm_and_si128(first, high), zero);
        const __m128i asciiSecond = _mm_cmpeq_epi16(_mm_and_si128(second, high), zero);
        const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_packs_epi16(asciiFirst, asciiSecond)));
        if (ascii != 0xFFFF) {
            const int run = __builtin_ctz(~ascii);
            out += run;
            return in + run;
        }
        in += 16;
        out += 16;
    }
#endif
    while (in < end && *in < 0x80)
        *out++ = char(*in++);
    return in;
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
            if (!Cp932::isLeadByte(byte) && !Cp932::isEscape(decode.single(uchar(byte))))
                code[decode.single(uchar(byte))] = std::uint16_t(0x100 | byte);
        }
        for (int rank = 0; rank <= 2; ++rank)
            addPairs(decode, rank);
        for (const auto &form : kJisForms)
            code[form.character] = form.code;
    }

    void addPairs(const DecodeTables &decode, int rank)
    {
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!Cp932::isLeadByte(lead) || writeRank(lead) != rank)
                continue;
            for (int trail = kTrailFirst; trail < kTrailFirst + kTrailCount; ++trail) {
                const char16_t c = decode.pair(uchar(lead), uchar(trail));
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

DecodedPiece decodePiece(QByteArrayView bytes, char16_t *out, bool endOfText)
{
    const DecodeTables &tables = decodeTables();
    char16_t *const begin = out;
    const auto *const first = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = first + bytes.size();
    const uchar *in = first;
    while (in < end) {
        const uchar byte = *in;
        if (byte < 0x80) {
            in = widenAscii(in, end, out);
        } else if (tables.isSingle(byte)) {
            *out++ = tables.single(byte);
            ++in;
        } else if (const uchar *next = widenPairs(tables, in, end, out); next != in) {
            in = next;
        } else if (end - in < 2) {
            if (!endOfText)
                break;
            *out++ = escapeFor(byte);
            ++in;
        } else {
            // A lead byte always takes the next byte, whatever it is, as the letter file reader
            // does; a pair that names no character keeps both bytes as escapes.
            *out++ = escapeFor(byte);
            *out++ = escapeFor(in[1]);
            in += 2;
        }
    }
    return {in - first, out - begin};
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    const DecodedPiece decoded = decodePiece(bytes, reinterpret_cast<char16_t *>(text.data()), true);
    text.truncate(decoded.written);
    return text;
}

bool canEncode(char16_t c)
{
    return encodeTable().code[c] != 0;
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
    const char16_t *in = first;
    while (in < end) {
        const char16_t c = *in;
        if (c < 0x80) {
            in = narrowAscii(in, end, out);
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
        ++in;
    }
    bytes.truncate(out - begin);
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Cp932
