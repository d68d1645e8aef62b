// What the tool needs from the operating system beyond the library's file
// component.
#ifndef TAMSEL_TOOLS_TAMSEL_SYSTEM_H
#define TAMSEL_TOOLS_TAMSEL_SYSTEM_H

#include <cstdio>
#include <string>

#include "tools/tamsel/Arguments.h"

// Binary: bytes pass unchanged. Text: on Windows, a line break is written as
// CR LF. Nothing to do on POSIX.
void SetBinaryMode(std::FILE* stream, bool binary);

// True when nothing exists at the path (nor, maybe, its folder).
bool FileIsAbsent(const Argument& file);
// True when the path can only name a folder (it ends in a separator, "." or
// "..") or names one now.
bool NamesAFolder(const Argument& file);

// The system's text for an error code of the file component (errno on
// POSIX, GetLastError() on Windows), without a final period or line break.
std::string SystemErrorText(int code);

// Read to the end, whatever size the system reports (a file that grows, a
// /proc file that reports 0): false, with the system's error in *error,
// when the file cannot be opened or a read fails.
bool ReadWholeFile(const Argument& file, std::string* bytes, int* error);
bool ReadStandardInput(std::string* bytes, int* error);

#if defined(_WIN32)
// The path as an absolute one in the \\?\ form where the plain form would be
// longer than Windows takes; as it is when the system cannot make it absolute.
std::wstring LongPathForm(const std::wstring& path);
#endif

#endif
