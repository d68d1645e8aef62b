// POSIX side of the file component: wide paths become UTF-8, a replacement is
// a new file in the target's folder renamed over the target. On Linux the new
// file has no name until it is complete (O_TMPFILE), so that a save killed
// while it writes leaves nothing behind.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/Charset.h"
#include "platform/TemporaryName.h"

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

// The path up to its last slash, which it keeps: "" for a name in the
// current folder.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

const char* FolderToOpen(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// What the kernel refuses with fs.protected_symlinks: following a link in a
// sticky folder that others may write to, unless the link is the follower's
// own or the folder owner's. Anyone may plant a link there, and a link that
// leads root to write a file of its choice must not be followed.
int CheckLinkMayBeFollowed(const std::string& folderPath, const struct stat& linkStatus) {
    struct stat folder;
    if (stat(FolderToOpen(folderPath), &folder) != 0) return errno;
    const mode_t shared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & shared) != shared) return 0;
    if (linkStatus.st_uid == geteuid() || linkStatus.st_uid == folder.st_uid) return 0;
    return EACCES;
}

// The text of the link at path.
int ReadLink(const std::string& path, const struct stat& status, std::string* text) {
    // st_size may be 0 (some file systems) or stale; a text that fills the
    // buffer may have been cut, so the buffer grows until it does not.
    text->assign(static_cast<size_t>(status.st_size) + 1, '\0');
    ssize_t length;
    while ((length = readlink(path.c_str(), &(*text)[0], text->size())) >= 0 &&
           static_cast<size_t>(length) == text->size())
        text->resize(text->size() * 2);
    if (length < 0) return errno;
    text->resize(static_cast<size_t>(length));
    return 0;
}

// Where the system names open files (/proc/self/fd), a save holds each
// folder it walks open and names it through its descriptor,
// "/proc/self/fd/N/", until the save is committed or discarded: what it
// checked is then what it writes to, though a folder on the path is renamed
// or replaced by a link meanwhile, as its owner may do at any moment in a
// sticky folder. Elsewhere folders are named by their paths.
const char kOpenFiles[] = "/proc/self/fd/";

bool NamesOpenFiles() { return access("/proc/self/fd", X_OK) == 0; }

// A descriptor closed when it goes, unless released.
class Held {
public:
    explicit Held(int descriptor = -1) : descriptor_(descriptor) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { reset(-1); }
    int get() const { return descriptor_; }
    void reset(int descriptor) {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = descriptor;
    }
    void release() { descriptor_ = -1; }

private:
    int descriptor_;
};

// The path of an open file or folder, through its descriptor.
std::string OpenPath(int descriptor) { return kOpenFiles + std::to_string(descriptor); }

// Closes the folder that path is named through, if any.
void CloseFolderOf(const char* path) {
    const size_t prefix = sizeof kOpenFiles - 1;
    if (std::strncmp(path, kOpenFiles, prefix) == 0) close(atoi(path + prefix));
}

// Makes path name the file that the system would reach through it, one
// component at a time, with no symbolic link left in it, so that the file a
// link points to is the one replaced and every link on the way, in a folder
// or in the name, is checked before it is followed. The last component may
// not exist yet. "." and ".." go; ".." steps back over a folder that is no
// link, so that it names the folder the system would reach. *folder holds
// the file's folder, where the system names open files.
int ResolveLinks(std::string* path, Held* folder) {
    const bool hold = NamesOpenFiles();
    // Folders reached so far, each with its "/": no link among them.
    std::string resolved;
    // Makes at, a folder that is no link ("" for the current one), the one
    // reached; O_NOFOLLOW refuses a link put in its place since it was seen.
    const auto enter = [&](const std::string& at) {
        if (!hold) {
            resolved = at.empty() || at.back() == '/' ? at : at + "/";
            return 0;
        }
        const int descriptor = open(at.empty() ? "." : at.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) return errno;
        folder->reset(descriptor);
        resolved = OpenPath(descriptor) + "/";
        return 0;
    };
    if (const int error = enter((*path)[0] == '/' ? "/" : "")) return error;
    // What is left to walk.
    std::string rest = *path;
    int hops = 0;
    for (size_t start = 0;;) {
        while (start < rest.size() && rest[start] == '/') ++start;
        // Nothing after the last "/": the path names a folder.
        if (start == rest.size()) return EISDIR;
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string name = rest.substr(start, end - start);
        start = end;
        // A name followed by a "/" must be a folder.
        const bool last = end == rest.size();
        if (name == ".") continue;
        if (name == ".." && hold) {
            if (const int error = enter(resolved + name)) return error;
            continue;
        }
        if (name == "..") {
            const size_t previous = resolved.rfind('/', resolved.size() - 2);
            const std::string up = resolved.substr(previous == std::string::npos ? 0 : previous + 1);
            if (resolved.empty() || up == "../")
                resolved += "../";
            else if (resolved != "/")
                resolved.erase(previous == std::string::npos ? 0 : previous + 1);
            continue;
        }
        const std::string candidate = resolved + name;
        struct stat status;
        if (lstat(candidate.c_str(), &status) != 0) {
            if (errno == ENOENT && last) {
                *path = candidate;
                return 0;
            }
            return errno;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++hops > kMaxLinkHops) return ELOOP;
            if (const int refused = CheckLinkMayBeFollowed(resolved, status)) return refused;
            std::string text;
            if (const int error = ReadLink(candidate, status, &text)) return error;
            if (text.empty()) return ENOENT;
            // The link's text takes its place; a relative one is relative
            // to the link's folder.
            rest.replace(0, start, text);
            start = 0;
            if (text[0] == '/') {
                if (const int error = enter("/")) return error;
            }
            continue;
        }
        if (last) {
            *path = candidate;
            return 0;
        }
        if (!S_ISDIR(status.st_mode)) return ENOTDIR;
        if (const int error = enter(candidate)) return error;
    }
}

