#include "app/form1.h"

#include "datafiles/translationpairing.h"
#include "document/displayparagraphs.h"
#include "document/lettergrammar.h"
#include "document/letterloader.h"
#include "document/recovery.h"
#include "document/spelling.h"
#include "document/wordlookup.h"
#include "help/about.h"
#include "platform/appdirs.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QColor TranslationColour(128, 0, 64);
const QColor HeadingColour(0, 0, 255);
const QColor PhraseColour(0, 0, 128);

// The grounds the fixed colours were chosen on: the window colour of the edits and the button
// face the labels stand on, as a light desktop has them.
const QColor LightBase(255, 255, 255);
const QColor LightWindow(240, 240, 240);

// Relative luminance and contrast ratio as the web's accessibility guidelines define them;
// 4.5:1 is their least contrast for text of normal size.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

bool readable(const QColor &text, const QColor &ground)
{
    const double a = luminance(text), b = luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 4.5;
}

// A pane's colours, worked out afresh from the window's palette whenever that changes. A fixed
// text colour keeps the palette's ground where it reads well there and gets its light ground
// where it would not (a dark desktop). Like the edit controls the users know, a pane shows its
// selection only while it has the focus.
void setPaneColours(QPlainTextEdit *edit, const QPalette &window, const QColor &fixedText = QColor())
{
    QPalette palette = window;
    if (fixedText.isValid()) {
        palette.setColor(QPalette::Text, fixedText);
        if (!readable(fixedText, window.color(QPalette::Active, QPalette::Base)))
            palette.setColor(QPalette::Base, LightBase);
    }
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    edit->setPalette(palette);
}

// A label's fixed colour, on the window's own background where it reads well there and on a
// light box of its own where it would not.
void setLabelColours(QLabel *label, const QPalette &window, const QColor &fixedText)
{
    QPalette palette = window;
    palette.setColor(QPalette::WindowText, fixedText);
    const bool ownGround = !readable(fixedText, window.color(QPalette::Active, QPalette::Window));
    if (ownGround)
        palette.setColor(QPalette::Window, LightWindow);
    label->setPalette(palette);
    label->setAutoFillBackground(ownGround);
}

// The first file among what was dragged in; empty for text, web addresses and the like.
QString firstDroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

PaneEdit *makePane(PaneEdit *edit, const QRect &geometry, const QFont &font)
{
    edit->setGeometry(geometry);
    edit->setFont(font);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QPoint &at, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->move(at);
    label->adjustSize();
    return label;
}

}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                              | Qt::MSWindowsFixedSizeDialogHint),
      OpenDialog(this, QStringLiteral("OpenDialog"), QStringLiteral("Text file(*.txt)"), QFileDialog::AcceptOpen),
      SaveDialog(this, QStringLiteral("SaveDialog"), QStringLiteral("Text file(*.txt)"), QFileDialog::AcceptSave),
      OpenDialogtemp(this, QStringLiteral("OpenDialogtemp"), QStringLiteral("Template file(*.etemp)"),
                     QFileDialog::AcceptOpen, AppDirs::templatesDir()),
      OpenDialogdic(this, QStringLiteral("OpenDialogdic"), QStringLiteral("Dictionary file(*.edic)"),
                    QFileDialog::AcceptOpen, AppDirs::dictionariesDir()),
      PdfDialog(this, QStringLiteral("PdfDialog"), QStringLiteral("PDF file(*.pdf)"), QFileDialog::AcceptSave),
      AboutBox(this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitle + QStringLiteral(" -version " CORVANA_CAPTION_VERSION "-"));
    setFont(pGothicFont(12));

    auto *content = new QWidget(this);
    content->setFixedSize(871, 506);
    setCentralWidget(content);

    createControls(content);
    applyColours();
    Loader = new LetterLoader(Memo);
    connect(Loader, &LetterLoader::replacing, this, &TForm1::replacingLetter);
    Recovery = new LetterRecovery(
        Memo->document(), [this] { return LetterRecovery::Letter{DocumentName, DocumentStamp, letterText()}; },
        [this] { return Loader->isRunning(); }, this);
    Spelling = new LetterSpelling(Memo);
    Grammar = new LetterGrammar(Memo, Spelling);
    Pairing = new TranslationPairing(Memo, MemoJap);
    Lookup = new WordLookup(Memo, MemoJap, Spelling);
    createCommands(content);
    connectControls();
    setTabOrders();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(133, 176);
    setAcceptDrops(true);

    // The three controls that claim menu shortcuts; the edits' viewports, which take drops
    // themselves, and the window, which takes drops everywhere else.
    for (QObject *watched : std::initializer_list<QObject *>{Memo, MemoJap, ListBoxEng, Memo->viewport(),
                                                             MemoJap->viewport(), this})
        watched->installEventFilter(this);
    Memo->setFocus();
}

