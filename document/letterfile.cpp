#include "document/letterfile.h"

#include "app/errors.h"
#include "platform/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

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

// A FIFO without a writer would block the open call, and so the whole window: open without
// waiting, then read normally.
bool openForReading(QFile &file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    return file.open(QIODevice::ReadOnly);
#endif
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
    if (QFileInfo(path).isDir() || !openForReading(file))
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
    QSaveFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    // QSaveFile does not notice a short write by itself (a full disk): check every step.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written || !file.commit()) {
        file.cancelWriting();
        throw UserError(QStringLiteral("Stream write error"));
    }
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
        *out++ = c;
    }
    Cp932::Encoded encoded = Cp932::encode(crlf);
    if (encoded.unencodable < 0)
        return std::move(encoded.bytes);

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
