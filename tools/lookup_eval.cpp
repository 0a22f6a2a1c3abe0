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
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

using Fields = QList<QPair<QString, QJsonValue>>;

// An object with its keys in the order given, which QJsonObject would sort.
QByteArray ordered(const Fields &fields)
{
    QByteArray json = "{";
    for (const auto &[key, value] : fields) {
        if (json.size() > 1)
            json += ", ";
        const QByteArray pair = QJsonDocument(QJsonArray{key, value}).toJson(QJsonDocument::Compact);
        // "[\"key\",value]" → "\"key\": value"
        const QByteArray inner = pair.mid(1, pair.size() - 2);
        const qsizetype comma = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).size() - 2;
        json += inner.left(comma) + ": " + inner.mid(comma + 1);
    }
    return json + "}";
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
    QJsonArray entries;
    for (const JapaneseLookup &lookup : lookUpJapanese(dictionaries, line, at)) {
        for (const JapaneseLookup::Entry &entry : lookup.entries) {
            QJsonArray renderings;
            for (const JapaneseLookup::Rendering &rendering : entry.renderings)
                renderings << rendering.english;
            entries << QJsonObject{{"headword", entry.headword}, {"reading", entry.reading}, {"renderings", renderings}};
        }
    }
    QJsonArray examples;
    for (const Example &example : examplesFor(dictionaries, line, at))
        examples << QJsonObject{{"english", example.english}, {"japanese", example.japanese}};
    return {{"entries", entries}, {"examples", examples}};
}

Fields english(const LookupDictionaries &dictionaries, const QString &line, int at)
{
    const WordRange range = englishWordAt(line, at);
    if (range.length == 0)
        return {{"word", ""}, {"entries", QJsonArray()}, {"synonyms", QJsonArray()}};
    const QString word = line.mid(range.start, range.length);
    QJsonArray entries;
    const EnglishLookup found = lookUpEnglish(dictionaries, word, englishWordBefore(line, range.start));
    for (const EnglishLookup::Entry &entry : found.entries)
        entries << QJsonObject{{"headword", entry.headword}, {"reading", entry.reading}, {"gloss", entry.gloss}};
    QJsonArray synonyms;
    for (const Synonyms &sense : synonymsFor(dictionaries, word)) {
        QJsonArray words;
        for (const QString &synonym : sense.words)
            words << withCaseOf(word, synonym);
        synonyms << QJsonObject{{"sense", sense.sense}, {"words", words}};
    }
    return {{"word", found.word}, {"entries", entries}, {"synonyms", synonyms}};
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
        Fields result{{"id", fields[0]}};
        result += fields[1] == QLatin1String("en") ? english(*dictionaries, fields[2], at)
                                                    : japanese(*dictionaries, fields[2], at);
        output.write(ordered(result) + '\n');
        output.flush();
    }
    return 0;
}
