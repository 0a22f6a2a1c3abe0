/*
 * Holds the English checker to exact results: the tokens and sentences of single lines, the marks
 * and first suggestions on wrong lines, silence on right ones, and the marks that need the whole
 * letter. initTestCase builds one checker from the rules folder and the spelling dictionaries, and
 * the slots that need it share it. The row-driven slots turn marks into short strings and compare
 * whole lists, so an extra or reordered mark fails just as an absent one does. The larger sets go
 * through judge and markedLines, which try suggestions on the text and collect right text that was
 * marked.
 */
#include "grammar/englishchecker.h"
#include "grammar/lettertext.h"
#include "platform/appdirs.h"
#include "platform/hunspell.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

// The English checker alone: the shipped rules from the build tree, with the system's Hunspell
// dictionaries for the word forms it offers.
class TestEnglishChecker : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. A failure or a skip here keeps them from
    // running, so they use m_checker without testing it for null.
    void initTestCase();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once for each row.
    void tokens_data();
    void tokens();
    void sentences_data();
    void sentences();

    void marks_data();
    void marks();
    void correctTextUnmarked_data();
    void correctTextUnmarked();
    void withoutDictionaries();

    void letterScope_data();
    void letterScope();
    void letterReadsOnlyItsEnds();

    void developmentSet();
    void ownCases();
    void shippedTemplatesAndPhrasesUnmarked();

private:
    // Declared before m_checker, and so destroyed after it: the word test handed to the checker
    // reads the dictionaries through this pointer.
    std::unique_ptr<SpellDictionaries> m_spelling;
    std::shared_ptr<const EnglishChecker> m_checker;
};

namespace {

// Where the rules are read from; initTestCase checks for classes.txt in it before loading.
QString rulesFolder()
{
    return AppDirs::dataDir() + QStringLiteral("/grammar");
}

// The marks of a line as "marked words→first suggestion", in line order.
QStringList shown(const EnglishChecker &checker, const QString &line)
{
    QStringList list;
    // A mark's end is exclusive, so its length is end - start. In "See you in Friday." the mark
    // covers 8 to 10 and comes out as "in→on". A mark without suggestions leaves nothing after the
    // arrow, as value(0) of an empty list is an empty string.
    for (const GrammarMark &mark : checker.checkLine(line))
        list << line.mid(mark.start, mark.end - mark.start) + QStringLiteral("→") + mark.suggestions.value(0);
    return list;
}

// Puts one suggestion in place of the marked words. The mark's offsets belong to the unchanged
// text, so a second suggestion must be applied to the original again and not to this result.
QString applied(const QString &text, const GrammarMark &mark, const QString &suggestion)
{
    return text.left(mark.start) + suggestion + text.mid(mark.end);
}

}

void TestEnglishChecker::initTestCase()
{
    // Checked before loading because a checker whose rules cannot be read still loads and simply
    // marks nothing, as withoutDictionaries shows. Without this line a wrong folder would appear
    // as many unrelated failures in the slots below.
    QVERIFY2(QFileInfo(rulesFolder() + QStringLiteral("/classes.txt")).isFile(), qPrintable(rulesFolder()));
    m_spelling = std::make_unique<SpellDictionaries>(SpellDictionaries::folder());
    // With no dictionary the rules that offer word forms give no marks, so many expected rows
    // could not be met; the whole program is skipped instead of failing.
    if (m_spelling->isEmpty())
        QSKIP("no English Hunspell dictionary: install Debian's hunspell-en-us");
    // The checker sees the dictionaries only as a yes-or-no question about one word.
    m_checker = EnglishChecker::load(rulesFolder(), [this](const QString &word) { return m_spelling->accepts(word); });
}