std::unique_ptr<char[]> CopyOf(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// Writes a new temporary name of this process at name.
void NameAnew(char* name) {
    const TemporaryNameParts parts = {ProcessSpaceMark(), static_cast<uint32_t>(getpid()), NewSerial()};
    MakeTemporaryName(parts, name);
}

// The name in a temporary file's path: its last kTemporaryNameChars characters.
char* NameIn(char* tempPath) { return tempPath + std::strlen(tempPath) - kTemporaryNameChars; }

// A process this one may not signal runs all the same.
bool IsRunning(uint32_t process) {
    // 0 and values beyond a pid_t would name process groups.
    if (process == 0 || process > static_cast<uint32_t>(INT_MAX)) return true;
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// Removes what killed saves left in folder: the files of exactly the
// temporary name's form, regular, of one link and this saver's own, whose
// writer provably ended (a process of this process's space that no longer
// runs), or that no one changed for kAbandonedAfterSeconds (a writer of
// another space, whose process cannot be seen from here). Best effort: a
// folder that cannot be read is left as it is.
void RemoveAbandonedTemporaries(const std::string& folder) {
    DIR* entries = opendir(FolderToOpen(folder));
    if (!entries) return;
    const uint64_t space = ProcessSpaceMark();
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(entries)) {
        TemporaryNameParts parts;
        struct stat status;
        if (!ParseTemporaryName(entry->d_name, &parts) ||
            fstatat(dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != geteuid()) continue;
        const bool ended = parts.space == space && !IsRunning(parts.process);
        const bool stale = now - status.st_mtime > kAbandonedAfterSeconds;
        if (ended || stale) unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

// Creates the new file: without a name where the system allows it (until
// CommitReplacement links it under tempPath), else named tempPath, or a new
// temporary name in its place while that one is taken. The file is made with
// mode, less the umask.
int CreateReplacementFile(const std::string& folder, char* tempPath, mode_t mode, int* descriptor) {
#if defined(O_TMPFILE)
    // A nameless file is of use only with /proc/self/fd to link it by.
    if (NamesOpenFiles()) {
        *descriptor = open(FolderToOpen(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (*descriptor >= 0) return 0;
        // Some file systems refuse it; a named file serves there.
    }
#else
    (void)folder;
#endif
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt, NameAnew(NameIn(tempPath))) {
        *descriptor = open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (*descriptor >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The new file gets the replaced file's owner and group. Only root may give
// a file away, and a user only to a group they belong to: EPERM says which
// of the two cannot be kept, any other error fails the save.
int TakeOwner(int descriptor, const struct stat& replaced, bool* ownerKept, bool* groupKept) {
    if (fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
        if (errno != EPERM) return errno;
        if (fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM) return errno;
    }
    struct stat made;
    if (fstat(descriptor, &made) != 0) return errno;
    *ownerKept = made.st_uid == replaced.st_uid;
    *groupKept = made.st_gid == replaced.st_gid;
    return 0;
}

// The replaced file's permission bits, set last, once the access control
// list that they partly show is in place. Where the owner or the group is
// not kept, the set-user-ID and set-group-ID bits go, so that a save never
// makes a set-ID file of another owner; where the group is not kept, so do
// the group's bits, so that the saver's group gains no access the old group
// had, unless they are the mask of an access control list, which then keeps
// the named users' and groups' access and denies the file's group instead.
int TakeMode(int descriptor, const struct stat& replaced, bool ownerKept, bool groupKept, bool hasAccessControl,
             mode_t* mode) {
    *mode = replaced.st_mode & 07777;
    if (!ownerKept || !groupKept) *mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (!groupKept && !hasAccessControl) *mode &= ~static_cast<mode_t>(S_IRWXG);
    return fchmod(descriptor, *mode) == 0 ? 0 : errno;
}

const char kAccessControlList[] = "system.posix_acl_access";
const char kSecurityLabel[] = "security.selinux";

// The attributes a save carries over: the user's own, the access control
// list and the SELinux label. The rest are the system's (trusted.*) or,
// like file capabilities, no more to be carried to a new owner than the
// set-ID bits are.
bool IsCarried(const char* name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, kAccessControlList) == 0 ||
           std::strcmp(name, kSecurityLabel) == 0;
}

// The whole of what a getter of extended attributes gives, however it
// grows meanwhile: get(buffer, size) is listxattr or getxattr.
template <class Get>
int ReadWhole(Get get, std::string* bytes) {
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return errno;
        bytes->assign(static_cast<size_t>(size) + 1, '\0');
        const ssize_t got = get(&(*bytes)[0], bytes->size());
        if (got >= 0) {
            bytes->resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
}

// An access control list (the kernel's format: a 4-byte version, then
// entries of a 2-byte tag, 2-byte permissions and 4-byte id, little-endian)
// whose entry for the file's group grants nothing; the mask and the named
// entries stay, so that the users and groups it names keep their access.
void ClearOwningGroupEntry(std::string* list) {
    const size_t kHeaderBytes = 4;
    const size_t kEntryBytes = 8;
    const unsigned kGroupObject = 0x04;
    for (size_t at = kHeaderBytes; at + kEntryBytes <= list->size(); at += kEntryBytes) {
        const unsigned tag = static_cast<unsigned char>((*list)[at]) | static_cast<unsigned char>((*list)[at + 1]) << 8;
        if (tag == kGroupObject) (*list)[at + 2] = (*list)[at + 3] = '\0';
    }
}

// Copies the carried extended attributes of the file at path (its open
// path, or one with no link in it) to the new file; *hadAccessControl tells whether one of
// them was an access control list. One that cannot be copied fails the
// save, so that no file loses an access control list or a user's data
// unseen; only a label the system does not let the saver set is left to the
// system's default for a new file. A file system without extended
// attributes has none to copy.
int CopyAttributes(const char* path, int descriptor, bool groupKept, bool* hadAccessControl) {
    *hadAccessControl = false;
    std::string names;
    int error = ReadWhole([&](char* buffer, size_t size) { return listxattr(path, buffer, size); }, &names);
    if (error == ENOTSUP || error == ENOSYS) return 0;
    if (error) return error;
    std::string value;
    for (const char* name = names.c_str(); name < names.c_str() + names.size(); name += std::strlen(name) + 1) {
        if (!IsCarried(name)) continue;
        error = ReadWhole([&](char* buffer, size_t size) { return getxattr(path, name, buffer, size); }, &value);
        // Removed since it was listed.
        if (error == ENODATA) continue;
        if (error) return error;
        const bool accessControl = std::strcmp(name, kAccessControlList) == 0;
        *hadAccessControl = *hadAccessControl || accessControl;
        if (accessControl && !groupKept) ClearOwningGroupEntry(&value);
        if (fsetxattr(descriptor, name, value.data(), value.size(), 0) == 0) continue;
        const bool labelRefused =
            std::strcmp(name, kSecurityLabel) == 0 && (errno == EACCES || errno == EPERM || errno == ENOTSUP);
        if (!labelRefused) return errno;
    }
    // A folder's default list gives one to every new file in it: not to the
    // new text of a file that had none.
    if (!*hadAccessControl && fremovexattr(descriptor, kAccessControlList) != 0 && errno != ENODATA && errno != ENOTSUP)
        return errno;
    return 0;
}

// A file made with O_TMPFILE has no link until it is given one.
bool HasName(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) != 0 || status.st_nlink > 0;
}

// Links a nameless file under tempPath, under a new temporary name while that
// one is taken. Through /proc/self/fd, which needs no privilege (linkat with
// AT_EMPTY_PATH does, on most kernels).
int LinkUnderTemporaryName(int descriptor, char* tempPath) {
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt, NameAnew(NameIn(tempPath))) {
        if (linkat(AT_FDCWD, self, AT_FDCWD, tempPath, AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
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

// On Linux the running kernel (its boot's random id) and this process's PID
// namespace (the identity of /proc/self/ns/pid): another container, or
// another host sharing the folder, numbers its processes apart even under
// the same host name. Elsewhere, or without /proc, the host's name.
uint64_t ProcessSpaceMark() {
    char name[HOST_NAME_MAX + 1] = "";
    // A name cut to the buffer is cut the same way each time.
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    uint64_t mark = MarkOf(name);
    char boot[64] = "";
    const int descriptor = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        const ssize_t length = read(descriptor, boot, sizeof boot - 1);
        boot[length > 0 ? length : 0] = '\0';
        close(descriptor);
    }
    char pidSpace[64] = "";
    const ssize_t length = readlink("/proc/self/ns/pid", pidSpace, sizeof pidSpace - 1);
    pidSpace[length > 0 ? length : 0] = '\0';
    mark = MarkOf(boot, MarkOf("\n", mark));
    return MarkOf(pidSpace, MarkOf("\n", mark));
}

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
    Held folderHeld;
    int error = ResolveLinks(&resolved, &folderHeld);
    if (error) return error;
    // The replaced file, held too, so that its status, access and attributes
    // are all of one file; a link put in its place since the walk is refused.
    const Held file(open(resolved.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    const bool exists = file.get() >= 0;
    if (!exists && errno != ENOENT) return errno;
    struct stat status;
    if (exists && fstat(file.get(), &status) != 0) return errno;
    // The rename would replace anything; what opening the target itself for
    // writing would refuse stays refused: a folder or any other file that is
    // not a regular one, and a file this process may not write.
    if (exists && !S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? EISDIR : S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
    const std::string filePath = exists && folderHeld.get() >= 0 ? OpenPath(file.get()) : resolved;
    if (exists && faccessat(AT_FDCWD, filePath.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    const std::string folder = FolderOf(resolved);
    std::unique_ptr<char[]> targetPath = CopyOf(resolved);
    std::unique_ptr<char[]> tempPath(new char[folder.size() + kTemporaryNameChars + 1]);
    std::memcpy(tempPath.get(), folder.data(), folder.size());
    NameAnew(tempPath.get() + folder.size());
    RemoveAbandonedTemporaries(folder);

    // A new file gets 0666 less the umask, as one the host created itself
    // would; one that replaces a file is private until it has that file's
    // owner, access control list and mode, in that order, so that no step
    // lets anyone do more with it than with the old file.
    int descriptor;
    error = CreateReplacementFile(folder, tempPath.get(), exists ? 0600 : 0666, &descriptor);
    if (error) return error;
    mode_t mode = 0;
    // From here the replacement holds the folder: discarding it lets go.
    folderHeld.release();
    const Replacement made = {static_cast<Handle>(descriptor), tempPath.get(), targetPath.get(), 0};
    if (exists) {
        try {
            bool ownerKept = true, groupKept = true, hasAccessControl = false;
            error = TakeOwner(descriptor, status, &ownerKept, &groupKept);
            if (!error) error = CopyAttributes(filePath.c_str(), descriptor, groupKept, &hasAccessControl);
            if (!error) error = TakeMode(descriptor, status, ownerKept, groupKept, hasAccessControl, &mode);
        } catch (...) {
            DiscardReplacement(made);
            throw;
        }
    }
    if (error) {
        DiscardReplacement(made);
        return error;
    }
    *replacement = made;
    replacement->targetMode = mode;
    tempPath.release();
    targetPath.release();
    return 0;
}

int CommitReplacement(const Replacement& replacement, int* folderSyncError) {
    *folderSyncError = 0;
    const int descriptor = Descriptor(replacement.file);
    bool named = HasName(descriptor);
    int error = fsync(descriptor) == 0 ? 0 : errno;
    if (!error && !named) {
        error = LinkUnderTemporaryName(descriptor, replacement.tempPath);
        named = !error;
    }
    if (close(descriptor) != 0 && !error) error = errno;
    if (!error && rename(replacement.tempPath, replacement.targetPath) != 0) error = errno;
    if (error) {
        if (named) unlink(replacement.tempPath);
        CloseFolderOf(replacement.targetPath);
        return error;
    }
    *folderSyncError = SyncFolderOf(replacement.targetPath);
    CloseFolderOf(replacement.targetPath);
    return 0;
}

void DiscardReplacement(const Replacement& replacement) {
    const bool named = HasName(Descriptor(replacement.file));
    close(Descriptor(replacement.file));
    if (named) unlink(replacement.tempPath);
    CloseFolderOf(replacement.targetPath);
}

}  // namespace fs
}  // namespace tamsel
