// Turns a shipped template or dictionary, kept in the source tree as UTF-8 with LF line ends,
// into the code page 932 file with CR LF line ends that the program reads. The build stops on
// anything the program could not show as written, naming the file and the line.
//
// Usage: mkdatafile [--lines N] SOURCE OUTPUT

#include "platform/cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Carries the finished message up to main, the one place that prints it and sets the exit code.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw Failure((where + QStringLiteral(": ") + what).toStdString());
}

// An empty file gives no lines at all. Otherwise the last line feed is cut off before the split,
// so "a\nb\n" gives two lines and not a third, empty one.
QByteArrayList sourceLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    if (!bytes.endsWith('\n'))
        fail(path, QStringLiteral("the last line has no line end"));
    bytes.chop(1);
    return bytes.split('\n');
}

QString decodeLine(const QByteArray &line, const QString &where)
{
    // By default the decoder would drop a byte-order mark silently; ConvertInitialBom keeps it in
    // the text so that it can be reported. Stateless makes a character cut off at the end of the
    // line an error instead of keeping it for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(line);
    if (utf8.hasError())
        fail(where, QStringLiteral("not UTF-8"));
    if (text.startsWith(QChar(0xFEFF)))
        fail(where, QStringLiteral("starts with a byte-order mark"));
    // Either would split or end the line when the program reads it.
    if (text.contains(QLatin1Char('\r')))
        fail(where, QStringLiteral("holds a carriage return"));
    if (text.contains(QChar(0x1A)))
        fail(where, QStringLiteral("holds a Ctrl-Z, where the program stops reading"));
    return text;
}

// Takes a surrogate pair as one character, so the message shows it whole with its real code point.
// Short codes are filled up to four digits: é gives U+00E9.
QString describe(const QString &text, qsizetype at)
{
    const QChar first = text.at(at);
    const bool pair = first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(first, text.at(at + 1)) : first.unicode();
    const QString code = QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("\"%1\" (U+%2)").arg(text.mid(at, pair ? 2 : 1), code);
}

QByteArray encodeLine(const QString &text, const QString &where)
{
    const Cp932::Encoded encoded = Cp932::encode(text);
    // A negative value means that the whole line could be encoded; otherwise it is the index into
    // the text that describe() needs.
    if (encoded.unencodable >= 0)
        fail(where, describe(text, encoded.unencodable) + QStringLiteral(" has no code page 932 form"));
    return encoded.bytes;
}

// A negative expectedLines turns the count check off. The result is built in full before main
// hands it to write(), so a bad line leaves an existing output file as it was.
QByteArray convert(const QString &source, int expectedLines)
{
    const QByteArrayList lines = sourceLines(source);
    if (expectedLines >= 0 && lines.size() != expectedLines)
        fail(source, QStringLiteral("%1 lines, expected %2").arg(lines.size()).arg(expectedLines));
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1:%2").arg(source).arg(i + 1);
        out += encodeLine(decodeLine(lines.at(i), where), where);
        out += "\r\n";
    }
    return out;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves no half-written output.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(path, file.errorString());
}

int usage()
{
    std::fputs("usage: mkdatafile [--lines N] SOURCE OUTPUT\n", stderr);
    // Wrong arguments give 2, a source or output that fails gives 1.
    return 2;
}

}

int main(int argc, char *argv[])
{
    int expectedLines = -1;
    int arg = 1;
    if (argc > arg && std::string(argv[arg]) == "--lines") {
        if (argc <= arg + 1)
            return usage();
        bool ok = false;
        expectedLines = QByteArray(argv[arg + 1]).toInt(&ok);
        if (!ok || expectedLines < 0)
            return usage();
        arg += 2;
    }
    // Exactly two arguments must be left, whether or not --lines took the first two.
    if (argc != arg + 2)
        return usage();
    const QString source = QFile::decodeName(argv[arg]);
    const QString output = QFile::decodeName(argv[arg + 1]);
    try {
        write(output, convert(source, expectedLines));
    } catch (const Failure &failure) {
        std::fprintf(stderr, "mkdatafile: %s\n", failure.what());
        return 1;
    }
    return 0;
}
