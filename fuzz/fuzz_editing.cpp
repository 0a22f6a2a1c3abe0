// Edits in the real letter editor beside a model of the letter (editsession.h): the input's bytes
// choose the letter opened and every step, among them places at either side of a soft break.
#include "editsession.h"
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include <QDir>

namespace {

void holds(const QString &failure)
{
    if (!failure.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    FUZZ_CHECK(failure.isEmpty());
}

}

int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    EditSession session(fuzzWindow(), [&input] { return input.byte(); });
    holds(session.open(QDir(fuzzFolder()).filePath(QStringLiteral("letter.txt"))));
    // A step costs a few milliseconds of layout: enough of them to cross many soft breaks.
    for (int steps = 0; steps < 300 && !input.atEnd(); ++steps)
        holds(session.step());
    holds(session.finish());
    return 0;
}