// The rows settle where a full stop belongs to its word. It stays inside "Mr.", "p.m.", an address
// and "1,200.50", but is a token of its own at the end of a sentence.
void TestEnglishChecker::tokens_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("title and time") << "Mr. Smith arrives at 6 p.m. today."
                                    << QStringList{"Mr.", "Smith", "arrives", "at", "6", "p.m.", "today", "."};
    QTest::newRow("e-mail and web") << "Write to taro.yamada@example.co.jp or see https://example.com/a."
                                    << QStringList{"Write", "to", "taro.yamada@example.co.jp", "or", "see",
                                                   "https://example.com/a", "."};
    QTest::newRow("placeholder") << "Dear Mr. [Surname]," << QStringList{"Dear", "Mr.", "[Surname]", ","};
    QTest::newRow("phone and postcode") << "Tel: +81-3-1234-5678, Tokyo 150-0002"
                                        << QStringList{"Tel", ":", "+81-3-1234-5678", ",", "Tokyo", "150-0002"};
    QTest::newRow("price and date") << "It costs $1,200.50 on 3 May." << QStringList{"It", "costs", "$", "1,200.50", "on", "3", "May", "."};
    QTest::newRow("contractions and hyphens") << "I don't use e-mail in Minato-ku."
                                              << QStringList{"I", "don't", "use", "e-mail", "in", "Minato-ku", "."};
    // This row and the next belong together: a stop with a capital after it splits "cooperation.I"
    // into three tokens, while "report.pdf" stays whole. The first split is what a mark for the
    // missing space can rest on.
    QTest::newRow("missing space") << "cooperation.I am" << QStringList{"cooperation", ".", "I", "am"};
    QTest::newRow("file name") << "See report.pdf now." << QStringList{"See", "report.pdf", "now", "."};
}

void TestEnglishChecker::tokens()
{
    QFETCH(QString, line);
    QFETCH(QStringList, pieces);
    QStringList got;
    for (const LetterToken &token : LetterText::tokenize(line)) {
        // The offsets must lead back to the token's own text in the line. A tokenizer that
        // returned the right words at shifted positions would pass the final comparison but put
        // marks on the wrong letters.
        QCOMPARE(line.mid(token.start, token.end - token.start), token.text);
        got << token.text;
    }
    QCOMPARE(got, pieces);
}

// An abbreviation's stop is ambiguous, and the rows fix the outcome for each kind: a title does
// not end a sentence even before a capital, whereas "p.m." ends one before "The" and not before
// "on".
void TestEnglishChecker::sentences_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("titles do not end one") << "Mr. Brown and Dr. Sato met at St. Paul's. It was fun."
                                           << QStringList{"Mr. Brown and Dr. Sato met at St. Paul's.", "It was fun."};
    QTest::newRow("in-sentence abbreviations") << "Bring a pen, e.g. a black one, i.e. not red."
                                               << QStringList{"Bring a pen, e.g. a black one, i.e. not red."};
    QTest::newRow("p.m. before a capital ends one") << "Come at 6 p.m. The door is open."
                                                    << QStringList{"Come at 6 p.m.", "The door is open."};
    QTest::newRow("p.m. inside one") << "Come at 6 p.m. on Friday." << QStringList{"Come at 6 p.m. on Friday."};
    QTest::newRow("company endings") << "ABC Co., Ltd. is in Osaka. Thanks!"
                                     << QStringList{"ABC Co., Ltd. is in Osaka.", "Thanks!"};
    QTest::newRow("question and lower case") << "Are you well? please reply." << QStringList{"Are you well?", "please reply."};
    QTest::newRow("number") << "Ref: Order No. 4521" << QStringList{"Ref: Order No. 4521"};
}

void TestEnglishChecker::sentences()
{
    QFETCH(QString, line);
    QFETCH(QStringList, sentences);
    const QList<LetterToken> tokens = LetterText::tokenize(line);
    QStringList got;
    // first and last are token indices, with last exclusive, hence last - 1 for the final token.
    // Cutting from the first token's start to the last token's end drops the blank between
    // sentences, so the expected strings carry no outer spaces. A sentence must hold at least one
    // token for this to work.
    for (const LetterSentence &s : LetterText::sentences(tokens))
        got << line.mid(tokens[s.first].start, tokens[s.last - 1].end - tokens[s.first].start);
    QCOMPARE(got, sentences);
}

