// Save, through the window: any text the editor holds is either written so that opening the file
// again shows it as it was (the yen sign and the overline as the backslash and tilde Windows
// writes for them, and characters with a second code in the form Windows reads them), or refused
// with the user's error before the old file is touched. Characters the file cannot hold bring a
// question first: Yes puts their nearest forms in the letter and saves that, No saves nothing.
// Nothing is left beside the letter.
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include "document/letterfile.h"
#include "tests/lettertext.h"
#include "platform/cp932.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>

namespace {

// ASCII, NUL and CR included, stands for itself; other bytes pick a mark for an undefined byte,
// characters with a story of their own in code page 932 or the editor, or any UTF-16 code unit.
QString textFrom(FuzzInput &input)
{
    static const char16_t special[] = {0x00A5, 0x203E, 0x65E5, 0xFF71, 0x301C, 0xFF5E, 0x2252, 0x7E8A, 0x2212,
                                       0x2028, 0x2029, 0x00A0, 0x00E9, 0xFDD0, 0x3000, 0x2015};
    QString text;
    while (!input.atEnd()) {
        const std::uint8_t b = input.byte();
        if (b < 0x80)
            text += QChar(char16_t(b));
        else if (b < 0xC0)
            text += QChar(Cp932::escapeFor(input.byte()));
        else if (b < 0xE0)
            text += QChar(special[b % (sizeof special / sizeof special[0])]);
        else
            text += QChar(char16_t(input.byte() | input.byte() << 8));
    }
    return text;
}

// How a saved letter reads back, character by character: a mark stays a mark, any other
// character comes back in the form its code reads as. The letter ends at a NUL.
QString readBack(const QString &shown)
{
    QString text;
    for (const QChar c : shown) {
        if (c.unicode() == 0)
            break;
        text += Cp932::isEscape(c.unicode()) ? QString(c) : toEditorText(LetterFile::fromEditorText(QString(c)));
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TForm1 &form = fuzzWindow();
    const QString path = QDir(fuzzFolder()).filePath(QStringLiteral("letter.txt"));
    static const QByteArray old = Cp932::encode(u"前の手紙").bytes + "\r\n";
    writeFuzzFile(path, old);
    form.Memo->document()->setModified(false);
    form.openLetter(path);
    FUZZ_CHECK(form.documentName() == path);

    FuzzInput input(data, size);
    form.Memo->setPlainText(textFrom(input));
    form.Memo->document()->setModified(true);
    const QString shown = form.letterText();

    // The input's length answers the question, so that the seeds keep their meaning.
    const bool replace = size % 2 == 0;
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    answer.start(0);
    bool refused = false;
    try {
        form.FileSaveClick(nullptr);
    } catch (const UserError &error) {
        refused = true;
        FUZZ_CHECK(!error.text().isEmpty());
    } catch (const SilentAbort &) {
        refused = true;
        FUZZ_CHECK(asked && !replace);
        FUZZ_CHECK(form.letterText() == shown);
    }
    answer.stop();
    // A NUL would end the letter when it is opened again.
    if (shown.contains(QChar(0)))
        FUZZ_CHECK(refused);
    FUZZ_CHECK(QDir(fuzzFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System) == QStringList{QStringLiteral("letter.txt")});
    FUZZ_CHECK(form.isLetterModified() == refused);
    if (refused) {
        FUZZ_CHECK(readFuzzFile(path) == old);
        return 0;
    }

    // What was saved, with the nearest forms in it when they were asked for.
    const QString saved = form.letterText();
    FUZZ_CHECK(asked || saved == shown);
    form.openLetter(path);
    FUZZ_CHECK(form.letterText() == readBack(saved));
    FUZZ_CHECK(!form.isLetterModified());
    return 0;
}