// The recovery file goes before the letter it keeps.
TForm1::~TForm1()
{
    delete Recovery;
}

void TForm1::createControls(QWidget *content)
{
    Memo = makePane(new PaneEdit(content), QRect(0, 32, 457, 313), uiGothicFont(16));
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setTabChangesFocus(false);
    // Setting the text leaves the modified flag clear: the line break is no change.
    Memo->setPlainText(QStringLiteral("\n"));
    Memo->moveCursor(QTextCursor::Start);

    ListBoxEng = new QListWidget(content);
    ListBoxEng->setObjectName(QStringLiteral("ListBoxEng"));
    ListBoxEng->setGeometry(464, 32, 401, 313);
    ListBoxEng->setFont(uiGothicFont(12));
    ListBoxEng->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxEng->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxEng->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBoxEng->setUniformItemSizes(true);

    ButtonTempLoad = new QPushButton(QStringLiteral("英文レターテンプレートの読み込み"), content);
    ButtonTempLoad->setObjectName(QStringLiteral("ButtonTempLoad"));
    ButtonTempLoad->setGeometry(0, 352, 457, 17);
    ButtonTempLoad->setAutoDefault(false);

    ButtonLoadDic = new QPushButton(QStringLiteral("辞書ファイルの読み込み"), content);
    ButtonLoadDic->setObjectName(QStringLiteral("ButtonLoadDic"));
    ButtonLoadDic->setGeometry(464, 352, 401, 17);
    ButtonLoadDic->setAutoDefault(false);

    MemoJap = makePane(new PaneEdit(content), QRect(0, 376, 457, 105), pGothicFont(12));
    MemoJap->setObjectName(QStringLiteral("MemoJap"));
    MemoJap->setTabChangesFocus(true);
    MemoJap->setPlainText(QStringLiteral("＊テンプレートの和訳がここに来ます\n"));
    MemoJap->moveCursor(QTextCursor::Start);

    Label1 = makeLabel(content, QStringLiteral("英"), QPoint(464, 392), pGothicFont(21, true));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = makeLabel(content, QStringLiteral("訳"), QPoint(464, 416), pGothicFont(21, true));
    Label2->setObjectName(QStringLiteral("Label2"));

    // The phrase shows exactly as the dictionary holds it: plain text, no mnemonic, and a fixed
    // box that cuts off what does not fit instead of growing.
    LabelJphrase = new QLabel(content);
    LabelJphrase->setObjectName(QStringLiteral("LabelJphrase"));
    LabelJphrase->setTextFormat(Qt::PlainText);
    LabelJphrase->setGeometry(496, 376, 369, 73);
    LabelJphrase->setFont(uiGothicFont(13));
    LabelJphrase->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelJphrase->setWordWrap(true);

    StatusBar = new QStatusBar(content);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 487, 871, 19);
    StatusBar->setSizeGripEnabled(false);

    // What a screen reader says of each control when it has the focus or is pointed at.
    const auto describe = [](QWidget *widget, const QString &name, const QString &description) {
        widget->setAccessibleName(name);
        widget->setAccessibleDescription(description);
    };
    describe(Memo, QStringLiteral("レター"), QStringLiteral("英文レターを書く欄"));
    describe(MemoJap, QStringLiteral("和訳"), QStringLiteral("テンプレートの各行の和訳が入る欄"));
    describe(ListBoxEng, QStringLiteral("例文リスト"),
             QStringLiteral("辞書の見出しの一覧。Enter かダブルクリックで例文をレターに挿入します"));
    describe(LabelJphrase, QStringLiteral("例文"), QStringLiteral("例文リストで選んだ見出しの例文"));
    describe(ButtonTempLoad, ButtonTempLoad->text(), QStringLiteral("テンプレートを開いて、レターと和訳を置き換えます"));
    describe(ButtonLoadDic, ButtonLoadDic->text(), QStringLiteral("辞書を開いて、例文リストに見出しを並べます"));
    describe(Label1, Label1->text(), QStringLiteral("英文の例文の見出し"));
    describe(Label2, Label2->text(), QStringLiteral("英文の例文の見出し"));
    describe(StatusBar, QStringLiteral("ステータスバー"), QStringLiteral("ウィンドウの下端の欄"));
}

