#include "platform/fileaccess.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

// Lets the window answer while a pipe or device has nothing to give.
void waitForData(int fd)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 20);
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
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    return ::close(fd) == 0 && synced;
}

bool folderRefusesNewFiles(const QString &folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM);
}

// Which file a handle holds, to know it again by a name.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
};

FileId idOf(int fd)
{
    struct stat info {};
    ::fstat(fd, &info);
    return {info.st_dev, info.st_ino};
}

// QSaveFile removes its temporary file when the save fails, but does not say whether it could.
// Where the file had a name by then (letter.txt.XXXXXX), the name that still holds it is the one
// left behind.
QString nameHolding(const QFileInfo &target, FileId id)
{
    QDirIterator names(target.absolutePath(), QDir::Files | QDir::Hidden);
    while (names.hasNext()) {
        const QString name = names.next();
        struct stat info;
        if (names.fileName().startsWith(target.fileName() + QLatin1Char('.'))
            && ::lstat(QFile::encodeName(name).constData(), &info) == 0 && info.st_dev == id.device && info.st_ino == id.inode)
            return name;
    }
    return QString();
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
FileAccess::WriteResult writeInPlace(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = QFile::encodeName(path);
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

#else

// Elsewhere QSaveFile's own flush and rename are all there is, and no file is written in place.
struct FileId {
};
FileId idOf(int) { return {}; }
QString nameHolding(const QFileInfo &, FileId) { return QString(); }
bool syncData(int) { return true; }
bool syncFolder(const QString &) { return true; }
bool folderRefusesNewFiles(const QString &) { return false; }
FileAccess::WriteResult writeInPlace(const QString &, QByteArrayView) { return FileAccess::WriteResult::CannotCreate; }

#endif

// The links are followed to the file itself, so that a link keeps pointing at the letter.
QString resolveLinks(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

}

namespace FileAccess {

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

#endif

qint64 countRest(QFile &file, qint64 limit)
{
    std::vector<char> buffer(qsizetype(1) << 20);
    qint64 counted = 0;
    while (counted <= limit) {
        const qint64 got = readSome(file, buffer.data(), qint64(buffer.size()));
        if (got <= 0)
            return got < 0 ? -1 : counted;
        counted += got;
    }
    return counted;
}

// QSaveFile::commit() reports success after a failed data sync (Qt 6.4), which is how network
// and removable disks report a delayed write error: the sync is made and checked before it.
WriteResult replaceFile(const QString &path, QByteArrayView bytes, QString *leftBehind)
{
    const QFileInfo target(resolveLinks(path));
    QSaveFile file(target.filePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (target.exists() && folderRefusesNewFiles(target.absolutePath()))
            return writeInPlace(target.filePath(), bytes);
        return WriteResult::CannotCreate;
    }
    const FileId temporary = idOf(file.handle());
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() || !syncData(file.handle()))
        file.cancelWriting();
    if (!file.commit()) {
        if (leftBehind)
            *leftBehind = nameHolding(target, temporary);
        return WriteResult::WriteFailed;
    }
    return syncFolder(target.absolutePath()) ? WriteResult::Written : WriteResult::NewUnconfirmed;
}

}