// Our own cases, class by class: the line, and its marks as words→first suggestion.
void TestEnglishChecker::marks_data()
{
    // The expected list is complete: a line with one intended mistake must give no second mark
    // from another rule. Only the first suggestion is compared, so a row also fixes which
    // suggestion comes first.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char *name, const QString &line, const QStringList &expected) {
        QTest::newRow(name) << line << expected;
    };
    // A word to be inserted has no place of its own to mark, so the mark takes in the words around
    // the gap: "need room" becomes "need a room". Where a word is only exchanged, as in the row
    // for "in Friday", the mark covers that word alone.
    row("ART after a verb", "We need room with a view.", {"need room→need a room"});
    row("ART a/an by the adjective", "She works as English teacher.", {"as English teacher→as an English teacher"});
    row("ART the before of", "I am writing about price of the ticket.", {"about price→about the price"});
    row("ART city name", "The Osaka is a big city.", {"The Osaka→Osaka"});
    row("ART sport", "My son plays the baseball.", {"the baseball→baseball"});
    row("ART by transport", "I came by the bus.", {"the bus→bus"});
    row("AAN vowel sound", "It was an useful tip and a honest answer.", {"an useful→a useful", "a honest→an honest"});
    row("AAN letters", "Please send a SMS or an UK number.", {"a SMS→an SMS", "an UK→a UK"});
    row("NUM uncountable plural", "Thank you for the advices.", {"advices→advice"});
    row("NUM number and singular", "I will stay for two night.", {"two night→two nights"});
    row("NUM irregular plural", "Three child came.", {"Three child→Three children"});
    row("NUM a with uncountable", "I need an advice.", {"an advice→advice"});
    row("SVA third person", "He live in Kobe.", {"He live→He lives"});
    row("SVA plural subject", "The documents was sent.", {"was→were"});
    row("SVA there are", "There is two problems.", {"There is→There are"});
    row("TNS past time", "I have seen him last week.", {"have seen→saw"});
    row("TNS after did", "Did you saw the e-mail?", {"saw→see"});
    row("TNS after a modal", "We will sent it soon.", {"sent→send"});
    row("TNS future in condition", "If she will come, we will start.", {"she will come→she comes"});
    row("VPAT forward to", "I am looking forward to meet you.", {"meet→meeting"});
    row("VPAT transitive", "Let us discuss about the plan.", {"discuss about→discuss"});
    row("VPAT gerund", "Would you mind to wait?", {"to wait→waiting"});
    row("PREP adjective", "I am interested about the job.", {"interested about→interested in"});
    row("PREP day", "See you in Friday.", {"in→on"});
    row("PREP year", "He joined us on 2020.", {"on→in"});
    row("PREP deadline", "Please reply until Monday.", {"until→by"});
    row("WO embedded question", "Do you know where is the hotel?", {"where is the hotel→where the hotel is"});
    row("WO always first", "Always I walk to work.", {"Always I walk→I always walk"});
    row("ADJ adverb for adjective", "Thank you for your warmly welcome.", {"warmly→warm"});
    row("ADJ feeling", "I am very exciting about the trip.", {"am very exciting→am very excited"});
    row("ADJ double comparative", "It is more cheaper.", {"more cheaper→cheaper"});
    row("BE with a verb", "I am agree.", {"am agree→agree"});
    row("BE missing", "We very tired.", {"We very→We are very"});
    row("SUBJ", "Is very hot today.", {"Is→It is"});
    // The mark reaches over both sides of the comma, because the suggestion changes the
    // punctuation and the capital of the next word in one replacement.
    row("RUN comma splice", "I called the hotel yesterday, they were very kind.",
        {"yesterday, they→yesterday. They"});
    row("RUN however", "The room is small, however it is clean.", {"small, however→small; however,"});
    row("FRAG because", "I was late. Because the bus was slow.", {"late. Because→late because"});
    row("WW borrow", "Could you borrow me your car?", {"borrow→lend"});
    row("WW mansion", "We live in a mansion in Chiba.", {"a mansion→an apartment"});
    row("PRON which", "The woman which called was kind.", {"which→who"});
    row("PRON object", "I gave it to she.", {"she→her"});
    row("CAP pronoun", "Then i left.", {"i→I"});
    row("CAP sentence start", "see you soon.", {"see→See"});
    row("CAP weekday", "Call me on tuesday.", {"tuesday→Tuesday"});
    row("REP", "Thank you for the the gift.", {"the the→the"});
    row("SPACE", "Thank you for your cooperation.I am glad.", {"cooperation.I→cooperation. I"});
    row("LET given name", "Dear Ms. Yuki,", {"Ms. Yuki→Yuki"});
    row("LET surname alone", "Dear Tanaka,", {"Dear Tanaka→Dear Mr. Tanaka"});
    row("LET closing", "Kind regard,", {"regard→regards"});
    row("LET closing capitals", "Yours Faithfully,", {"Faithfully→faithfully"});
}

