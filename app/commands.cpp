/*
 * Builds the main window's menu bar and toolbar from two constant tables whose rows tie a caption
 * or glyph to a TForm1 member function. createCommands() walks both tables, makes an action for
 * each command row and connects it through bindHandler(), so a menu item and a button for the same
 * work reach the same handler under the guard. On the way it fills MenuShortcuts, which the
 * window's event filter consults. The object names set here are the keys of action() and
 * toolButton(), which find nothing useful until createCommands() has run.
 */
#include "app/form1.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (TForm1::*)(QObject *);

// Caption and handler go together: a row with an empty caption has a null handler too. The caption
// decides what is added to the menu, the handler whether anything is connected.
struct MenuItem {
    const char *name;
    const char *caption;   // empty: a separator
    QKeySequence shortcut;
    Handler handler;
};

struct Menu {
    const char *name;
    const char *caption;
    std::vector<MenuItem> items;
};

struct ToolButton {
    const char *name;      // empty: a separator
    const char *hint;
    // Position in the glyph picture, counted from 0 and independent of the row order: AllClearBtn
    // shows 15 right after EditPasteBtn's 8.
    int glyph;
    Handler handler;
};

// An empty sequence for rows without a shortcut; isEmpty() keeps it out of MenuShortcuts.
const QKeySequence None;

