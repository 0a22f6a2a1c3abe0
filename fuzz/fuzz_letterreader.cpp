// What Open makes of a letter file, read from disk and decoded in pieces of any size, is the file
// read the plainest way: a lead byte takes the byte after it, every other CR LF, CR and LF is one
// line break, and the text ends at the first NUL byte. What Save writes reads back the same way
// as the text the editor showed (the yen sign and the overline as the backslash and tilde Windows
// writes for them).
#include "fuzzinput.h"

#include "document/letterfile.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "tests/lettertext.h"


namespace {

// The editor's text as Open makes it: the file read, then decoded in pieces of the given sizes.
QString opened(const QByteArray &bytes, const QList<qsizetype> &pieces)
{
    const QString path = onDisk(bytes);
    bool fileEmpty = false;
    LetterFile::EditorTextReader reader(LetterFile::readText(path, &fileEmpty));
    FUZZ_CHECK(fileEmpty == bytes.isEmpty());
    QString text;
    for (int i = 0; !reader.atEnd(); ++i)
        text += reader.nextPiece(pieces.isEmpty() ? 1 : pieces[i % pieces.size()]);
    return text;
}

QString plainReading(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    QString text = Cp932::decode(normalizeLineBreaks(nul < 0 ? bytes : bytes.left(nul)));
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Editor text from the input: marks for undefined bytes mixed with characters of every kind.
QString editorText(const QByteArray &bytes)
{
    static const char16_t characters[] = {u'A', u'\n', u'\t', u' ', u'\\', u'~', 0x65E5, 0xFF71, 0x00A5,
                                          0x203E, 0x301C, 0xFF5E, 0x2252, 0x7E8A};
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto kind = uchar(bytes[i]);
        const auto value = uchar(bytes[i + 1]);
        if (kind & 0x80)
            text += QChar(Cp932::escapeFor(value));
        else if (kind & 0x40)
            text += QChar(characters[value % (sizeof characters / sizeof characters[0])]);
        else if (value != 0 && value != '\r') // the editor holds neither
            text += QChar(char16_t(value));
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QList<qsizetype> pieces = input.pieceSizes(input.byte() % 8);
    const QByteArray bytes = input.rest();
    FUZZ_CHECK(opened(bytes, pieces) == plainReading(bytes));

    const QString text = editorText(bytes);
    QByteArray saved;
    try {
        saved = LetterFile::fromEditorText(text);
    } catch (const UserError &) {
        return 0;
    }
    QString expected;
    for (const QChar c : text)
        expected += Cp932::isEscape(c.unicode()) ? QString(c) : toEditorText(LetterFile::fromEditorText(QString(c)));
    FUZZ_CHECK(opened(saved, pieces) == expected);
    return 0;
}
