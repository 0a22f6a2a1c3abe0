// What the dictionary lookups cost, against references run side by side:
// - loading: reading and indexing EDICT, against reading the same file alone, in interleaved rounds;
// - memory: what the index keeps, against the file's size, and the process's resident growth;
// - the word segmentation: the private memory it adds to the process;
// - lookups: the work of opening each context menu (the Japanese entries and the synonyms for an
//   English word; the English renderings and the example lines for the Japanese at a point) for
//   every word of the shipped templates, every point of their translations, and 1,000 headwords of
//   EDICT's common entries; against Hunspell checking the same English words, which the menu
//   already waits for.
// Times are processor time of this thread, which other programs on a busy machine disturb less.
//   build/bin/bench_lookup [rounds] [edict] [thesaurus.idx thesaurus.dat]
#include "document/spelling.h"
#include "document/wordlookup.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/hunspell.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + now.tv_nsec / 1e6;
}

// The process's memory of one kind from /proc/self/smaps_rollup, in MB: "Private_Dirty" is what
// only it holds and nothing on disk backs (with "Swap", what was moved out), "Private_Clean" pages
// of files that only it has mapped, which the kernel can drop and read again.
double rollupMb(const QByteArray &field)
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    double kb = 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            kb += line.simplified().split(' ').value(1).toDouble();
    }
    return kb / 1e3;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / 1e6;
}

struct Stats {
    double median;
    double p99;
    double max;
};

Stats statsOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return {values[n / 2], values[std::min(n - 1, n * 99 / 100)], values.last()};
}

// Each call timed on its own.
QList<double> timeEach(const QStringList &items, const std::function<void(const QString &)> &work)
{
    QList<double> times;
    for (const QString &item : items) {
        const double start = threadMs();
        work(item);
        times << threadMs() - start;
    }
    return times;
}

void printTimes(const char *what, qsizetype count, const QList<double> &times, const QList<double> &reference)
{
    const Stats s = statsOf(times);
    std::printf("%-44s %5lld  median %7.3f ms  p99 %7.3f ms  worst %7.3f ms", what, (long long)count, s.median, s.p99,
                s.max);
    if (!reference.isEmpty()) {
        const Stats r = statsOf(reference);
        std::printf("   (Hunspell median %.3f ms, ratio %.1f)", r.median, s.median / r.median);
    }
    std::printf("\n");
}

struct TemplateText {
    QStringList englishWords;
    QStringList japaneseLines;
};

TemplateText shippedTemplates()
{
    TemplateText text;
    // The templates are kept in a folder for each situation.
    QDirIterator found(AppDirs::templatesDir(), {QStringLiteral("*.etemp")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        QFile file(found.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = Cp932::decode(file.readAll()).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % 2) {
                text.japaneseLines << lines[i];
                continue;
            }
            for (const WordRange &word : misspelledWords(lines[i], [](const QString &) { return false; }))
                text.englishWords << lines[i].mid(word.start, word.length);
        }
    }
    return text;
}

