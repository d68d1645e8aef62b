// Win32 side of the file component: paths are UTF-16 already, a replacement is
// a new file in the target's folder moved over the target.
#include "platform/FileSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <memory>

namespace tamsel {
namespace fs {

namespace {

const int kMaxNameAttempts = 100;
// Keeps each ReadFile and WriteFile call well inside a DWORD.
const size_t kMaxPieceBytes = 1u << 30;

HANDLE Win32Handle(Handle file) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(file)); }

// GetLastError() after a failed call; never 0, so that failure reads as one.
int LastError() {
    const DWORD error = GetLastError();
    return error ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
}

// Different in every call and every process; a clash with an existing name
// only costs another attempt.
uint64_t UniqueNumber() {
    static std::atomic<uint64_t> counter(0);
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return (static_cast<uint64_t>(ticks.QuadPart) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ counter++;
}

// Writes "<target>.<16 hex digits>.tmp" into name, which holds length + kSuffixChars + 1.
const size_t kSuffixChars = 1 + 16 + 4;
void MakeTemporaryName(const wchar_t* target, size_t length, wchar_t* name) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wmemcpy(name, target, length);
    wchar_t* at = name + length;
    *at++ = L'.';
    const uint64_t number = UniqueNumber();
    for (int shift = 60; shift >= 0; shift -= 4) *at++ = kDigits[(number >> shift) & 0xF];
    std::wmemcpy(at, L".tmp", 5);
}

}  // namespace

int OpenForReading(const wchar_t* path, Handle* file, uint64_t* size) {
    // Others may read the file meanwhile, or replace it by a move.
    const HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const DWORD attributes = GetFileAttributesW(target);
    // The move would replace a read-only file; opening it for writing would not.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return ERROR_ACCESS_DENIED;

    const size_t length = std::wcslen(target);
    std::unique_ptr<wchar_t[]> targetPath(new wchar_t[length + 1]);
    std::wmemcpy(targetPath.get(), target, length + 1);
    std::unique_ptr<wchar_t[]> tempPath(new wchar_t[length + kSuffixChars + 1]);
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (attempt == kMaxNameAttempts) return ERROR_FILE_EXISTS;
        MakeTemporaryName(target, length, tempPath.get());
        handle = CreateFileW(tempPath.get(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return LastError();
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
    if (!error && !MoveFileExW(replacement.tempPath, replacement.targetPath,
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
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
