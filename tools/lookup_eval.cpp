// What the lookups' menus would show, for judging them on word lists. Reads queries on standard
// input, one a line:
//   id<TAB>ja<TAB>translation line<TAB>pointer   (和英 and 例文)
//   id<TAB>en<TAB>letter line<TAB>pointer        (英和 and 類義語)
// the pointer a 0-based offset in Unicode code points, the character the mouse rests on, and
// prints one JSON object a line, the entries in the menus' order. It runs the menus' own code
// with the system's dictionaries; --fallback leaves out the word segmentation, the
// English-Japanese dictionary and the irregular forms, as on a machine without them.
//   build/bin/lookup_eval [--fallback] < queries.tsv
#include "document/wordlookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

// JSON written out in the order the fields are given, which QJsonObject would sort.
using Json = QByteArray;
using Fields = QList<QPair<const char *, Json>>;

Json string(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

Json object(const Fields &fields)
{
    QByteArrayList pairs;
    for (const auto &[key, value] : fields)
        pairs << string(QLatin1String(key)) + ": " + value;
    return "{" + pairs.join(", ") + "}";
}

Json array(const QByteArrayList &values)
{
    return "[" + values.join(", ") + "]";
}

Json strings(const QStringList &texts)
{
    QByteArrayList values;
    for (const QString &text : texts)
        values << string(text);
    return array(values);
}

// The UTF-16 offset of the code point at `at`.
int utf16Offset(const QString &text, int at)
{
    int units = 0;
    for (int points = 0; points < at && units < text.size(); ++points)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
}

Fields japanese(const LookupDictionaries &dictionaries, const QString &line, int at)
{
    QByteArrayList entries;
    for (const JapaneseLookup &lookup : lookUpJapanese(dictionaries, line, at)) {
        // Each entry with the renderings its word's submenu offers, each under the first entry
        // that has it.
        QList<JapaneseLookup::Rendering> offered = offeredRenderings(lookup);
        for (const JapaneseLookup::Entry &entry : lookup.entries) {
            QStringList renderings;
            for (const JapaneseLookup::Rendering &rendering : entry.renderings) {
                if (offered.removeOne(rendering))
                    renderings << rendering.english;
            }
            if (renderings.isEmpty())
                continue;
            entries << object({{"headword", string(entry.headword)},
                               {"reading", string(entry.reading)},
                               {"renderings", strings(renderings)}});
        }
    }
    QByteArrayList examples;
    for (const Example &example : offeredExamples(examplesFor(dictionaries, line, at)))
        examples << object({{"english", string(example.english)}, {"japanese", string(example.japanese)}});
    return {{"entries", array(entries)}, {"examples", array(examples)}};
}

Fields english(const LookupDictionaries &dictionaries, const QString &line, int at)
{
    const WordRange range = englishWordAt(line, at);
    if (range.length == 0)
        return {{"word", string(QString())}, {"entries", array({})}, {"synonyms", array({})}};
    const QString word = line.mid(range.start, range.length);
    QByteArrayList entries;
    const EnglishLookup found = lookUpEnglish(dictionaries, word, englishWordBefore(line, range.start));
    for (const EnglishLookup::Entry &entry : found.entries)
        entries << object({{"headword", string(entry.headword)},
                           {"reading", string(entry.reading)},
                           {"gloss", string(entry.gloss)}});
    QByteArrayList synonyms;
    for (const Synonyms &sense : offeredSynonyms(dictionaries, word))
        synonyms << object({{"sense", string(sense.sense)}, {"words", strings(sense.words)}});
    return {{"word", string(found.word)}, {"entries", array(entries)}, {"synonyms", array(synonyms)}};
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LookupDictionaries::Paths paths = LookupDictionaries::paths();
    if (app.arguments().contains(QStringLiteral("--fallback"))) {
        paths.morphology.clear();
        paths.englishIndex.clear();
        paths.englishData.clear();
        paths.wordForms.clear();
    }
    const LookupDictionaries::Shared dictionaries = LookupDictionaries::load(paths).result();

    QFile input;
    QFile output;
    if (!input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly))
        return 2;
    while (!input.atEnd()) {
        const QString line = QString::fromUtf8(input.readLine()).remove(u'\n').remove(u'\r');
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 4) {
            if (!line.trimmed().isEmpty())
                std::fprintf(stderr, "lookup_eval: not id, ja or en, line, pointer: %s\n", qPrintable(line));
            continue;
        }
        const int at = utf16Offset(fields[2], fields[3].toInt());
        Fields result{{"id", string(fields[0])}};
        result += fields[1] == QLatin1String("en") ? english(*dictionaries, fields[2], at)
                                                    : japanese(*dictionaries, fields[2], at);
        output.write(object(result) + '\n');
        output.flush();
    }
    return 0;
}
