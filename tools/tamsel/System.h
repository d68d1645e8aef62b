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

// The system's text for an error code of the file component (errno on
// POSIX, GetLastError() on Windows), without a final period or line break.
std::string SystemErrorText(int code);

#endif
