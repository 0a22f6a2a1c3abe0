#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class TForm1;
class QMenu;
class QPlainTextEdit;

class QWidget;

// Answers the program's real modal dialogs, in order, as a user would. Each answer runs once,
// on the next modal widget that appears; what every box showed is recorded. A dialog with no
// answer left, or whose answer failed or left it open, fails the test and is closed.
class ModalAnswerer
{
public:
    using Answer = std::function<void(QWidget *)>;

    ModalAnswerer();
    ~ModalAnswerer();

    ModalAnswerer &then(Answer answer);
    // Answers by name, in order: "Yes", "No", "Cancel", "OK" press that button, "Esc" closes the
    // box, "cancel" dismisses a dialog, and a name of `files` types that path in a file dialog.
    ModalAnswerer &follow(const QStringList &steps, const QMap<QString, QString> &files = {});
    bool allAnswered() const { return m_answers.isEmpty(); }

    struct Seen {
        QString className;
        QString title;
        QString text;
    };
    const QList<Seen> &seen() const { return m_seen; }

private:
    void poll();
    static QString describe(QWidget *modal);
    static void failAndClose(QWidget *modal, const QString &why);

    QTimer m_timer;
    QList<Answer> m_answers;
    QList<Seen> m_seen;
    struct HideWatch : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override;
        QList<QPointer<QWidget>> *answered = nullptr;
    } m_hideWatch;
};

// Answers for ModalAnswerer::then().
ModalAnswerer::Answer press(QMessageBox::StandardButton button);
ModalAnswerer::Answer closeBox();                       // Esc, or the close box
ModalAnswerer::Answer chooseFile(const QString &path);  // types a full path and confirms
ModalAnswerer::Answer cancelDialog();

// The text of the error the operation raises for the user; empty when it raises none.
QString errorOf(const std::function<void()> &operation);

// Triggers the form's command by its action's name, as its menu entry or key does.
void run(TForm1 &form, const char *command);

// The text in code page 932, as the program's files hold it.
QByteArray sjis(const QString &text);
// `count` lines "L001", "L002", ... from number `from`, joined with line feeds.
QString numberedLines(int count, int from = 1);

QByteArray readFileBytes(const QString &path);
// The program's own files matching `pattern` under `folder` and its sub-folders, sorted by path:
// the templates are kept in one folder for each situation.
QStringList shippedFiles(const QString &folder, const QString &pattern);
void writeFileBytes(const QString &path, const QByteArray &bytes);

// Right-clicks the first character of the given occurrence of `text` in the edit, as the window
// system would, and gives the context menu that comes up.
QMenu *openContextMenu(QPlainTextEdit *edit, const QString &text, int occurrence = 0);
// The entries' texts, a separator as "--".
QStringList captions(const QList<QAction *> &actions);
