#pragma once

// Files of every kind in the run's own folder, for the targets that name files to the window:
// the letter file itself, an empty file, a folder, a pipe no program writes to, a socket, a file
// past the editor's capacity (sparse, so it costs no disk), links, and names that cannot be opened.
#include "fuzzcheck.h"
#include "fuzzwindow.h"

#include "platform/memocapacity.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace FuzzFiles {

enum Kind {
    Letter,         // a regular file holding the bytes given
    Empty,
    Folder,
    Pipe,           // a FIFO that no program has open for writing
    Socket,
    TooLarge,       // one byte past the editor's capacity
    LinkToLetter,
    DanglingLink,
    LinkLoop,
    Missing,
    UnderAFile,     // "letter.txt/x": a file is no folder
    NameTooLong,
    DevNull,
    Kinds
};

inline QString folder()
{
    return fuzzFolder();
}

inline QString inFolder(const QString &name)
{
    return QDir(folder()).filePath(name);
}

inline QString letterPath()
{
    return inFolder(QStringLiteral("letter.txt"));
}

// Made once a run; the letter file is written anew by each call for Letter.
inline QString path(Kind kind, const QByteArray &letter = QByteArray())
{
    static const bool made = [] {
        const QByteArray dir = QFile::encodeName(folder());
        writeFuzzFile(inFolder(QStringLiteral("empty.txt")), QByteArray());
        FUZZ_CHECK(QDir(folder()).mkpath(QStringLiteral("folder")));
        FUZZ_CHECK(::mkfifo((dir + "/pipe").constData(), 0600) == 0);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        FUZZ_CHECK(sock >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = dir + "/socket";
        FUZZ_CHECK(std::size_t(socketPath.size()) < sizeof address.sun_path);
        std::copy(socketPath.cbegin(), socketPath.cend(), address.sun_path);
        FUZZ_CHECK(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        {
            QFile large(inFolder(QStringLiteral("large.txt")));
            FUZZ_CHECK(large.open(QIODevice::WriteOnly));
            FUZZ_CHECK(large.resize(Memo::Capacity + 1));
        }
        FUZZ_CHECK(::symlink((dir + "/letter.txt").constData(), (dir + "/link.txt").constData()) == 0);
        FUZZ_CHECK(::symlink((dir + "/nowhere.txt").constData(), (dir + "/dangling.txt").constData()) == 0);
        FUZZ_CHECK(::symlink((dir + "/loop.txt").constData(), (dir + "/loop.txt").constData()) == 0);
        return true;
    }();
    (void)made;
    switch (kind) {
    case Letter:
        writeFuzzFile(letterPath(), letter);
        return letterPath();
    case Empty:
        return inFolder(QStringLiteral("empty.txt"));
    case Folder:
        return inFolder(QStringLiteral("folder"));
    case Pipe:
        return inFolder(QStringLiteral("pipe"));
    case Socket:
        return inFolder(QStringLiteral("socket"));
    case TooLarge:
        return inFolder(QStringLiteral("large.txt"));
    case LinkToLetter:
        writeFuzzFile(letterPath(), letter);
        return inFolder(QStringLiteral("link.txt"));
    case DanglingLink:
        return inFolder(QStringLiteral("dangling.txt"));
    case LinkLoop:
        return inFolder(QStringLiteral("loop.txt"));
    case Missing:
        return inFolder(QStringLiteral("missing.txt"));
    case UnderAFile:
        writeFuzzFile(letterPath(), letter);
        return inFolder(QStringLiteral("letter.txt/x"));
    case NameTooLong:
        return inFolder(QString(300, u'n'));
    case DevNull:
        return QStringLiteral("/dev/null");
    case Kinds:
        break;
    }
    return QString();
}

// Whether opening `kind` must fail before the letter changes.
inline bool cannotOpen(Kind kind)
{
    return kind == Folder || kind == Socket || kind == TooLarge || kind == DanglingLink || kind == LinkLoop
        || kind == Missing || kind == UnderAFile || kind == NameTooLong;
}

}
