// The UTF-8 arguments and results of the _utf8 functions (tamsel_c.h),
// each recording its outcome as the thread's last error.
#ifndef TAMSEL_API_UTF8_ARGUMENTS_H
#define TAMSEL_API_UTF8_ARGUMENTS_H

#include <stddef.h>

#include <string>

#include "Tamsel.h"

namespace tamsel {

// Record the failure or success; give 0 or 1.
int Fail(TamselLong code);
int Succeed();
// The reason a UTF-8 argument cannot be used, or TAMSEL_ERROR_NONE with the
// argument as a wide string in *wide; of two, the first reason of either.
TamselLong Widen(const char* text, std::wstring* wide);
TamselLong Widen(const char* first, std::wstring* firstWide, const char* second, std::wstring* secondWide);
// Copies text out as UTF-8 by the rule of the _utf8 functions.
int GiveUtf8(const wchar_t* text, char* buffer, size_t capacity, size_t* length);

}  // namespace tamsel

#endif