void TestEnglishChecker::marks()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    QCOMPARE(shown(*m_checker, line), expected);
}

// Many of these lines resemble mistakes from marks_data but are right: "attend to", "interested to
// hear", "when you will arrive" inside a question, or a mansion in an address. A rule made broader
// should be tried against them first.
void TestEnglishChecker::correctTextUnmarked_data()
{
    QTest::addColumn<QString>("line");
    const char *lines[] = {
        "Please find attached the invoice for your order.",
        "I look forward to your reply.",
        "I have lived in Tokyo since 2015.",
        "I would like to attend to this matter myself.",
        "She is interested to hear about it.",
        "Usually I am busy on Mondays, but I am free today.",
        "If you have any questions, please contact me.",
        "When you arrive, please call me.",
        "Please let me know when you will arrive.",
        "We are in contact with the hotel.",
        "My visit to Kyoto was short.",
        "Thank you, Tom.",
        "I hope to see you soon and talk about it more.",
        "The sales figures look good.",
        "Room 805, Sakura Mansion, 2-4-6 Nishi-Shinjuku",
        "Sales Manager, ABC Trading Co., Ltd.",
        "Tel: +81-3-1234-5678",
        "E-mail: taro.yamada@example.co.jp",
        "Dear Mr. [Surname]:",
        "Hi Tom,",
        "Best regards,",
        "Yours sincerely,",
        "It was a great help.",
        "We have two meeting rooms.",
        "I was born in Sapporo and grew up in Sendai.",
        "Is there anything I can do?",
        "The hotel we stayed at was lovely.",
    };
    // The line doubles as its row name, so a failure report shows the sentence that was marked.
    for (const char *line : lines)
        QTest::newRow(line) << QString::fromUtf8(line);
}

void TestEnglishChecker::correctTextUnmarked()
{
    QFETCH(QString, line);
    QCOMPARE(shown(*m_checker, line), QStringList());
}

void TestEnglishChecker::withoutDictionaries()
{
    // The rules that offer word forms need the dictionaries; the others do not.
    const auto bare = EnglishChecker::load(rulesFolder());
    // This line and the next call for a changed word form, such as "goes" or "hearing". With no
    // word test given, the checker stays silent and offers no form it could not confirm.
    QCOMPARE(shown(*bare, QStringLiteral("She go to work.")), QStringList());
    QCOMPARE(shown(*bare, QStringLiteral("I look forward to hear from you.")), QStringList());
    QCOMPARE(shown(*bare, QStringLiteral("I will send you the the report.")), QStringList{"the the→the"});
    // Dropping "about" needs no new word form, so this mark appears even without dictionaries.
    const QList<GrammarMark> discuss = bare->checkLine(QStringLiteral("We should discuss about the price."));
    QCOMPARE(discuss.size(), 1);
    QCOMPARE(discuss[0].suggestions, QStringList{"discuss"});
    QCOMPARE(discuss[0].ruleClass, QStringLiteral("verb patterns"));
    // The mark is looked up by its rule name and not by position, so the check does not depend on
    // whether another rule marks the same short line.
    const QList<GrammarMark> marks = bare->checkLine(QStringLiteral("the the"));
    const auto repeated = std::find_if(marks.begin(), marks.end(),
                                       [](const GrammarMark &mark) { return mark.rule == u"repeated-word"; });
    QVERIFY(repeated != marks.end());
    QCOMPARE(repeated->ruleClass, QStringLiteral("repeated words"));
    QCOMPARE(repeated->suggestions, QStringList{"the"});
    QVERIFY(!bare->checkLine(QStringLiteral("He mentioned about it.")).isEmpty());

    // Rules that cannot be read give a checker that marks nothing.
    const auto none = EnglishChecker::load(QStringLiteral("/nonexistent/grammar"));
    // The same words got a repeated-word mark from the bare checker above, so the empty result
    // here comes from the unreadable rules and not from the line.
    QCOMPARE(none->checkLine(QStringLiteral("the the")).size(), 0);
}

