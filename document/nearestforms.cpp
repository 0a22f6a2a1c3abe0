/*
 * Finds the characters of a text that a letter file cannot hold and works out what to write in
 * their place. A fixed table is asked first; a character it lacks is decomposed and loses its
 * accents. Both scans of a text share one walker that joins surrogate pairs, so they report whole
 * characters while positions and lengths count UTF-16 code units.
 */
#include "document/nearestforms.h"

#include "document/letterfile.h"

#include <QHash>
#include <QSet>

namespace NearestForms {

const QList<std::pair<char32_t, QString>> &table()
{
    static const QList<std::pair<char32_t, QString>> forms = {
        // Spaces and invisible marks.
        {0x00A0, QStringLiteral(" ")}, {0x2002, QStringLiteral(" ")}, {0x2003, QStringLiteral(" ")},
        {0x2004, QStringLiteral(" ")}, {0x2005, QStringLiteral(" ")}, {0x2006, QStringLiteral(" ")},
        {0x2007, QStringLiteral(" ")}, {0x2008, QStringLiteral(" ")}, {0x2009, QStringLiteral(" ")},
        {0x200A, QStringLiteral(" ")}, {0x202F, QStringLiteral(" ")}, {0x205F, QStringLiteral(" ")},
        {0x00AD, QString()}, {0x200B, QString()}, {0x200C, QString()}, {0x200D, QString()},
        {0x2060, QString()}, {0xFEFF, QString()},
        // Dashes, bullets, quotation marks.
        {0x2011, QStringLiteral("-")}, {0x2012, QStringLiteral("-")}, {0x2013, QStringLiteral("-")},
        {0x2043, QStringLiteral("-")}, {0x2022, QStringLiteral("\u30FB")}, {0x2023, QStringLiteral("\u30FB")},
        {0x2219, QStringLiteral("\u30FB")}, {0x00B7, QStringLiteral("\u30FB")},
        {0x201A, QStringLiteral(",")}, {0x201B, QStringLiteral("'")}, {0x201E, QStringLiteral("\"")},
        {0x201F, QStringLiteral("\"")}, {0x2039, QStringLiteral("<")}, {0x203A, QStringLiteral(">")},
        {0x00AB, QStringLiteral("<<")}, {0x00BB, QStringLiteral(">>")}, {0x2044, QStringLiteral("/")},
        {0x00A6, QStringLiteral("|")}, {0x00A1, QStringLiteral("!")}, {0x00BF, QStringLiteral("?")},
        {0x02C6, QStringLiteral("^")}, {0x02DC, QStringLiteral("~")},
        // Signs.
        {0x20AC, QStringLiteral("EUR")}, {0x00A9, QStringLiteral("(C)")}, {0x00AE, QStringLiteral("(R)")},
        {0x2122, QStringLiteral("(TM)")}, {0x00BD, QStringLiteral("1/2")}, {0x00BC, QStringLiteral("1/4")},
        {0x00BE, QStringLiteral("3/4")}, {0x00B9, QStringLiteral("1")}, {0x00B2, QStringLiteral("2")},
        {0x00B3, QStringLiteral("3")}, {0x00AA, QStringLiteral("a")}, {0x00BA, QStringLiteral("o")},
        // Letters that carry no separable accent.
        {0x00DF, QStringLiteral("ss")}, {0x1E9E, QStringLiteral("SS")}, {0x00E6, QStringLiteral("ae")},
        {0x00C6, QStringLiteral("AE")}, {0x0153, QStringLiteral("oe")}, {0x0152, QStringLiteral("OE")},
        {0x00F8, QStringLiteral("o")}, {0x00D8, QStringLiteral("O")}, {0x0111, QStringLiteral("d")},
        {0x0110, QStringLiteral("D")}, {0x00F0, QStringLiteral("d")}, {0x00D0, QStringLiteral("D")},
        {0x00FE, QStringLiteral("th")}, {0x00DE, QStringLiteral("Th")}, {0x0142, QStringLiteral("l")},
        {0x0141, QStringLiteral("L")}, {0x0131, QStringLiteral("i")}, {0xFB00, QStringLiteral("ff")},
        {0xFB01, QStringLiteral("fi")}, {0xFB02, QStringLiteral("fl")},
    };
    return forms;
}

namespace {

bool canSave(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (!LetterFile::canSave(c))
            return false;
    }
    return true;
}

}

QString nearestForm(char32_t character)
{
    // Built once, at the first call. Were a character listed twice in the table, the later form
    // would replace the earlier one.
    static const QHash<char32_t, QString> forms = [] {
        QHash<char32_t, QString> hash;
        for (const auto &[from, to] : table())
            hash.insert(from, to);
        return hash;
    }();
    // The table's forms are returned without a canSave test, so a new entry must itself hold
    // nothing but savable characters. An empty form counts as found.
    if (const auto found = forms.constFind(character); found != forms.cend())
        return *found;
    // A lone U+0301 would be stripped by the loop below and come out as "?"; this drops it first.
    if (QChar::category(character) == QChar::Mark_NonSpacing)
        return QString();
    QString letter;
    // Canonical decomposition splits ế into e, U+0302 and U+0301, and the two marks are left out.
    // It leaves ligatures such as ﬁ whole, so those need their place in the table.
    for (const char32_t c : QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_D).toUcs4()) {
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            letter += QString::fromUcs4(&c, 1);
    }
    return !letter.isEmpty() && canSave(letter) ? letter : QStringLiteral("?");
}

namespace {

// Calls `visit(at, length, character)` for every character of the text that a letter file cannot
// hold, a surrogate pair being one character, a lone surrogate one too.
template<typename Visit>
void forEachUnsavable(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 || LetterFile::canSave(unit))
            continue;
        // U+1F600 is D83D DE00: it is visited once with length 2, and the extra step keeps its low
        // half from being visited again as a lone surrogate.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            visit(i, 2, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            visit(i, 1, char32_t(unit));
        }
    }
}

}

Found unsavable(QStringView text, qsizetype limit)
{
    Found found;
    QSet<char32_t> seen;
    qsizetype line = 1;
    qsizetype counted = 0; // the line breaks before `counted` are in `line`
    forEachUnsavable(text, [&](qsizetype at, qsizetype, char32_t character) {
        if (seen.contains(character))
            return;
        seen.insert(character);
        line += text.sliced(counted, at - counted).count(u'\n');
        counted = at;
        // The limit shortens the list alone; `seen` goes on growing, so `distinct` covers the
        // whole text.
        if (found.first.size() < limit)
            found.first.append({character, line});
    });
    found.distinct = seen.size();
    return found;
}

QList<Replacement> replacements(QStringView text)
{
    QList<Replacement> runs;
    forEachUnsavable(text, [&](qsizetype at, qsizetype length, char32_t character) {
        // A character that starts where the last run ends joins it: "½©" becomes one run of length
        // 2 with "1/2(C)". Positions refer to the unchanged text, so replacing from the front
        // would shift the later ones.
        if (!runs.isEmpty() && runs.constLast().at + runs.constLast().length == at) {
            runs.last().length += length;
            runs.last().by += nearestForm(character);
        } else {
            runs.append({at, length, nearestForm(character)});
        }
    });
    return runs;
}

}
