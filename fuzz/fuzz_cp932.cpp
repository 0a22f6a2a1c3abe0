// Any bytes decode, and encoding the text gives bytes of the same length that decode to the same
// text: the file's own bytes, except that a character with two codes is written in the form
// Windows writes. The same holds for a whole letter, through the editor's text and back.
#include "fuzzcheck.h"

#include "document/letterfile.h"
#include "tests/lettertext.h"
#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = Cp932::decode(bytes);
    const Cp932::Encoded encoded = Cp932::encode(text);
    FUZZ_CHECK(encoded.unencodable < 0);
    FUZZ_CHECK(encoded.bytes.size() == bytes.size());
    FUZZ_CHECK(Cp932::decode(encoded.bytes) == text);
    FUZZ_CHECK(Cp932::encode(Cp932::decode(encoded.bytes)).bytes == encoded.bytes);

    // A letter read from any file saves again without complaint, to the same bytes in their
    // Windows form; the text stops at a NUL byte, as the editor's does.
    const QByteArray letter = normalizeLineBreaks(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    const QByteArray saved = LetterFile::fromEditorText(toEditorText(letter));
    FUZZ_CHECK(saved.size() == letter.size());
    FUZZ_CHECK(toEditorText(saved) == toEditorText(letter));
    return 0;
}
