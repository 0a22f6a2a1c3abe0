/*
 * Checks the CP932 codec both ways against glibc's iconv and against rows written by hand for the
 * cases where the two part on purpose. The reference helpers give iconv's answer for a byte string
 * or a text, and the helpers below them turn the codec's result into something that compares and
 * prints well. The exhaustive loops gather their mismatches in a list and fail once at the end, so
 * one run shows how wide a fault is. The round trip tests compare with the original bytes, or with
 * a prediction that rewrites duplicate pairs as iconv would. The iconv handles and the table of
 * rewritten pairs are built at first use and then shared by the tests, which otherwise do not
 * depend on each other.
 */
#include "platform/cp932.h"

#include <QtTest>

#include <iconv.h>

#include <random>

// glibc's iconv "CP932" is the reference: it follows Windows in every mapping we keep. Where we
// differ on purpose (escapes, no best fit for U+00A5 and U+203E), the tests say so.
class Iconv
{
public:
    // iconv_open takes the target first and the source second, and this constructor keeps that
    // order; the message below turns it round to read naturally.
    Iconv(const char *to, const char *from) : cd(iconv_open(to, from))
    {
        // iconv_open reports failure as -1 cast to its handle type, not as null. qFatal ends the
        // program, since no comparison means anything without the reference.
        if (cd == iconv_t(-1))
            qFatal("iconv cannot convert %s to %s", from, to);
    }
    ~Iconv() { iconv_close(cd); }
    // The handle has one owner: a copy would close it a second time.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // The converted bytes, or nothing when iconv refuses any part of the input.
    std::optional<QByteArray> operator()(QByteArrayView input)
    {
        // A call without input puts the converter back in its initial state, so an input refused
        // earlier cannot affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Room for the worst case: a single CP932 byte becomes two bytes of UTF-16 and the other
        // direction does not grow, so the output cannot run out of space and be mistaken for a
        // refusal.
        QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
        // iconv's signature wants a pointer to non-const char, but it only moves the pointer and
        // leaves the input bytes alone.
        char *in = const_cast<char *>(input.data());
        size_t inLeft = size_t(input.size());
        char *out = output.data();
        size_t outLeft = size_t(output.size());
        // An undefined sequence and a lead byte cut off at the end both give -1, and so both count
        // as a refusal.
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        // The call without input but with an output buffer flushes whatever the converter still
        // holds back.
        if (iconv(cd, nullptr, nullptr, &out, &outLeft) == size_t(-1))
            return std::nullopt;
        // iconv has moved `out` past the last byte it wrote, so the distance from the start is the
        // true length.
        output.truncate(out - output.data());
        return output;
    }

private:
    iconv_t cd;
};

namespace {

Iconv &referenceDecoder()
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would show up as an
    // extra character in front of each result.
    static Iconv decoder("UTF-16LE", "CP932");
    return decoder;
}

Iconv &referenceEncoder()
{
    static Iconv encoder("CP932", "UTF-16LE");
    return encoder;
}

std::optional<QString> referenceDecode(QByteArrayView bytes)
{
    const auto utf16 = referenceDecoder()(bytes);
    if (!utf16)
        return std::nullopt;
    // The converted bytes are read as UTF-16 units of the machine, which holds on a little-endian
    // one. The QString copies them, so it outlives the local byte array.
    return QString(reinterpret_cast<const QChar *>(utf16->constData()), utf16->size() / 2);
}

