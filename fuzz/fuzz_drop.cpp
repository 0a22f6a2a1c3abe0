// Data of every kind dropped on the window and pasted into the letter: plain text as bytes and as
// text, lists of addresses naming files of every kind, web addresses and broken lines, HTML,
// formats of other names and names that are no format, with odd bytes in all of them. Whatever
// arrives, the letter holds no NUL; a drop that brings no file leaves the letter's name alone and
// a letter that Save writes without an error (but for marks of undefined bytes that would read
// back as other text, which it refuses); a drop whose first local file is F, where a copy is
// allowed, opens F exactly as Open would (the letter, its name, its modified flag and every box
// shown are the same). The input: where it goes, the actions the drop allows, the formats
// present, then each format's length and bytes.
#include "fuzzfiles.h"
#include "fuzzinput.h"
#include "fuzzwindow.h"

#include "platform/cp932.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

QByteArray piece(FuzzInput &input)
{
    QByteArray bytes;
    for (int n = input.byte(); n > 0 && !input.atEnd(); --n)
        bytes += char(input.byte());
    return bytes;
}

// Each byte one line: a file of some kind, a web address, a line of odd bytes, a broken address.
QByteArray uriList(FuzzInput &input, const QByteArray &letter)
{
    QByteArrayList lines;
    for (const char c : piece(input)) {
        const int kind = uchar(c) % (FuzzFiles::Kinds + 3);
        if (kind < FuzzFiles::Kinds)
            lines << QUrl::fromLocalFile(FuzzFiles::path(FuzzFiles::Kind(kind), letter)).toEncoded();
        else if (kind == FuzzFiles::Kinds)
            lines << "https://example.com/letter.txt";
        else if (kind == FuzzFiles::Kinds + 1)
            lines << QByteArray(1, c) + "\xff\x00 \xe3\x81" + QByteArray(1, char(uchar(c) ^ 0x80));
        else
            lines << "file://%ff%00/letter.txt#x";
    }
    return lines.join("\r\n");
}

enum Where { Paste, DropOnLetter, DropOnTranslation, DropOnWindow, Places };

void deliver(TForm1 &form, Where where, Qt::DropActions actions, QMimeData *data)
{
    if (where == Paste) {
        QApplication::clipboard()->setMimeData(data);
        form.guard([&form] { form.EditPasteClick(nullptr); });
        return;
    }
    const std::unique_ptr<QMimeData> owned(data);
    QWidget *target = where == DropOnLetter ? form.Memo->viewport() : where == DropOnTranslation ? form.MemoJap->viewport() : &form;
    const QPointF at(12, 12);
    QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QString firstLocalFile(const QMimeData &data)
{
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TForm1 &form = fuzzWindow();
    FuzzInput input(data, size);
    const Where where = Where(input.byte() % Places);
    static const Qt::DropActions actionChoices[] = {Qt::CopyAction, Qt::MoveAction, Qt::CopyAction | Qt::MoveAction,
                                                    Qt::LinkAction, Qt::IgnoreAction};
    const Qt::DropActions actions = actionChoices[input.byte() % std::size(actionChoices)];
    const std::uint8_t formats = input.byte();
    const QByteArray letter = piece(input);

    auto *mime = new QMimeData;
    if (formats & 1)
        mime->setData(QStringLiteral("text/plain"), piece(input));
    if (formats & 2) {
        const QByteArray units = piece(input);
        mime->setText(QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2));
    }
    if (formats & 4)
        mime->setData(QStringLiteral("text/uri-list"), uriList(input, letter));
    if (formats & 8)
        mime->setData(QStringLiteral("text/html"), piece(input));
    if (formats & 16)
        mime->setData(QStringLiteral("text/plain;charset=shift_jis"), piece(input));
    if (formats & 32)
        mime->setData(QStringLiteral("application/x-corvana-letter"), piece(input));
    if (formats & 64)
        mime->setData(QString::fromLatin1(piece(input)), piece(input));
    const QString file = firstLocalFile(*mime);
    const bool opens = where != Paste && !file.isEmpty() && (actions & Qt::CopyAction);

    const LetterState before{QStringLiteral("Dear Ms. Carter,\nThank you for your letter."),
                             FuzzFiles::inFolder(QStringLiteral("old.txt")), false};
    before.restore(form);
    QStringList boxes;
    {
        BoxAnswers answers;
        deliver(form, where, actions, mime);
        // A dropped file opens once the drop is over.
        QCoreApplication::processEvents();
        boxes = answers.texts;
    }
    const LetterState after = LetterState::of(form);
    FUZZ_CHECK(!after.text.contains(QChar(0)));

    if (opens) {
        before.restore(form);
        BoxAnswers answers;
        form.guard([&] { form.openLetter(file); });
        FUZZ_CHECK(after == LetterState::of(form));
        FUZZ_CHECK(boxes == answers.texts);
        return 0;
    }
    FUZZ_CHECK(after.name == before.name);
    if (where != Paste && !file.isEmpty())
        FUZZ_CHECK(after == before);

    // What came in can be saved: with the nearest forms where the file cannot hold a character.
    form.setCurrentDocument(FuzzFiles::inFolder(QStringLiteral("saved.txt")), TForm1::LetterIs::Named);
    BoxAnswers answers(QMessageBox::Yes);
    form.guard([&form] { form.FileSaveClick(nullptr); });
    // A mark for a byte the code page leaves undefined (pasted from a letter that had one) is
    // written back as that byte, and refused where it would read back joined to the next one.
    const QString text = form.letterText();
    const bool marked = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return Cp932::isEscape(c.unicode()); });
    if (!marked) {
        if (!answers.errors.isEmpty())
            std::fprintf(stderr, "Save refused: %s\n", qPrintable(answers.errors.join(u'|')));
        FUZZ_CHECK(answers.errors.isEmpty());
    }
    FUZZ_CHECK(form.isLetterModified() == !answers.errors.isEmpty());
    return 0;
}

