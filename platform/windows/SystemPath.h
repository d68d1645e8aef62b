// Paths as Windows takes them. Without long-path support, Windows takes at
// most 259 characters in a path, unless it is in the \\?\ form, which takes
// some 32767 but only as an absolute path with nothing left to resolve: no
// "." or "..", no "/".
#ifndef TAMSEL_PLATFORM_WINDOWS_SYSTEMPATH_H
#define TAMSEL_PLATFORM_WINDOWS_SYSTEMPATH_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <memory>

namespace tamsel {
namespace fs {

const size_t kMaxPlainPathChars = MAX_PATH - 1;

// path as an absolute path that the system takes, in the \\?\ form where
// the plain form would be too long (a relative path counts at the length of
// the absolute one); a path already in that form, or in the \\.\ form of
// devices, stays as it is. Null, with GetLastError() set, when the system
// cannot make the path absolute.
inline std::unique_ptr<wchar_t[]> SystemPath(const wchar_t* path) {
    const size_t length = std::wcslen(path);
    if (length >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
        path[3] == L'\\') {
        std::unique_ptr<wchar_t[]> copy(new wchar_t[length + 1]);
        std::wmemcpy(copy.get(), path, length + 1);
        return copy;
    }
    const DWORD capacity = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (capacity == 0) return nullptr;
    std::unique_ptr<wchar_t[]> full(new wchar_t[capacity]);
    const DWORD fullLength = GetFullPathNameW(path, capacity, full.get(), nullptr);
    if (fullLength == 0 || fullLength >= capacity) return nullptr;
    if (fullLength <= kMaxPlainPathChars) return full;
    // \\server\share\name becomes \\?\UNC\server\share\name.
    const bool shared = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t* prefix = shared ? L"\\\\?\\UNC" : L"\\\\?\\";
    const size_t prefixLength = std::wcslen(prefix);
    const wchar_t* rest = full.get() + (shared ? 1 : 0);
    const size_t restLength = fullLength - (shared ? 1 : 0);
    std::unique_ptr<wchar_t[]> extended(new wchar_t[prefixLength + restLength + 1]);
    std::wmemcpy(extended.get(), prefix, prefixLength);
    std::wmemcpy(extended.get() + prefixLength, rest, restLength + 1);
    return extended;
}

}  // namespace fs
}  // namespace tamsel

#endif