std::optional<QByteArray> referenceEncode(QStringView text)
{
    // Only a view of the caller's units is passed on; the length doubles because iconv counts
    // bytes.
    return referenceEncoder()(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
}

// The test's own statement of which bytes open a pair. The gap between the ranges holds the
// half-width katakana, A1 to DF, which stand alone, as do 80, A0 and FD to FF.
bool isLead(int byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Taking ints lets callers list values above 7F in braces, where a signed char would be a
// narrowing error.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// The high byte comes first, so 0x8740 gives 87 40. A code below 0x100 still gives two bytes, the
// first of them NUL.
QByteArray pairOf(int code)
{
    return bytesOf({code >> 8, code & 0xFF});
}

// The text expected for bytes that have no character: one escape unit for each byte, so 85 A0
// becomes U+EF85 U+EFA0. The cast to uchar matters where char is signed, as 0x85 would otherwise
// arrive negative.
QString escapes(QByteArrayView bytes)
{
    QString text;
    for (char byte : bytes)
        text.append(QChar(Cp932::escapeFor(uchar(byte))));
    return text;
}

QString hex(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Failure messages need this: control characters, escapes and look-alikes such as U+2014 and
// U+2015 cannot be told apart when printed as text. It works unit by unit, so a surrogate pair
// gives two entries.
QString describe(QStringView text)
{
    QStringList units;
    for (QChar c : text)
        units.append(QStringLiteral("U+") + hex(c.unicode(), 4));
    return units.join(QLatin1Char(' '));
}

// Folds success and refusal into one value, so a test can compare both with a single expectation.
// The marker carries the index, as in "<unencodable at 3>", and shown() knows it by its beginning.
QByteArray encoded(QStringView text)
{
    const Cp932::Encoded result = Cp932::encode(text);
    if (result.unencodable >= 0)
        return QByteArrayLiteral("<unencodable at ") + QByteArray::number(result.unencodable) + '>';
    return result.bytes;
}

// The pair iconv writes for the character a defined pair decodes to; Windows writes the same.
QByteArray writtenForm(int code)
{
    const auto character = referenceDecode(pairOf(code));
    // Empty means that the pair has no character of its own: iconv refused it, or read it as two
    // separate characters.
    if (!character || character->size() != 1)
        return {};
    return referenceEncode(*character).value_or(QByteArray());
}

// What saving a decoded text gives: the bytes themselves, except that every defined pair
// takes the form Windows writes for its character.
QByteArray windowsForm(const QByteArray &bytes)
{
    // Filled once, on the first call, and indexed by the two bytes as one number. For example,
    // 0x8790 reads as ≒, which is written as 81 E0, so entry 0x8790 holds 81 E0. Codes whose first
    // byte is not a lead byte stay empty and are not looked up.
    static const std::vector<QByteArray> written = [] {
        std::vector<QByteArray> forms(0x10000);
        for (int code = 0x8100; code < 0x10000; ++code) {
            if (isLead(code >> 8))
                forms[size_t(code)] = writtenForm(code);
        }
        return forms;
    }();
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int byte = uchar(bytes[i]);
        // A byte that stands alone, or a lead byte with nothing after it, is expected back
        // unchanged.
        if (!isLead(byte) || i + 1 == bytes.size()) {
            result.append(char(byte));
            continue;
        }
        const QByteArray &form = written[size_t(byte << 8 | uchar(bytes[i + 1]))];
        // An undefined pair is read as two escapes, which save as the same two bytes, so it is
        // copied as it is.
        result.append(form.isEmpty() ? bytes.mid(i, 2) : form);
        // Steps over the second byte, which must not be taken for a lead byte itself: 85 85 40 is
        // the pair 85 85 and then a plain 40.
        ++i;
    }
    return result;
}

QString shown(const QByteArray &encodedBytes)
{
    if (encodedBytes.startsWith("<unencodable"))
        return QString::fromLatin1(encodedBytes);
    return QString::fromLatin1(encodedBytes.toHex(' ')).toUpper();
}

// Gives the full count but only the first eight cases, as a broken table could produce thousands.
QString mismatchReport(const QStringList &mismatches)
{
    return QStringLiteral("%1 mismatches, first: %2")
        .arg(mismatches.size())
        .arg(mismatches.mid(0, 8).join(QStringLiteral("; ")));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, which then runs once for each row.
class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void decodesEverySingleByteLikeIconv();
    void decodesEveryPairLikeIconv();
    void decodesChosenBytes_data();
    void decodesChosenBytes();
    void encodesEveryCodeUnitLikeIconv();
    void writesDuplicatesInWindowsForm_data();
    void writesDuplicatesInWindowsForm();
    void writesJisFormsAsWindowsDoes_data();
    void writesJisFormsAsWindowsDoes();
    void userDefinedAreaEnds_data();
    void userDefinedAreaEnds();
    void reportsFirstUnencodable_data();
    void reportsFirstUnencodable();
    void escapesAreTheirOwnRange();
    void roundTripsEverySingleByte();
    void roundTripsEveryPair();
    void roundTripsByteStrings_data();
    void roundTripsByteStrings();
    void roundTripsRandomBytes();
    void asciiRunsOfEveryLength();
    void decodesInPieces();
};

void TestCp932::decodesEverySingleByteLikeIconv()
{
    QStringList mismatches;
    QList<int> undefined;
    for (int byte = 0; byte < 0x100; ++byte) {
        // Lead bytes mean nothing alone; the pair test below covers them.
        if (isLead(byte))
            continue;
        const QByteArray bytes = bytesOf({byte});
        const auto reference = referenceDecode(bytes);
        if (!reference)
            undefined.append(byte);
        // Where iconv refuses the byte, the codec must give its escape instead.
        const QString expected = reference.value_or(escapes(bytes));
        const QString actual = Cp932::decode(bytes);
        if (actual != expected)
            mismatches.append(QStringLiteral("%1: %2 not %3").arg(hex(byte, 2), describe(actual), describe(expected)));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatchReport(mismatches)));
    // Pins the bytes iconv refuses. Without this, a reference that refused too much would turn the
    // expectations into escapes and go unnoticed.
    QCOMPARE(undefined, QList<int>({0x80, 0xA0, 0xFD, 0xFE, 0xFF}));
}

// Goes through all 60 lead bytes with all 256 second bytes, so control characters, NUL and FF are
// tried as partners too.
void TestCp932::decodesEveryPairLikeIconv()
{
    QStringList mismatches;
    for (int code = 0; code < 0x10000; ++code) {
        if (!isLead(code >> 8))
            continue;
        const QByteArray bytes = pairOf(code);
        auto reference = referenceDecode(bytes);
        if (reference && reference->size() != 1)
            reference.reset(); // a lead byte and an ASCII byte side by side, not one character
        const QString expected = reference.value_or(escapes(bytes));
        const QString actual = Cp932::decode(bytes);
        if (actual != expected)
            mismatches.append(QStringLiteral("%1: %2 not %3").arg(hex(code, 4), describe(actual), describe(expected)));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatchReport(mismatches)));
}

