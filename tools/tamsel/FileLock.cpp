#include "tools/tamsel/FileLock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

#if defined(_WIN32)
#include "platform/windows/SystemPath.h"
#include "tools/tamsel/Utf8.h"
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const std::chrono::milliseconds kRetryPause(5);

// A file name has at most 255 bytes (POSIX) or characters (Windows): a name
// longer than this is cut for the lock's, to leave room for ".lock". Files
// whose names are alike up to there share a lock, which only makes their
// changes wait for each other.
const size_t kLongestNameKept = 250;

template <class Char>
std::basic_string<Char> LockPathOf(const std::basic_string<Char>& path, const Char* separators) {
    const size_t nameStart = path.find_last_of(separators) + 1;
    std::basic_string<Char> lock = path.substr(0, nameStart + std::min(path.size() - nameStart, kLongestNameKept));
    for (const char* c = ".lock"; *c; ++c) lock += static_cast<Char>(*c);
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

std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(kChangeLockWaitSeconds);
}

}  // namespace

#if defined(_WIN32)

ChangeLock::~ChangeLock() {
    if (handle_) CloseHandle(handle_);
}

bool ChangeLock::Acquire(const Argument& file) {
    const std::wstring plainPath = LockPathOf(file.path, L"\\/");
    const std::string lockName = EncodeUtf8(plainPath.c_str());
    const std::unique_ptr<wchar_t[]> path = tamsel::fs::SystemPath(plainPath.c_str());
    if (!path) return CannotLock(file, lockName, static_cast<int>(GetLastError()));
    const auto deadline = Deadline();
    for (;;) {
        // Without sharing, a second open is refused while the first is held.
        const HANDLE handle = CreateFileW(path.get(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            return true;
        }
        const DWORD error = GetLastError();
        // Held by another change; or, for a moment, being deleted once its
        // holder closed it.
        const bool held = error == ERROR_SHARING_VIOLATION ||
                          (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.get()) != INVALID_FILE_ATTRIBUTES);
        if (!held) return CannotLock(file, lockName, static_cast<int>(error));
        if (std::chrono::steady_clock::now() >= deadline) return WaitedInVain(file, lockName);
        std::this_thread::sleep_for(kRetryPause);
    }
}

#else

ChangeLock::~ChangeLock() {
    if (descriptor_ < 0) return;
    // Removed while still locked, so that whoever locks the name next locks
    // a file that stays.
    unlink(path_.c_str());
    close(descriptor_);
}

namespace {

// Whether path still names the file open as descriptor.
bool NamesTheOpenFile(const std::string& path, int descriptor) {
    struct stat named, open;
    return stat(path.c_str(), &named) == 0 && fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

}  // namespace

bool ChangeLock::Acquire(const Argument& file) {
    path_ = LockPathOf(file.text, "/");
    const auto deadline = Deadline();
    for (;;) {
        // Read-only, since it is never written: whoever may change the file
        // may open another user's lock. O_NOFOLLOW: a link planted in the
        // lock's place leads nowhere.
        const int descriptor = open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) return CannotLock(file, path_, errno);
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (NamesTheOpenFile(path_, descriptor)) {
                descriptor_ = descriptor;
                return true;
            }
            // Its holder removed it when done: the lock is the file there now.
            close(descriptor);
            continue;
        }
        const int error = errno;
        close(descriptor);
        if (error != EWOULDBLOCK && error != EINTR) return CannotLock(file, path_, error);
        if (std::chrono::steady_clock::now() >= deadline) return WaitedInVain(file, path_);
        std::this_thread::sleep_for(kRetryPause);
    }
}

#endif
