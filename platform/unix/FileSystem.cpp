// POSIX side of the file component: wide paths become UTF-8, a replacement is
// a new file in the target's folder renamed over the target.
#include "platform/FileSystem.h"

#include "platform/Charset.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace tamsel {
namespace fs {

namespace {

static_assert(sizeof(off_t) >= 8, "file sizes beyond 4 GiB need a 64-bit off_t");

// The kernel gives up on a chain of symbolic links at this length too.
const int kMaxLinkHops = 40;
const int kMaxNameAttempts = 100;

int Descriptor(Handle file) { return static_cast<int>(file); }

// A path as the system takes it; fails on a lone surrogate or a value beyond
// U+10FFFF, which name no file.
bool ToUtf8(const wchar_t* wide, std::string* utf8) {
    utf8->assign(wcslen(wide) * kMaxBytesPerUnit + 1, '\0');
    bool exact;
    utf8->resize(WideToUtf8(&(*utf8)[0], wide, &exact));
    return exact;
}

// Follows symbolic links until path names a file that is not a link or does
// not exist yet, so that the file a link points to is the one replaced.
int ResolveLinks(std::string* path) {
    for (int hops = 0;; ++hops) {
        struct stat status;
        if (lstat(path->c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode)) return 0;
        if (hops == kMaxLinkHops) return ELOOP;
        // st_size may be 0 (some file systems) or stale; a text that fills
        // the buffer may have been cut, so the buffer grows until it does not.
        std::string text(static_cast<size_t>(status.st_size) + 1, '\0');
        ssize_t length;
        while ((length = readlink(path->c_str(), &text[0], text.size())) >= 0 &&
               static_cast<size_t>(length) == text.size())
            text.resize(text.size() * 2);
        if (length < 0) return errno;
        text.resize(static_cast<size_t>(length));
        // A relative link text is relative to the link's folder: keep the
        // path up to its last slash (none for a name in the current folder).
        *path = text[0] == '/' ? text : path->substr(0, path->rfind('/') + 1) + text;
    }
}

std::unique_ptr<char[]> CopyOf(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// Different in every call and every process; a clash with an existing name
// only costs another attempt.
uint64_t UniqueNumber() {
    static std::atomic<uint64_t> counter(0);
    const uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (ticks * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(getpid()) << 32) ^ counter++;
}

// Writes "<target>.<16 hex digits>.tmp" into name, which holds target.size() + kSuffixChars + 1.
const size_t kSuffixChars = 1 + 16 + 4;
void MakeTemporaryName(const std::string& target, char* name) {
    static const char kDigits[] = "0123456789abcdef";
    std::memcpy(name, target.data(), target.size());
    char* at = name + target.size();
    *at++ = '.';
    const uint64_t number = UniqueNumber();
    for (int shift = 60; shift >= 0; shift -= 4) *at++ = kDigits[(number >> shift) & 0xF];
    std::memcpy(at, ".tmp", 5);
}

// The rename reaches the disk only with the folder. Best effort where the
// folder cannot be opened (one its owner may write but not read): the new
// file is in place all the same. Takes no heap memory, so that CloseFile
// cannot throw.
int SyncFolderOf(const char* path) {
    char name[PATH_MAX] = ".";
    if (const char* slash = std::strrchr(path, '/')) {
        const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (length >= sizeof name) return 0;
        std::memcpy(name, path, length);
        name[length] = '\0';
    }
    const int folder = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    const int error = fsync(folder) == 0 ? 0 : errno;
    close(folder);
    return error;
}

}  // namespace

int OpenForReading(const wchar_t* path, Handle* file, uint64_t* size) {
    std::string utf8;
    if (!ToUtf8(path, &utf8)) return EILSEQ;
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused below.
    const int descriptor = open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno;
    struct stat status;
    int error = fstat(descriptor, &status) == 0 ? 0 : errno;
    if (!error && !S_ISREG(status.st_mode)) error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (error) {
        close(descriptor);
        return error;
    }
    *file = static_cast<Handle>(descriptor);
    *size = static_cast<uint64_t>(status.st_size);
    return 0;
}

int ReadSome(Handle file, void* buffer, size_t count, size_t* got) {
    for (;;) {
        const ssize_t piece = read(Descriptor(file), buffer, count);
        if (piece >= 0) {
            *got = static_cast<size_t>(piece);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int Write(Handle file, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t piece = write(Descriptor(file), at, count);
        if (piece < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += piece;
        count -= static_cast<size_t>(piece);
    }
    return 0;
}

void Close(Handle file) { close(Descriptor(file)); }

int BeginReplacement(const wchar_t* target, Replacement* replacement) {
    std::string resolved;
    if (!ToUtf8(target, &resolved)) return EILSEQ;
    int error = ResolveLinks(&resolved);
    if (error) return error;
    struct stat status;
    const bool exists = stat(resolved.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return errno;
    // The rename would replace anything; what opening the target itself for
    // writing would refuse stays refused: a folder or any other file that is
    // not a regular one, and a file this process may not write.
    if (exists && !S_ISREG(status.st_mode)) return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (exists && faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    std::unique_ptr<char[]> targetPath = CopyOf(resolved);
    std::unique_ptr<char[]> tempPath(new char[resolved.size() + kSuffixChars + 1]);
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0; ++attempt) {
        if (attempt == kMaxNameAttempts) return EEXIST;
        MakeTemporaryName(resolved, tempPath.get());
        // 0666 less the umask, as a file the host created itself would get.
        descriptor = open(tempPath.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) return errno;
    }
    // A replaced file keeps its permission bits; set before any byte is written.
    const mode_t mode = exists ? (status.st_mode & 07777) : 0;
    if (exists && fchmod(descriptor, mode) != 0) {
        error = errno;
        close(descriptor);
        unlink(tempPath.get());
        return error;
    }
    replacement->file = static_cast<Handle>(descriptor);
    replacement->tempPath = tempPath.release();
    replacement->targetPath = targetPath.release();
    replacement->targetMode = mode;
    return 0;
}

int CommitReplacement(const Replacement& replacement, int* folderSyncError) {
    *folderSyncError = 0;
    int error = fsync(Descriptor(replacement.file)) == 0 ? 0 : errno;
    if (close(Descriptor(replacement.file)) != 0 && !error) error = errno;
    if (!error && rename(replacement.tempPath, replacement.targetPath) != 0) error = errno;
    if (error) {
        unlink(replacement.tempPath);
        return error;
    }
    *folderSyncError = SyncFolderOf(replacement.targetPath);
    return 0;
}

void DiscardReplacement(const Replacement& replacement) {
    close(Descriptor(replacement.file));
    unlink(replacement.tempPath);
}

}  // namespace fs
}  // namespace tamsel
