#include "tools/tamsel/FileLock.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

#if defined(_WIN32)
#include <windows.h>

#include "tools/tamsel/Utf8.h"
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

const std::chrono::milliseconds kRetryPause(5);

// The lock file's name is FILE's with this added: no other tool's (git,
// pipenv, npm and the like take FILE.lock).
const char kLockSuffix[] = ".tamsel-lock";
// A file name has at most 255 bytes (POSIX) or characters (Windows): a name
// longer than this is cut for the lock's, to leave room for the suffix.
// Files whose names are alike up to there share a lock, which only makes
// their changes wait for each other.
const size_t kLongestNameKept = 255 - (sizeof kLockSuffix - 1);

// Whether a name cut before this unit would split a character: a UTF-8
// continuation byte, or the second half of a UTF-16 surrogate pair.
#if defined(_WIN32)
bool ContinuesACharacter(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
#else
bool ContinuesACharacter(char unit) { return (static_cast<unsigned char>(unit) & 0xC0) == 0x80; }
#endif

template <class Char>
std::basic_string<Char> LockPathOf(const std::basic_string<Char>& path, const Char* separators) {
    const size_t nameStart = path.find_last_of(separators) + 1;
    size_t end = nameStart + std::min(path.size() - nameStart, kLongestNameKept);
    // Cut between characters, so that the lock's name, and the messages
    // naming it, are text.
    while (end < path.size() && end > nameStart && ContinuesACharacter(path[end])) --end;
    std::basic_string<Char> lock = path.substr(0, end);
    for (const char* c = kLockSuffix; *c; ++c) lock += static_cast<Char>(*c);
    return lock;
}

bool CannotLock(const Argument& file, const std::string& lock, int error) {
    Report("cannot lock " + file.text + " with " + lock + ": " + SystemErrorText(error) + "; the file is as it was");
    return false;
}

bool WaitedInVain(const Argument& file, const std::string& lock) {
    Report(file.text + " not changed: another change holds its lock " + lock + "; waited " +
           std::to_string(kChangeLockWaitSeconds) + " seconds");
    return false;
}

// Something at the lock's name that no change of tamsel holds: left as it
// is, for whoever put it there.
bool NotALock(const Argument& file, const std::string& lock) {
    Report("cannot lock " + file.text + ": " + lock +
           " is in the way and is no lock that tamsel holds (remove it if nothing uses it); the file is as it was");
    return false;
}

std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(kChangeLockWaitSeconds);
}

bool Expired(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() >= deadline; }

}  // namespace

#if defined(_WIN32)

ChangeLock::~ChangeLock() { Release(); }

void ChangeLock::Release() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

namespace {

enum class Seen { Gone, Held, NotALock, Unreadable };

// What is at the lock's name, which creating it found taken. A change's lock
// is open without sharing, so it refuses every other open.
Seen Inspect(const wchar_t* path, DWORD* error) {
    // Reading alone, sharing everything: nothing is written, and whoever put
    // the file there may still use it. A folder, too, opens this way.
    const HANDLE probe =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return Seen::NotALock;
    }
    *error = GetLastError();
    switch (*error) {
        case ERROR_SHARING_VIOLATION:
            return Seen::Held;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return Seen::Gone;
        default:
            return Seen::Unreadable;
    }
}

}  // namespace

bool ChangeLock::Acquire(const Argument& file) {
    const std::wstring plainPath = LockPathOf(file.path, L"\\/");
    const std::string lockName = EncodeUtf8(plainPath.c_str());
    const std::wstring systemPath = LongPathForm(plainPath);
    const wchar_t* const path = systemPath.c_str();
    const auto deadline = Deadline();
    bool justGone = false;
    for (;;) {
        // CREATE_NEW: a file already there, or a link, is never opened, so
        // never deleted on close. Without sharing, every other open of the
        // lock is refused while it is held.
        const HANDLE handle =
            CreateFileW(path, GENERIC_READ | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            return true;
        }
        DWORD error = GetLastError();
        Seen seen;
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            seen = Inspect(path, &error);
        else if (error == ERROR_ACCESS_DENIED)
            // Also what a lock gives while its holder's close deletes it:
            // looked at again until the wait is over.
            seen = Seen::Unreadable;
        else
            return CannotLock(file, lockName, static_cast<int>(error));
        if (seen == Seen::NotALock) return NotALock(file, lockName);
        if (Expired(deadline)) {
            if (seen == Seen::Held) return WaitedInVain(file, lockName);
            // Gone: something at the name that neither opens nor lets the
            // lock be made, such as a link that leads nowhere.
            return seen == Seen::Gone ? NotALock(file, lockName) : CannotLock(file, lockName, static_cast<int>(error));
        }
        // A lock just gone is taken at once; one that keeps vanishing is
        // looked at again after the pause.
        if (seen != Seen::Gone || std::exchange(justGone, true)) std::this_thread::sleep_for(kRetryPause);
        if (seen != Seen::Gone) justGone = false;
    }
}

#else

