#include "testutil.h"

#include "app/form1.h"
#include "platform/cp932.h"
#include "platform/errors.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

bool ModalAnswerer::HideWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide)
        answered->removeAll(qobject_cast<QWidget *>(watched));
    return false;
}

namespace {

// A test may keep several answerers alive, one per step: a dialog answered by one is answered
// for all, and a dialog with no answer in one of them is unexpected only when none of them has
// an answer left.
QList<ModalAnswerer *> liveAnswerers;
QList<QPointer<QWidget>> answeredDialogs;

}

ModalAnswerer::ModalAnswerer()
{
    liveAnswerers.append(this);
    m_hideWatch.answered = &answeredDialogs;
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer()
{
    liveAnswerers.removeAll(this);
}

ModalAnswerer &ModalAnswerer::then(Answer answer)
{
    m_answers.append(std::move(answer));
    return *this;
}

ModalAnswerer &ModalAnswerer::follow(const QStringList &steps, const QMap<QString, QString> &files)
{
    static const QMap<QString, QMessageBox::StandardButton> buttons{
        {QStringLiteral("Yes"), QMessageBox::Yes},
        {QStringLiteral("No"), QMessageBox::No},
        {QStringLiteral("Cancel"), QMessageBox::Cancel},
        {QStringLiteral("OK"), QMessageBox::Ok},
    };
    for (const QString &step : steps) {
        if (buttons.contains(step))
            then(press(buttons.value(step)));
        else if (step == QLatin1String("Esc"))
            then(closeBox());
        else if (step == QLatin1String("cancel"))
            then(cancelDialog());
        else if (files.contains(step))
            then(chooseFile(files.value(step)));
        else
            qFatal("ModalAnswerer: unknown step %s", qPrintable(step));
    }
    return *this;
}

QString ModalAnswerer::describe(QWidget *modal)
{
    QString what = QString::fromLatin1(modal->metaObject()->className());
    if (!modal->windowTitle().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(modal->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        what += QStringLiteral(" saying \"%1\"").arg(box->text());
    return what;
}

// A test that fails inside a nested event loop would otherwise wait for a dialog nobody closes
// until CTest gives up: fail at once, name the dialog and close it, so the handler returns.
void ModalAnswerer::failAndClose(QWidget *modal, const QString &why)
{
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(why, describe(modal))), __FILE__, __LINE__);
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void ModalAnswerer::poll()
{
    // A dialog counts as answered until it hides: the program shows its own dialogs again
    // later, and a new box may take the address of an old one.
    answeredDialogs.removeIf([](const QPointer<QWidget> &done) { return !done || !done->isVisible(); });
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answeredDialogs.contains(modal))
        return;
    if (m_answers.isEmpty()
        && std::any_of(liveAnswerers.cbegin(), liveAnswerers.cend(),
                       [](const ModalAnswerer *other) { return !other->allAnswered(); }))
        return;
    answeredDialogs.append(modal);
    modal->installEventFilter(&m_hideWatch);
    Seen seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), QString()};
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen.text = box->text();
    m_seen.append(seen);
    if (m_answers.isEmpty()) {
        QPointer<QWidget> unexpected(modal);
        QTimer::singleShot(0, modal, [unexpected] { failAndClose(unexpected, QStringLiteral("no answer left for")); });
        return;
    }
    const Answer answer = m_answers.takeFirst();
    // Answer outside the timer's own call, as a user's click would arrive. Every answer closes
    // its dialog; one that does not, or whose checks failed, ends here instead of hanging.
    QPointer<QWidget> asked(modal);
    QTimer::singleShot(0, modal, [answer, asked] {
        answer(asked);
        if (asked && asked->isVisible())
            failAndClose(asked, QTest::currentTestFailed() ? QStringLiteral("a check failed in the answer to")
                                                           : QStringLiteral("the answer left open"));
    });
}

ModalAnswerer::Answer press(QMessageBox::StandardButton which)
{
    return [which](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY2(box, "expected a message box");
        QAbstractButton *button = box->button(which);
        QVERIFY2(button, "the box has no such button");
        button->click();
    };
}

ModalAnswerer::Answer closeBox()
{
    return [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); };
}

ModalAnswerer::Answer chooseFile(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY2(dialog, "expected a file dialog");
        // Typed into the name box, as a user would; selectFile() leaves a focused box alone.
        auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY2(nameBox, "the file dialog has no name box");
        nameBox->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

ModalAnswerer::Answer cancelDialog()
{
    return [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const UserError &error) {
        return error.text();
    }
    return QString();
}

void run(TForm1 &form, const char *command)
{
    QAction *action = form.action(QString::fromLatin1(command));
    QVERIFY2(action, command);
    action->trigger();
}

QByteArray sjis(const QString &text)
{
    return Cp932::encode(text).bytes;
}

QString numberedLines(int count, int from)
{
    QStringList lines;
    for (int i = from; i < from + count; ++i)
        lines << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
    return lines.join(QLatin1Char('\n'));
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

QStringList shippedFiles(const QString &folder, const QString &pattern)
{
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QMenu *openContextMenu(QPlainTextEdit *edit, const QString &text, int occurrence)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = edit->toPlainText().indexOf(text, at + 1);
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(at));
    // A little into the character that follows the caret.
    const QPoint point = edit->cursorRect(cursor).center() + QPoint(3, 0);
    QTest::mousePress(edit->viewport(), Qt::RightButton, Qt::NoModifier, point);
    // The window system turns the right button into a context menu request; it is made here as
    // it would make it.
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &request);
    QTest::mouseRelease(edit->viewport(), Qt::RightButton, Qt::NoModifier, point);
    QMenu *menu = nullptr;
    [&] { QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))); }();
    return menu;
}

QStringList captions(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}
