#include "app/form1.h"

#include "app/errors.h"
#include "help/about.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace {

const QColor TranslationColour(128, 0, 64);
const QColor HeadingColour(0, 0, 255);
const QColor PhraseColour(0, 0, 128);

// Like the edit controls the users know, a pane shows its selection only while it has the focus.
void hideSelectionWhenUnfocused(QPlainTextEdit *edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    edit->setPalette(palette);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QPlainTextEdit *makePane(QWidget *parent, const QRect &geometry, const QFont &font)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setGeometry(geometry);
    edit->setFont(font);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hideSelectionWhenUnfocused(edit);
    return edit;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QPoint &at, const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColour(label, colour);
    label->move(at);
    label->adjustSize();
    return label;
}

}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                              | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvana -version 1.0-"));
    setFont(pGothicFont(12));

    auto *content = new QWidget(this);
    content->setFixedSize(871, 506);
    setCentralWidget(content);

    createControls(content);
    createDialogs();
    createCommands(content);
    connectControls();
    setTabOrders();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(133, 176);

    AboutBox = new TAboutBox(this);
    for (QWidget *claimant : {static_cast<QWidget *>(Memo), static_cast<QWidget *>(MemoJap),
                              static_cast<QWidget *>(ListBoxEng)})
        claimant->installEventFilter(this);
    Memo->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::createControls(QWidget *content)
{
    Memo = makePane(content, QRect(0, 32, 457, 313), uiGothicFont(16));
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setTabChangesFocus(false);
    Memo->setPlainText(QStringLiteral("\n"));
    Memo->moveCursor(QTextCursor::Start);
    Memo->document()->setModified(false);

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

    MemoJap = makePane(content, QRect(0, 376, 457, 105), pGothicFont(12));
    MemoJap->setObjectName(QStringLiteral("MemoJap"));
    MemoJap->setTabChangesFocus(true);
    setTextColour(MemoJap, TranslationColour);
    MemoJap->setPlainText(QStringLiteral("＊テンプレートの和訳がここに来ます\n"));
    MemoJap->moveCursor(QTextCursor::Start);

    Label1 = makeLabel(content, QStringLiteral("英"), QPoint(464, 392), pGothicFont(21, true), HeadingColour);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = makeLabel(content, QStringLiteral("訳"), QPoint(464, 416), pGothicFont(21, true), HeadingColour);
    Label2->setObjectName(QStringLiteral("Label2"));

    // The phrase shows exactly as the dictionary holds it: plain text, no mnemonic, and a fixed
    // box that cuts off what does not fit instead of growing.
    LabelJphrase = new QLabel(content);
    LabelJphrase->setObjectName(QStringLiteral("LabelJphrase"));
    LabelJphrase->setTextFormat(Qt::PlainText);
    LabelJphrase->setGeometry(496, 376, 369, 73);
    LabelJphrase->setFont(uiGothicFont(13));
    setTextColour(LabelJphrase, PhraseColour);
    LabelJphrase->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelJphrase->setWordWrap(true);

    StatusBar = new QStatusBar(content);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 487, 871, 19);
    StatusBar->setSizeGripEnabled(false);
}

void TForm1::createDialogs()
{
    auto makeFileDialog = [this](const QString &name, const QString &filter, QFileDialog::AcceptMode mode) {
        auto *dialog = new QFileDialog(this);
        dialog->setObjectName(name);
        dialog->setAcceptMode(mode);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(filter);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setOption(QFileDialog::ReadOnly, false);
        return dialog;
    };
    const QString text = QStringLiteral("Text file(*.txt)");
    OpenDialog = makeFileDialog(QStringLiteral("OpenDialog"), text, QFileDialog::AcceptOpen);
    SaveDialog = makeFileDialog(QStringLiteral("SaveDialog"), text, QFileDialog::AcceptSave);
    OpenDialogtemp = makeFileDialog(QStringLiteral("OpenDialogtemp"), QStringLiteral("Template file(*.etemp)"),
                                    QFileDialog::AcceptOpen);
    OpenDialogdic = makeFileDialog(QStringLiteral("OpenDialogdic"), QStringLiteral("Dictionary file(*.edic)"),
                                   QFileDialog::AcceptOpen);
}

void TForm1::connectControls()
{
    auto bind = [this](auto *control, auto signal, void (TForm1::*handler)(QObject *)) {
        connect(control, signal, this, [this, control, handler] {
            guard([this, control, handler] { (this->*handler)(control); });
        });
    };
    bind(ButtonTempLoad, &QPushButton::clicked, &TForm1::ButtonTempLoadClick);
    bind(ButtonLoadDic, &QPushButton::clicked, &TForm1::ButtonLoadDicClick);
    bind(ListBoxEng, &QListWidget::currentRowChanged, &TForm1::ShowDetailClick);
    bind(ListBoxEng, &QListWidget::itemDoubleClicked, &TForm1::AddtoMemoClick);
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
    // The raw text keeps no-break spaces as they are; Shift+Enter's line separator is a line
    // break like any other.
    QString text = Memo->document()->toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

bool TForm1::isLetterModified() const
{
    return Memo->document()->isModified();
}

void TForm1::guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const SilentAbort &) {
    } catch (const UserError &error) {
        showErrorBox(this, error.text());
    } catch (const std::bad_alloc &) {
        showErrorBox(this, QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        showErrorBox(this, QString::fromLocal8Bit(error.what()));
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(this, canClose);
    event->setAccepted(canClose);
}

// The menu's shortcuts win over the focused control: Ctrl+C in the translation pane copies the
// letter's selection. Qt's edits and lists claim Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+A for
// themselves through the shortcut-override event, so those claims are refused here.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride
        && MenuShortcuts.contains(QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()))) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
