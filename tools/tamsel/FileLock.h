// A lock on changes to a file, held from before the file is read until after
// it is saved, so that changes made at once (two "tamsel set" of one file,
// say) follow each other instead of one undoing the other. It is held on a
// companion file, FILE.lock, since the file itself cannot carry it: each save
// puts a new file in its place.
//
// POSIX: flock on FILE.lock, which is removed on release while still locked;
// a lock taken on a FILE.lock that was removed meanwhile is taken again on
// the one there now. Windows: FILE.lock opened without sharing and deleted
// when closed, as it is when the process is killed.
#ifndef TAMSEL_TOOLS_TAMSEL_FILELOCK_H
#define TAMSEL_TOOLS_TAMSEL_FILELOCK_H

#include <string>

#include "tools/tamsel/Arguments.h"

// How long a change waits for another to finish before it gives up.
const int kChangeLockWaitSeconds = 10;

class ChangeLock {
public:
    ChangeLock() = default;
    // Releases the lock, if held.
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    // Waits up to kChangeLockWaitSeconds for the lock on changes to file;
    // false, with a message naming the file, when it is not had.
    bool Acquire(const Argument& file);

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
    std::string path_;
#endif
};

#endif
