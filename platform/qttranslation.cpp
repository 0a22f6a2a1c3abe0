#include "platform/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's Japanese texts call Redo "やり直す", the word the program's Edit menu has always used for
// Undo. The edits' own context menus keep the program's word for Undo and give Redo another, so
// that one word never means both.
class UndoRedoWords : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QWidgetTextControl") != 0 && qstrcmp(context, "QLineEdit") != 0)
            return QString();
        if (qstrcmp(sourceText, "&Undo") == 0)
            return QStringLiteral("やり直す(&U)");
        if (qstrcmp(sourceText, "&Redo") == 0)
            return QStringLiteral("再実行(&R)");
        return QString();
    }
};

}

void installQtTranslation()
{
    // Without the translation installed Qt falls back to its English texts; the program still runs.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new UndoRedoWords(QCoreApplication::instance()));
}
