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

// A rename is on disk only once its folder is. A file system that cannot sync a folder (EINVAL)
// keeps its folders by other means; failing there would make every save into it fail.
bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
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

// Writes `bytes` at the start of the file; `written` counts what reached it, even on failure.
bool writeFromStart(int fd, QByteArrayView bytes, qsizetype &written)
{
    written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data() + written,
                                       size_t(qMin<qsizetype>(bytes.size() - written, qsizetype(1) << 30)), off_t(written));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        written += wrote;
    }
    return true;
}

bool readWhole(int fd, QByteArray &bytes)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    bytes.resize(qsizetype(info.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        got += read;
    }
    bytes.truncate(got);
    return true;
}

// The old bytes back as they were. A failed sync does not count against it: the file reads as
// before, as it would after any save that was never made.
bool putBack(int fd, const QByteArray &old, bool overwritten)
{
    qsizetype written = 0;
    if (overwritten && !writeFromStart(fd, old, written))
        return false;
    if (::ftruncate(fd, off_t(old.size())) != 0)
        return false;
    syncData(fd);
    return true;
}

// There is no second file here to keep the old letter, so it is kept in memory: the new size is
// reserved before any byte changes, so that a full disk or the file-size limit fails at once,
// and on any later failure the old bytes are written back.
FileAccess::WriteResult writeInPlace(const QByteArray &target, QByteArrayView bytes)
{
    int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return FileAccess::WriteResult::CannotCreate;
    QByteArray old;
    if (!readWhole(fd, old)) {
        ::close(fd);
        return FileAccess::WriteResult::CannotCreate;
    }
    qsizetype written = 0;
    const bool reserved = bytes.size() <= old.size() || ::posix_fallocate(fd, 0, off_t(bytes.size())) == 0;
    const bool cut = reserved && writeFromStart(fd, bytes, written) && ::ftruncate(fd, off_t(bytes.size())) == 0;
    const bool done = cut && syncData(fd);
    if (done && ::close(fd) == 0)
        return FileAccess::WriteResult::Written;
    if (done) // a delayed write error, reported when the file is closed
        fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    const bool kept = fd >= 0 && putBack(fd, old, written > 0 || cut);
    if (fd >= 0)
        ::close(fd);
    return kept ? FileAccess::WriteResult::WriteFailed : FileAccess::WriteResult::OldDamaged;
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
WriteResult replaceFile(const QString &path, QByteArrayView bytes, QString *leftBehind)
{
    const QString target = resolveLinks(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old;
    const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || ::faccessat(AT_FDCWD, nativeTarget.constData(), W_OK, AT_EACCESS) != 0))
        return WriteResult::CannotCreate;

    // A hidden name of ours that the system would not remove is named to the user, never left
    // unsaid.
    const auto removeHidden = [leftBehind](const QByteArray &name) {
        if (!name.isEmpty() && ::unlink(name.constData()) != 0 && errno != ENOENT && leftBehind)
            *leftBehind = QFile::decodeName(name);
    };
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
        removeHidden(temporary);
        return WriteResult::WriteFailed;
    }

    const QByteArray previous = exists ? linkBeside(target) : QByteArray();
    if (::rename(temporary.constData(), nativeTarget.constData()) != 0) {
        removeHidden(temporary);
        removeHidden(previous);
        return WriteResult::WriteFailed;
    }
    if (!syncFolder(QFile::encodeName(QFileInfo(target).absolutePath()))) {
        // The new name may not be on disk: put the old file back rather than claim either.
        if (!previous.isEmpty() && ::rename(previous.constData(), nativeTarget.constData()) == 0)
            return WriteResult::WriteFailed;
        if (!exists && ::unlink(nativeTarget.constData()) == 0)
            return WriteResult::WriteFailed;
        removeHidden(previous);
        return WriteResult::NewUnconfirmed;
    }
    removeHidden(previous);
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

WriteResult replaceFile(const QString &path, QByteArrayView bytes, QString *)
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
