#include "document/letterfile.h"

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/fileaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

QString openError(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path));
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
void refuseMisread(QStringView crlf)
{
    for (qsizetype i = 0; i < crlf.size(); ++i) {
        const char16_t c = crlf[i].unicode();
        if (!Cp932::isEscape(c))
            continue;
        const uchar byte = uchar(c & 0xFF);
        QString reason;
        if (Cp932::isLeadByte(byte)) {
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

// Devices and pipes report no size: the bytes grow as they give, and reading stops as soon as the
// capacity is passed. What follows the first NUL byte is only counted, in small buffers used over
// and over: /dev/zero costs no more than the kernel's copying, and no memory.
QByteArray readText(const QString &path, bool *fileEmpty, qint64 capacity)
{
    Opened opened;
    QByteArray bytes = readText(path, opened, capacity);
    *fileEmpty = opened.fileEmpty;
    return bytes;
}

QByteArray readText(const QString &path, Opened &opened, qint64 capacity)
{
    const auto readError = [&path] {
        if (errno == ECANCELED)
            throw SilentAbort();
        throw UserError(openError(path));
    };
    QFile file(path);
    if (FileAccess::openForReading(file) != 0)
        throw UserError(openError(path));
    if (file.size() > capacity)
        throw UserError(Memo::capacityError());

    QByteArray bytes;
    qint64 size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(qsizetype(std::min(capacity + 1, std::max({file.size() + 1, size * 2, qint64(1) << 16}))));
        char *to = bytes.data() + size;
        const qint64 got = FileAccess::readSome(file, to, bytes.size() - size);
        if (got < 0)
            readError();
        if (got == 0)
            break;
        size += got;
        if (size > capacity)
            throw UserError(Memo::capacityError());
        if (const auto *nul = static_cast<const char *>(std::memchr(to, 0, size_t(got)))) {
            bytes.truncate(nul - bytes.constData());
            const qint64 rest = FileAccess::countRest(file, capacity - size);
            if (rest < 0)
                readError();
            if (size + rest > capacity)
                throw UserError(Memo::capacityError());
            opened.fileEmpty = false;
            opened.unread = size + rest - bytes.size();
            opened.stamp = FileAccess::stampOf(file);
            return bytes;
        }
    }
    bytes.truncate(size);
    opened.fileEmpty = size == 0;
    opened.unread = 0;
    opened.stamp = FileAccess::stampOf(file);
    return bytes;
}

QString causeOf(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("ディスクに空きがありません");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("ディスクの使用量が割り当ての上限に達しています");
#endif
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが起きました");
    case EFBIG:
        return QStringLiteral("ファイルの大きさが上限を超えます");
    case EROFS:
        return QStringLiteral("ディスクが読み取り専用です");
    default:
        return QString();
    }
}

void write(const QString &path, const QByteArray &bytes, FileAccess::OldBytesKeeper *keeper, const QString &keptIn)
{
    // The error says what is on disk, so that the user knows whether the old letter is safe.
    const bool existed = QFileInfo::exists(path);
    FileAccess::WriteReport report;
    QString onDisk;
    const FileAccess::WriteResult result = FileAccess::replaceFile(path, bytes, &report, keeper);
    const QString cause = causeOf(report.error);
    switch (result) {
    case FileAccess::WriteResult::Written:
        return;
    case FileAccess::WriteResult::CannotCreate:
        throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path))
                        + (cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause)));
    case FileAccess::WriteResult::WriteFailed:
        onDisk = existed ? QStringLiteral("元のファイルは保存前のまま残っています") : QStringLiteral("ファイルは作られていません");
        break;
    case FileAccess::WriteResult::NoSafeCopy:
        onDisk = QStringLiteral("元の内容の控えを作れなかったため書き込まず、元のファイルは保存前のまま残っています");
        break;
    case FileAccess::WriteResult::OldDamaged:
        onDisk = keeper ? QStringLiteral("ファイルは途中まで書き換わりました。元の内容は %1 に控えてあり、次に起動したときに復元できます")
                              .arg(QDir::toNativeSeparators(keptIn))
                        : QStringLiteral("ファイルは途中まで書き換わり、元の内容に戻せませんでした");
        break;
    case FileAccess::WriteResult::NewUnconfirmed:
        onDisk = QStringLiteral("ファイルは新しい内容になりましたが、ディスクに記録されたことを確かめられませんでした");
        break;
    }
    if (!cause.isEmpty())
        onDisk = cause + QStringLiteral("。") + onDisk;
    if (!report.leftBehind.isEmpty())
        onDisk += QStringLiteral("。一時ファイル %1 を消せませんでした").arg(QDir::toNativeSeparators(report.leftBehind));
    throw UserError(QStringLiteral("Stream write error (%1)").arg(onDisk));
}

