// The operating-system side of the file component. One implementation per
// platform: platform/unix/FileSystem.cpp and platform/windows/FileSystem.cpp.
//
// Every function that can fail returns 0 on success, otherwise the system's
// error code (errno on POSIX, GetLastError() on Windows), never 0.
#ifndef TAMSEL_PLATFORM_FILESYSTEM_H
#define TAMSEL_PLATFORM_FILESYSTEM_H

#include <stddef.h>
#include <stdint.h>

namespace tamsel {
namespace fs {

// An open file: a descriptor on POSIX, a HANDLE on Windows, widened to 64 bits.
typedef uint64_t Handle;
// -1 as a descriptor and INVALID_HANDLE_VALUE as a HANDLE: no file.
const Handle kNoFile = ~static_cast<Handle>(0);

// A path as the system takes it: UTF-8 on POSIX, UTF-16 on Windows.
#if defined(_WIN32)
typedef wchar_t NativeChar;
#else
typedef char NativeChar;
#endif

// A new file written beside the file it is to replace.
struct Replacement {
    Handle file;
    NativeChar* tempPath;    // allocated with new[]; the caller frees it
    NativeChar* targetPath;  // allocated with new[]; symbolic links resolved; the caller frees it
                             // (on Linux named through the folder, which the replacement holds open)
    uint64_t targetMode;     // permission bits taken from the replaced file (0 if none, and on Windows)
};

// Opens an existing regular file for reading and gives the size the system
// reports, which may be less than the file holds (files of /proc report 0).
int OpenForReading(const wchar_t* path, Handle* file, uint64_t* size);
// Reads at most count bytes, as many as one call of the system gives; *got
// tells how many, 0 at the end of the file.
int ReadSome(Handle file, void* buffer, size_t count, size_t* got);
// Writes all count bytes.
int Write(Handle file, const void* bytes, size_t count);
void Close(Handle file);

// Creates a new file in the folder of target (of the file a symbolic link
// target points to) and leaves target itself untouched; the new file has the
// replaced file's owner, group, permission bits, access control list and
// extended attributes as far as the saver may set them (POSIX), or its DACL,
// attributes and creation time (Windows). First removes the temporary files
// that killed saves left in that folder. May throw std::bad_alloc, and then
// leaves no file behind. The replacement holds what it needs open until
// CommitReplacement or DiscardReplacement.
int BeginReplacement(const wchar_t* target, Replacement* replacement);
// Puts the new file in the target's place, its bytes on stable storage, and
// closes it in every case. 0 once the new file is in place; *folderSyncError
// then tells whether the folder, which holds the rename, failed to reach
// stable storage (0 also where it could not be opened to be synced). On any
// other result the new file is removed and the target is as it was.
int CommitReplacement(const Replacement& replacement, int* folderSyncError);
// Closes and removes the new file.
void DiscardReplacement(const Replacement& replacement);

}  // namespace fs
}  // namespace tamsel

#endif