QStringList commonHeadwords(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> common;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.endsWith("(P)/"))
            common << line.left(line.indexOf(' '));
    }
    QStringList words;
    const qsizetype step = std::max<qsizetype>(1, common.size() / count);
    for (qsizetype i = 0; i < common.size() && words.size() < count; i += step)
        words << QStringDecoder("EUC-JP").decode(common[i]);
    return words;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(2, args[1].toInt()) : 5;
    LookupDictionaries::Paths paths = LookupDictionaries::paths();
    if (args.size() > 2)
        paths.edict = args[2];
    if (args.size() > 4) {
        paths.thesaurusIndex = args[3];
        paths.thesaurusData = args[4];
    }
    if (!QFile::exists(paths.edict)) {
        std::fprintf(stderr, "no EDICT at %s: install Debian's edict\n", qPrintable(paths.edict));
        return 1;
    }

    // Loading, in interleaved rounds after a warm-up that brings the file into the page cache.
    QList<double> loads, reads;
    for (int round = 0; round <= rounds; ++round) {
        double start = threadMs();
        QFile file(paths.edict);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray bytes(file.size(), Qt::Uninitialized);
        file.read(bytes.data(), bytes.size());
        const double read = threadMs() - start;
        start = threadMs();
        const std::unique_ptr<Edict> edict = Edict::read(paths.edict);
        const double load = threadMs() - start;
        if (round > 0) {
            reads << read;
            loads << load;
        }
    }
    const Stats load = statsOf(loads), read = statsOf(reads);
    std::printf("EDICT %s, %d rounds\n", qPrintable(paths.edict), rounds);
    std::printf("load and index: median %.0f ms (worst %.0f); reading alone %.0f ms; ratio %.1f\n", load.median,
                load.max, read.median, load.median / read.median);

    const double before = residentMb();
    std::unique_ptr<Edict> edict = Edict::read(paths.edict);
    const double start = threadMs();
    std::unique_ptr<Thesaurus> thesaurus = Thesaurus::read(paths.thesaurusIndex, paths.thesaurusData);
    const double thesaurusMs = threadMs() - start;
    const double after = residentMb();
    std::printf("memory: index %.1f MB for a file of %.1f MB, ratio %.2f; resident growth %.1f MB with the "
                "thesaurus (read in %.0f ms)\n",
                edict->memoryUsed() / 1e6, edict->fileSize() / 1e6, double(edict->memoryUsed()) / edict->fileSize(),
                after - before, thesaurusMs);

    const double dirtyBefore = rollupMb("Private_Dirty") + rollupMb("Swap"), cleanBefore = rollupMb("Private_Clean");
    const double morphologyStart = threadMs();
    std::unique_ptr<Morphology> morphology = Morphology::open(paths.morphology);
    const double morphologyMs = threadMs() - morphologyStart;
    if (morphology) {
        for (const QString &line : shippedTemplates().japaneseLines)
            morphology->parse(line);
    }
    std::printf("word segmentation: %s, opened in %.0f ms; after segmenting the templates' translations, private "
                "memory %.1f MB, and %.1f MB of its dictionary's files mapped\n",
                morphology ? "MeCab" : "missing", morphologyMs,
                rollupMb("Private_Dirty") + rollupMb("Swap") - dirtyBefore, rollupMb("Private_Clean") - cleanBefore);
    morphology.reset();

    // Every dictionary as the menus have them.
    const LookupDictionaries::Shared all = LookupDictionaries::load(paths).result();
    SpellDictionaries hunspell(SpellDictionaries::folder());
    const TemplateText templates = shippedTemplates();
    if (templates.englishWords.isEmpty()) {
        std::fprintf(stderr, "no templates under %s\n", qPrintable(AppDirs::templatesDir()));
        return 1;
    }
    const QList<double> checks = timeEach(templates.englishWords, [&](const QString &word) { hunspell.accepts(word); });
    const QList<double> english = timeEach(templates.englishWords, [&](const QString &word) {
        lookUpEnglish(*all, word);
        synonymsFor(*all, word);
    });
    printTimes("English words of the templates (英和, 類義語)", english.size(), english, checks);

    QList<QPair<QString, int>> at;
    for (const QString &line : templates.japaneseLines) {
        for (int i = 0; i < line.size(); ++i)
            at.append({line, i});
    }
    QList<double> japanese;
    for (const auto &[line, i] : at) {
        const double t = threadMs();
        lookUpJapanese(*all, line, i);
        examplesFor(*all, line, i);
        japanese << threadMs() - t;
    }
    printTimes("every point of the translations (和英, 例文)", japanese.size(), japanese, {});

    const QStringList headwords = commonHeadwords(paths.edict, 1000);
    const QList<double> common = timeEach(headwords, [&](const QString &word) { lookUpJapanese(*all, word, 0); });
    printTimes("1,000 common EDICT headwords (和英)", common.size(), common, {});
    const QList<double> selected = timeEach(headwords, [&](const QString &word) { lookUpJapaneseWord(*edict, word); });
    printTimes("the same, as a selection (和英)", selected.size(), selected, {});
    return 0;
}