namespace {

// What a change writes into the lock file it created, once it holds the
// file's flock; a waiter knows a change's lock by it.
const char kLockSignature[] = "tamsel change lock\n";
const size_t kLockSignatureBytes = sizeof kLockSignature - 1;

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether path still leads to the open file, without following a link.
bool NamesTheOpenFile(const std::string& path, int descriptor) {
    struct stat named, open;
    return lstat(path.c_str(), &named) == 0 && fstat(descriptor, &open) == 0 && SameFile(named, open);
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

enum class Seen { Gone, Held, Empty, NotALock, Unreadable, LeftInPlace };

// What is at the lock's name, which creating it found taken; a lock that a
// killed change left is removed (Gone). Nothing here blocks: the file is
// looked at before it is opened, opened without following a link or
// waiting for a writer, and its flock only tried.
Seen Inspect(const std::string& path, int* error) {
    struct stat named;
    if (lstat(path.c_str(), &named) != 0) {
        *error = errno;
        return errno == ENOENT ? Seen::Gone : Seen::Unreadable;
    }
    if (!S_ISREG(named.st_mode)) return Seen::NotALock;
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        *error = errno;
        if (errno == ENOENT) return Seen::Gone;
        return errno == ELOOP ? Seen::NotALock : Seen::Unreadable;
    }
    struct stat opened;
    if (fstat(file.get(), &opened) != 0) {
        *error = errno;
        return Seen::Unreadable;
    }
    // Replaced since it was looked at: look again.
    if (!SameFile(named, opened)) return Seen::Gone;
    char bytes[kLockSignatureBytes + 1];
    const ssize_t got = pread(file.get(), bytes, sizeof bytes, 0);
    if (got < 0) {
        *error = errno;
        return Seen::Unreadable;
    }
    // Its creator has yet to write the signature, or someone made an empty
    // file there.
    if (got == 0) return Seen::Empty;
    if (static_cast<size_t>(got) != kLockSignatureBytes || std::memcmp(bytes, kLockSignature, kLockSignatureBytes) != 0)
        return Seen::NotALock;
    // The signature is written under the flock, which its creator holds
    // until it has removed the file: a free flock means its creator was
    // killed.
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        *error = errno;
        return errno == EWOULDBLOCK ? Seen::Held : Seen::Unreadable;
    }
    // Removed under its flock, and only while the name leads to it: another
    // waiter that held the flock before may have removed it, and a change
    // created a new lock since.
    if (!NamesTheOpenFile(path, file.get())) return Seen::Gone;
    if (unlink(path.c_str()) != 0) {
        *error = errno;
        return errno == ENOENT ? Seen::Gone : Seen::LeftInPlace;
    }
    return Seen::Gone;
}

bool WriteAll(int descriptor, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

ChangeLock::~ChangeLock() { Release(); }

void ChangeLock::Release() {
    if (descriptor_ < 0) return;
    // Removed while its flock is held, so that no waiter takes it for one a
    // killed change left; and only while the name still leads to it.
    if (NamesTheOpenFile(path_, descriptor_)) unlink(path_.c_str());
    close(descriptor_);
    descriptor_ = -1;
}

bool ChangeLock::Acquire(const Argument& file) {
    path_ = LockPathOf(file.text, "/");
    const auto deadline = Deadline();
    bool justGone = false;
    for (;;) {
        // O_EXCL: anything at the name, a link or a FIFO included, makes this
        // fail rather than be opened.
        const int created =
            open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (created >= 0) {
            descriptor_ = created;
            break;
        }
        int error = errno;
        if (error != EEXIST && error != EINTR) return CannotLock(file, path_, error);
        const Seen seen = error == EINTR ? Seen::Gone : Inspect(path_, &error);
        if (seen == Seen::NotALock) return NotALock(file, path_);
        if (seen == Seen::LeftInPlace) {
            Report("cannot lock " + file.text + ": " + path_ +
                   " was left by a change that was killed, and cannot be removed: " + SystemErrorText(error) +
                   "; the file is as it was");
            return false;
        }
        if (Expired(deadline)) {
            if (seen == Seen::Held) return WaitedInVain(file, path_);
            return seen == Seen::Unreadable ? CannotLock(file, path_, error) : NotALock(file, path_);
        }
        // A lock just gone is taken at once; one that keeps vanishing is
        // looked at again after the pause.
        if (seen != Seen::Gone || std::exchange(justGone, true)) std::this_thread::sleep_for(kRetryPause);
        if (seen != Seen::Gone) justGone = false;
    }
    // The file is this change's own: only a program that opened it since
    // can hold its flock.
    while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK && !Expired(deadline)) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        if (error != EINTR) {
            Release();
            return error == EWOULDBLOCK ? WaitedInVain(file, path_) : CannotLock(file, path_, error);
        }
    }
    if (!WriteAll(descriptor_, kLockSignature, kLockSignatureBytes)) {
        const int error = errno;
        Release();
        return CannotLock(file, path_, error);
    }
    return true;
}

#endif
