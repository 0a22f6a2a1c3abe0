// Loaded with LD_PRELOAD into a test program: makes one chosen system call fail, as a failing
// disk would, for files whose path holds a chosen text. The test sets both through
// failshim_set(), and up to two more calls through failshim_also(); until then every call passes
// through. A program started by a test gets its rule from FAILSHIM_RULE ("call:path:error"). The
// calls "pwrite-pause" and "fdatasync-pause" stop the program for good at the matching call (a
// pwrite after writing half), once the file named by FAILSHIM_PAUSED is made: a test kills it there.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct Rule {
    char call[32];
    char path[4096];
    int error;
};
Rule rules[3];
// The rule that fails() last matched, for the path test and the error that follow it.
const Rule *current = &rules[0];
int partwayCalls = 0;
// With the call "malloc", allocations of at least this many bytes fail; 0: none.
size_t failingSize = 0;

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool pathMatches(const char *path)
{
    return current->path[0] && path && std::strstr(path, current->path);
}

bool fdMatches(int fd)
{
    if (!current->path[0])
        return false;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = readlink(link, path, sizeof path - 1);
    if (size < 0)
        return false;
    path[size] = '\0';
    return pathMatches(path);
}

bool fails(const char *call)
{
    for (const Rule &rule : rules) {
        if (std::strcmp(rule.call, call) == 0) {
            current = &rule;
            return true;
        }
    }
    return false;
}

int fail()
{
    errno = current->error;
    return -1;
}

void setRule(Rule &rule, const char *call, const char *path, int error)
{
    std::snprintf(rule.call, sizeof rule.call, "%s", call ? call : "");
    std::snprintf(rule.path, sizeof rule.path, "%s", path ? path : "");
    rule.error = error;
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// "create" fails every new file, "tmpfile" only one without a name, made in the folder given
// (O_TMPFILE): a file system that has no such files.
int openWith(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (needsMode(flags) && fails("create") && pathMatches(path))
        return fail();
    if (unnamed && fails("tmpfile") && pathMatches(path))
        return fail();
    if (dirfd == AT_FDCWD && std::strncmp(name, "openat", 6) != 0)
        return next<int (*)(const char *, int, mode_t)>(name)(path, flags, mode);
    return next<int (*)(int, const char *, int, mode_t)>(name)(dirfd, path, flags, mode);
}

// The program stops here for good; the test that waits for the mark kills it.
void pauseForKill()
{
    if (const char *mark = std::getenv("FAILSHIM_PAUSED")) {
        const int fd = next<int (*)(const char *, int, mode_t)>("open")(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            next<int (*)(int)>("close")(fd);
    }
    for (;;)
        ::pause();
}

}

extern "C" {

// The test finds the shim through this symbol; an empty call makes every call pass again.
void failshim_set(const char *call, const char *path, int error)
{
    setRule(rules[0], call, path, error);
    setRule(rules[1], "", "", 0);
    setRule(rules[2], "", "", 0);
    partwayCalls = 0;
    failingSize = fails("malloc") ? size_t(std::strtoull(rules[0].path, nullptr, 10)) : 0;
}

void failshim_also(const char *call, const char *path, int error)
{
    setRule(rules[rules[1].call[0] ? 2 : 1], call, path, error);
}

void *__libc_malloc(size_t size);
void *__libc_realloc(void *data, size_t size);

// A process out of memory: large allocations fail, small ones go on.
void *malloc(size_t size)
{
    if (failingSize && size >= failingSize) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

void *realloc(void *data, size_t size)
{
    if (failingSize && size >= failingSize) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(data, size);
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = needsMode(flags) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("open", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = needsMode(flags) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = needsMode(flags) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("openat", dirfd, path, flags, mode);
}

ssize_t write(int fd, const void *data, size_t size)
{
    if (fails("write") && fdMatches(fd))
        return fail();
    return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

// "pwrite-partway" writes half of the first matching call, fails the second and then lets every
// call pass: a disk that fails once, partway through a file. "pwrite-halfway" fails every call
// after that half: a disk that is gone.
ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    if ((fails("pwrite-partway") || fails("pwrite-halfway")) && fdMatches(fd)) {
        ++partwayCalls;
        if (partwayCalls == 1)
            size /= 2;
        else if (partwayCalls == 2 || fails("pwrite-halfway"))
            return fail();
    }
    if (fails("pwrite") && fdMatches(fd))
        return fail();
    if (fails("pwrite-pause") && fdMatches(fd)) {
        next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, data, size / 2, offset);
        pauseForKill();
    }
    return next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void *data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

int fdatasync(int fd)
{
    if (fails("fdatasync") && fdMatches(fd))
        return fail();
    if (fails("fdatasync-pause") && fdMatches(fd))
        pauseForKill();
    return next<int (*)(int)>("fdatasync")(fd);
}

int fsync(int fd)
{
    if (fails("fsync") && fdMatches(fd))
        return fail();
    return next<int (*)(int)>("fsync")(fd);
}

// As on Linux, the descriptor is gone even when close reports an error.
int close(int fd)
{
    const bool failing = fails("close") && fdMatches(fd);
    const int result = next<int (*)(int)>("close")(fd);
    return failing ? fail() : result;
}

// A file without a name gets one this way.
int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    if (fails("link") && pathMatches(to))
        return fail();
    return next<int (*)(int, const char *, int, const char *, int)>("linkat")(fromDir, from, toDir, to, flags);
}

int unlink(const char *path)
{
    if (fails("unlink") && pathMatches(path))
        return fail();
    return next<int (*)(const char *)>("unlink")(path);
}

int rename(const char *from, const char *to)
{
    if (fails("rename") && pathMatches(to))
        return fail();
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

}

namespace {

__attribute__((constructor)) void ruleFromEnvironment()
{
    const char *rule = std::getenv("FAILSHIM_RULE");
    if (!rule)
        return;
    char call[32] = {};
    char path[4096] = {};
    int error = 0;
    if (std::sscanf(rule, "%31[^:]:%4095[^:]:%d", call, path, &error) >= 2)
        failshim_set(call, path, error);
}

}
