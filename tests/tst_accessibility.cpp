// What a screen reader is told of the main window's controls, read through Qt's accessibility
// interfaces as the bridge to the desktop reads them.

#include "app/form1.h"

#include "testutil.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Builds a fresh form in each test and compares what its widgets report with expected texts and
// roles. Accessibility is switched on once, before any test function runs, and stays on for the
// whole run. A table of rows drives the check of chosen controls by object name, one run per row.
// The other two tests walk the widgets they find, so a control added later is covered there
// without a new row.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsAreNamed_data();
    void controlsAreNamed();
    void toolbarButtonsAreNamedByTheirHints();
    void nothingFocusableIsNameless();
};

namespace {

// A widget with no interface gives an empty string, so the callers' checks for a non-empty text
// fail instead of following a null pointer.
QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

}

void TestAccessibility::initTestCase()
{
    // Qt normally turns this on when an assistive client connects, which a test run can't count
    // on.
    QAccessible::setActive(true);
}

void TestAccessibility::controlsAreNamed_data()
{
    // The column names and types must match the QFETCH lines of controlsAreNamed(); "object" is
    // the objectName that findChild() looks for.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("letter") << "Memo" << "レター" << QAccessible::EditableText;
    QTest::newRow("translation pane") << "MemoJap" << "和訳" << QAccessible::EditableText;
    QTest::newRow("phrase list") << "ListBoxEng" << "例文リスト" << QAccessible::List;
    QTest::newRow("phrase label") << "LabelJphrase" << "例文" << QAccessible::StaticText;
    QTest::newRow("template button") << "ButtonTempLoad" << "英文レターテンプレートの読み込み" << QAccessible::PushButton;
    QTest::newRow("dictionary button") << "ButtonLoadDic" << "辞書ファイルの読み込み" << QAccessible::PushButton;
    QTest::newRow("toolbar") << "ToolBar1" << "ツールバー" << QAccessible::ToolBar;
    QTest::newRow("status bar") << "StatusBar" << "ステータスバー" << QAccessible::StatusBar;
}

void TestAccessibility::controlsAreNamed()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    TForm1 form;
    form.show();
    auto *widget = form.findChild<QWidget *>(object);
    QVERIFY(widget);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    QCOMPARE(face->role(), role);
    QCOMPARE(face->text(QAccessible::Name), name);
    // The table holds no wording for descriptions, so it is enough that one exists.
    QVERIFY2(!face->text(QAccessible::Description).isEmpty(), qPrintable(object));
}

// Each glyph-only button is named by its hint, and says it is a toolbar button.
void TestAccessibility::toolbarButtonsAreNamedByTheirHints()
{
    TForm1 form;
    const QList<QToolButton *> buttons = form.ToolBar1->findChildren<QToolButton *>();
    // Counts the buttons compared, so that a toolbar with none fails rather than passing through
    // an empty loop.
    int named = 0;
    for (QToolButton *button : buttons) {
        // Stands before the skip below, so Qt's own button needs a name too.
        QVERIFY(!accessibleText(button, QAccessible::Name).isEmpty());
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue;  // Qt's own extension button, hidden while every button fits
        // An empty hint would satisfy the contains() check below, as every string contains the
        // empty one.
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(accessibleText(button, QAccessible::Name), button->toolTip());
        QVERIFY(accessibleText(button, QAccessible::Description).contains(button->toolTip()));
        ++named;
    }
    QVERIFY(named > 0);
    QCOMPARE(accessibleText(form.toolButton(QStringLiteral("TempOpenBtn")), QAccessible::Name),
             QStringLiteral("テンプレートファイルを開く"));
}

// Whatever can take the focus, or is a button, has a name and a description.
void TestAccessibility::nothingFocusableIsNameless()
{
    TForm1 form;
    form.show();
    const QList<QWidget *> widgets = form.centralWidget()->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const bool counts = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget);
        // isVisibleTo() leaves out widgets hidden inside the form, whatever the state of the
        // window itself.
        if (!counts || widget->objectName().isEmpty() || !widget->isVisibleTo(&form))
            continue;
        if (widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!accessibleText(widget, QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(!accessibleText(widget, QAccessible::Description).isEmpty(), qPrintable(widget->objectName()));
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
