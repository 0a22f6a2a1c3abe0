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
    if (!bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16 + 2);
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = uchar(bytes[i]);
        if (isLeadByte(c) && i + 1 < size) {
            out.append(bytes[i]).append(bytes[i + 1]);
            ++i;
        } else if (c == '\r') {
            out.append("\r\n", 2);
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(char(c));
        }
    }
    return out;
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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QByteArray fromEditorText(const QString &text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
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
