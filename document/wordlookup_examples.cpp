// 例文: lines of the shipped templates and phrases whose Japanese holds the word at the pointer.
#include "document/phrasebook.h"
#include "document/wordlookup.h"

#include "datafiles/linepairs.h"
#include "platform/memocapacity.h"

#include <QDirIterator>

#include <exception>

namespace {

// Decides which morphemes become search keys in PhraseBook::read and which head word examplesFor
// may ask for, so particles and auxiliaries do not match lines on their own. A prefix passes here;
// examplesFor leaves it out by a test of its own.
bool isContentWord(const Morphology::Morpheme &word)
{
    for (const char16_t *kind : {u"名詞", u"動詞", u"形容詞", u"副詞", u"接頭詞", u"感動詞"}) {
        if (word.partOfSpeech == QStringView(kind))
            return true;
    }
    return false;
}

// A phrase's heading is "situation：Japanese (English gist)"; the Japanese is the middle.
QString headingJapanese(QString heading)
{
    // Cuts at the first full-width colon, then at the last " (" if the text ends in ")": "お礼：ありがとう
    // (Thanks)" becomes "ありがとう (Thanks)", then "ありがとう". An earlier parenthesis within the Japanese
    // stays.
    const qsizetype colon = heading.indexOf(u'：');
    if (colon >= 0)
        heading = heading.mid(colon + 1);
    const qsizetype gist = heading.lastIndexOf(QLatin1String(" ("));
    if (gist > 0 && heading.endsWith(u')'))
        heading.truncate(gist);
    return heading.trimmed();
}

bool hasJapanese(const QString &text)
{
    // One character from the start of the hiragana block upwards is enough. ASCII and marks such
    // as 、 lie below it, so a line of only those does not count.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3040; });
}

}

PhraseBook PhraseBook::read(const QStringList &folders, const Morphology *morphology)
{
    // Without a morphology the lines get no keys or readings, and m_segmented makes linesHolding
    // search their text instead.
    PhraseBook book;
    book.m_segmented = morphology != nullptr;
    // The phrases first: each is a line written to be taken as it is.
    for (const auto &[pattern, pairs, japaneseFirst] :
         {std::tuple{QStringLiteral("*.edic"), 50, true}, std::tuple{QStringLiteral("*.etemp"), 20, false}}) {
        for (const QString &folder : folders) {
            QStringList files;
            QDirIterator found(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
            while (found.hasNext())
                files << found.next();
            // The directory iterator promises no order. Sorting makes it repeatable which of two
            // lines with the same English is kept, and which lines linesHolding reaches first.
            files.sort();
            for (const QString &path : std::as_const(files)) {
                QByteArrayList lines;
                try {
                    lines = LinePairs::readLines(path, 2 * pairs, Memo::Capacity);
                } catch (const std::exception &) {
                    // A file that cannot be read is passed over whole, and the others are still
                    // read.
                    continue;
                }
                // A last line without a partner is dropped: five lines give the pairs 0-1 and 2-3.
                for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
                    Line line;
                    line.english = LinePairs::text(lines[japaneseFirst ? i + 1 : i]).trimmed();
                    line.japanese = LinePairs::text(lines[japaneseFirst ? i : i + 1]).trimmed();
                    if (japaneseFirst)
                        line.japanese = headingJapanese(line.japanese);
                    // A template's placeholder, "[Your Address]", is no example of anything.
                    const bool placeholder = line.english.startsWith(u'[') && line.english.endsWith(u']');
                    // The first line with a given English text wins. As the phrases of all folders
                    // are read before the templates, a phrase keeps its place over a template with
                    // the same English.
                    if (line.english.isEmpty() || placeholder || !hasJapanese(line.japanese)
                        || std::any_of(book.m_lines.begin(), book.m_lines.end(),
                                       [&](const Line &other) { return other.english == line.english; }))
                        continue;
                    if (morphology) {
                        for (const Morphology::Morpheme &word : morphology->parse(line.japanese)) {
                            if (!isContentWord(word))
                                continue;
                            line.keys << word.base;
                            // The first written character before the reading keeps apart words
                            // that sound alike but are written differently. examplesFor builds its
                            // reading key the same way, so the two must change together.
                            line.readings << word.surface.left(1) + word.reading;
                            // お送り, ご連絡: the honorific noun holds the verb's stem or the noun.
                            if (word.surface.size() > 2 && QStringLiteral("おご御").contains(word.surface[0]))
                                line.keys << word.surface.mid(1);
                        }
                    }
                    book.m_lines << line;
                }
            }
        }
    }
    return book;
}

