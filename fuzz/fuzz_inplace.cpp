// The in-place writer (a letter with a second name is written in place) under a file-size limit
// the input chooses, which stops the writes partway or the reservation at once: the old bytes are
// handed to the keeper before any byte changes; afterwards the file holds the old bytes or the new
// ones whole, as the result says, and the keeper's copy is given up then; only a file that holds
// neither keeps the copy, which is the old bytes. Both names show the same file throughout.
//   input: limit step (0: none, else 64 bytes a step), length of the old letter in 64-byte steps,
//          then the old letter and the new one
#include "fuzzinput.h"

#include "platform/fileaccess.h"

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Keeper : public FileAccess::OldBytesKeeper
{
public:
    QString path;
    QByteArray copy;
    bool kept = false;
    bool discarded = false;

    bool keep(const QString &file, QByteArrayView old) override
    {
        // Nothing has changed yet.
        FUZZ_CHECK(file == path);
        QFile now(file);
        FUZZ_CHECK(now.open(QIODevice::ReadOnly));
        FUZZ_CHECK(now.readAll() == old);
        copy = old.toByteArray();
        kept = true;
        return true;
    }
    void discard() override { discarded = true; }
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    FUZZ_CHECK(::stat(QFile::encodeName(path).constData(), &info) == 0);
    return info.st_ino;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    FUZZ_CHECK(ignored);
    FuzzInput input(data, size);
    const rlim_t limit = rlim_t(input.byte()) * 64;
    const qsizetype oldSize = qsizetype(input.byte()) * 64;
    const QByteArray rest = input.rest();
    const QByteArray old = rest.left(oldSize);
    const QByteArray bytes = rest.mid(old.size());

    const QString path = onDisk(old);
    const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/other.txt");
    QFile::remove(other);
    FUZZ_CHECK(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);

    Keeper keeper;
    keeper.path = path;
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    if (limit > 0) {
        const rlimit cap{limit, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    const FileAccess::WriteResult result = FileAccess::replaceFile(path, bytes, nullptr, &keeper);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    const QByteArray now = bytesOf(path);
    FUZZ_CHECK(inodeOf(path) == inodeOf(other));
    FUZZ_CHECK(keeper.kept);
    FUZZ_CHECK(keeper.copy == old);
    switch (result) {
    case FileAccess::WriteResult::Written:
    case FileAccess::WriteResult::NewUnconfirmed:
        FUZZ_CHECK(now == bytes);
        FUZZ_CHECK(keeper.discarded);
        break;
    case FileAccess::WriteResult::WriteFailed:
        FUZZ_CHECK(now == old);
        FUZZ_CHECK(keeper.discarded);
        break;
    case FileAccess::WriteResult::OldDamaged:
        FUZZ_CHECK(now != old && now != bytes);
        FUZZ_CHECK(!keeper.discarded);
        break;
    default:
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(limit > 0 || result == FileAccess::WriteResult::Written);
    return 0;
}
