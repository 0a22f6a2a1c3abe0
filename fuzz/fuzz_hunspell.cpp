// The spelling dictionaries over a folder whose en_US and en_GB dictionaries (a small .aff and a
// .dic) come from the input, beside a names list from the input: nothing crashes; suggestions
// come without repeats and never empty; a capitalised word that is accepted is accepted with an
// address ending too (Minato, Minato-ku); with no affix rules at all, every plain name in a
// well-formed names list is accepted. The input: the .aff's length (a byte), the .dic's (two bytes), then the
// .aff, the .dic and the names list.
#include "fuzzinput.h"

#include "platform/hunspell.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

QString folder()
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    return dir.path();
}

void write(const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder()).filePath(name));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// The words a dictionary file lists, without their flags; Hunspell's suggestions take time that
// grows fast with a word's length, so long ones are left out.
QStringList wordsOf(const QByteArray &dictionary)
{
    QStringList words;
    for (const QByteArray &line : dictionary.split('\n').mid(1, 12)) {
        const QString word = QString::fromUtf8(line.left(line.indexOf('/')));
        if (!word.isEmpty() && word.size() <= 16)
            words << word;
    }
    return words;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const qsizetype affSize = input.byte();
    const qsizetype dicSize = input.byte() | qsizetype(input.byte() & 0x0F) << 8;
    const bool british = input.byte() & 1;
    const QByteArray bytes = input.rest();
    const QByteArray aff = bytes.left(affSize);
    const QByteArray dic = bytes.mid(affSize, dicSize);
    const QByteArray names = bytes.mid(affSize + dicSize);
    QFile::remove(QDir(folder()).filePath(QStringLiteral("en_GB.aff")));
    QFile::remove(QDir(folder()).filePath(QStringLiteral("en_GB.dic")));
    write(QStringLiteral("en_US.aff"), aff);
    write(QStringLiteral("en_US.dic"), dic);
    if (british) {
        write(QStringLiteral("en_GB.aff"), aff);
        write(QStringLiteral("en_GB.dic"), dic);
    }
    write(QStringLiteral("names.dic"), names);

    SpellDictionaries dictionaries(folder(), QDir(folder()).filePath(QStringLiteral("names.dic")));
    const QStringList nameWords = wordsOf(names);
    const QStringList words = wordsOf(dic) + nameWords + QStringList{QStringLiteral("Minato-ku"), QStringLiteral("teh")};
    for (const QString &word : words) {
        const bool accepted = dictionaries.accepts(word);
        if (accepted && word[0].isUpper() && !word.contains(u'-'))
            FUZZ_CHECK(dictionaries.accepts(word + QStringLiteral("-ku")));
    }
    for (const QString &word : words.mid(0, 3)) {
        const QStringList suggestions = dictionaries.suggestions(word);
        FUZZ_CHECK(QSet<QString>(suggestions.cbegin(), suggestions.cend()).size() == suggestions.size());
        for (const QString &suggestion : suggestions)
            FUZZ_CHECK(!suggestion.isEmpty());
    }
    // A dictionary file starts with its count of words; Hunspell reads none of one without it.
    static const QRegularExpression count(QStringLiteral("^[1-9][0-9]{0,5}$"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z]{1,16}$"));
    const auto counted = [](const QByteArray &file) {
        return count.match(QString::fromLatin1(file.left(file.indexOf('\n')))).hasMatch();
    };
    if (aff.isEmpty() && counted(dic) && counted(names)) {
        for (const QString &name : nameWords) {
            if (plain.match(name).hasMatch())
                FUZZ_CHECK(dictionaries.accepts(name));
        }
    }
    return 0;
}
