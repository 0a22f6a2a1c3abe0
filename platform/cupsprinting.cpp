#include "platform/cupsprinting.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

namespace {

// Qt's CUPS engine keeps the job options as name, value pairs under this private key
// (QCUPSSupport's CupsOptions in Qt 6.4).
const auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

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
    // After Qt's own handler, which enables the box whenever the file printer is chosen.
    QObject::connect(printers, &QComboBox::currentIndexChanged, fileName, [fileName] { fileName->setEnabled(false); });
}

void nameFilePrinter(QPrintDialog &dialog, const QString &name)
{
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    if (printers && printers->count() > 0)
        printers->setItemText(printers->count() - 1, name);
    for (const char *widget : {"filename", "lOutput", "fileBrowser"}) {
        if (auto *part = dialog.findChild<QWidget *>(QLatin1String(widget))) {
            part->hide();
            part->setEnabled(false);
        }
    }
}

void chooseFilePrinter(QPrintDialog &dialog)
{
    if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers")); printers && printers->count() > 0)
        printers->setCurrentIndex(printers->count() - 1);
}

void copyWithoutPageChoices(const QPrinter &from, QPrinter &to)
{
    const QVariant options = from.printEngine()->property(CupsOptions);
    if (options.isValid())
        to.printEngine()->setProperty(CupsOptions, withoutPageChoices(options.toStringList()));
}

}