void TestEnglishChecker::letterScope_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("expected"); // line:words→suggestion
    QTest::newRow("unnamed wants faithfully")
        << "Dear Sir or Madam,\nPlease send me a catalogue.\nYours sincerely,\nTaro Yamada"
        << QStringList{"2:Yours sincerely→Yours faithfully"};
    QTest::newRow("named wants sincerely") << "Dear Mr Clarke,\nThank you.\nYours faithfully,"
                                           << QStringList{"2:Yours faithfully→Yours sincerely"};
    // The salutation's style decides what the closing should be: the colon after "Ms. Carter"
    // makes the letter American, so "Yours sincerely" is marked although it suits a named reader
    // in a British letter.
    QTest::newRow("American colon, British closing") << "Dear Ms. Carter:\nThank you.\nYours sincerely,"
                                                     << QStringList{"2:Yours sincerely→Sincerely"};
    QTest::newRow("British title, American closing") << "Dear Mr Clarke,\nThank you.\nSincerely,"
                                                     << QStringList{"2:Sincerely→Yours sincerely"};
    // The date stands above the salutation that it is judged by, so the marks cannot be settled in
    // one pass that only looks back.
    QTest::newRow("date against the salutation") << "16 December 2026\n\nDear Ms. Carter:\nThanks.\nSincerely,"
                                                 << QStringList{"0:16 December 2026→December 16, 2026"};
    QTest::newRow("spelling against the letter") << "Dear Mr Clarke,\nWhat is your favorite colour?\nYours sincerely,"
                                                 << QStringList{"1:favorite→favourite"};
    QTest::newRow("British letter agrees") << "3 May 2027\nDear Mr Clarke,\nThank you.\nYours sincerely,\nTaro"
                                           << QStringList();
    QTest::newRow("American letter agrees") << "December 16, 2026\nDear Mr. Brown:\nThanks.\nSincerely yours,"
                                            << QStringList();
    // With no salutation there is nothing to measure the closing against, and "Yours faithfully"
    // stays unmarked.
    QTest::newRow("no salutation") << "Thank you.\nYours faithfully," << QStringList();
}

void TestEnglishChecker::letterScope()
{
    QFETCH(QString, letter);
    QFETCH(QStringList, expected);
    const QStringList lines = letter.split(u'\n');
    QStringList got;
    // checkLetter asks for lines by number through the callback instead of taking the text.
    // value(n) answers with an empty string for a number outside the letter. checkLine is not
    // called here, so the list holds only marks that depend on the letter as a whole.
    for (const GrammarMark &mark : m_checker->checkLetter(int(lines.size()), [&](int n) { return lines.value(n); })) {
        got << QString::number(mark.line) + u':' + lines[mark.line].mid(mark.start, mark.end - mark.start) + QStringLiteral("→")
                + mark.suggestions.value(0);
    }
    QCOMPARE(got, expected);
}