QList<const PhraseBook::Line *> PhraseBook::linesHolding(const QList<std::pair<QString, QString>> &keys, int most) const
{
    // The pointers lead into m_lines, so they hold only while the book lives unchanged. Lines come
    // in the book's order, whichever key matched.
    QList<const Line *> found;
    for (const Line &line : m_lines) {
        if (found.size() >= most)
            break;
        const bool holds = std::any_of(keys.begin(), keys.end(), [&](const std::pair<QString, QString> &key) {
            const auto &[word, reading] = key;
            // Every string contains the empty one, so an empty word would match each line.
            if (word.isEmpty())
                return false;
            if (!m_segmented)
                return line.japanese.contains(word);
            // Three characters or more may also match as plain text, which finds a compound the
            // segmentation split into several keys. Shorter words would turn up inside unrelated
            // ones.
            return line.keys.contains(word) || (!reading.isEmpty() && line.readings.contains(reading))
                || (word.size() > 2 && line.japanese.contains(word));
        });
        if (holds)
            found << &line;
    }
    return found;
}

QList<Example> examplesFor(const LookupDictionaries &dictionaries, const QString &text, int at)
{
    QList<Example> examples;
    if (!dictionaries.phraseBook)
        return examples;
    QList<std::pair<QString, QString>> keys;  // each a dictionary form and its reading key
    if (dictionaries.morphology) {
        const QList<Morphology::Morpheme> words = dictionaries.morphology->parse(text);
        // Holds at most two lookups; when there are two, the compound is the first and the word
        // itself the last.
        const QList<JapaneseLookup> found = dictionaries.edict
            ? lookUpJapaneseIn(*dictionaries.edict, words, text, at) : QList<JapaneseLookup>();
        // The compound as written, then the word at the pointer by its dictionary form.
        if (found.size() > 1)
            keys.append({text.mid(found[0].start, found[0].length), QString()});
        if (!found.isEmpty())
            keys.append({found.last().word, QString()});
        const int headStart = found.isEmpty() ? -1 : found.last().start;
        for (const Morphology::Morpheme &word : words) {
            // The start of the word found names the head even when the pointer is on its ending:
            // on ます of 送ります the head is still 送り. With nothing found, the morpheme under the
            // pointer is taken.
            const bool isHead = found.isEmpty() ? word.start <= at && at < word.start + word.length
                                                : word.start == headStart;
            if (isHead && isContentWord(word) && word.partOfSpeech != QStringLiteral("接頭詞")) {
                keys.append({word.base, word.surface.left(1) + word.reading});
                // 送り of 送ります is also the stem of お送り, which the segmentation takes as a noun.
                if (word.partOfSpeech == QStringLiteral("動詞"))
                    keys.append({word.surface, QString()});
                break;
            }
        }
    } else if (dictionaries.edict) {
        // With no morphemes there is no reading either, so the only key is the span as written.
        // Length 0 means no word was found.
        const JapaneseLookup lookup = lookUpJapaneseAt(*dictionaries.edict, text, at);
        if (lookup.length > 0)
            keys.append({text.mid(lookup.start, lookup.length), QString()});
    }
    for (const PhraseBook::Line *line : dictionaries.phraseBook->linesHolding(keys, WordLookup::MostExamples))
        examples.append({line->english, line->japanese});
    return examples;
}
