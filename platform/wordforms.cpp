/*
 * Reads the irregular-form lists into two lookups, from a form to its bases and, per word class,
 * from a base to its forms, so that later queries touch no file. A list that cannot be opened is
 * skipped; read() gives null only when none of the four opens.
 */
#include "platform/wordforms.h"

#include <QDir>
#include <QFile>

QString WordForms::defaultFolder()
{
    return QStringLiteral("/usr/share/wordnet");
}

std::unique_ptr<WordForms> WordForms::read(const QString &folder)
{
    const char *const names[] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};
    std::unique_ptr<WordForms> forms(new WordForms);
    bool any = false;
    // The class number indexes both names and m_forms, so the file names must keep the order of
    // the enum.
    for (int wordClass = Noun; wordClass <= Adverb; ++wordClass) {
        QFile file(QDir(folder).filePath(QLatin1String(names[wordClass])));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        any = true;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() < 2 || words[0].isEmpty())
                continue;
            const QString form = QString::fromUtf8(words[0]).replace(u'_', u' ');
            for (qsizetype i = 1; i < words.size(); ++i) {
                const QString base = QString::fromUtf8(words[i]).replace(u'_', u' ');
                if (base.isEmpty() || base == form)
                    continue;
                // In verb.exc, "went go" adds go as a Verb base of went, and went to the Verb
                // forms of go.
                forms->m_bases[form].append({base, Class(wordClass)});
                forms->m_forms[wordClass][base].append(form);
            }
        }
    }
    if (!any)
        return nullptr;
    return forms;
}

QList<WordForms::Base> WordForms::basesOf(const QString &word) const
{
    return m_bases.value(word.toLower());
}

QStringList WordForms::formsOf(const QString &base, Class wordClass) const
{
    return m_forms[wordClass].value(base.toLower());
}
