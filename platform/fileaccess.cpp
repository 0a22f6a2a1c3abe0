#include "platform/fileaccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <QRandomGenerator>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {

constexpr qsizetype CountBuffer = qsizetype(1) << 20;

qint64 countAlone(QFile &file, qint64 limit)
{
    std::vector<char> buffer(CountBuffer);
    qint64 counted = 0;
    while (counted <= limit) {
        const qint64 got = file.read(buffer.data(), CountBuffer);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        counted += got;
    }
    return counted;
}

#ifdef Q_OS_UNIX

// Lets the window answer while a pipe or device has nothing to give.
void waitForData(int fd)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 20);
}

// Both readers share the open file, switched to reads that do not wait, so that neither is left
// waiting on a device or pipe that the other found at its end. Nothing, where the switch fails.
std::optional<qint64> countWithTwoReaders(int fd, qint64 limit)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return std::nullopt;
    std::atomic<qint64> counted{0};
    std::atomic<bool> finished{false};
    std::atomic<int> failure{0};
    const auto count = [&](bool windowThread) {
        std::vector<char> buffer(CountBuffer);
        while (!finished) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) {
                if (counted.fetch_add(got) + got > limit)
                    finished = true;
            } else if (got == 0) {
                finished = true;
            } else if ((errno == EAGAIN || errno == EWOULDBLOCK) && windowThread) {
                waitForData(fd);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 100);
            } else if (errno != EINTR) {
                failure = errno;
                finished = true;
            }
        }
    };
    std::thread other(count, false);
    count(true);
    other.join();
    ::fcntl(fd, F_SETFL, flags);
    if (failure != 0) {
        errno = failure;
        return qint64(-1);
    }
    return counted.load();
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(qMin<qsizetype>(left, qsizetype(1) << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

bool syncData(int fd)
{
#ifdef Q_OS_DARWIN
    return ::fsync(fd) == 0;
#else
    return ::fdatasync(fd) == 0;
#endif
}

// A rename is on disk only once its folder is.
bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// The links are followed to the file itself, so that a link keeps pointing at the letter.
QString resolveLinks(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// A name beside `target` that nothing uses yet: a hidden file the user never sees for long.
QByteArray nameBeside(const QString &target)
{
    const QFileInfo info(target);
    return QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + '.'
        + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

int createBeside(const QString &target, QByteArray &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = nameBeside(target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The old file under a second name, so that it can be put back; empty where the file system
// has no hard links.
QByteArray linkBeside(const QString &target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nameBeside(target);
        if (::link(QFile::encodeName(target).constData(), name.constData()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return QByteArray();
}

// Overwriting from the start and then cutting to length needs no new disk space for as much as
// the old file held, so a nearly full disk still takes a letter no longer than before.
FileAccess::WriteResult writeInPlace(const QByteArray &target, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return FileAccess::WriteResult::CannotCreate;
    bool written = writeAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && syncData(fd);
    written = ::close(fd) == 0 && written;
    return written ? FileAccess::WriteResult::Written : FileAccess::WriteResult::WriteFailed;
}

#endif

}

namespace FileAccess {

qint64 countRest(QFile &file, qint64 limit)
{
#ifdef Q_OS_UNIX
    if (file.isSequential() && file.handle() >= 0) {
        if (const std::optional<qint64> counted = countWithTwoReaders(file.handle(), limit))
            return *counted;
    }
#endif
    return countAlone(file, limit);
}

#ifdef Q_OS_UNIX

int openForReading(QFile &file)
{
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        error = EWOULDBLOCK; // a file system without locks reads on
    else if (S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    else if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        error = EBADF;
    if (error != 0)
        ::close(fd);
    return error;
}

qint64 readSome(QFile &file, char *to, qint64 size)
{
    if (!file.isSequential())
        return file.read(to, size);
    for (;;) {
        const ssize_t got = ::read(file.handle(), to, size_t(size));
        if (got >= 0)
            return got;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        if (errno != EINTR)
            waitForData(file.handle());
    }
}

// Each step is checked by hand: QSaveFile::commit() reports success after fdatasync() or close()
// failed (Qt 6.4), which is how network and removable disks report a delayed write error.
WriteResult replaceFile(const QString &path, QByteArrayView bytes)
{
    const QString target = resolveLinks(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old;
    const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || ::faccessat(AT_FDCWD, nativeTarget.constData(), W_OK, AT_EACCESS) != 0))
        return WriteResult::CannotCreate;

    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM))
            return writeInPlace(nativeTarget, bytes);
        return WriteResult::CannotCreate;
    }
    if (exists)
        ::fchmod(fd, old.st_mode & 07777); // a file system without modes keeps its own
    bool written = writeAll(fd, bytes) && syncData(fd);
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temporary.constData());
        return WriteResult::WriteFailed;
    }

    const QByteArray previous = exists ? linkBeside(target) : QByteArray();
    const auto dropPrevious = [&previous] {
        if (!previous.isEmpty())
            ::unlink(previous.constData());
    };
    if (::rename(temporary.constData(), nativeTarget.constData()) != 0) {
        ::unlink(temporary.constData());
        dropPrevious();
        return WriteResult::WriteFailed;
    }
    if (!syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()))) {
        // The new name may not be on disk: put the old file back rather than claim either.
        if (!previous.isEmpty())
            ::rename(previous.constData(), nativeTarget.constData());
        else if (!exists)
            ::unlink(nativeTarget.constData());
        return WriteResult::WriteFailed;
    }
    dropPrevious();
    return WriteResult::Written;
}

#else

// Elsewhere Qt's own open shares the file as that system does by default; its error is not a
// system error number, so a failed open counts as access denied.
qint64 readSome(QFile &file, char *to, qint64 size)
{
    return file.read(to, size);
}

int openForReading(QFile &file)
{
    if (QFileInfo(file.fileName()).isDir())
        return EISDIR;
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? 0 : EACCES;
}

WriteResult replaceFile(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly))
        return WriteResult::CannotCreate;
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
    if (!written || !file.commit()) {
        file.cancelWriting();
        return WriteResult::WriteFailed;
    }
    return WriteResult::Written;
}

#endif

}
