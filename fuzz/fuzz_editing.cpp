// Edits in the real letter editor beside a model of the letter (editsession.h): the input's bytes
// choose the letter opened and every step, among them places at either side of a soft break.
#include "editsession.h"
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include <QCoreApplication>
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
    // Each edit lays out the display paragraph it is in, once more when the end undoes it and
    // again when it redoes it: four steps an input keep it at a hundred inputs a second.
    for (int steps = 0; steps < 4 && !input.atEnd(); ++steps)
        holds(session.step());
    holds(session.finish());
    // The letter, its undo steps and the events the edits posted go with the input: what an
    // input leaves allocated makes libFuzzer run it again to look for a leak, and posted events
    // would pile up for the whole run.
    fuzzWindow().Memo->setPlainText(QString());
    QCoreApplication::processEvents();
    return 0;
}
