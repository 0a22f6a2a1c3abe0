#include "platform/fileaccess.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QSaveFile>
#include <QWidget>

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

// The user's way out of a read that waits, while a FileAccess::CancellableWait lives.
class WaitFilter : public QObject
{
public:
    bool cancelled = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Close:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
                cancelled = true;
                event->ignore();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                cancelled = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

WaitFilter *activeWait = nullptr;

#ifdef Q_OS_UNIX

// Lets the window answer while a pipe or device has nothing to give. False when the user ended
// the wait.
bool waitForData(int fd)
{
    QCoreApplication::processEvents(activeWait ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (activeWait && activeWait->cancelled)
        return false;
    pollfd ready{fd, POLLIN, 0};
    ::poll(&ready, 1, 20);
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
void putBack(int fd, const QByteArray &old, bool overwritten)
{
    qsizetype written = 0;
    if (overwritten && !writeFromStart(fd, old, written))
        return;
    if (::ftruncate(fd, off_t(old.size())) == 0)
        syncData(fd);
}

// What a failed write in place left: the file is read again and compared, so that the message
// says what is there rather than what the steps suggest.
FileAccess::WriteResult whatIsLeft(const QByteArray &target, const QByteArray &old, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    QByteArray now;
    const bool read = fd >= 0 && readWhole(fd, now);
    if (fd >= 0)
        ::close(fd);
    if (read && now == old)
        return FileAccess::WriteResult::WriteFailed;
    if (read && QByteArrayView(now) == bytes)
        return FileAccess::WriteResult::NewUnconfirmed;
    return FileAccess::WriteResult::OldDamaged;
}

// The old bytes are kept twice: in memory, to be written back on failure, and on disk by the
// keeper before any byte changes, so that a kill or a crash in the middle leaves them too. The new
// size is reserved first, so that a full disk or the file-size limit fails at once.
FileAccess::WriteResult writeInPlace(const QString &path, QByteArrayView bytes, FileAccess::WriteReport &report,
                                     FileAccess::OldBytesKeeper *keeper)
{
    const QByteArray target = QFile::encodeName(path);
    int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        report.error = errno;
        return FileAccess::WriteResult::CannotCreate;
    }
    QByteArray old;
    if (!readWhole(fd, old)) {
        report.error = errno;
        ::close(fd);
        return FileAccess::WriteResult::CannotCreate;
    }
    if (keeper && !keeper->keep(path, old)) {
        report.error = errno;
        ::close(fd);
        return FileAccess::WriteResult::NoSafeCopy;
    }
    qsizetype written = 0;
    int error = 0;
    const auto step = [&error](bool done) {
        if (!done && error == 0)
            error = errno;
        return done;
    };
    int reserve = 0;
    if (bytes.size() > old.size())
        reserve = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (reserve != 0)
        error = reserve;
    const bool cut = reserve == 0 && step(writeFromStart(fd, bytes, written)) && step(::ftruncate(fd, off_t(bytes.size())) == 0);
    const bool done = cut && step(syncData(fd));
    if (done && step(::close(fd) == 0)) {
        if (keeper)
            keeper->discard();
        return FileAccess::WriteResult::Written;
    }
    report.error = error;
    if (done) // a delayed write error, reported when the file is closed
        fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        putBack(fd, old, written > 0 || cut);
        ::close(fd);
    }
    const FileAccess::WriteResult left = whatIsLeft(target, old, bytes);
    if (keeper && left != FileAccess::WriteResult::OldDamaged)
        keeper->discard();
    return left;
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
bool waitForData(int) { return !(activeWait && activeWait->cancelled); }
FileAccess::WriteResult writeInPlace(const QString &, QByteArrayView, FileAccess::WriteReport &, FileAccess::OldBytesKeeper *)
{
    return FileAccess::WriteResult::CannotCreate;
}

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
        if (errno != EINTR && !waitForData(file.handle())) {
            errno = ECANCELED;
            return -1;
        }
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

CancellableWait::CancellableWait()
{
    if (activeWait)
        return;
    activeWait = new WaitFilter;
    QCoreApplication::instance()->installEventFilter(activeWait);
}

CancellableWait::~CancellableWait()
{
    delete activeWait;
    activeWait = nullptr;
}

#ifdef Q_OS_UNIX

namespace {

FileStamp stampOfInfo(const struct stat &info)
{
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}

FileStamp stampOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOfInfo(info);
}

FileStamp stampOf(const QFile &file)
{
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0)
        return {};
    return stampOfInfo(info);
}

#else

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, 0, 0, info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000};
}

FileStamp stampOf(const QFile &file)
{
    return stampOf(file.fileName());
}

#endif

// QSaveFile::commit() reports success after a failed data sync (Qt 6.4), which is how network
// and removable disks report a delayed write error: the sync is made and checked before it.
WriteResult replaceFile(const QString &path, QByteArrayView bytes, WriteReport *report, OldBytesKeeper *keeper)
{
    WriteReport ignored;
    WriteReport &told = report ? *report : ignored;
    const QFileInfo target(resolveLinks(path));
#ifdef Q_OS_UNIX
    struct stat old;
    const bool existed = ::stat(QFile::encodeName(target.filePath()).constData(), &old) == 0;
    // A new file in place of a pipe or a device would leave whatever reads it without its data.
    if (existed && !S_ISREG(old.st_mode))
        return WriteResult::CannotCreate;
    if (existed && old.st_nlink > 1
        && ::faccessat(AT_FDCWD, QFile::encodeName(target.filePath()).constData(), W_OK, AT_EACCESS) == 0)
        return writeInPlace(target.filePath(), bytes, told, keeper);
#endif
    QSaveFile file(target.filePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        told.error = errno;
        if (target.exists() && folderRefusesNewFiles(target.absolutePath()))
            return writeInPlace(target.filePath(), bytes, told, keeper);
        return WriteResult::CannotCreate;
    }
    const FileId temporary = idOf(file.handle());
#ifdef Q_OS_UNIX
    // A new file is root's when root makes it; the letter stays its owner's.
    if (existed && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
        if (::fchown(file.handle(), old.st_uid, old.st_gid) == 0)
            ::fchmod(file.handle(), old.st_mode & 07777);
    }
#endif
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() || !syncData(file.handle())) {
        told.error = errno;
        file.cancelWriting();
    }
    if (!file.commit()) {
        if (told.error == 0)
            told.error = errno;
        told.leftBehind = nameHolding(target, temporary);
        return WriteResult::WriteFailed;
    }
    if (syncFolder(target.absolutePath()))
        return WriteResult::Written;
    told.error = errno;
    return WriteResult::NewUnconfirmed;
}

}
