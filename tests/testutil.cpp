#include "testutil.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

bool ModalAnswerer::HideWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide)
        answered->removeAll(qobject_cast<QWidget *>(watched));
    return false;
}

ModalAnswerer::ModalAnswerer()
{
    m_hideWatch.answered = &m_answered;
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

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

void ModalAnswerer::poll()
{
    // A dialog counts as answered until it hides: the program shows its own dialogs again
    // later, and a new box may take the address of an old one.
    m_answered.removeIf([](const QPointer<QWidget> &done) { return !done || !done->isVisible(); });
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_answered.contains(modal) || m_answers.isEmpty())
        return;
    m_answered.append(modal);
    modal->installEventFilter(&m_hideWatch);
    Seen seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), QString()};
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen.text = box->text();
    m_seen.append(seen);
    const Answer answer = m_answers.takeFirst();
    // Answer outside the timer's own call, as a user's click would arrive.
    QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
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

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
