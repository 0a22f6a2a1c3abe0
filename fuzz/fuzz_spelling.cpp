// The words the spelling check marks are pieces of the line where it says they are: in order,
// never overlapping, never empty, never holding a blank or half of a surrogate pair, and each one
// a word the dictionary was asked about and rejected. Words never reach across a blank, so a line
// checks as its two halves do when a blank stands between them. Any UTF-16, lone surrogates
// included.
#include "fuzzinput.h"

#include "document/spelling.h"

#include <QHash>

namespace {

// ASCII stands for itself, so that seeds read as text; other bytes pick characters the splitter
// treats apart, or take the next two bytes as any UTF-16 code unit.
QString lineFrom(FuzzInput &input, std::size_t size)
{
    static const char16_t special[] = {0x2019, 0x2010, 0x3000, 0x00A0, 0x2028, 0x0301, 0x00E9, 0x00DF, 0x3042,
                                       0x65E5, 0xFF21, 0x0660, 0x00B2, 0xD835, 0xDC00, 0x1E9E};
    QString line;
    for (std::size_t i = 0; i < size && !input.atEnd(); ++i) {
        const std::uint8_t b = input.byte();
        if (b < 0x80)
            line += QChar(char16_t(b));
        else if (b < 0xC0)
            line += QChar(special[b % (sizeof special / sizeof special[0])]);
        else
            line += QChar(char16_t(input.byte() | input.byte() << 8));
    }
    return line;
}

struct Check {
    std::uint8_t salt;
    QHash<QString, bool> asked;

    QList<WordRange> operator()(const QString &line)
    {
        return misspelledWords(line, [this](const QString &word) {
            FUZZ_CHECK(!word.isEmpty());
            for (const QChar c : word)
                FUZZ_CHECK(!c.isSpace());
            unsigned sum = salt;
            for (const QChar c : word)
                sum += c.unicode();
            // The dictionary knows some words and not others, the same each time it is asked.
            const bool known = salt != 0 && sum % 3 == 0;
            asked.insert(word, known);
            return known;
        });
    }

    bool rejected(const QString &word) const { return asked.contains(word) && !asked.value(word); }
};

QString plain(QStringView word)
{
    QString text = word.toString();
    for (QChar &c : text) {
        if (c == u'\u2019')
            c = u'\'';
        else if (c == u'\u2010')
            c = u'-';
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte picks the words the dictionary knows, the second how long the first half is.
    FuzzInput input(data, size);
    Check check{input.byte(), {}};
    const std::size_t split = input.byte();
    const QString first = lineFrom(input, split);
    const QString second = lineFrom(input, size);
    const QString line = first + QLatin1Char(' ') + second;

    const QList<WordRange> words = check(line);
    int end = 0;
    for (const WordRange &word : words) {
        FUZZ_CHECK(word.start >= end && word.length > 0 && word.start + word.length <= line.size());
        end = word.start + word.length;
        FUZZ_CHECK(!(line[word.start].isLowSurrogate() && word.start > 0 && line[word.start - 1].isHighSurrogate()));
        FUZZ_CHECK(!(line[end - 1].isHighSurrogate() && end < line.size() && line[end].isLowSurrogate()));
        const QStringView text = QStringView(line).mid(word.start, word.length);
        for (const QChar c : text)
            FUZZ_CHECK(!c.isSpace());
        const QString asked = plain(text);
        FUZZ_CHECK(check.rejected(asked));
        if (asked.size() > 2 && asked.endsWith(QLatin1String("'s")))
            FUZZ_CHECK(check.rejected(asked.chopped(2)));
    }

    QList<WordRange> halves = check(first);
    for (WordRange word : check(second)) {
        word.start += int(first.size()) + 1;
        halves << word;
    }
    FUZZ_CHECK(halves == words);
    return 0;
}
