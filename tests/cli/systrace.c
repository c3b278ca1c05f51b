/* A preloaded library that logs the calls a save's order depends on, one line
 * each, to the file named by TESSIVO_TRACE: "open <fd> <flags> <path>",
 * "close <fd>", "fsync <fd> <path>", "fdatasync <fd> <path>",
 * "syncfs <fd> <path>", "link <from> <to>", "rename <from> <to>". With
 * TESSIVO_FAIL_SYNCFS set, syncfs fails with EIO, as after a lost write-back. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <string.h>
#include <unistd.h>

static int trace_fd(void)
{
    /* -2 means not yet tried and -1 means no trace, so the environment is read once. */
    static int fd = -2;
    if (fd == -2) {
        const char* name = getenv("TESSIVO_TRACE");
        /* Uses the raw system call because open and openat are replaced in this library and would
           come back here through note. */
        fd = name ? (int)syscall(SYS_openat, AT_FDCWD, name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }
    return fd;
}

static void note(const char* format, ...)
{
    char line[8192];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    /* vsnprintf returns the length the whole text needs, which can exceed the buffer. The cap of
       8190 leaves room for the newline, which takes the place of the terminating zero. */
    if (n > (int)sizeof line - 2)
        n = (int)sizeof line - 2;
    line[n++] = '\n';
    const int fd = trace_fd();
    if (fd >= 0)
        (void)!write(fd, line, (size_t)n); /* one write: whole lines from every thread */
}

static const char* path_of(int fd, char* buffer, size_t size)
{
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(self, buffer, size - 1);
    /* readlink adds no terminator; on failure the result is an empty string. */
    buffer[n > 0 ? n : 0] = '\0';
    return buffer;
}

/* Finds the next definition after this library, which is the real function. */
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int opened(int fd, int flags)
{
    if (fd >= 0) {
        char path[4096];
        /* Logging makes calls that may change errno, so the value left by the real call is put
           back for the program. */
        const int saved = errno;
        /* O_TMPFILE contains the O_DIRECTORY bit, so it is tested first and against its full mask;
           otherwise unnamed files would be logged as folders. */
        note("open %d %s %s", fd, (flags & O_TMPFILE) == O_TMPFILE ? "tmpfile" : (flags & O_DIRECTORY) ? "folder" : "file",
             path_of(fd, path, sizeof path));
        errno = saved;
    }
    return fd;
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (mode_t)va_arg(args, int);
    va_end(args);
    return opened(NEXT(open)(path, flags, mode), flags);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (mode_t)va_arg(args, int);
    va_end(args);
    return opened(NEXT(open64)(path, flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (mode_t)va_arg(args, int);
    va_end(args);
    return opened(NEXT(openat)(dir, path, flags, mode), flags);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (mode_t)va_arg(args, int);
    va_end(args);
    return opened(NEXT(openat64)(dir, path, flags, mode), flags);
}

int close(int fd)
{
    /* Logged before the real close: afterwards another thread could be given the same number, and
       its open line might come first. */
    if (fd != trace_fd())
        note("close %d", fd);
    return NEXT(close)(fd);
}

/* The result is already known when this runs, so a line marks the end of a flush and not its
   start. */
static int flushed(const char* what, int fd, int result)
{
    char path[4096];
    const int saved = errno;
    note("%s %d %s%s", what, fd, path_of(fd, path, sizeof path), result == 0 ? "" : " failed");
    errno = saved;
    return result;
}

int fsync(int fd)
{
    return flushed("fsync", fd, NEXT(fsync)(fd));
}

int fdatasync(int fd)
{
    return flushed("fdatasync", fd, NEXT(fdatasync)(fd));
}

int syncfs(int fd)
{
    if (getenv("TESSIVO_FAIL_SYNCFS")) {
        flushed("syncfs", fd, -1);
        /* Set after the logging, which restores the earlier errno. The real syncfs is not called. */
        errno = EIO;
        return -1;
    }
    return flushed("syncfs", fd, NEXT(syncfs)(fd));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    const int result = NEXT(linkat)(fromDir, from, toDir, to, flags);
    if (result == 0) {
        char fromPath[4096];
        /* With this flag and an empty name the file is given by the descriptor alone, so its path
           is looked up to keep the line at two names. */
        if ((flags & AT_EMPTY_PATH) && from[0] == '\0')
            from = path_of(fromDir, fromPath, sizeof fromPath);
        note("link %s %s", from, to);
    }
    return result;
}

int rename(const char* from, const char* to)
{
    const int result = NEXT(rename)(from, to);
    if (result == 0)
        note("rename %s %s", from, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    const int result = NEXT(renameat)(fromDir, from, toDir, to);
    /* Names are logged as passed, without their folder descriptors, and only when the call
       succeeded. */
    if (result == 0)
        note("rename %s %s", from, to);
    return result;
}
