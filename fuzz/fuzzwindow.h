#pragma once

// The program's own window for the targets that go through it: made once, offscreen, and kept
// for the whole run, as the program keeps it.
#include "fuzzcheck.h"

#include "app/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

// Font configuration keeps what it reads for the life of the process, which the leak check of a
// sanitized run would report at every first input.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

inline TForm1 &fuzzWindow()
{
    static TForm1 *form = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The recovery files of a modified letter go to a folder of the run's own, never the user's.
        static QTemporaryDir state;
        FUZZ_CHECK(state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        static int argc = 1;
        static char name[] = "corvana";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return new TForm1;
    }();
    return *form;
}

// A folder of the run's own, for the files the window reads and writes.
inline QString fuzzFolder()
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    return folder.path();
}

inline void writeFuzzFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

inline QByteArray readFuzzFile(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Answers every box the window shows while it lives, as a user would: an error box with OK, a
// question with `answer`. What each said is kept, the errors' apart.
class BoxAnswers
{
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer = QMessageBox::No)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            if (box->icon() == QMessageBox::Critical)
                errors << box->text();
            QAbstractButton *button = box->button(QMessageBox::Ok);
            if (!button)
                button = box->button(answer);
            FUZZ_CHECK(button);
            button->click();
        });
        m_timer.start(0);
    }

    QStringList texts;
    QStringList errors;

private:
    QTimer m_timer;
};

// What the window holds of the letter, to set it back and to compare.
struct LetterState {
    QString text;
    QString name;
    bool modified = false;

    static LetterState of(const TForm1 &form)
    {
        return {form.letterText(), form.documentName(), form.isLetterModified()};
    }

    void restore(TForm1 &form) const
    {
        form.Memo->setPlainText(text);
        form.setCurrentDocument(name, modified ? TForm1::LetterIs::ReplacedUnsaved : TForm1::LetterIs::Saved);
        FUZZ_CHECK(of(form) == *this);
    }

    friend bool operator==(const LetterState &a, const LetterState &b)
    {
        return a.text == b.text && a.name == b.name && a.modified == b.modified;
    }
};
