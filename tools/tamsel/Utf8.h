// UTF-8, the form of the command line on POSIX, of paths in messages and of
// JSON text.
#ifndef TAMSEL_TOOLS_TAMSEL_UTF8_H
#define TAMSEL_TOOLS_TAMSEL_UTF8_H

#include <string>

// UTF-8 of a wide text; a lone surrogate becomes "?".
std::string EncodeUtf8(const wchar_t* text);
// Wide form of a UTF-8 text; false when it is not well-formed UTF-8.
bool DecodeUtf8(const std::string& utf8, std::wstring* wide);
#endif