void TestCp932::decodesChosenBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("backslash stays backslash") << QByteArray("\\") << QStringLiteral("\\");
    QTest::newRow("tilde stays tilde") << QByteArray("~") << QStringLiteral("~");
    // The length is given because the text begins with NUL, where a search for the end would stop
    // at once.
    QTest::newRow("control bytes are themselves") << bytesOf({0x00, 0x1A, 0x1C, 0x7F}) << QString::fromUtf16(u"\0\x1A\x1C\x7F", 4);
    QTest::newRow("CR LF untouched") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\r\nb\rc\n");
    QTest::newRow("half-width katakana ends") << bytesOf({0xA1, 0xDF}) << QString::fromUtf16(u"\uFF61\uFF9F");
    QTest::newRow("kanji") << QByteArray("\x88\x9F\x8E\x9A") << QStringLiteral("亜字");
    QTest::newRow("NEC row 13") << pairOf(0x8740) << QStringLiteral("①");
    QTest::newRow("NEC-selected IBM extension") << pairOf(0xED40) << QStringLiteral("纊");
    QTest::newRow("IBM extension") << pairOf(0xFC4B) << QStringLiteral("黑");
    QTest::newRow("undefined single bytes") << bytesOf({0x80, 0xA0, 0xFD, 0xFE, 0xFF}) << escapes(bytesOf({0x80, 0xA0, 0xFD, 0xFE, 0xFF}));
    QTest::newRow("undefined pair, both bytes escaped") << pairOf(0x85A0) << escapes(pairOf(0x85A0));
    // The literal is split because A is a hex digit and would be read as part of the escape before
    // it.
    QTest::newRow("lead byte takes an ASCII byte") << QByteArray("\x81" "A") << QStringLiteral("、");
    QTest::newRow("lead byte takes LF, no line break") << QByteArray("\x81\n") << escapes("\x81\n");
    // The lead byte claims the CR, and the pair 9F 0D is undefined, so both are escaped; the LF is
    // left over and stays a line feed.
    QTest::newRow("lead byte takes CR, no line break") << QByteArray("\x9F\r\n") << escapes("\x9F\r") + u'\n';
    QTest::newRow("lead byte takes a lead byte") << QByteArray("\x85\x85\x40") << escapes("\x85\x85") + u'@';
    QTest::newRow("lead byte at the end") << QByteArray("ab\x82") << QStringLiteral("ab") + escapes("\x82");
}

