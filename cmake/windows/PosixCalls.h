// The few POSIX calls that code shared by every system makes (replay files, output files), in
// the form the Windows C runtime offers them. The Windows build includes this file ahead of every
// source file; the Linux build never sees it.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#else
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#endif
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>

typedef unsigned int uid_t;
typedef unsigned int gid_t;

// Handles are not inherited by child processes; reads and writes are byte for byte.
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)

// Windows has no symbolic links in the POSIX sense (its links are reparse points, which stat
// does not report): nothing is a link, and lstat is stat.
#define S_ISLNK(mode) 0
static inline int lstat(const char* path, struct stat* status) {
    return stat(path, status);
}

// File modes are access control lists on Windows; a new file gets its folder's.
static inline int fchmod(int fd, unsigned mode) {
    (void)fd;
    (void)mode;
    return 0;
}

static inline int fsync(int fd) {
    return _commit(fd);
}

static inline int mkostemp(char* pattern, int flags) {
    if (_mktemp_s(pattern, strlen(pattern) + 1) != 0)
        return -1;
    int fd = -1;
    _sopen_s(&fd, pattern, _O_CREAT | _O_EXCL | _O_RDWR | flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}

// No user ids: whoever runs a program holds the rights its token gives, and nothing raises them
// at start (see include/sys/auxv.h).
static inline uid_t getuid(void) {
    return 0;
}
static inline uid_t geteuid(void) {
    return 0;
}
static inline gid_t getgid(void) {
    return 0;
}
static inline gid_t getegid(void) {
    return 0;
}
