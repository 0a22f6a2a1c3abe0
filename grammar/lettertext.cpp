/*
 * Cuts a line of a letter into tokens, then groups the tokens into sentences or tests them for a
 * heading. One left-to-right scan settles which full stops belong to an address, an abbreviation
 * or a number, so a stop left as its own token can be read as a sentence end. The scan and the
 * sentence step share the abbreviation sets: the first uses them to keep the stop in the word, the
 * second to ask whether such a word may still end a sentence. Token offsets point into the line,
 * sentence bounds into the token list.
 */
#include "grammar/lettertext.h"

#include <QSet>

namespace LetterText {

namespace {

// Abbreviations whose full stop is part of the word. Titles and the in-sentence ones never end a
// sentence; the others may, before a capitalised word.
const QSet<QString> &titles()
{
    // Entries are lower case and include the full stop, because tokenize() looks up the lowered
    // word together with its stop.
    static const QSet<QString> set{"mr.", "mrs.", "ms.", "dr.", "st.", "no.", "nos.", "prof.", "mt.", "jr.", "sr.",
                                   "vs.", "approx.", "dept.", "tel.", "ext.", "vol.", "fig.", "p.", "pp.", "ref.",
                                   "encl.", "enc.", "attn.", "e.g.", "i.e.", "cf.", "ca.", "viz.", "messrs.", "rev.",
                                   "gen.", "capt.", "sgt.", "hon.", "esq.", "jan.", "feb.", "mar.", "apr.", "jun.",
                                   "jul.", "aug.", "sep.", "sept.", "oct.", "nov.", "dec.", "mon.", "tue.", "wed.",
                                   "thu.", "fri.", "sat.", "sun.", "ave.", "rd.", "bldg.", "fl.", "apt.", "est."};
    return set;
}
const QSet<QString> &enders()
{
    // A run such as "U.N." becomes an abbreviation by its shape, without being listed. It can end
    // a sentence in mid-line only if it stands here.
    static const QSet<QString> set{"etc.", "ltd.", "co.", "inc.", "corp.", "plc.", "a.m.", "p.m.", "u.s.", "u.k.",
                                   "p.s.", "b.a.", "m.a.", "ph.d.", "jp."};
    return set;
}

// Marks count so that a letter followed by a combining accent stays in one word. Kanji and kana
// are letters too, so a Japanese run becomes a Word that is neither capital nor lowerInitial.
bool isWordChar(QChar c)
{
    return c.isLetter() || c.isMark();
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

// Gives one spelling for lookups. Lowering can change the length of some text, so offsets must
// come from the original.
QString lowered(QStringView text)
{
    QString lower = text.toString().toLower();
    lower.replace(u'\u2019', u'\'');
    return lower;
}

// The end of an e-mail address, a web address or a domain or file name starting at `i`, or -1.
int addressEnd(QStringView line, int i)
{
    const int n = int(line.size());
    int j = i;
    while (j < n && !line[j].isSpace() && line[j] != u'(' && line[j] != u')' && line[j] != u'<' && line[j] != u'>'
           && line[j] != u'"' && line[j] != u',' && line[j] != u';')
        ++j;
    QStringView run = line.mid(i, j - i);
    // Trailing punctuation is the sentence's, not the address's.
    while (!run.isEmpty() && (run.back() == u'.' || run.back() == u'!' || run.back() == u'?' || run.back() == u':'))
        run.chop(1);
    if (run.isEmpty())
        return -1;
    const bool web = run.startsWith(u"http://", Qt::CaseInsensitive) || run.startsWith(u"https://", Qt::CaseInsensitive)
        || run.startsWith(u"www.", Qt::CaseInsensitive);
    // The @ needs text on both sides once the trailing stops are gone, so "a@." is no address.
    const qsizetype at = run.indexOf(u'@');
    if (web || (at > 0 && at + 1 < run.size()))
        return i + int(run.size());
    // example.co.jp, report.pdf: letters, a full stop and a lower-case letter with no space between.
    for (qsizetype k = 1; k + 1 < run.size(); ++k) {
        // Asking for a lower-case letter after the stop keeps "end.Then", where a space was left
        // out, as two words with a sentence end between them. "end.then" counts as a name.
        if (run[k] == u'.' && run[k - 1].isLetterOrNumber() && run[k + 1].isLower()) {
            // An abbreviation such as e.g. or a.m. is not a name.
            bool dotted = true;
            // Stops at the odd indexes mean single letters between them. "e.g." arrives here as
            // "e.g" with a stop at index 1, so it is left to the word branch of tokenize().
            // "report.pdf" has "e" at index 1, so the result is i + 10.
            for (qsizetype m = 1; m < run.size(); m += 2)
                dotted = dotted && run[m] == u'.';
            if (dotted)
                return -1;
            return i + int(run.size());
        }
    }
    return -1;
}

}

// Tries the special cases first and moves `i` past whatever was taken, so tokens come out in order
// and do not overlap. Placeholders and addresses must be tried before words and numbers, which
// would cut them at their punctuation.
QList<LetterToken> tokenize(QStringView line)
{
    QList<LetterToken> tokens;
    const int n = int(line.size());
    int i = 0;
    // Starts true so that the line's first token counts as having space before it. add() clears it
    // after use and white space sets it again.
    bool space = true;
    auto add = [&](LetterToken::Kind kind, int start, int end) {
        LetterToken token;
        token.kind = kind;
        token.start = start;
        token.end = end;
        token.text = line.mid(start, end - start).toString();
        token.lower = lowered(token.text);
        token.spaceBefore = space;
        tokens.append(token);
        space = false;
    };
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        if (c == u'[') {
            int j = i + 1;
            // Without a closing bracket the rest of the line is protected, so nothing after a
            // half-typed placeholder is read as English.
            while (j < n && line[j] != u']')
                ++j;
            add(LetterToken::Protected, i, j < n ? j + 1 : n);
            i = j < n ? j + 1 : n;
            continue;
        }
        if (c.isLetterOrNumber()) {
            const int address = addressEnd(line, i);
            if (address > i) {
                add(LetterToken::Protected, i, address);
                i = address;
                continue;
            }
        }
        if (isWordChar(c)) {
            int j = i + 1;
            while (j < n) {
                if (isWordChar(line[j]) || line[j].isDigit()) {
                    ++j;
                } else if ((isApostrophe(line[j]) || line[j] == u'-') && j + 1 < n && isWordChar(line[j + 1])) {
                    // The mark joins because a letter follows it: "don't" and "well-known" are
                    // single words, while a closing quote stays outside. The step of two takes the
                    // mark and that letter.
                    j += 2;
                } else {
                    break;
                }
            }
            // A run of single letters with full stops (e.g., a.m., U.S.) or a known abbreviation.
            int k = j;
            while (k + 1 < n && line[k] == u'.' && isWordChar(line[k + 1]) && (k + 2 >= n || line[k + 2] == u'.'))
                k += 2;
            // For "U.S." at offset 0 the first letter ends at j = 1 and k steps to 3, the last
            // stop. 3 is odd, so offsets 0 to 4 become one Word. "U.S" without the last stop fails
            // the test and is cut at its full stop.
            if (k > j && k < n && line[k] == u'.' && (k - i) % 2 == 1) {
                add(LetterToken::Word, i, k + 1);
                tokens.last().abbreviation = true;
                i = k + 1;
                continue;
            }
            if (j < n && line[j] == u'.') {
                // "Mr." is found and takes its stop along. "office." is not, so its stop becomes a
                // token of its own and can end the sentence.
                const QString candidate = lowered(line.mid(i, j + 1 - i));
                if (titles().contains(candidate) || enders().contains(candidate)) {
                    add(LetterToken::Word, i, j + 1);
                    tokens.last().abbreviation = true;
                    i = j + 1;
                    continue;
                }
            }
            add(LetterToken::Word, i, j);
            i = j;
            continue;
        }
        const bool signedNumber = (c == u'+') && i + 1 < n && line[i + 1].isDigit();
        if (c.isDigit() || signedNumber) {
            int j = i + 1;
            while (j < n) {
                if (line[j].isDigit()) {
                    ++j;
                } else if ((line[j] == u'.' || line[j] == u',' || line[j] == u':' || line[j] == u'/' || line[j] == u'-')
                           && j + 1 < n && line[j + 1].isDigit()) {
                    // A separator belongs to the number because a digit follows: "10:30" and
                    // "1,000" stay whole, while the stop in "on the 10." is left for sentences().
                    j += 2;
                } else if (line[j] == u'-' && j + 1 < n && isWordChar(line[j + 1])) {
                    // 30-minute, 2-4-6 Nishi-Shinjuku's block numbers
                    j += 2;
                    while (j < n && (isWordChar(line[j]) || line[j] == u'-'))
                        ++j;
                } else if (isWordChar(line[j])) {
                    // 1st, 3rd, 10am
                    ++j;
                } else {
                    break;
                }
            }
            add(LetterToken::Number, i, j);
            i = j;
            continue;
        }
        // Must come before the single-character case, since sentences() looks for "..." as one
        // token.
        if (c == u'.' && i + 2 < n && line[i + 1] == u'.' && line[i + 2] == u'.') {
            add(LetterToken::Punct, i, i + 3);
            i += 3;
            continue;
        }
        // Whatever is left is taken one UTF-16 unit at a time, so the loop moves forward on any
        // input.
        add(LetterToken::Punct, i, i + 1);
        ++i;
    }
    return tokens;
}

// Closes a sentence at each end it finds and starts the next one there, so the sentences cover the
// token list without gaps. No tokens give an empty list.
QList<LetterSentence> sentences(const QList<LetterToken> &tokens)
{
    static const QSet<QString> lowerInNames{"of", "and", "the", "de", "van", "von", "da", "du", "le", "la", "for",
                                            "in", "on", "at", "to", "a", "an", "e-mail", "mail", "tel", "cc", "c", "o", "pm",
                                            "ext", "fax", "attn", "san", "ku", "shi", "cho"};
    QList<LetterSentence> list;
    const int n = int(tokens.size());
    int first = 0;
    auto close = [&](int last) {
        // The final close(n) meets an empty range when the line's last token already ended a
        // sentence.
        if (last <= first)
            return;
        // Running English has a lower-case word that is not part of a name ("of", "and"), or no
        // capital at all; an address, a date, a name or a company has neither.
        LetterSentence sentence{first, last, false};
        bool capitals = false, lowers = false;
        for (int k = first; k < last; ++k) {
            const LetterToken &token = tokens[k];
            if (token.kind != LetterToken::Word)
                continue;
            capitals = capitals || token.capital();
            lowers = lowers || token.lowerInitial();
            // One such word settles it: "We visited Kyoto" is prose through "visited". "Department
            // of English" has just "of", which is in the set, and stays false.
            if (token.lowerInitial() && !token.abbreviation && !lowerInNames.contains(token.lower)) {
                sentence.prose = true;
                break;
            }
        }
        // Catches text made of the listed words alone, such as "for the", where no capital hints
        // at a name.
        sentence.prose = sentence.prose || (lowers && !capitals);
        list.append(sentence);
        first = last;
    };
    for (int k = 0; k < n; ++k) {
        const LetterToken &token = tokens[k];
        bool ends = false;
        if (token.kind == LetterToken::Punct
            && (token.text == u"." || token.text == u"!" || token.text == u"?" || token.text == u"...")) {
            ends = true;
        } else if (token.abbreviation && enders().contains(token.lower)) {
            // "at 5 p.m. on Monday" runs on, "by 5 p.m. Please reply" ends here. When nothing
            // follows on the line, close(n) finishes the sentence instead.
            ends = k + 1 < n && tokens[k + 1].kind == LetterToken::Word && tokens[k + 1].capital();
        }
        if (!ends)
            continue;
        int last = k + 1;
        // Closing quotes and brackets, and further stops ("?!"), stay with the sentence.
        while (last < n && tokens[last].kind == LetterToken::Punct
               && QStringView(u".!?\"')\u201d\u2019").contains(tokens[last].text[0]))
            ++last;
        close(last);
        // The loop's ++k then lands on the first token of the next sentence.
        k = last - 1;
    }
    // Text without a final stop still becomes a sentence.
    close(n);
    return list;
}

// Reads at most four tokens, and a full stop standing alone uses up one of them. "Tel: 03" passes
// with its colon at index 1. "Dear Sir:" fails because nothing follows the colon.
bool isFieldLine(const QList<LetterToken> &tokens)
{
    // Up to three words of label, then the colon, then something.
    for (int k = 0; k < tokens.size() && k < 4; ++k) {
        const LetterToken &token = tokens[k];
        if (token.kind == LetterToken::Punct && token.text == u":")
            return k > 0 && k + 1 < tokens.size();
        if (token.kind != LetterToken::Word && !(token.kind == LetterToken::Punct && token.text == u"."))
            return false;
    }
    return false;
}

}
