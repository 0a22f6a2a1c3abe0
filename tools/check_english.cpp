// Runs the English checker over a list of sentences or letters, for judging it: reads lines
// "id<TAB>text" (UTF-8; "\n" in the text is a line break) and prints one JSON object a line for
// each mark, its offsets in code points of the text with each line break one character.
//
// Usage: check_english [--letter] [--rules DIR] [--no-dictionaries] < items.tsv

#include "grammar/englishchecker.h"
#include "platform/appdirs.h"
#include "platform/hunspell.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// Builds one checker from a rules directory and an optional dictionary test, then treats each
// input row on its own. A row's text is split into lines, the marks on them are gathered, and each
// mark is written as hand-built JSON. Marks carry a line number and UTF-16 offsets within that
// line, so main keeps the start of each line and uses codePoints to turn them into offsets in the
// whole text.
QString json(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Code points before UTF-16 offset `at` of `text`.
int codePoints(const QString &text, int at)
{
    // A surrogate pair counts once, at its high half: with "a", an emoji and "b", offset 3 gives
    // 2. An offset past the end counts the whole text.
    int count = 0;
    for (int i = 0; i < at && i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++count;
    }
    return count;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool letter = false;
    bool dictionaries = true;
    QString rules = AppDirs::dataDir() + QStringLiteral("/grammar");
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--letter") {
            letter = true;
        } else if (args[i] == u"--no-dictionaries") {
            dictionaries = false;
        } else if (args[i] == u"--rules" && i + 1 < args.size()) {
            // A final --rules with no directory after it fails the test above and ends in the
            // usage message.
            rules = args[++i];
        } else {
            std::fprintf(stderr, "usage: check_english [--letter] [--rules DIR] [--no-dictionaries] < items.tsv\n");
            return 2;
        }
    }
    // Declared outside the block because the lambda in known refers to it, so it has to live as
    // long as the checker may call that.
    std::unique_ptr<SpellDictionaries> spelling;
    EnglishChecker::KnownWord known;
    if (dictionaries) {
        spelling = std::make_unique<SpellDictionaries>(SpellDictionaries::folder());
        // With no dictionaries found, known stays an empty function, just as with
        // --no-dictionaries.
        if (!spelling->isEmpty())
            known = [&spelling](const QString &word) { return spelling->accepts(word); };
    }
    const auto checker = EnglishChecker::load(rules, known);

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    QFile outFile;
    if (!outFile.open(stdout, QIODevice::WriteOnly))
        return 1;
    QTextStream out(&outFile);
    out.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        QString row = QString::fromUtf8(in.readLine());
        while (row.endsWith(u'\n') || row.endsWith(u'\r'))
            row.chop(1);
        const qsizetype tab = row.indexOf(u'\t');
        if (tab < 0)
            continue;
        const QString id = row.left(tab);
        // Splits at a backslash followed by n, as typed in the row. Only the first tab ends the
        // id; later ones stay in the text.
        const QStringList lines = row.mid(tab + 1).split(QStringLiteral("\\n"));
        QList<int> lineStart;
        int at = 0;
        for (const QString &line : lines) {
            lineStart << at;
            // The 1 stands for the line break: lines "Hi" and "you" start at 0 and 3.
            at += codePoints(line, int(line.size())) + 1;
        }
        QList<GrammarMark> marks;
        for (int n = 0; n < lines.size(); ++n) {
            for (GrammarMark mark : checker->checkLine(lines[n])) {
                // checkLine is given a single line without its number, so the number is filled in
                // here.
                mark.line = n;
                marks << mark;
            }
        }
        if (letter)
            marks += checker->checkLetter(int(lines.size()), [&lines](int n) { return lines.value(n); });
        for (const GrammarMark &mark : std::as_const(marks)) {
            const QString &line = lines.value(mark.line);
            QStringList suggestions;
            for (const QString &s : mark.suggestions)
                suggestions << json(s);
            out << "{\"id\": " << json(id) << ", \"start\": " << lineStart.value(mark.line) + codePoints(line, mark.start)
                << ", \"end\": " << lineStart.value(mark.line) + codePoints(line, mark.end) << ", \"rule\": " << json(mark.rule)
                << ", \"class\": " << json(mark.ruleClass) << ", \"message\": " << json(mark.message)
                << ", \"suggestions\": [" << suggestions.join(QStringLiteral(", ")) << "]}\n";
        }
    }
    out.flush();
    return 0;
}