void TForm1::applyColours()
{
    const QPalette window = palette();
    setPaneColours(Memo, window);
    setPaneColours(MemoJap, window, TranslationColour);
    setLabelColours(Label1, window, HeadingColour);
    setLabelColours(Label2, window, HeadingColour);
    setLabelColours(LabelJphrase, window, PhraseColour);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QMainWindow::changeEvent(event);
}

void TForm1::connectControls()
{
    bindHandler(ButtonTempLoad, &QPushButton::clicked, &TForm1::ButtonTempLoadClick);
    bindHandler(ButtonLoadDic, &QPushButton::clicked, &TForm1::ButtonLoadDicClick);
    bindHandler(ListBoxEng, &QListWidget::currentRowChanged, &TForm1::ShowDetailClick);
    bindHandler(ListBoxEng, &QListWidget::itemDoubleClicked, &TForm1::AddtoMemoClick);
}

void TForm1::setTabOrders()
{
    setTabOrder(Memo, ListBoxEng);
    setTabOrder(ListBoxEng, ButtonLoadDic);
    setTabOrder(ButtonLoadDic, ButtonTempLoad);
    setTabOrder(ButtonTempLoad, MemoJap);
    setTabOrder(MemoJap, Memo);
}

QString TForm1::letterText() const
{
    return DisplayParagraphs::text(Memo->document());
}

bool TForm1::isLetterModified() const
{
    return Memo->document()->isModified();
}

void TForm1::guard(const std::function<void()> &handler)
{
    showingErrors(this, handler);
}

bool TForm1::mayClose()
{
    bool canClose = true;
    FormCloseQuery(this, canClose);
    return canClose;
}

// A close the user let through ends the letter's life as the close check left it, whatever the
// session said before.
void TForm1::closeEvent(QCloseEvent *event)
{
    event->setAccepted(mayClose());
    if (event->isAccepted())
        Recovery->keepOnEnd(false);
}

// Files dropped anywhere open as letters (takeFileDrop). The menu's shortcuts win over the
// focused control: Ctrl+C in the translation pane copies the letter's selection. Qt's edits and
// lists claim Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+A for themselves through the
// shortcut-override event, so those claims are refused here.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        && takeFileDrop(event))
        return true;
    // Enter on an item inserts its phrase as a double-click does: the keyboard's way to insert.
    if (watched == ListBoxEng && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            guard([this] { AddtoMemoClick(ListBoxEng); });
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride
        && MenuShortcuts.contains(QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()))) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A file dragged onto any part of the window, the edits included, opens as Open would; text
// is left to the edits, which insert it. Of several files the first is opened: the window holds
// one letter. The open runs once the drop is over, so that the file manager is not kept waiting
// while the save question is open. While a long letter is coming in, files are refused.
bool TForm1::takeFileDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    const QString path = firstDroppedFile(drop->mimeData());
    if (path.isEmpty())
        return false;
    // Never a move: the file stays where it is.
    const bool take = !Loader->isRunning() && (drop->possibleActions() & Qt::CopyAction);
    drop->setDropAction(Qt::CopyAction);
    drop->setAccepted(take);
    if (take && event->type() == QEvent::Drop) {
        QTimer::singleShot(0, this, [this, path] {
            if (!Loader->isRunning())
                guard([this, &path] { openLetter(path); });
        });
    }
    return true;
}
