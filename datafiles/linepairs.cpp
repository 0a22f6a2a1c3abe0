#include "datafiles/linepairs.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfData = '\x1a';

// Nothing stops another program writing a file here, so the reader takes a shared lock: a
// program that locks the file to write it makes the read fail, as a file held open for writing
// does elsewhere, and cannot take its lock while we read. A file system without locks reads on.
void lockForReading(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw LinePairs::Error(errno);
}

// Opening without waiting keeps a FIFO without a writer from hanging the window; the reads
// after it wait as usual.
int openForReading(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw LinePairs::Error(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    try {
        lockForReading(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

}

namespace LinePairs {

Error::Error(int code) : UserError(errorText(code)), m_code(code) {}

// The four conditions users know from the file system, by POSIX error:
//   not found:           ENOENT (a missing folder on the way says the same)
//   path not found:      ENOTDIR, ENAMETOOLONG, ELOOP, EINVAL - the name itself cannot lead to a file
//   too many open files: EMFILE (this program), ENFILE (the whole system)
//   access denied:       EACCES, EPERM, and EISDIR, since a folder cannot be read as a file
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
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

LineReader::LineReader(const QString &path) : m_fd(openForReading(path)) {}

LineReader::~LineReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// False once the data has ended; nothing past its end is read.
bool LineReader::fill()
{
    if (m_ended)
        return false;
    m_buffer.resize(BlockSize);
    ssize_t count;
    do {
        count = ::read(m_fd, m_buffer.data(), size_t(BlockSize));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        throw Error(errno);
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
    const int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw Error(errno);
}

}
