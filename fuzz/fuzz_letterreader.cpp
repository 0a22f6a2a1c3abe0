// The letter reader makes every line break CR LF by the lead-byte rule, as a plain byte-by-byte
// reading of that rule does; and what Save writes reads back as the text the editor showed
// (the yen sign and the overline as the backslash and tilde Windows writes for them).
#include "fuzzcheck.h"

#include "document/letterfile.h"
#include "platform/cp932.h"
#include "platform/errors.h"

namespace {

bool isLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

QByteArray referenceLineBreaks(const QByteArray &in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (isLead(c) && i + 1 < in.size()) {
            out += in[i];
            out += in[++i];
        } else if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}

// Editor text from the input: marks for undefined bytes mixed with characters of every kind.
QString editorText(const std::uint8_t *data, std::size_t size)
{
    static const char16_t characters[] = {u'A', u'\n', u'\t', u' ', u'\\', u'~', 0x65E5, 0xFF71, 0x00A5,
                                          0x203E, 0x301C, 0xFF5E, 0x2252, 0x7E8A};
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        if (data[i] & 0x80)
            text += QChar(Cp932::escapeFor(data[i + 1]));
        else if (data[i] & 0x40)
            text += QChar(characters[data[i + 1] % (sizeof characters / sizeof characters[0])]);
        else if (data[i + 1] != 0 && data[i + 1] != '\r') // the editor holds neither
            text += QChar(char16_t(data[i + 1]));
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray letter = LetterFile::normalizeLineBreaks(bytes);
    FUZZ_CHECK(letter == referenceLineBreaks(bytes));

    const QString text = editorText(data, size);
    QByteArray saved;
    try {
        saved = LetterFile::fromEditorText(text);
    } catch (const UserError &) {
        return 0;
    }
    QString expected;
    for (const QChar c : text)
        expected += Cp932::isEscape(c.unicode()) ? QString(c) : LetterFile::toEditorText(LetterFile::fromEditorText(QString(c)));
    FUZZ_CHECK(LetterFile::toEditorText(LetterFile::normalizeLineBreaks(saved)) == expected);
    return 0;
}