void TestCp932::decodesChosenBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(describe(Cp932::decode(bytes)), describe(text));
}

void TestCp932::encodesEveryCodeUnitLikeIconv()
{
    // glibc writes the yen sign and the overline as backslash and tilde; that would change the
    // character on saving, so both stay unencodable here.
    const QSet<char16_t> noBestFit = {0x00A5, 0x203E};
    QStringList mismatches;
    for (int unit = 0; unit < 0x10000; ++unit) {
        // Half of a surrogate pair is not a character to compare; the rows of
        // reportsFirstUnencodable cover lone ones.
        if (unit >= 0xD800 && unit < 0xE000)
            continue;
        const char16_t c = char16_t(unit);
        const QStringView text(&c, 1);
        QByteArray expected;
        if (Cp932::isEscape(c)) {
            // Escapes are the codec's own, so iconv must not know them. The byte is the low half
            // of the unit: U+EF85 is written as 85.
            QVERIFY(!referenceEncode(text));
            expected = bytesOf({unit & 0xFF});
        } else if (noBestFit.contains(c)) {
            // Shows that the exception is still needed: iconv does accept these two.
            QVERIFY(referenceEncode(text));
            expected = "<unencodable at 0>";
        } else {
            // The text is one unit long, so a refusal can only be at index 0.
            expected = referenceEncode(text).value_or("<unencodable at 0>");
        }
        const QByteArray actual = encoded(text);
        if (actual != expected)
            mismatches.append(QStringLiteral("U+%1: %2 not %3").arg(hex(unit, 4), shown(actual), shown(expected)));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatchReport(mismatches)));
}

void TestCp932::writesDuplicatesInWindowsForm_data()
{
    // `written` is the one code saving may produce; those in `alsoRead` decode to the same
    // character but are replaced on saving.
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("alsoRead");
    QTest::newRow("JIS before NEC row 13") << QStringLiteral("≒") << 0x81E0 << QList<int>{0x8790};
    QTest::newRow("JIS before NEC row 13 and IBM") << QStringLiteral("∵") << 0x81E6 << QList<int>{0x879A, 0xFA5B};
    QTest::newRow("JIS before IBM and NEC-selected") << QString(QChar(0xFFE2)) << 0x81CA << QList<int>{0xEEF9, 0xFA54};
    QTest::newRow("NEC row 13 before IBM") << QStringLiteral("Ⅰ") << 0x8754 << QList<int>{0xFA4A};
    QTest::newRow("NEC row 13 numero") << QStringLiteral("№") << 0x8782 << QList<int>{0xFA59};
    QTest::newRow("IBM before NEC-selected") << QStringLiteral("ⅰ") << 0xFA40 << QList<int>{0xEEEF};
    QTest::newRow("IBM kanji before NEC-selected") << QStringLiteral("纊") << 0xFA5C << QList<int>{0xED40};
}

void TestCp932::writesDuplicatesInWindowsForm()
{
    QFETCH(QString, character);
    QFETCH(int, written);
    QFETCH(QList<int>, alsoRead);
    QCOMPARE(Cp932::encode(character).bytes, pairOf(written));
    // Holds the row itself to the reference, so a wrong number in the table cannot pass just
    // because the codec shares the mistake.
    QCOMPARE(referenceEncode(character).value_or(QByteArray()), pairOf(written));
    for (int code : alsoRead) {
        QCOMPARE(Cp932::decode(pairOf(code)), character);
        QCOMPARE(Cp932::encode(Cp932::decode(pairOf(code))).bytes, pairOf(written));
    }
}

