// Where the tool's text goes: data (values, names, documents) to standard
// output as bytes, messages to standard error.
#ifndef TAMSEL_TOOLS_TAMSEL_OUTPUT_H
#define TAMSEL_TOOLS_TAMSEL_OUTPUT_H

#include <cstddef>
#include <string>

// What the tool prints of a document (values, names, whole documents) goes
// to standard output as the bytes it is.
void WriteData(const std::string& bytes);
// Help and version text. On Windows it is written as text (CR LF line
// breaks), data as the bytes it is.
void WriteHelp(const std::string& text);
// Flushes standard output; false, with a message, when a write failed.
bool FinishOutput();

// "tamsel: <text>" on standard error.
void Report(const std::string& text);
// "<source>:<line>: <reason>" on standard error, the form compilers use.
void ReportAtLine(const std::string& source, unsigned long long line, const std::string& reason);

// A JSON string literal of file bytes. Well-formed UTF-8 is kept; any other
// byte is read as Windows-1252, the library's character set, so that the
// result is always valid JSON.
std::string JsonString(const std::string& bytes);

#endif