const std::vector<Menu> &menus()
{
    // Built at the first call, so None, a constant at namespace level, is already initialised when
    // the rows copy it.
    static const std::vector<Menu> table = {
        {"FileMenu", "ﾌｧｲﾙ(&F)", {
            {"FileNew", "新規作成(&N)", None, &TForm1::FileNewClick},
            {"FileOpen", "開く(&O)", None, &TForm1::FileOpenClick},
            {"FileSave", "保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::FileSaveClick},
            {"FileSaveAs", "名前を付けて保存(&A)", None, &TForm1::FileSaveAsClick},
            {"N1", "", None, nullptr},
            {"FilePrint", "印刷(&P)", None, &TForm1::FilePrintClick},
            {"FilePrintSetup", "プリンタの設定(&U)", None, &TForm1::FilePrintSetupClick},
            {"N2", "", None, nullptr},
            {"FileExit", "終了(&X)", None, &TForm1::FileExitClick},
        }},
        {"Edit", "編集(&E)", {
            {"EditUndo", "やり直す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::EditUndoClick},
            {"N5", "", None, nullptr},
            {"EditCut", "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::EditCutClick},
            {"EditCopy", "複写(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::EditCopyClick},
            {"EditPaste", "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V), &TForm1::EditPasteClick},
            {"EditSelectAll", "全て選択(&A)", QKeySequence(Qt::CTRL | Qt::Key_A), &TForm1::EditSelectAllClick},
            {"EditClear", "文書のクリア", QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::AllClearClick},
            {"N4", "", None, nullptr},
            {"EditAllCut", "全て切り取る", QKeySequence(Qt::CTRL | Qt::Key_F1), &TForm1::AllCutClick},
            {"EditAllCopy", "全て複写", QKeySequence(Qt::CTRL | Qt::Key_F2), &TForm1::AllCopyClick},
        }},
        {"Template1", "テンプレート(&T)", {
            {"TempLoad", "開く(&T)", QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::ButtonTempLoadClick},
            {"GetTemplate1", "テンプレートの追加(&A)", None, &TForm1::GetTemplate},
        }},
        {"Dictionary", "辞書(&D)", {
            {"Load1", "開く(&L)", QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::ButtonLoadDicClick},
            {"Getmore1", "辞書の追加(&D)", None, &TForm1::GetDictionary},
        }},
        {"Help1", "ヘルプ(&H)", {
            {"HelpRef", "マニュアルの参照(&R)", None, &TForm1::HelpRefClickClick},
            {"N3", "", None, nullptr},
            {"About1", "バージョン情報(&V)", None, &TForm1::AboutBtnClick},
        }},
    };
    return table;
}

const std::vector<ToolButton> &toolButtons()
{
    // The highest glyph number is 15, so the picture has to be at least 16 squares wide.
    static const std::vector<ToolButton> table = {
        {"FileNewBtn", "新規作成", 0, &TForm1::FileNewClick},
        {"FileOpenBtn", "開く", 1, &TForm1::FileOpenClick},
        {"FileSaveBtn", "保存", 2, &TForm1::FileSaveClick},
        {"FilePrintBtn", "印刷", 3, &TForm1::FilePrintClick},
        {"FileExitBtn", "終了", 4, &TForm1::FileExitClick},
        {"", "", 0, nullptr},
        {"EditUndoBtn", "やり直す", 5, &TForm1::EditUndoClick},
        {"EditCutBtn", "切り取る", 6, &TForm1::EditCutClick},
        {"EditCopyBtn", "コピー", 7, &TForm1::EditCopyClick},
        {"EditPasteBtn", "貼り付け", 8, &TForm1::EditPasteClick},
        {"AllClearBtn", "文書のクリア", 15, &TForm1::AllClearClick},
        {"AllCutBtn", "全て切り取る", 13, &TForm1::AllCutClick},
        {"AllCopyBtn", "全て複写", 14, &TForm1::AllCopyClick},
        {"", "", 0, nullptr},
        {"TempOpenBtn", "テンプレートファイルを開く", 10, &TForm1::ButtonTempLoadClick},
        {"DictOpenBtn", "辞書ファイルを開く", 9, &TForm1::ButtonLoadDicClick},
        {"", "", 0, nullptr},
        {"HelpBtn", "マニュアルの参照", 12, &TForm1::HelpRefClickClick},
    };
    return table;
}

// The glyphs are one picture, side by side in number order as an image list holds them: one
// picture to read at start-up rather than sixteen.
QIcon glyph(int number)
{
    // Read at the first call, which needs the application object for its pixel ratio; that choice
    // of picture then holds for the whole run.
    static const QImage list = [] {
        const bool doubled = qApp->devicePixelRatio() > 1;
        QImage image(doubled ? QStringLiteral(":/glyphs/imagelist@2x.png") : QStringLiteral(":/glyphs/imagelist.png"));
        image.setDevicePixelRatio(doubled ? 2 : 1);
        return image;
    }();
    // height() counts real pixels, and the picture's height is also the width of one glyph. In a
    // picture 16 high, number 3 is the square starting at x = 48; in one 32 high it starts at x =
    // 96.
    const int side = list.height();
    return QIcon(QPixmap::fromImage(list.copy(number * side, 0, side, side)));
}

// Buttons of 25 pixels side by side, with nothing in between.
class ToolBarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // With these at zero the row's width is just the sum of its widgets: 15 buttons of 25 and
        // 3 separators of 8 make 399 of the bar's 871 pixels.
        switch (metric) {
        case PM_ToolBarItemSpacing:
        case PM_ToolBarItemMargin:
        case PM_ToolBarFrameWidth:
        case PM_ToolBarHandleExtent:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

}

void TForm1::createCommands(QWidget *content)
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    for (const Menu &menu : menus()) {
        QMenu *popup = MainMenu1->addMenu(QString::fromUtf8(menu.caption));
        popup->setObjectName(QLatin1String(menu.name));
        for (const MenuItem &item : menu.items) {
            // Tests the caption's first character: the terminating zero of an empty string gives a
            // separator.
            QAction *command = *item.caption ? popup->addAction(QString::fromUtf8(item.caption)) : popup->addSeparator();
            command->setObjectName(QLatin1String(item.name));
            if (!item.handler)
                continue;
            command->setShortcut(item.shortcut);
            command->setShortcutContext(Qt::WindowShortcut);
            // The event filter looks up pressed keys in this set to refuse the focused control's
            // claim, so a shortcut missing here could be swallowed by an edit.
            if (!item.shortcut.isEmpty())
                MenuShortcuts.insert(item.shortcut);
            bindHandler(command, &QAction::triggered, item.handler);
        }
    }

    // The line fills y = 0 to 1 and the toolbar follows at y = 2; ending at 27, it stays clear of
    // the panes, which start at 32.
    auto *etch = new QFrame(content);
    etch->setFrameShape(QFrame::HLine);
    etch->setFrameShadow(QFrame::Sunken);
    etch->setGeometry(0, 0, 871, 2);

    ToolBar1 = new QToolBar(content);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // A proxy style takes ownership of its base, so it gets a fresh instance of the same style,
    // not the one the application is using. setStyle() takes no ownership, hence the parent.
    auto *style = new ToolBarStyle(QStyleFactory::create(this->style()->name()));
    style->setParent(ToolBar1);
    ToolBar1->setStyle(style);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setGeometry(0, 2, 871, 25);
    ToolBar1->setFocusPolicy(Qt::NoFocus);
    ToolBar1->setAccessibleName(QStringLiteral("ツールバー"));
    ToolBar1->setAccessibleDescription(QStringLiteral("よく使うコマンドのボタン"));
    for (const ToolButton &button : toolButtons()) {
        if (!button.handler) {
            // Qt's own separator takes the application style's width; ours is 8 pixels.
            auto *separator = new QFrame(ToolBar1);
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            separator->setFixedSize(8, 25);
            ToolBar1->addWidget(separator);
            continue;
        }
        QAction *command = ToolBar1->addAction(glyph(button.glyph), QString());
        // Action and button share the name, so action() and toolButton() both find it; the "Btn"
        // ending keeps it apart from the menu item's.
        command->setObjectName(QLatin1String(button.name));
        command->setToolTip(QString::fromUtf8(button.hint));
        bindHandler(command, &QAction::triggered, button.handler);
        // The toolbar creates a QToolButton for a plain action within addAction(), so it can be
        // fetched at once.
        auto *widget = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(command));
        widget->setObjectName(QLatin1String(button.name));
        widget->setFixedSize(25, 25);
        // Toolbar buttons are flat until pointed at by default; this keeps their frames drawn.
        widget->setAutoRaise(false);
        // A click leaves the focus in the pane, which shows its selection only while focused.
        widget->setFocusPolicy(Qt::NoFocus);
        // A button that shows only its glyph is named by its hint.
        widget->setAccessibleName(command->toolTip());
        widget->setAccessibleDescription(QStringLiteral("ツールバーのボタン：%1").arg(command->toolTip()));
    }
    // Qt's own button for the buttons that do not fit, shown only then.
    if (auto *more = ToolBar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("ほかのボタン"));
        more->setAccessibleDescription(QStringLiteral("ツールバーに入りきらないボタンを表示します"));
    }
}

// Searches all descendants of the window, so it reaches actions owned by the menus and by the
// toolbar; null when no name matches.
QAction *TForm1::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QToolButton *TForm1::toolButton(const QString &name) const
{
    return ToolBar1->findChild<QToolButton *>(name);
}
