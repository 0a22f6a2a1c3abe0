/*
 * Keeps a modified letter's text in a record file that a later run can find if this one ends
 * abruptly. Edits start a pause, after which a snapshot goes to a pool of one thread to be
 * written; when the modified flag clears, removal of the file is queued on the same pool, so the
 * two happen in the order queued. leftByEndedPrograms() lists the records of processes no longer
 * running, and read() decodes one. keep() and discard() handle a second record, of old bytes,
 * directly on the caller's thread.
 */
#include "document/recovery.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

constexpr quint32 Magic = 0x43525631; // "CRV1"
constexpr int PauseMs = 1000;
const QString LetterSuffix = QStringLiteral(".letter");
const QString OldBytesSuffix = QStringLiteral(".old");

// The start time of a process in clock ticks since boot, as /proc gives it; 0 when unknown. With
// the process number it names one run of a program: numbers are used again, start times not.
quint64 startTimeOf(const QString &process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The program's name, in brackets, may hold spaces and brackets itself.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    // In "42 (a) b) S 1 ..." the last bracket ends the name and +2 skips it and the space, so
    // index 0 is the state, the line's third field, and index 19 the twenty-second, the start
    // time.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

bool isRunning(qint64 pid, quint64 startTime)
{
#ifdef Q_OS_UNIX
    // Signal 0 sends nothing and only tests for the process. Only ESRCH means it is gone: another
    // user's process fails with EPERM, yet runs.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
#endif
    const quint64 now = startTimeOf(QString::number(pid));
    // A process with the same number but another start time is a later one, so the one asked about
    // has ended.
    return now == 0 ? QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)) : now == startTime;
}

// read() takes the fields back in this order and with the same stream version, so a change here
// needs the same change there. writeBytes() puts the length before the bytes, as read() expects of
// a QByteArray.
QByteArray record(LetterRecovery::Found::Kind kind, const QString &name, const FileAccess::FileStamp &stamp,
                  const QString &text, QByteArrayView bytes)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << Magic << qint32(kind) << name << stamp.exists << stamp.device << stamp.inode << stamp.size << stamp.modified;
    if (kind == LetterRecovery::Found::Letter)
        stream << text;
    else
        stream.writeBytes(bytes.data(), uint(bytes.size()));
    return out;
}

bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    // The letters are the user's alone.
    return QDir().mkpath(folder)
        && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool writeRecord(const QString &file, const QByteArray &bytes)
{
    return makeFolder(QFileInfo(file).absolutePath())
        && FileAccess::replaceFile(file, bytes) == FileAccess::WriteResult::Written;
}

}

LetterRecovery::LetterRecovery(QTextDocument *letter, Snapshot snapshot, std::function<bool()> busy, QObject *parent)
    : QObject(parent), m_letter(letter), m_snapshot(std::move(snapshot)), m_busy(std::move(busy))
{
    static std::atomic<int> instances{0};
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Gives names such as "1234-56789-0.letter": process, start time, instance.
    // leftByEndedPrograms() takes them apart again at the hyphens.
    m_base = QStringLiteral("%1/%2-%3-%4").arg(folder(), self).arg(startTimeOf(self)).arg(instances++);
    m_writer.setMaxThreadCount(1);
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &LetterRecovery::queueWrite);
    // Clearing the editor may clear the flag without saying so: the pause's end looks again.
    connect(letter, &QTextDocument::contentsChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(letter, &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (modified) {
            m_pause.start();
        } else {
            m_pause.stop();
            queueRemoval();
        }
    });
}

LetterRecovery::~LetterRecovery()
{
    m_pause.stop();
    if (!m_keepOnEnd)
        queueRemoval();
    // The queued tasks use this object's members, so it must outlive them; the wait also lets the
    // removal queued above finish.
    m_writer.waitForDone();
}

QString LetterRecovery::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/corvana");
}

QString LetterRecovery::letterFile() const
{
    return m_base + LetterSuffix;
}

QString LetterRecovery::oldBytesFile() const
{
    return m_base + OldBytesSuffix;
}

void LetterRecovery::queueWrite()
{
    if (m_busy()) {
        m_pause.start();
        return;
    }
    if (!m_letter->isModified()) {
        if (m_onDisk)
            queueRemoval();
        return;
    }
    // Set when the write is queued, not when it is done, so that a flag cleared silently in
    // between still leads to a removal.
    m_onDisk = true;
    const quint64 generation = ++m_generation;
    // The snapshot is taken here, while the task is being made, so the pool's thread never calls
    // m_snapshot().
    m_writer.start([this, generation, letter = m_snapshot()] {
        // A newer text, or the letter saved meanwhile, makes this one useless.
        if (m_generation != generation)
            return;
        writeRecord(letterFile(), record(Found::Letter, letter.name, letter.stamp, letter.text, {}));
    });
}

void LetterRecovery::queueRemoval()
{
    m_onDisk = false;
    // Makes writes still waiting give up. One already past its check finishes first, and the
    // removal, behind it in the queue, then deletes its file.
    ++m_generation;
    m_writer.start([this] { QFile::remove(letterFile()); });
}

void LetterRecovery::keepNow()
{
    m_pause.stop();
    // Half a letter coming in from its file is no letter anybody typed.
    if (!m_letter->isModified() || m_busy())
        return;
    const Letter letter = m_snapshot();
    // The new number turns waiting writes into no-ops, and the wait lets a running write or a
    // queued removal finish, so that neither can replace or delete the record written below.
    ++m_generation;
    m_onDisk = true;
    m_writer.waitForDone();
    writeRecord(letterFile(), record(Found::Letter, letter.name, letter.stamp, letter.text, {}));
}

QStringList LetterRecovery::leftByEndedPrograms() const
{
    QFileInfoList files = QDir(folder()).entryInfoList({QLatin1Char('*') + LetterSuffix, QLatin1Char('*') + OldBytesSuffix},
                                                       QDir::Files | QDir::Hidden);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    QStringList ended;
    for (const QFileInfo &file : files) {
        const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
        // A name that is not three parts with a numeric process and start time is passed over.
        // This program's own records are left out too, since its process is running.
        bool numbers = parts.size() == 3;
        const qint64 pid = numbers ? parts.at(0).toLongLong(&numbers) : 0;
        const quint64 start = numbers ? parts.at(1).toULongLong(&numbers) : 0;
        if (numbers && !isRunning(pid, start))
            ended << file.absoluteFilePath();
    }
    return ended;
}

std::optional<LetterRecovery::Found> LetterRecovery::read(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&in);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 kind = 0;
    Found found;
    stream >> magic >> kind >> found.name >> found.stamp.exists >> found.stamp.device >> found.stamp.inode
           >> found.stamp.size >> found.stamp.modified;
    // Checked before the cast to Kind and before the content is read, since the kind decides how
    // the rest is decoded.
    if (magic != Magic || (kind != Found::Letter && kind != Found::OldBytes))
        return std::nullopt;
    found.kind = Found::Kind(kind);
    if (found.kind == Found::Letter)
        stream >> found.text;
    else
        stream >> found.bytes;
    // A record cut short fails the stream's status, and one with bytes left over fails atEnd();
    // neither is returned in part.
    if (stream.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return found;
}

// The stamp is that of `path` at the moment of the call. The file has its own suffix, so the
// letter's record stays untouched, while a second keep() replaces the first.
bool LetterRecovery::keep(const QString &path, QByteArrayView old)
{
    return writeRecord(oldBytesFile(), record(Found::OldBytes, path, FileAccess::stampOf(path), QString(), old));
}

void LetterRecovery::discard()
{
    QFile::remove(oldBytesFile());
}
