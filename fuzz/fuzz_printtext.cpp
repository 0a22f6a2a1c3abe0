// The byte cut keeps the longest start of the text that fits: a start of the text, within the
// bytes allowed, never splitting a surrogate pair, and one more character would not fit.
#include "fuzzcheck.h"

#include "platform/cp932.h"
#include "printing/printtext.h"

namespace {

qsizetype width(QStringView character)
{
    const Cp932::Encoded encoded = Cp932::encode(character);
    return encoded.unencodable < 0 ? encoded.bytes.size() : 1;
}

qsizetype unitsAt(const QString &text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype maxBytes = qsizetype(data[0]) | qsizetype(data[1] & 0x7F) << 8;
    QString text;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | data[i + 1] << 8));

    const QString cut = PrintText::cutToCp932Bytes(text, maxBytes);
    FUZZ_CHECK(text.startsWith(cut));
    qsizetype bytes = 0;
    qsizetype at = 0;
    while (at < cut.size()) {
        const qsizetype units = unitsAt(text, at);
        bytes += width(QStringView(text).mid(at, units));
        at += units;
    }
    FUZZ_CHECK(at == cut.size());
    FUZZ_CHECK(bytes <= maxBytes);
    if (cut.size() < text.size())
        FUZZ_CHECK(bytes + width(QStringView(text).mid(cut.size(), unitsAt(text, cut.size()))) > maxBytes);
    return 0;
}