void TestEnglishChecker::letterReadsOnlyItsEnds()
{
    // A letter of ten million lines: only the lines that can hold a salutation, a date or a
    // closing are asked for.
    const int count = 10'000'000;
    // A set, so a line asked for twice counts once: the bound is on different lines read and not
    // on calls.
    QSet<int> asked;
    auto lineAt = [&](int n) {
        asked.insert(n);
        if (n == 0)
            return QStringLiteral("Dear Sir,");
        if (n == count - 1)
            return QStringLiteral("Yours sincerely,");
        return QStringLiteral("Some text of the letter.");
    };
    const QList<GrammarMark> marks = m_checker->checkLetter(count, lineAt);
    // The limit is a fixed number that does not grow with the letter. A check that walked all the
    // lines would put ten million entries in the set.
    QVERIFY2(asked.size() <= 80, qPrintable(QString::number(asked.size())));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].line, count - 1);
}

namespace {

// What judge adds up over its files. Rows of class CLEAN are not in total, but their texts can
// still end up in falseAlarms.
struct Judged {
    int total = 0;
    int found = 0;
    QStringList falseAlarms;
};

// Sets of mistakes as id, class, erroneous text, its corrections (" || " between them), where:
// a mistake is found when a suggestion of a mark turns the text into one of its corrections; a
// correction, itself right, must get no mark.
Judged judge(const EnglishChecker &checker, const QStringList &paths)
{
    Judged judged;
    // Gathers both kinds of mark for one text. checkLine sees a single line and cannot know its
    // number, so the mark is copied and given its line here; marks from checkLetter already carry
    // theirs.
    auto letterMarks = [&](const QStringList &lines) {
        QList<GrammarMark> marks;
        for (int n = 0; n < lines.size(); ++n) {
            for (GrammarMark mark : checker.checkLine(lines[n])) {
                mark.line = n;
                marks << mark;
            }
        }
        return marks + checker.checkLetter(int(lines.size()), [&](int n) { return lines.value(n); });
    };
    for (const QString &path : paths) {
        QFile file(path);
        // A file that cannot be opened adds nothing and raises no error. ownCases therefore
        // demands a least total before it looks at the share found.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Blank lines go first and then the heading row, so the first non-blank line of a file is
        // not read as data.
        const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1);
        for (const QString &row : rows) {
            const QStringList fields = row.split(u'\t');
            if (fields.size() < 4)
                continue;
            const QStringList rights = fields[3].split(QStringLiteral(" || "));
            // Runs before the CLEAN test below, so the text of a CLEAN row is checked for false
            // alarms although it holds no mistake to find.
            for (const QString &right : rights) {
                // The separator is a backslash followed by the letter n, two characters: a text of
                // several lines has to fit in one row of the table.
                if (!letterMarks(right.split(QStringLiteral("\\n"))).isEmpty())
                    judged.falseAlarms << right;
            }
            if (fields[1] == u"CLEAN")
                continue;
            ++judged.total;
            const QStringList lines = fields[2].split(QStringLiteral("\\n"));
            bool hit = false;
            for (const GrammarMark &mark : letterMarks(lines)) {
                for (const QString &suggestion : mark.suggestions) {
                    // Each suggestion is tried alone on a fresh copy of the wrong text. It counts
                    // only if that single replacement gives a listed correction exactly, so one
                    // mark has to repair the whole row.
                    QStringList fixed = lines;
                    fixed[mark.line] = applied(lines[mark.line], mark, suggestion);
                    hit = hit || rights.contains(fixed.join(QStringLiteral("\\n")));
                }
            }
            // A row counts once, however many of its suggestions lead to a correction.
            judged.found += hit ? 1 : 0;
        }
    }
    return judged;
}

// Gives back the lines that checkLine marks. An unreadable file comes back as an entry of its own,
// so a caller that expects an empty list fails instead of passing on no data. Marks that need the
// whole letter are not looked for.
QStringList markedLines(const EnglishChecker &checker, const QString &path)
{
    QStringList marked;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + path};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!checker.checkLine(line).isEmpty())
            marked << line;
    }
    return marked;
}

}

