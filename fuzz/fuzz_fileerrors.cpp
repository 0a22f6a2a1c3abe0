// Open and Save where the file cannot be had, through the window: Open of a folder, a socket, a
// file past the editor's capacity, a missing file, a dangling link, a link to itself, a name under
// a file and a name too long; Save to a folder that does not exist, to a folder, under a file and
// to a name too long. Each shows one error box and leaves the letter as it was (its text, its
// name, its modified flag), the files of the run's folder as they were, and nothing new there.
// A pipe that no program writes to either refuses the same way or opens as the empty letter it
// reads as. The input: the case, whether the letter is modified (Open then asks first and is told
// No), then the letter's text and the old file's bytes.
#include "fuzzfiles.h"
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

namespace {

using FuzzFiles::Kind;

// Every name in the run's folder with what it holds: links as their targets, files as bytes.
QMap<QString, QByteArray> folderContents()
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(FuzzFiles::folder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink())
            contents[entry.filePath()] = "-> " + QFile::encodeName(entry.symLinkTarget());
        else if (entry.isFile() && entry.size() < 4096)
            contents[entry.filePath()] = readFuzzFile(entry.filePath());
        else
            contents[entry.filePath()] = QByteArray::number(entry.size());
    }
    return contents;
}

// Printable ASCII and line breaks, which every letter file holds as they are.
QString textFrom(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += uchar(c) % 16 == 0 ? QChar(u'\n') : QChar(char16_t(0x20 + uchar(c) % 0x5F));
    return text;
}

const Kind unopenable[] = {Kind::Folder, Kind::Socket, Kind::TooLarge, Kind::Missing, Kind::DanglingLink,
                           Kind::LinkLoop, Kind::UnderAFile, Kind::NameTooLong, Kind::Pipe};

QString unsavable(int choice, const QByteArray &old)
{
    switch (choice % 4) {
    case 0:
        return FuzzFiles::inFolder(QStringLiteral("no such folder/letter.txt"));
    case 1:
        return FuzzFiles::path(Kind::Folder);
    case 2:
        return FuzzFiles::path(Kind::UnderAFile, old);
    default:
        return FuzzFiles::path(Kind::NameTooLong);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TForm1 &form = fuzzWindow();
    FuzzInput input(data, size);
    const int choice = input.byte();
    const bool modified = input.byte() & 1;
    const QByteArray bytes = input.rest();
    const QString text = textFrom(bytes.left(bytes.size() / 2));
    const QByteArray old = bytes.mid(bytes.size() / 2);

    const bool opening = choice % 2 == 0;
    const QString oldPath = FuzzFiles::path(Kind::Letter, old);
    QString path;
    if (opening)
        path = FuzzFiles::path(unopenable[std::size_t(choice / 2) % std::size(unopenable)]);
    else
        path = unsavable(choice / 2, old);

    const LetterState before{text, opening ? oldPath : path, opening ? modified : true};
    before.restore(form);
    const QMap<QString, QByteArray> files = folderContents();
    BoxAnswers answers(QMessageBox::No);
    if (opening)
        form.guard([&] { form.openLetter(path); });
    else
        form.guard([&] { form.FileSaveClick(nullptr); });
    const LetterState after = LetterState::of(form);
    FUZZ_CHECK(folderContents() == files);

    if (path == FuzzFiles::path(Kind::Pipe) && answers.errors.isEmpty()) {
        // The modified flag is as after opening any empty file: an empty letter keeps its own.
        FUZZ_CHECK(after.text.isEmpty());
        FUZZ_CHECK(after.name == path);
        return 0;
    }
    if (answers.errors.size() != 1)
        std::fprintf(stderr, "%s: %lld error boxes\n", qPrintable(path), qlonglong(answers.errors.size()));
    FUZZ_CHECK(answers.errors.size() == 1);
    FUZZ_CHECK(after == before);
    return 0;
}
