#include "platform/hunspell.h"

#include "platform/appdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <hunspell.hxx>

#include <optional>

namespace {

QString &dictionaryFolder()
{
    static QString folder = QStringLiteral("/usr/share/hunspell");
    return folder;
}

// Hunspell reads past the end of its buffers on some text that is not in the encoding the .aff
// names (a TRY line in broken UTF-8 crashes its suggestions), so such a file is never given to it.
bool readsAs(const QString &path, const QByteArray &encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    (void)QString(decoder.decode(file.readAll()));
    return !decoder.hasError();
}

}

// Hunspell works in the encoding its .aff file names (SET); words go in and suggestions come out
// in it.
struct SpellDictionaries::Dictionary {
    std::unique_ptr<Hunspell> speller;
    QByteArray encoding;

    std::optional<std::string> encode(const QString &word) const
    {
        QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
        // encode() converts lazily, so storing into a QByteArray does the work; hasError() means
        // something only after it. Kana in an ISO-8859-1 dictionary, for example, gives nullopt.
        const QByteArray bytes = encoder.encode(word);
        if (encoder.hasError())
            return std::nullopt;
        return bytes.toStdString();
    }

    QString decode(const std::string &bytes) const
    {
        QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
};

QString SpellDictionaries::folder()
{
    return dictionaryFolder();
}

void SpellDictionaries::setFolder(const QString &folder)
{
    dictionaryFolder() = folder;
}

QString SpellDictionaries::namesDictionary()
{
    return AppDirs::dataDir() + QStringLiteral("/spelling/ja_names.dic");
}

QFuture<SpellDictionaries::Shared> SpellDictionaries::load(const QString &folder)
{
    static QHash<QString, QFuture<Shared>> started;
    const auto found = started.constFind(folder);
    if (found != started.cend())
        return *found;
    // The names' path is found here, as it asks the application object, which the reading thread
    // may outlive.
    const QFuture<Shared> future = QtConcurrent::run(
        [folder, names = namesDictionary()] { return std::make_shared<SpellDictionaries>(folder, names); });
    started.insert(folder, future);
    return future;
}

SpellDictionaries::SpellDictionaries(const QString &folder, const QString &names)
{
    const bool haveNames = QFileInfo(names).isFile();
    for (const char *language : {"en_US", "en_GB"}) {
        const QString base = folder + QLatin1Char('/') + QLatin1String(language);
        const QString aff = base + QStringLiteral(".aff");
        const QString dic = base + QStringLiteral(".dic");
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        auto dictionary = std::make_unique<Dictionary>();
        dictionary->speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                         QFile::encodeName(dic).constData());
        dictionary->encoding = dictionary->speller->get_dic_encoding();
        // A dictionary in an encoding we cannot convert to would reject every word.
        if (!QStringEncoder(dictionary->encoding.constData()).isValid())
            continue;
        if (!readsAs(aff, dictionary->encoding) || !readsAs(dic, dictionary->encoding))
            continue;
        if (haveNames && readsAs(names, dictionary->encoding))
            dictionary->speller->add_dic(QFile::encodeName(names).constData());
        m_dictionaries.push_back(std::move(dictionary));
    }
}

SpellDictionaries::~SpellDictionaries() = default;

bool SpellDictionaries::accepts(const QString &word)
{
    // With no dictionary loaded, every word passes rather than every word being marked wrong.
    if (m_dictionaries.empty())
        return true;
    for (const auto &dictionary : m_dictionaries) {
        const std::optional<std::string> bytes = dictionary->encode(word);
        if (bytes && dictionary->speller->spell(*bytes))
            return true;
    }
    // A Japanese address joins the kind of place to its name: Minato-ku, Sapporo-shi.
    static const QStringList addressEndings{QStringLiteral("ku"), QStringLiteral("shi"), QStringLiteral("cho"),
                                            QStringLiteral("machi"), QStringLiteral("gun"), QStringLiteral("ken")};
    // "Minato-ku" splits at 6: "ku" is a known ending, so "Minato" is checked in its turn. Each
    // round shortens the word, so the recursion ends, and a leading hyphen is refused.
    const qsizetype hyphen = word.lastIndexOf(u'-');
    return hyphen > 0 && word[0].isUpper() && addressEndings.contains(word.mid(hyphen + 1), Qt::CaseInsensitive)
        && accepts(word.left(hyphen));
}

QStringList SpellDictionaries::suggestions(const QString &word)
{
    std::vector<QStringList> lists;
    for (const auto &dictionary : m_dictionaries) {
        QStringList list;
        if (const std::optional<std::string> bytes = dictionary->encode(word)) {
            for (const std::string &suggestion : dictionary->speller->suggest(*bytes))
                list << dictionary->decode(suggestion);
        }
        // A word that cannot be encoded adds an empty list, which the merge passes over.
        lists.push_back(list);
    }
    QStringList merged;
    // Takes the best of each list, then the second best, dropping repeats: [a, b, c] and [b, d]
    // give a, b, d, c. The first rank that no list reaches ends the loop.
    for (qsizetype rank = 0;; ++rank) {
        bool more = false;
        for (const QStringList &list : lists) {
            if (rank >= list.size())
                continue;
            more = true;
            if (!merged.contains(list[rank]))
                merged << list[rank];
        }
        if (!more)
            break;
    }
    return merged;
}
