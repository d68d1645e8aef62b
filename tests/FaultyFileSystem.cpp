// The test backend of tests/FaultyFileSystem.h, linked in place of the
// platform's backend.
//
// The platform's backend is compiled into this file under the namespace
// tamsel::real, so that the tamsel::fs functions below can stand in for it
// and still call it.
#define fs real
#if defined(_WIN32)
#include "platform/windows/FileSystem.cpp"  // NOLINT(bugprone-suspicious-include): on purpose, see above
#else
#include "platform/unix/FileSystem.cpp"  // NOLINT(bugprone-suspicious-include): on purpose, see above
#endif
#undef fs
// The header once more, now for the functions the library calls.
#undef TAMSEL_PLATFORM_FILESYSTEM_H
#include "platform/FileSystem.h"
#include "tests/FaultyFileSystem.h"

namespace {

#if defined(_WIN32)
const int kDiskFull = ERROR_DISK_FULL;
const int kDiskFailure = ERROR_IO_DEVICE;
#else
const int kDiskFull = ENOSPC;
const int kDiskFailure = EIO;
#endif

int g_failingWrite = 0;
bool g_failCommit = false;
bool g_failFolderSync = false;
bool g_faultMade = false;
int g_writeCalls = 0;

tamsel::real::Replacement ToReal(const tamsel::fs::Replacement& replacement) {
    return {replacement.file, replacement.tempPath, replacement.targetPath, replacement.targetMode};
}

}  // namespace

namespace faulty_fs {

void Reset() {
    g_failingWrite = 0;
    g_failCommit = false;
    g_failFolderSync = false;
    g_faultMade = false;
    g_writeCalls = 0;
}

void FailWriteNumber(int number) { g_failingWrite = number; }
void FailCommit() { g_failCommit = true; }
void FailFolderSync() { g_failFolderSync = true; }
bool FaultMade() { return g_faultMade; }
int WriteCalls() { return g_writeCalls; }

}  // namespace faulty_fs

namespace tamsel {
namespace fs {

int OpenForReading(const wchar_t* path, Handle* file, uint64_t* size) { return real::OpenForReading(path, file, size); }

int ReadSome(Handle file, void* buffer, size_t count, size_t* got) { return real::ReadSome(file, buffer, count, got); }

int Write(Handle file, const void* bytes, size_t count) {
    if (++g_writeCalls != g_failingWrite) return real::Write(file, bytes, count);
    g_faultMade = true;
    // The bytes that still fit reach the file first, as on a disk that fills up.
    real::Write(file, bytes, count / 2);
    return kDiskFull;
}

void Close(Handle file) { real::Close(file); }

int BeginReplacement(const wchar_t* target, Replacement* replacement) {
    real::Replacement made;
    const int error = real::BeginReplacement(target, &made);
    if (!error) *replacement = {made.file, made.tempPath, made.targetPath, made.targetMode};
    return error;
}

int CommitReplacement(const Replacement& replacement, int* folderSyncError) {
    if (g_failCommit) {
        g_failCommit = false;
        g_faultMade = true;
        // As when the data cannot be flushed: the new file goes, the target stays.
        real::DiscardReplacement(ToReal(replacement));
        return kDiskFull;
    }
    const int error = real::CommitReplacement(ToReal(replacement), folderSyncError);
    if (!error && g_failFolderSync) {
        g_failFolderSync = false;
        g_faultMade = true;
        *folderSyncError = kDiskFailure;
    }
    return error;
}

void DiscardReplacement(const Replacement& replacement) { real::DiscardReplacement(ToReal(replacement)); }

}  // namespace fs
}  // namespace tamsel