// The development set beside the project: most mistakes are found where they are with a right
// suggestion, and none of the corrected sentences or the filled-in lines is marked.
void TestEnglishChecker::developmentSet()
{
    // CORVANA_GRAMMAR_SET names the set's folder where it is not beside the project.
    const QString folder = qEnvironmentVariableIsSet("CORVANA_GRAMMAR_SET")
        ? qEnvironmentVariable("CORVANA_GRAMMAR_SET")
        : QStringLiteral(CORVANA_SOURCE_DIR "/../shared/grammar");
    if (!QFileInfo::exists(folder + QStringLiteral("/mistakes.tsv")))
        QSKIP("no development set beside the project");
    Judged judged = judge(*m_checker, {folder + QStringLiteral("/mistakes.tsv"), folder + QStringLiteral("/mistakes-more.tsv")});
    judged.falseAlarms += markedLines(*m_checker, folder + QStringLiteral("/filled-lines.txt"));
    QVERIFY2(judged.falseAlarms.isEmpty(), qPrintable(judged.falseAlarms.join(u'\n')));
    // Nine out of ten in whole numbers, with no rounding: of 100 mistakes, 90 found gives 900 >=
    // 900 and passes, while 89 gives 890 and fails.
    QVERIFY2(judged.found * 10 >= judged.total * 9, qPrintable(QStringLiteral("%1 of %2").arg(judged.found).arg(judged.total)));
}

// Our own cases, written apart from the development set, and correct letter lines of our own.
void TestEnglishChecker::ownCases()
{
    const QString folder = QStringLiteral(CORVANA_SOURCE_DIR "/tests/data");
    Judged judged = judge(*m_checker, {folder + QStringLiteral("/grammar-cases.tsv")});
    // Needed before the share is tested: with no rows read, 0 >= 0 would hold and the test would
    // pass without checking anything.
    QVERIFY(judged.total > 100);
    judged.falseAlarms += markedLines(*m_checker, folder + QStringLiteral("/grammar-correct.txt"));
    QVERIFY2(judged.falseAlarms.isEmpty(), qPrintable(judged.falseAlarms.join(u'\n')));
    QVERIFY2(judged.found * 10 >= judged.total * 9, qPrintable(QStringLiteral("%1 of %2").arg(judged.found).arg(judged.total)));
}

void TestEnglishChecker::shippedTemplatesAndPhrasesUnmarked()
{
    const QString data = QStringLiteral(CORVANA_SOURCE_DIR "/data");
    QStringList marked;
    int lines = 0;
    // Checks each second line, starting at index parity: 0 takes the 1st, 3rd and 5th lines of a
    // template, 1 takes the 2nd, 4th and 6th of a dictionary.
    auto check = [&](const QString &path, int parity) {
        QFile file(path);
        // Inside the lambda this returns only from the lambda. The test is recorded as failed, but
        // the loops below go on to the next file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Blank lines are kept on purpose, unlike in judge: dropping one would shift all later
        // lines to the other parity. The reported number is n + 1, as an editor counts.
        const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
        for (int n = parity; n < all.size(); n += 2) {
            ++lines;
            for (const GrammarMark &mark : m_checker->checkLine(all[n]))
                marked << QFileInfo(path).fileName() + u':' + QString::number(n + 1) + u' '
                        + all[n].mid(mark.start, mark.end - mark.start) + QStringLiteral(" (") + mark.rule + u')';
        }
    };
    for (QDirIterator it(data + QStringLiteral("/templates"), {QStringLiteral("*.etemp.txt")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        check(it.next(), 0);
    for (QDirIterator it(data + QStringLiteral("/dictionaries"), {QStringLiteral("*.edic.txt")}, QDir::Files); it.hasNext();)
        check(it.next(), 1);
    // If the iterators found no files, marked would be empty as well; this makes sure that text
    // was really checked.
    QVERIFY(lines > 500);
    QVERIFY2(marked.isEmpty(), qPrintable(marked.join(u'\n')));
}

// No window is opened here, so the program runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestEnglishChecker)
#include "tst_englishchecker.moc"
