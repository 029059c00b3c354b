/*
 * Replaces open, open64, openat and openat64 so that each call a thread makes while one of its
 * ScopedFileOpenCount objects is alive raises that thread's counter, then issues the openat system
 * call directly. A scope remembers the counter when it opens and count() subtracts it, so nested
 * scopes each see their own opens.
 */
#include "FileOpenCounter.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

namespace
{
thread_local int openScopes = 0;
thread_local long opens = 0;

int openAt (int folder, const char* path, int flags, va_list arguments) noexcept
{
    if (openScopes > 0)
        ++opens;
    // a mode is passed only with the flags that create a file
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t> (va_arg (arguments, unsigned int)) : 0;
    // The raw call returns -1 and sets errno on failure, as open does.
    return static_cast<int> (::syscall (SYS_openat, folder, path, flags, mode));
}
} // namespace

namespace halvorin::test
{
ScopedFileOpenCount::ScopedFileOpenCount() noexcept : startCount (opens) { ++openScopes; }
ScopedFileOpenCount::~ScopedFileOpenCount() noexcept { --openScopes; }
long ScopedFileOpenCount::count() const noexcept { return opens - startCount; }
} // namespace halvorin::test

extern "C"
{
int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    // Both open forms resolve the path against the current folder through AT_FDCWD, sharing one
    // system call with openat.
    const int result = openAt (AT_FDCWD, path, flags, arguments);
    va_end (arguments);
    return result;
}

int open64 (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const int result = openAt (AT_FDCWD, path, flags, arguments);
    va_end (arguments);
    return result;
}

int openat (int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const int result = openAt (folder, path, flags, arguments);
    va_end (arguments);
    return result;
}

int openat64 (int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const int result = openAt (folder, path, flags, arguments);
    va_end (arguments);
    return result;
}
}
