#include "datafiles/linepairs.h"

#include "platform/cp932.h"
#include "platform/fileaccess.h"

#include <cerrno>

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfData = '\x1a';

}

namespace LinePairs {

Error::Error(int code) : UserError(errorText(code)), m_code(code) {}

// The four conditions users know from the file system, by POSIX error:
//   not found:           ENOENT (a missing folder on the way says the same)
//   path not found:      ENOTDIR, ENAMETOOLONG, ELOOP, EINVAL - the name itself cannot lead to a file
//   too many open files: EMFILE (this program), ENFILE (the whole system)
//   access denied:       EACCES, EPERM, and EISDIR, since a folder cannot be read as a file
// and one of our own: EWOULDBLOCK, another program holds the file locked to write it.
// The file is only read, so the errors of writing (EROFS, ETXTBSY) never arise.
QString errorText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
        return QStringLiteral("File access denied");
    case EWOULDBLOCK:
        return QStringLiteral("ほかのプログラムがこのファイルを使用中です");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

// Nothing stops another program writing a file here, so the reader opens it under a shared
// lock: a program that locks the file to write it makes the read fail, as a file held open for
// writing does elsewhere.
LineReader::LineReader(const QString &path, qint64 capacity) : m_file(path), m_left(capacity)
{
    if (const int error = FileAccess::openForReading(m_file))
        throw Error(error);
}

// False once the data has ended; nothing past its end is read.
bool LineReader::fill()
{
    if (m_ended)
        return false;
    m_buffer.resize(BlockSize);
    errno = 0;
    const qint64 count = FileAccess::readSome(m_file, m_buffer.data(), BlockSize);
    if (count < 0)
        throw Error(errno != 0 ? errno : EIO);
    m_buffer.truncate(count);
    m_pos = 0;
    m_ended = count == 0;
    return !m_ended;
}

QByteArray LineReader::next()
{
    QByteArray line;
    while (m_pos < m_buffer.size() || fill()) {
        const char *block = m_buffer.constData();
        qsizetype end = m_pos;
        while (end < m_buffer.size() && block[end] != CarriageReturn && block[end] != EndOfData)
            ++end;
        m_left -= end - m_pos;
        if (m_left < 0)
            throw UserError(Memo::capacityError());
        line.append(block + m_pos, end - m_pos);
        m_pos = end;
        if (end == m_buffer.size())
            continue;
        if (block[end] == EndOfData) {
            m_ended = true;
            m_buffer.clear();
            m_pos = 0;
            return line;
        }
        ++m_pos;
        if ((m_pos < m_buffer.size() || fill()) && m_buffer.at(m_pos) == LineFeed)
            ++m_pos;
        return line;
    }
    return line;
}

void LineReader::close()
{
    errno = 0;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw Error(errno != 0 ? errno : EIO);
}

QByteArrayList readLines(const QString &path, qsizetype count, qint64 capacity)
{
    LineReader reader(path, capacity);
    QByteArrayList lines;
    lines.reserve(count);
    while (lines.size() < count)
        lines.append(reader.next());
    reader.close();
    return lines;
}

QString text(QByteArrayView line)
{
    QString decoded = Cp932::decode(line);
    decoded.removeIf([](QChar c) { return c.isNull(); });
    for (QChar &c : decoded) {
        if (Cp932::isEscape(c.unicode()))
            c = QChar(0x3013);
        else if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return decoded;
}

}
