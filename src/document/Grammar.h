// Bytes and characters whose meaning the INI text fixes, shared by the
// parser, the writer and the rules of what a store may hold.
#ifndef TAMSEL_DOCUMENT_GRAMMAR_H
#define TAMSEL_DOCUMENT_GRAMMAR_H

#include <stddef.h>

// The UTF-8 byte order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = 3;

// Only space and TAB are blanks: they end names and values, and are skipped
// before a line's first byte.
inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

#endif
