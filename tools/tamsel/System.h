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

// A new empty file of the tool's own in the system's temporary folder,
// removed with the object. path() is empty when none could be made.
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
#if !defined(_WIN32)
    std::string nativePath_;
#endif
};

#endif
