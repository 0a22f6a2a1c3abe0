// The command line, through the real window: argument lists of any length, empty arguments,
// names in odd bytes, and paths (absolute and relative) to files of every kind in the run's
// folder. With no file named, nothing changes and nothing is shown. Otherwise the first file
// named opens exactly as Open would open it (the letter, its name, its modified flag and every
// box shown are the same), an error box leaves the letter as it was, and the letter never holds
// a NUL. The input: a count of arguments, one byte for each (its kind; odd bytes take a length
// and bytes of their own), then the letter file's bytes.
#include "fuzzfiles.h"
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include "app/commandline.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

struct Outcome {
    LetterState letter;
    QStringList boxes;
    QStringList errors;
};

template <typename Open>
Outcome opening(TForm1 &form, const LetterState &before, Open open)
{
    before.restore(form);
    BoxAnswers answers;
    open();
    return {LetterState::of(form), answers.texts, answers.errors};
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TForm1 &form = fuzzWindow();
    FuzzInput input(data, size);
    const int count = input.byte() % 6;
    QList<int> kinds;
    QList<QByteArray> oddNames;
    for (int i = 0; i < count; ++i) {
        const int kind = input.byte() % (2 * FuzzFiles::Kinds + 2);
        kinds << kind;
        QByteArray odd;
        if (kind == 2 * FuzzFiles::Kinds + 1) {
            // An argument ends at its first NUL: a command line cannot hold one.
            for (int n = input.byte() % 16; n > 0; --n)
                odd += char(qMax<std::uint8_t>(input.byte(), 1));
        }
        oddNames << odd;
    }
    const QByteArray letter = input.rest();

    QStringList arguments{QStringLiteral("corvana")};
    for (int i = 0; i < count; ++i) {
        const int kind = kinds[i];
        if (kind < FuzzFiles::Kinds)
            arguments << FuzzFiles::path(FuzzFiles::Kind(kind), letter);
        else if (kind < 2 * FuzzFiles::Kinds)
            arguments << QFileInfo(FuzzFiles::path(FuzzFiles::Kind(kind - FuzzFiles::Kinds), letter)).fileName();
        else if (kind == 2 * FuzzFiles::Kinds)
            arguments << QString();
        else
            arguments << QFile::decodeName(oddNames[i]);
    }

    const LetterState before{QStringLiteral("前の手紙\nDear Ms. Carter,"), FuzzFiles::inFolder(QStringLiteral("old.txt")), false};
    // The run's folder is the current one while the window opens, so that relative names find
    // its files; libFuzzer writes what it finds to the one it started in.
    const QString started = QDir::currentPath();
    const auto inFolder = [&started](const std::function<void()> &open) {
        FUZZ_CHECK(QDir::setCurrent(FuzzFiles::folder()));
        open();
        FUZZ_CHECK(QDir::setCurrent(started));
    };
    const Outcome given = opening(form, before, [&] { inFolder([&] { openCommandLineFile(form, arguments); }); });
    FUZZ_CHECK(!given.letter.text.contains(QChar(0)));

    QString first;
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.isEmpty()) {
            first = argument;
            break;
        }
    }
    if (first.isEmpty()) {
        FUZZ_CHECK(given.letter == before);
        FUZZ_CHECK(given.boxes.isEmpty());
        return 0;
    }
    if (!given.errors.isEmpty())
        FUZZ_CHECK(given.letter == before);
    const QString path = QDir::cleanPath(QDir(FuzzFiles::folder()).absoluteFilePath(first));
    const Outcome opened = opening(form, before, [&] { form.guard([&] { form.openLetter(path); }); });
    FUZZ_CHECK(given.letter == opened.letter);
    FUZZ_CHECK(given.boxes == opened.boxes);
    return 0;
}