// Two characters share each code here, and only `readBack` comes out of decoding. A wave dash
// U+301C is saved as 81 60 and read again as U+FF5E, so the first form does not survive a save.
void TestCp932::writesJisFormsAsWindowsDoes_data()
{
    QTest::addColumn<char16_t>("jisForm");
    QTest::addColumn<int>("code");
    QTest::addColumn<char16_t>("readBack");
    QTest::newRow("wave dash") << char16_t(0x301C) << 0x8160 << char16_t(0xFF5E);
    QTest::newRow("double vertical line") << char16_t(0x2016) << 0x8161 << char16_t(0x2225);
    QTest::newRow("minus sign") << char16_t(0x2212) << 0x817C << char16_t(0xFF0D);
    QTest::newRow("cent sign") << char16_t(0x00A2) << 0x8191 << char16_t(0xFFE0);
    QTest::newRow("pound sign") << char16_t(0x00A3) << 0x8192 << char16_t(0xFFE1);
    QTest::newRow("not sign") << char16_t(0x00AC) << 0x81CA << char16_t(0xFFE2);
    QTest::newRow("em dash") << char16_t(0x2014) << 0x815C << char16_t(0x2015);
}

void TestCp932::writesJisFormsAsWindowsDoes()
{
    QFETCH(char16_t, jisForm);
    QFETCH(int, code);
    QFETCH(char16_t, readBack);
    QCOMPARE(Cp932::encode(QStringView(&jisForm, 1)).bytes, pairOf(code));
    QCOMPARE(Cp932::encode(QStringView(&readBack, 1)).bytes, pairOf(code));
    QCOMPARE(Cp932::decode(pairOf(code)), QString(QChar(readBack)));
}

// Each lead byte holds 188 characters, because second bytes run from 40 to 7E (63) and from 80 to
// FC (125), skipping 7F. So U+E000 + 188 = U+E0BC opens lead F1, and ten leads, F0 to F9, end at
// U+E757.
void TestCp932::userDefinedAreaEnds_data()
{
    QTest::addColumn<char16_t>("character");
    QTest::addColumn<int>("code");
    QTest::newRow("first") << char16_t(0xE000) << 0xF040;
    QTest::newRow("last before 7F") << char16_t(0xE03E) << 0xF07E;
    QTest::newRow("first after 7F") << char16_t(0xE03F) << 0xF080;
    QTest::newRow("end of first lead") << char16_t(0xE0BB) << 0xF0FC;
    QTest::newRow("start of second lead") << char16_t(0xE0BC) << 0xF140;
    QTest::newRow("last") << char16_t(0xE757) << 0xF9FC;
}

void TestCp932::userDefinedAreaEnds()
{
    QFETCH(char16_t, character);
    QFETCH(int, code);
    QCOMPARE(Cp932::decode(pairOf(code)), QString(QChar(character)));
    QCOMPARE(Cp932::encode(QStringView(&character, 1)).bytes, pairOf(code));
    // Both ranges lie in Unicode's private use area, so an overlap would make a user's own
    // character save as a single raw byte.
    QVERIFY(!Cp932::isEscape(character));
}

// The index counts UTF-16 units from 0, and only the first offender is reported: "Café é" gives 3
// although the last letter fails as well.
void TestCp932::reportsFirstUnencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("index");
    QTest::newRow("e acute") << QStringLiteral("Caf\u00E9 \u00E9") << qsizetype(3);
    QTest::newRow("yen sign") << QStringLiteral("\u5186 \u00A5100") << qsizetype(2);
    QTest::newRow("overline") << QStringLiteral("\u203E") << qsizetype(0);
    QTest::newRow("em space") << QStringLiteral("a\u2003b") << qsizetype(1);
    QTest::newRow("line separator") << QStringLiteral("a\r\n\u2028") << qsizetype(3);
    QTest::newRow("just past the user-defined area") << QStringLiteral("\uE757\uE758") << qsizetype(1);
    QTest::newRow("emoji, at its high surrogate") << QStringLiteral("ab\U0001F600") << qsizetype(2);
    // The split literal keeps the c out of the hex escape before it.
    QTest::newRow("lone high surrogate") << QString::fromUtf16(u"ab\xD83D" "c", 4) << qsizetype(2);
    QTest::newRow("lone low surrogate") << QString::fromUtf16(u"\xDE00", 1) << qsizetype(0);
}

