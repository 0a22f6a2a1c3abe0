#pragma once

#include "document/paneedit.h"
#include "platform/fileaccess.h"
#include "platform/onfirstuse.h"
#include "platform/filedialog.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QCloseEvent;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class TAboutBox;
class PrinterSelection;
class LetterGrammar;
class LetterLoader;
class LetterRecovery;
class LetterSpelling;
class TranslationPairing;
class WordLookup;

// The main window. Its handlers live in the folder of the work they do: document/ (saving, New,
// Open, Exit, editing), datafiles/ (templates, dictionary), printing/, help/.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    enum class SaveAnswer { Proceed, Stop };

    // The letter as code page 932 text would hold it, with "\n" for every line break.
    QString letterText() const;
    bool isLetterModified() const;
    // The file the letter was last opened from or saved to; empty for a letter never saved.
    const QString &documentName() const { return DocumentName; }

    // What a command has just made of the letter, for setCurrentDocument().
    enum class LetterIs {
        Saved,           // written under the name: not modified
        Named,           // named by Save As and written next; a failed write keeps the name
        Replaced,        // another letter, or none, in the editor (New, Open, clear the document),
                         // whose clear or load has settled the modified flag
        ReplacedUnsaved, // another letter that no file holds: a template's, what a failed load left
    };
    // The one place that sets the current document: the file the letter stands for (`name`,
    // empty for a letter never saved) and the modified flag with it.
    void setCurrentDocument(const QString &name, LetterIs state);

    // Letter file: Save, Save As, the save question and the close check.
    void FileSaveClick(QObject *Sender);
    void FileSaveAsClick(QObject *Sender);
    SaveAnswer AskToSave();
    void QuerySaveBeforeClose();
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    // The close check as the window's close and the session's end ask it: true when the letter
    // may go. An error is shown by the guard, as from any command.
    bool mayClose();

    void FileNewClick(QObject *Sender);
    void FileOpenClick(QObject *Sender);
    void FileExitClick(QObject *Sender);
    // Open without its dialog, for a file named from outside the program (dropped on the window,
    // given on the command line): the save question, then the file as if chosen in the dialog.
    void openLetter(const QString &path);

    // At start: each letter that an ended program left unsaved is offered, until one is taken.
    void offerRecoveredLetters();
    // The program is about to end without the close check (a signal, the session's end): the
    // modified letter is kept for the next start.
    void keepLetterForEnd();

    void EditUndoClick(QObject *Sender);
    void EditCutClick(QObject *Sender);
    void EditCopyClick(QObject *Sender);
    void EditPasteClick(QObject *Sender);
    void EditSelectAllClick(QObject *Sender);
    void AllClearClick(QObject *Sender);
    void AllCutClick(QObject *Sender);
    void AllCopyClick(QObject *Sender);

    void ButtonTempLoadClick(QObject *Sender);
    void ButtonLoadDicClick(QObject *Sender);
    void ShowDetailClick(QObject *Sender);
    void AddtoMemoClick(QObject *Sender);

    void FilePrintClick(QObject *Sender);
    void FilePrintSetupClick(QObject *Sender);

    void HelpRefClickClick(QObject *Sender);
    void GetTemplate(QObject *Sender);
    void GetDictionary(QObject *Sender);
    void AboutBtnClick(QObject *Sender);

    // Runs one handler under showingErrors(): the commands and controls, the close check, a
    // dropped or named file. The context menus' own entries use showingErrors() as well.
    void guard(const std::function<void()> &handler);

    // Controls, named as the rest of the program knows them.
    QMenuBar *MainMenu1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    PaneEdit *Memo = nullptr;
    PaneEdit *MemoJap = nullptr;
    QListWidget *ListBoxEng = nullptr;
    QPushButton *ButtonTempLoad = nullptr;
    QPushButton *ButtonLoadDic = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LabelJphrase = nullptr;
    QStatusBar *StatusBar = nullptr;

    // Made the first time each is shown, then kept with the window.
    FileDialog OpenDialog;
    FileDialog SaveDialog;
    FileDialog OpenDialogtemp;
    FileDialog OpenDialogdic;
    FileDialog PdfDialog; // the file the PDF printer writes
    PrinterSelection *Printer = nullptr;
    OnFirstUse<TAboutBox> AboutBox;

    // Opens letter files into the letter editor.
    LetterLoader *Loader = nullptr;
    // Keeps the modified letter on disk until it is saved or thrown away.
    LetterRecovery *Recovery = nullptr;
    // Writing help: spelling and grammar marks in the letter, the translation of the caret's line.
    LetterSpelling *Spelling = nullptr;
    LetterGrammar *Grammar = nullptr;
    TranslationPairing *Pairing = nullptr;
    // Dictionary lookups in the context menus of the letter and the translation pane.
    WordLookup *Lookup = nullptr;

    // Menu items and toolbar buttons by name, for the tests and for the reader.
    QAction *action(const QString &name) const;
    QToolButton *toolButton(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls(QWidget *content);
    void createCommands(QWidget *content);
    void connectControls();
    // Each time `signal` comes, runs `handler` on `sender` under the guard.
    template <typename Sender, typename Signal>
    void bindHandler(Sender *sender, Signal signal, void (TForm1::*handler)(QObject *))
    {
        connect(sender, signal, this, [this, sender, handler] {
            guard([this, sender, handler] { (this->*handler)(sender); });
        });
    }
    void setTabOrders();
    void applyColours();
    bool takeFileDrop(QEvent *event);

    bool saveLetter();
    bool saveLetterAs();
    void writeLetter(const QString &path, const QByteArray &bytes);
    QByteArray letterBytes();
    void replaceUnsavable(const QString &text);
    void clearLetter();
    void loadOpenedLetter(const QString &path);
    void replacingLetter();
    void confirmOverwrite(const QString &path);

    QSet<QKeySequence> MenuShortcuts;
    QString DocumentName;
    // The current document's file as it was opened or last saved, and how much of it the editor
    // never took (what follows a NUL byte).
    FileAccess::FileStamp DocumentStamp;
    qint64 DocumentUnread = 0;
};

