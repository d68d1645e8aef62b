// A lock on changes to a file, held from before the file is read until after
// it is saved, so that changes made at once (two "tamsel set" of one file,
// say) follow each other instead of one undoing the other. FILE itself cannot
// carry it, since each save puts a new file in its place: the lock is a
// companion file, FILE.tamsel-lock, which exists exactly while a change
// holds it.
//
// As with git's lock files, a change takes the lock by creating that file
// exclusively (refused when anything is at the name, a link included), and
// removes only the file it created. Nothing at the name that the change did
// not create is ever written, truncated or removed, and nothing there can
// make it wait longer than kChangeLockWaitSeconds.
//
// POSIX: the creator also holds an flock on its lock file and writes
// kLockSignature into it. A waiter inspects what it finds without following
// links or blocking: a regular file holding the signature whose flock is
// taken belongs to a live change, so the waiter waits; one whose flock is
// free was left by a change that was killed, and the waiter removes it while
// holding that flock and only while the name still leads to it, so that two
// waiters never both remove one, nor one the lock the other then created.
// Anything else there (not a regular file, other bytes) is not a lock: the
// change stops at once and names it. An empty file is a lock being made,
// waited for like a held one.
//
// Windows: the lock file is created new, opened without sharing and deleted
// when closed, which the system does also when the process is killed. A file
// at the name that can be opened is not held by a change, so it is not a
// lock: the change stops and names it.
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
    // false, with a message naming the file and its lock, when it is not had.
    bool Acquire(const Argument& file);

private:
    void Release();

#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
    std::string path_;
#endif
};

#endif
