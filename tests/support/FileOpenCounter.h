#pragma once

namespace halvorin::test
{

/** Counts the files the current thread opens while a scope is open: every call of
    open, open64, openat and openat64, through which the framework's file streams
    open files (the C library's own streams and folder listings open theirs inside
    the library, unseen). The test program that links FileOpenCounter.cpp has those
    functions replaced by ones that count and then make the system call themselves;
    outside an open scope they only forward. */
class ScopedFileOpenCount final
{
public:
    ScopedFileOpenCount() noexcept;
    ~ScopedFileOpenCount() noexcept;

    ScopedFileOpenCount (const ScopedFileOpenCount&) = delete;
    ScopedFileOpenCount& operator= (const ScopedFileOpenCount&) = delete;

    long count() const noexcept;

private:
    long startCount;
};

} // namespace halvorin::test
