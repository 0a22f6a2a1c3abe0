#include "document/letterfile.h"

#include "app/errors.h"
#include "platform/cp932.h"
#include "platform/fileaccess.h"

#include <QDir>
#include <QFile>

namespace {

bool isLeadByte(uchar c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

QString openError(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path));
}

QString capacityError()
{
    return QStringLiteral("Text exceeds memo capacity");
}

// The yen sign and the overline that Japanese keyboards and input methods type have no code of
// their own; Windows writes them as the backslash and tilde bytes, which Japanese fonts draw as
// those signs, and so do we. Reading those bytes gives the backslash and tilde back, as ever.
QChar windowsForm(QChar c)
{
    if (c == QChar(0x00A5))
        return QLatin1Char('\\');
    if (c == QChar(0x203E))
        return QLatin1Char('~');
    return c;
}

// A byte the code page does not define is kept as a mark and written back as that byte. Where
// the byte would read back as something else, the save is refused: a lead byte takes the byte
// after it, so a mark for one joins the next character; and a mark for a byte that is a
// character of its own (left from a broken pair) would read back as that character.
void refuseMisreadBytes(QStringView crlf)
{
    for (qsizetype i = 0; i < crlf.size(); ++i) {
        const char16_t c = crlf[i].unicode();
        if (!Cp932::isEscape(c))
            continue;
        const uchar byte = uchar(c & 0xFF);
        QString reason;
        if (isLeadByte(byte)) {
            if (i + 1 == crlf.size())
                continue;
            const char16_t next = crlf[i + 1].unicode();
            const char pair[2] = {char(byte), char(next & 0xFF)};
            // A NUL byte would end the text when the letter is opened again.
            if (Cp932::isEscape(next) && pair[1] != '\0' && Cp932::decode(QByteArrayView(pair, 2)).size() == 2) {
                ++i;
                continue;
            }
            reason = QStringLiteral("読めないバイトが次の文字とつながり、開き直すと別の文字になるため");
        } else if (byte >= 0x80 && (byte < 0xA1 || byte > 0xDF)) {
            continue;
        } else {
            reason = QStringLiteral("読めないバイトが開き直すと別の文字として読まれるため");
        }
        const qsizetype line = crlf.left(i).count(QLatin1Char('\n')) + 1;
        throw UserError(QStringLiteral("%1、保存しませんでした (%2 行目のバイト 0x%3)")
                            .arg(reason)
                            .arg(line)
                            .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'))));
    }
}

}

namespace LetterFile {

QByteArray normalizeLineBreaks(const QByteArray &bytes)
{
    // First count the bytes a lone CR or LF needs added; a letter that already has CR LF
    // everywhere, the usual case, is returned as it is.
    const char *in = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype added = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(in[i]);
        if (isLeadByte(c))
            ++i;
        else if (c == '\r' && (i + 1 == size || in[i + 1] != '\n'))
            ++added;
        else if (c == '\r')
            ++i;
        else if (c == '\n')
            ++added;
    }
    if (added == 0)
        return bytes;

    QByteArray result(size + added, Qt::Uninitialized);
    char *out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(in[i]);
        if (isLeadByte(c) && i + 1 < size) {
            *out++ = in[i];
            *out++ = in[++i];
        } else if (c == '\r' || c == '\n') {
            *out++ = '\r';
            *out++ = '\n';
            if (c == '\r' && i + 1 < size && in[i + 1] == '\n')
                ++i;
        } else {
            *out++ = in[i];
        }
    }
    return result;
}

QByteArray read(const QString &path, qint64 capacity)
{
    QFile file(path);
    if (FileAccess::openForReading(file) != 0)
        throw UserError(openError(path));
    if (file.size() > capacity)
        throw UserError(capacityError());

    // Devices and pipes report no size; read in pieces and stop as soon as the capacity is passed.
    QByteArray bytes;
    bytes.reserve(qsizetype(qMin(file.size(), capacity)) + 1);
    for (;;) {
        const QByteArray piece = file.read(qMin<qint64>(capacity + 1 - bytes.size(), 1 << 20));
        if (piece.isEmpty())
            break;
        bytes.append(piece);
        if (bytes.size() > capacity)
            throw UserError(capacityError());
    }
    if (file.error() != QFileDevice::NoError)
        throw UserError(openError(path));
    return normalizeLineBreaks(bytes);
}

void write(const QString &path, const QByteArray &bytes)
{
    switch (FileAccess::replaceFile(path, bytes)) {
    case FileAccess::WriteResult::Written:
        return;
    case FileAccess::WriteResult::CannotCreate:
        throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    case FileAccess::WriteResult::WriteFailed:
        break;
    }
    throw UserError(QStringLiteral("Stream write error"));
}

QString toEditorText(const QByteArray &letter)
{
    const qsizetype nul = letter.indexOf('\0');
    QString text = Cp932::decode(nul < 0 ? QByteArrayView(letter) : QByteArrayView(letter).first(nul));
    // Line breaks are CR LF by now; the editor wants "\n". Done in place, in one pass.
    QChar *out = text.data();
    const QChar *in = out;
    const QChar *end = in + text.size();
    for (; in != end; ++in) {
        if (*in != QLatin1Char('\r') || in + 1 == end || in[1] != QLatin1Char('\n'))
            *out++ = *in;
    }
    text.truncate(out - text.constData());
    return text;
}

QByteArray fromEditorText(const QString &text)
{
    QString crlf(text.size() + text.count(QLatin1Char('\n')), Qt::Uninitialized);
    QChar *out = crlf.data();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            *out++ = QLatin1Char('\r');
        *out++ = windowsForm(c);
    }
    Cp932::Encoded encoded = Cp932::encode(crlf);
    if (encoded.unencodable < 0) {
        refuseMisreadBytes(crlf);
        return std::move(encoded.bytes);
    }

    const qsizetype at = encoded.unencodable - crlf.left(encoded.unencodable).count(QLatin1Char('\n'));
    const char32_t code = QStringView(text).mid(at).toUcs4().value(0);
    const QString character = QString::fromUcs4(&code, 1);
    const qsizetype line = text.left(at).count(QLatin1Char('\n')) + 1;
    throw UserError(QStringLiteral("Shift_JIS で保存できない文字があるため、保存しませんでした (%1 行目の「%2」 U+%3)")
                        .arg(line)
                        .arg(character)
                        .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

}
