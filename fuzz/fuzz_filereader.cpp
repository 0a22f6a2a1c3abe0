// A letter file read from a pipe that gives its bytes in pieces reads as the same file read whole
// from disk: the same text before the first NUL, the same "empty file" and the same refusal past
// the capacity. Its text, decoded in pieces of any size, is the text decoded
// whole, every CR LF, lone CR and lone LF one line break; and each piece is whole lines or a part
// of one line, never much more than asked for.
#include "fuzzinput.h"

#include "document/letterfile.h"
#include "tests/lettertext.h"
#include "platform/cp932.h"
#include "platform/errors.h"


#include <optional>

namespace {

struct Reading {
    std::optional<QByteArray> bytes; // none when refused
    bool empty = false;
    friend bool operator==(const Reading &a, const Reading &b) { return a.bytes == b.bytes && a.empty == b.empty; }
};

Reading readText(const QString &path, qint64 capacity)
{
    Reading reading;
    try {
        reading.bytes = LetterFile::readText(path, &reading.empty, capacity);
    } catch (const UserError &) {
    }
    return reading;
}


QString editorTextByRule(const QByteArray &bytes)
{
    QString text = Cp932::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // Capacities in steps of 16 bytes, so that files both sides of it come up; the last step is
    // the editor's own.
    const std::uint8_t capacityStep = input.byte();
    const qint64 capacity = capacityStep == 0xFF ? Memo::Capacity : qint64(capacityStep) * 16;
    const QList<qsizetype> pieces = input.pieceSizes(input.byte() % 16);
    const QByteArray file = input.rest();

    const bool fits = file.size() <= capacity;
    const qsizetype nul = file.indexOf('\0');
    const QByteArray text = nul < 0 ? file : file.left(nul);

    const QString path = onDisk(file);
    const Reading whole = readText(path, capacity);
    FUZZ_CHECK(whole.bytes.has_value() == fits);
    if (fits) {
        FUZZ_CHECK(*whole.bytes == text);
        FUZZ_CHECK(whole.empty == file.isEmpty());
    }
    {
        const PiecewisePipe pipe(file, pieces);
        FUZZ_CHECK(readText(pipe.path(), capacity) == whole);
    }

    // The same pieces, as sizes asked of the decoder.
    const QString expected = editorTextByRule(text);
    FUZZ_CHECK(toEditorText(file) == expected);
    LetterFile::EditorTextReader reader(file);
    QString decoded;
    qsizetype previousStep = 0;
    for (int i = 0; !reader.atEnd(); ++i) {
        const qsizetype asked = pieces.isEmpty() ? 1 : pieces[i % pieces.size()];
        const QString piece = reader.nextPiece(asked);
        FUZZ_CHECK(!piece.isEmpty() || reader.atEnd());
        FUZZ_CHECK(piece.endsWith(QLatin1Char('\n')) || !piece.contains(QLatin1Char('\n')));
        // What was left over from the last piece, and one step of decoding.
        const qsizetype decodeStep = qMax<qsizetype>(asked, 2);
        FUZZ_CHECK(piece.size() < qMax(previousStep, asked) + decodeStep);
        previousStep = decodeStep;
        decoded += piece;
        FUZZ_CHECK(decoded.size() <= expected.size());
    }
    FUZZ_CHECK(decoded == expected);
    return 0;
}