void TestCp932::reportsFirstUnencodable()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, index);
    const Cp932::Encoded result = Cp932::encode(text);
    QCOMPARE(result.unencodable, index);
}

// The range is U+EF00 to U+EFFF, one unit for each byte value. The refused values are its two
// neighbours, the last user-defined character, and U+00EF, which has EF in the wrong half.
void TestCp932::escapesAreTheirOwnRange()
{
    QCOMPARE(Cp932::escapeFor(0x00), char16_t(0xEF00));
    QCOMPARE(Cp932::escapeFor(0xFF), char16_t(0xEFFF));
    QVERIFY(Cp932::isEscape(0xEF00));
    QVERIFY(Cp932::isEscape(0xEFFF));
    QVERIFY(!Cp932::isEscape(0xEEFF));
    QVERIFY(!Cp932::isEscape(0xF000));
    QVERIFY(!Cp932::isEscape(0xE757));
    QVERIFY(!Cp932::isEscape(0x00EF));
}

// Includes the lead bytes, which end the input here and must come back through their escapes.
void TestCp932::roundTripsEverySingleByte()
{
    for (int byte = 0; byte < 0x100; ++byte) {
        const QByteArray bytes = bytesOf({byte});
        QCOMPARE(encoded(Cp932::decode(bytes)), bytes);
    }
}

// A defined pair comes back in the form Windows writes for its character; a pair that
// Windows would not write (a duplicate in its other form) is therefore the one change.
void TestCp932::roundTripsEveryPair()
{
    QStringList mismatches;
    QSet<int> rewrittenLeads;
    // Codes without a lead byte in front are tried too: 41 81 is an A followed by a lead byte with
    // no partner.
    for (int code = 0; code < 0x10000; ++code) {
        const QByteArray bytes = pairOf(code);
        const QByteArray actual = encoded(Cp932::decode(bytes));
        const QByteArray expected = windowsForm(bytes);
        if (actual != expected)
            mismatches.append(QStringLiteral("%1: %2 not %3").arg(hex(code, 4), shown(actual), shown(expected)));
        if (expected != bytes)
            rewrittenLeads.insert(code >> 8);
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatchReport(mismatches)));
    // Names the lead bytes under which some pair is rewritten. It guards the prediction itself,
    // which would otherwise be free to excuse a change anywhere else.
    QCOMPARE(rewrittenLeads, QSet<int>({0x87, 0xED, 0xEE, 0xFA}));
}

// None of these strings holds a duplicate pair, so the bytes must come back exactly, without
// windowsForm.
void TestCp932::roundTripsByteStrings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("letter line") << QByteArray("Dear Sir,\r\n\x88\xA4\x82\xB5\x82\xA2\r\n\xB6\xC0\xB6\xC5\r\n");
    // A lead byte takes the LF as its partner and the pair is undefined, so both bytes must return
    // from escapes.
    QTest::newRow("every lead byte before LF") << [] {
        QByteArray bytes;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (isLead(lead))
                bytes.append(char(lead)).append('\n');
        }
        return bytes;
    }();
    QTest::newRow("every lead byte before CR LF") << [] {
        QByteArray bytes;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (isLead(lead))
                bytes.append(char(lead)).append("\r\n");
        }
        return bytes;
    }();
    QTest::newRow("lead byte at the end") << QByteArray("abc\x88\xA4\xFC");
    QTest::newRow("only a lead byte") << QByteArray("\xE0");
    // The explicit length keeps the NUL bytes, including the last one, which is the partner of 81.
    QTest::newRow("NUL bytes inside") << QByteArray("a\0b\x81\0", 5);
    QTest::newRow("undefined pairs ending in NUL and FF") << QByteArray("\xEF\x00\xEF\xFF", 4);
}

