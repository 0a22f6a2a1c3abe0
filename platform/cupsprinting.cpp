#include "platform/cupsprinting.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStringList>

namespace {

// Qt's CUPS engine keeps the job options as name, value pairs under this private key
// (QCUPSSupport's CupsOptions in Qt 6.4).
const auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Marks the program's second file printer in Qt's printer list, and the list whose choices reach
// Qt through keepFileNameAside().
const QVariant SecondFilePrinter = QStringLiteral("corvana-second-file-printer");
const char RelayProperty[] = "corvanaTellsQtOfFilePrinters";

QStringList withoutPageChoices(const QStringList &options)
{
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString &name = options.at(i);
        if (name == QLatin1String("page-ranges") || name == QLatin1String("page-set"))
            continue;
        kept << name << options.at(i + 1);
    }
    return kept;
}

}

namespace PrintServiceOptions {

void hidePageChoices(QPrintDialog &dialog)
{
    // The object names of Qt 6.4's print dialog form (qprintsettingsoutput.ui).
    for (const char *name : {"gbPrintRange", "pageSetCombo", "pageSetLabel", "reverse"}) {
        if (auto *widget = dialog.findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    }
}

void keepFileNameAside(QPrintDialog &dialog)
{
    // The object names of Qt 6.4's printer form (qprintwidget.ui).
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    auto *fileName = dialog.findChild<QWidget *>(QStringLiteral("filename"));
    if (!printers || !fileName)
        return;
    // Qt's handler of a new choice (QUnixPrintWidget's private slot) takes the last entry for its
    // file printer: it is told of either file printer as a choice of the last entry.
    QWidget *printWidget = nullptr;
    for (QWidget *up = printers->parentWidget(); up && up != &dialog; up = up->parentWidget()) {
        if (qstrcmp(up->metaObject()->className(), "QUnixPrintWidget") == 0)
            printWidget = up;
    }
    if (printWidget
        && QObject::disconnect(printers, SIGNAL(currentIndexChanged(int)), printWidget, SLOT(_q_printerChanged(int)))) {
        QObject::connect(printers, &QComboBox::currentIndexChanged, printWidget, [printers, printWidget](int index) {
            const int count = printers->count();
            const bool second = count >= 2 && printers->itemData(count - 1) == SecondFilePrinter;
            if (second && index == count - 2)
                index = count - 1;
            QMetaObject::invokeMethod(printWidget, "_q_printerChanged", Q_ARG(int, index));
        });
        printers->setProperty(RelayProperty, true);
    }
    // After Qt's own handler, which enables the box whenever the file printer is chosen.
    QObject::connect(printers, &QComboBox::currentIndexChanged, fileName, [fileName] { fileName->setEnabled(false); });
}

void nameFilePrinters(QPrintDialog &dialog, const QString &name, const QString &second)
{
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    if (printers && printers->count() > 0 && printers->itemData(printers->count() - 1) != SecondFilePrinter) {
        printers->setItemText(printers->count() - 1, name);
        // Only where Qt is told of it as of its own: otherwise Qt would take the first file
        // printer for a system printer of that name.
        if (printers->property(RelayProperty).toBool()) {
            const QSignalBlocker quiet(printers);
            printers->addItem(second, SecondFilePrinter);
        }
    }
    for (const char *widget : {"filename", "lOutput", "fileBrowser"}) {
        if (auto *part = dialog.findChild<QWidget *>(QLatin1String(widget))) {
            part->hide();
            part->setEnabled(false);
        }
    }
}

namespace {

QComboBox *printerList(const QPrintDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("printers"));
}

bool hasSecond(const QComboBox *printers)
{
    return printers && printers->count() >= 2 && printers->itemData(printers->count() - 1) == SecondFilePrinter;
}

}

void chooseFilePrinter(QPrintDialog &dialog, bool second)
{
    QComboBox *printers = printerList(dialog);
    if (!printers || printers->count() == 0)
        return;
    const int last = printers->count() - 1;
    printers->setCurrentIndex(hasSecond(printers) && !second ? last - 1 : last);
}

bool secondFilePrinterChosen(const QPrintDialog &dialog)
{
    const QComboBox *printers = printerList(dialog);
    return hasSecond(printers) && printers->currentIndex() == printers->count() - 1;
}

void withdrawSecondFilePrinter(QPrintDialog &dialog)
{
    QComboBox *printers = printerList(dialog);
    if (!hasSecond(printers))
        return;
    const QSignalBlocker quiet(printers);
    const int last = printers->count() - 1;
    if (printers->currentIndex() == last)
        printers->setCurrentIndex(last - 1);
    printers->removeItem(last);
}

void restoreSecondFilePrinter(QPrintDialog &dialog, const QString &second, bool chosen)
{
    QComboBox *printers = printerList(dialog);
    if (!printers || printers->count() == 0 || hasSecond(printers))
        return;
    const QSignalBlocker quiet(printers);
    printers->addItem(second, SecondFilePrinter);
    if (chosen)
        printers->setCurrentIndex(printers->count() - 1);
}

void copyWithoutPageChoices(const QPrinter &from, QPrinter &to)
{
    const QVariant options = from.printEngine()->property(CupsOptions);
    if (options.isValid())
        to.printEngine()->setProperty(CupsOptions, withoutPageChoices(options.toStringList()));
}

}
