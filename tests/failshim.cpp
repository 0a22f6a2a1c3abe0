// Loaded with LD_PRELOAD into a test program: makes one chosen system call fail, as a failing
// disk would, for files whose path holds a chosen text. The test sets both through
// failshim_set(); until then every call passes through.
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

char failingCall[32];
char failingPath[4096];
int failingErrno = EIO;
// With the call "malloc", allocations of at least this many bytes fail; 0: none.
size_t failingSize = 0;

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool pathMatches(const char *path)
{
    return failingPath[0] && path && std::strstr(path, failingPath);
}

bool fdMatches(int fd)
{
    if (!failingPath[0])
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
    return std::strcmp(failingCall, call) == 0;
}

int fail()
{
    errno = failingErrno;
    return -1;
}

int openWith(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    if ((flags & O_CREAT) && fails("create") && pathMatches(path))
        return fail();
    if (dirfd == AT_FDCWD && std::strncmp(name, "openat", 6) != 0)
        return next<int (*)(const char *, int, mode_t)>(name)(path, flags, mode);
    return next<int (*)(int, const char *, int, mode_t)>(name)(dirfd, path, flags, mode);
}

}

extern "C" {

// The test finds the shim through this symbol; an empty call makes every call pass again.
void failshim_set(const char *call, const char *path, int error)
{
    std::snprintf(failingCall, sizeof failingCall, "%s", call ? call : "");
    std::snprintf(failingPath, sizeof failingPath, "%s", path ? path : "");
    failingErrno = error;
    failingSize = fails("malloc") ? size_t(std::strtoull(failingPath, nullptr, 10)) : 0;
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
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("open", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return openWith("openat", dirfd, path, flags, mode);
}

ssize_t write(int fd, const void *data, size_t size)
{
    if (fails("write") && fdMatches(fd))
        return fail();
    return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

int fdatasync(int fd)
{
    if (fails("fdatasync") && fdMatches(fd))
        return fail();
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

int rename(const char *from, const char *to)
{
    if (fails("rename") && pathMatches(to))
        return fail();
    return next<int (*)(const char *, const char *)>("rename")(from, to);
}

}