void TestCp932::roundTripsByteStrings()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(encoded(Cp932::decode(bytes)), bytes);
}

void TestCp932::roundTripsRandomBytes()
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(932);
    std::uniform_int_distribution<int> byte(0, 0xFF);
    QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(byte(generator));
    const QString text = Cp932::decode(bytes);
    const QByteArray saved = encoded(text);
    // Random bytes do contain duplicate pairs, so the saved bytes are compared with the predicted
    // form and not with the input.
    QVERIFY(saved == windowsForm(bytes));
    // Saving may change bytes but not the text: a rewritten pair still decodes to the same
    // character.
    QVERIFY(Cp932::decode(saved) == text);
}

// ASCII runs are copied many bytes at a time: every run length around the vector width, between
// every kind of neighbour, must come out as iconv gives it, and go back to the same bytes.
void TestCp932::asciiRunsOfEveryLength()
{
    // Nothing, a kanji pair, a single katakana byte, and a pair whose second byte, 40, is itself
    // in the ASCII range and must not be taken into the run.
    const QByteArray neighbours[] = {QByteArray(), QByteArray("\x88\x9F"), QByteArray("\xB1"), QByteArray("\x81\x40")};
    QStringList mismatches;
    for (int length = 0; length <= 50; ++length) {
        QByteArray run;
        for (int i = 0; i < length; ++i)
            run.append(char(i % 95 == 0 ? '\r' : 0x20 + i % 95));
        for (const QByteArray &before : neighbours) {
            for (const QByteArray &after : neighbours) {
                const QByteArray bytes = before + run + after;
                const QString text = Cp932::decode(bytes);
                // A refusal by iconv is an empty optional, which is unequal to any text and so
                // counts as a mismatch.
                if (text != referenceDecode(bytes) || encoded(text) != bytes)
                    mismatches.append(QString::fromLatin1(bytes.toHex(' ')));
            }
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatchReport(mismatches)));

    // A lead byte just after the run takes the byte after it, and one at the very end is escaped.
    const QByteArray tail = QByteArray(37, 'a') + "\x81";
    QCOMPARE(describe(Cp932::decode(tail)), describe(QString(37, u'a') + escapes("\x81")));
    QCOMPARE(describe(Cp932::decode(tail + 'A')), describe(QString(37, u'a') + QChar(0x3001)));
}

// A long letter is decoded piece by piece: wherever the pieces are cut, the text is the same, and a
// lead byte that ends a piece waits for its partner.
void TestCp932::decodesInPieces()
{
    // Mixes defined pairs, a single katakana byte, the undefined pairs 81 0A and 85 A0 and a long
    // ASCII run, and ends in a lead byte without a partner.
    const QByteArray bytes("Dear Sir,\r\n\x88\xA4\x82\xB5\xB1\x81\n\x85\xA0 abcdefghijklmnopqrstuvwxyz0123456789\x93\xFA\x82");
    const QString whole = Cp932::decode(bytes);
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        // One unit for each input byte is enough: a pair gives one character or two escapes.
        std::vector<char16_t> out(size_t(bytes.size()));
        // The last argument, false, says that more input follows, so a lead byte at the cut is
        // left unread instead of being escaped.
        const Cp932::DecodedPiece first = Cp932::decodePiece(QByteArrayView(bytes).first(cut), out.data(), false);
        QVERIFY(first.read == cut || first.read == cut - 1);
        // Continues from what was read, not from the cut, so a lead byte held back is offered
        // again together with its partner. With true, the final 82 is escaped; even when the cut
        // is at the very end, that byte is left for this call.
        const Cp932::DecodedPiece rest = Cp932::decodePiece(QByteArrayView(bytes).sliced(first.read),
                                                            out.data() + first.written, true);
        QCOMPARE(first.read + rest.read, bytes.size());
        QCOMPARE(describe(QStringView(out.data(), first.written + rest.written)), describe(whole));
    }
}

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
