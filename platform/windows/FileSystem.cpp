// Win32 side of the file component: paths are UTF-16 already, a replacement is
// a new file in the target's folder moved over the target in one rename.
//
// The new file is made with what ReplaceFileW would carry over from the old
// one (its DACL, attributes and creation time), since ReplaceFileW itself is
// no single step: it moves the old file aside before it moves the new one in
// (so wine does it, and so Windows tells in ERROR_UNABLE_TO_MOVE_REPLACEMENT,
// "the replaced file no longer exists"), and a save killed in between would
// leave no file at all.
#include "platform/FileSystem.h"

#include <cwchar>
#include <memory>
#include <utility>

#include "platform/TemporaryName.h"
#include "platform/windows/SystemPath.h"

namespace tamsel {
namespace fs {

namespace {

const int kMaxNameAttempts = 100;
// Keeps each ReadFile and WriteFile call well inside a DWORD.
const size_t kMaxPieceBytes = 1u << 30;
// What a replaced file's new text keeps of its attributes. A read-only file
// is not replaced at all.
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE Win32Handle(Handle file) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(file)); }

// GetLastError() after a failed call; never 0, so that failure reads as one.
int LastError() {
    const DWORD error = GetLastError();
    return error ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

// The characters of an absolute path up to and with its last separator.
size_t FolderChars(const wchar_t* path) { return static_cast<size_t>(std::wcsrchr(path, L'\\') - path) + 1; }

// The DACL of a file, as a self-relative security descriptor.
int ReadAccessControl(const wchar_t* path, std::unique_ptr<char[]>* descriptor) {
    DWORD size = 0;
    GetFileSecurityW(path, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size == 0) return LastError();
    descriptor->reset(new char[size]);
    return GetFileSecurityW(path, DACL_SECURITY_INFORMATION, descriptor->get(), size, &size) ? 0 : LastError();
}

// The path of the file that path names, symbolic links followed, in the
// \\?\ form; null where the file does not exist or the system cannot tell
// its path, and then path itself is the one replaced. A link so stays a
// link and the file it points to gets the new text.
std::unique_ptr<wchar_t[]> FinalPathOf(const wchar_t* path) {
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    };
    // No access asked: the file's path is all this wants. A folder opens too,
    // and is then refused as one.
    const HANDLE handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const Closer closer = {handle};
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD capacity = GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
    if (capacity == 0) return nullptr;
    std::unique_ptr<wchar_t[]> final(new wchar_t[capacity]);
    const DWORD length = GetFinalPathNameByHandleW(handle, final.get(), capacity, flags);
    if (length == 0 || length >= capacity) return nullptr;
    return final;
}

// Writes a new temporary name of this process at name.
void NameAnew(wchar_t* name) {
    const TemporaryNameParts parts = {ProcessSpaceMark(), static_cast<uint32_t>(GetCurrentProcessId()), NewSerial()};
    MakeTemporaryName(parts, name);
}

uint64_t FileTimeTicks(const FILETIME& time) {
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// A process this one may not open runs all the same.
bool IsRunning(uint32_t process) {
    const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;
    // A process that ended lives on as an object while handles to it are open.
    const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return running;
}

// Removes what killed saves left beside tempPath: the files of exactly the
// temporary name's form (no folder, no link) whose writer provably ended, a
// process of this host that no longer runs, or that no one changed for
// kAbandonedAfterSeconds (a writer of another host). Best effort: a folder
// that cannot be read is left as it is. tempPath is written over and left
// as it was.
void RemoveAbandonedTemporaries(wchar_t* tempPath) {
    wchar_t* const name = tempPath + std::wcslen(tempPath) - kTemporaryNameChars;
    wchar_t ownName[kTemporaryNameChars + 1];
    std::wmemcpy(ownName, name, kTemporaryNameChars + 1);
    for (size_t i = 0; i < kTemporaryNamePrefixChars; ++i) name[i] = static_cast<wchar_t>(kTemporaryNamePrefix[i]);
    name[kTemporaryNamePrefixChars] = L'*';
    name[kTemporaryNamePrefixChars + 1] = L'\0';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(tempPath, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        const uint64_t space = ProcessSpaceMark();
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        do {
            TemporaryNameParts parts;
            if (!ParseTemporaryName(found.cFileName, &parts) ||
                (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
                continue;
            const uint64_t kTicksPerSecond = 10000000;
            const bool stale = FileTimeTicks(now) > FileTimeTicks(found.ftLastWriteTime) +
                                                        static_cast<uint64_t>(kAbandonedAfterSeconds) * kTicksPerSecond;
            if (!stale && (parts.space != space || IsRunning(parts.process))) continue;
            std::wmemcpy(name, found.cFileName, kTemporaryNameChars + 1);
            DeleteFileW(tempPath);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::wmemcpy(name, ownName, kTemporaryNameChars + 1);
}

}  // namespace

// The host, by its name: Windows numbers processes once per host.
uint64_t ProcessSpaceMark() {
    wchar_t name[256] = L"";
    DWORD length = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length)) name[0] = L'\0';
    return MarkOf(name);
}

int OpenForReading(const wchar_t* path, Handle* file, uint64_t* size) {
    const std::unique_ptr<wchar_t[]> systemPath = SystemPath(path);
    if (!systemPath) return LastError();
    // Others may read the file meanwhile, or replace it by a move.
    const HANDLE handle = CreateFileW(systemPath.get(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    LARGE_INTEGER bytes;
    // NUL, COM1 and other devices open as files do, in any folder.
    int error = GetFileType(handle) == FILE_TYPE_DISK ? 0 : static_cast<int>(ERROR_NOT_SUPPORTED);
    if (!error && !GetFileSizeEx(handle, &bytes)) error = LastError();
    if (error) {
        CloseHandle(handle);
        return error;
    }
    *file = static_cast<Handle>(reinterpret_cast<uintptr_t>(handle));
    *size = static_cast<uint64_t>(bytes.QuadPart);
    return 0;
}

int ReadSome(Handle file, void* buffer, size_t count, size_t* got) {
    DWORD piece = 0;
    const size_t wanted = count < kMaxPieceBytes ? count : kMaxPieceBytes;
    if (!ReadFile(Win32Handle(file), buffer, static_cast<DWORD>(wanted), &piece, nullptr)) return LastError();
    *got = piece;
    return 0;
}

int Write(Handle file, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const size_t wanted = count < kMaxPieceBytes ? count : kMaxPieceBytes;
        DWORD piece = 0;
        if (!WriteFile(Win32Handle(file), at, static_cast<DWORD>(wanted), &piece, nullptr)) return LastError();
        at += piece;
        count -= piece;
    }
    return 0;
}

void Close(Handle file) { CloseHandle(Win32Handle(file)); }

int BeginReplacement(const wchar_t* target, Replacement* replacement) {
    std::unique_ptr<wchar_t[]> targetPath = SystemPath(target);
    if (!targetPath) return LastError();
    if (std::unique_ptr<wchar_t[]> final = FinalPathOf(targetPath.get())) targetPath = std::move(final);
    WIN32_FILE_ATTRIBUTE_DATA replaced;
    if (!GetFileAttributesExW(targetPath.get(), GetFileExInfoStandard, &replaced))
        replaced.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
    const bool exists = replaced.dwFileAttributes != INVALID_FILE_ATTRIBUTES;
    // The move would replace a read-only file; opening it for writing would not.
    if (exists && (replaced.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return ERROR_ACCESS_DENIED;
    // A file whose DACL cannot be read is not replaced by one others may read.
    std::unique_ptr<char[]> accessControl;
    if (exists) {
        if (const int error = ReadAccessControl(targetPath.get(), &accessControl)) return error;
    }

    // The temporary file's path: the target's folder and a name of fixed
    // length, in the \\?\ form where that makes it too long.
    const size_t folderChars = FolderChars(targetPath.get());
    std::unique_ptr<wchar_t[]> plainTempPath(new wchar_t[folderChars + kTemporaryNameChars + 1]);
    std::wmemcpy(plainTempPath.get(), targetPath.get(), folderChars);
    NameAnew(plainTempPath.get() + folderChars);
    std::unique_ptr<wchar_t[]> tempPath = SystemPath(plainTempPath.get());
    if (!tempPath) return LastError();
    RemoveAbandonedTemporaries(tempPath.get());

    const DWORD attributes = exists && (replaced.dwFileAttributes & kKeptAttributes)
                                 ? replaced.dwFileAttributes & kKeptAttributes
                                 : FILE_ATTRIBUTE_NORMAL;
    wchar_t* const name = tempPath.get() + std::wcslen(tempPath.get()) - kTemporaryNameChars;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (attempt == kMaxNameAttempts) return ERROR_FILE_EXISTS;
        if (attempt > 0) NameAnew(name);
        handle = CreateFileW(tempPath.get(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return LastError();
    }
    // The owner stays the saving user: only a privileged process gives a
    // file away.
    if (exists && (!SetKernelObjectSecurity(handle, DACL_SECURITY_INFORMATION, accessControl.get()) ||
                   !SetFileTime(handle, &replaced.ftCreationTime, nullptr, nullptr))) {
        const int error = LastError();
        CloseHandle(handle);
        DeleteFileW(tempPath.get());
        return error;
    }
    replacement->file = static_cast<Handle>(reinterpret_cast<uintptr_t>(handle));
    replacement->tempPath = tempPath.release();
    replacement->targetPath = targetPath.release();
    replacement->targetMode = 0;
    return 0;
}

int CommitReplacement(const Replacement& replacement, int* folderSyncError) {
    // The rename's own record on the disk is the file system's: there is no
    // folder to sync on Windows.
    *folderSyncError = 0;
    int error = FlushFileBuffers(Win32Handle(replacement.file)) ? 0 : LastError();
    if (!CloseHandle(Win32Handle(replacement.file)) && !error) error = LastError();
    // WRITE_THROUGH: the move returns once it is on the disk.
    if (!error &&
        !MoveFileExW(replacement.tempPath, replacement.targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = LastError();
    if (error) DeleteFileW(replacement.tempPath);
    return error;
}

void DiscardReplacement(const Replacement& replacement) {
    CloseHandle(Win32Handle(replacement.file));
    DeleteFileW(replacement.tempPath);
}

}  // namespace fs
}  // namespace tamsel