EditorTextReader::EditorTextReader(QByteArray bytes) : m_bytes(std::move(bytes))
{
    const qsizetype nul = m_bytes.indexOf('\0');
    if (nul >= 0)
        m_bytes.truncate(nul);
}

QString EditorTextReader::nextPiece(qsizetype size)
{
    QString text = std::exchange(m_carry, QString());
    // Decode `size` bytes at a time until the text holds a line break; then cut after the last one
    // and keep the rest for the next piece. A long line stops after `size` bytes.
    while (m_next < m_bytes.size()) {
        const QByteArrayView piece = QByteArrayView(m_bytes).sliced(m_next, qMin(qMax<qsizetype>(size, 2), m_bytes.size() - m_next));
        const bool last = m_next + piece.size() == m_bytes.size();
        const qsizetype start = text.size();
        text.resize(start + piece.size());
        char16_t *const first = reinterpret_cast<char16_t *>(text.data()) + start;
        const Cp932::DecodedPiece decoded = Cp932::decodePiece(piece, first, last);
        m_next += decoded.read;

        // CR LF, a lone CR and a lone LF each become one "\n", also when a CR ends one piece and
        // its LF starts the next. Done in place: the text only shrinks.
        char16_t *out = first;
        for (const char16_t *in = first; in != first + decoded.written; ++in) {
            if (*in == u'\n' && m_afterCr) {
                m_afterCr = false;
                continue;
            }
            m_afterCr = *in == u'\r';
            *out++ = m_afterCr ? u'\n' : *in;
        }
        text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
        releaseDecoded();

        const qsizetype found = QStringView(text).sliced(start).lastIndexOf(u'\n');
        if (found >= 0) {
            const qsizetype lineEnd = start + found;
            if (lineEnd + 1 < text.size())
                m_carry = text.sliced(lineEnd + 1);
            text.truncate(lineEnd + 1);
            break;
        }
        if (text.size() >= size)
            break;
    }
    return text;
}

// The pages of the file already decoded go back to the system as the letter goes into the
// editor, so that the file and the editor's copy never both exist whole: opening a letter of
// 64 MiB peaks at 3.9 times the file's size with it, 4.9 without. Only bytes this reader alone
// holds: they are never read again.
void EditorTextReader::releaseDecoded()
{
#ifdef Q_OS_LINUX
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    if (!m_bytes.isDetached())
        return;
    const auto start = (quintptr(m_bytes.constData()) + page - 1) & ~(page - 1);
    const auto decoded = (quintptr(m_bytes.constData() + m_next)) & ~(page - 1);
    if (decoded > start + (quintptr(1) << 20) && decoded > m_released) {
        const quintptr from = qMax(start, m_released);
        ::madvise(reinterpret_cast<void *>(from), decoded - from, MADV_DONTNEED);
        m_released = decoded;
    }
#endif
}

bool canSave(char32_t character)
{
    return character <= 0xFFFF && Cp932::canEncode(windowsForm(QChar(char16_t(character))).unicode());
}

void refuseMisreadBytes(QStringView text)
{
    // A line break is no escape, as CR LF is none: the editor's text gives the same answer.
    refuseMisread(text);
}

QByteArray fromEditorText(const QString &text)
{
    // Opened again, the letter would end at a NUL byte, and the next save would lose the rest.
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) {
        throw UserError(QStringLiteral("NUL 文字があると開き直したときにそこでレターが終わるため、保存しませんでした (%1 行目の U+0000)")
                            .arg(text.left(nul).count(QLatin1Char('\n')) + 1));
    }
    QString crlf(text.size() + text.count(QLatin1Char('\n')), Qt::Uninitialized);
    QChar *out = crlf.data();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            *out++ = QLatin1Char('\r');
        *out++ = windowsForm(c);
    }
    Cp932::Encoded encoded = Cp932::encode(crlf);
    if (encoded.unencodable < 0) {
        refuseMisread(crlf);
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
