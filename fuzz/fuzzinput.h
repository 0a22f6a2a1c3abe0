#pragma once

// What several targets share: taking settings from the front of the input, and a pipe that hands
// the reader its bytes in pieces the input chooses.
#include "fuzzcheck.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/ioctl.h>
#include <unistd.h>

// The input read from the front: settings first, then whatever is left as the file's bytes.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_size == 0; }

    // 0 once the input is used up, so that every input means something.
    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    // Sizes of pieces: 1 to 128 bytes, or with the high bit in steps of 512 up to 64 KiB, so that
    // both single bytes and the readers' own block sizes come up.
    QList<qsizetype> pieceSizes(int count)
    {
        QList<qsizetype> sizes;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t b = byte();
            sizes << (b & 0x80 ? qsizetype(b & 0x7F) * 512 + 1 : qsizetype(b) + 1);
        }
        return sizes;
    }

    QByteArray rest()
    {
        const QByteArray bytes(reinterpret_cast<const char *>(m_data), qsizetype(m_size));
        m_data += m_size;
        m_size = 0;
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};

// A pipe whose writer gives `bytes` in `pieces` (the rest at once when they run out), each only
// once the reader has taken all of the one before: what a slow program writing to the pipe
// looks like. The reader opens it by path(), as a name given on the command line.
class PiecewisePipe
{
public:
    PiecewisePipe(QByteArray bytes, QList<qsizetype> pieces) : m_bytes(std::move(bytes)), m_pieces(std::move(pieces))
    {
        // A reader that stops early closes its end; the writer then learns it from EPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        FUZZ_CHECK(::pipe(ends) == 0);
        m_read = ends[0];
        m_write = ends[1];
        m_writer = std::thread([this] { write(); });
    }

    ~PiecewisePipe()
    {
        m_stop = true;
        // Whatever the reader left is thrown away, so that a writer waiting on it goes on.
        ::close(m_read);
        m_writer.join();
    }

    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_read); }

private:
    void write()
    {
        qsizetype at = 0;
        for (int piece = 0; at < m_bytes.size() && !m_stop; ++piece) {
            const qsizetype size = piece < m_pieces.size() ? qMin(m_pieces[piece], m_bytes.size() - at) : m_bytes.size() - at;
            const ssize_t written = ::write(m_write, m_bytes.constData() + at, size_t(size));
            if (written < 0)
                break;
            at += written;
            int waiting = 0;
            while (!m_stop && ::ioctl(m_read, FIONREAD, &waiting) == 0 && waiting > 0)
                ::usleep(10);
        }
        ::close(m_write);
    }

    QByteArray m_bytes;
    QList<qsizetype> m_pieces;
    int m_read = -1;
    int m_write = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// `bytes` as the one file of a folder of the run's own; each call writes it anew.
inline QString onDisk(const QByteArray &bytes)
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("letter.txt"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}
