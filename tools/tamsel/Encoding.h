// Conversions between the bytes a file holds, the document's wide strings and
// UTF-8.
#ifndef TAMSEL_TOOLS_TAMSEL_ENCODING_H
#define TAMSEL_TOOLS_TAMSEL_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>

// The document's wide form of 8-bit file text, through the library's
// character-set component: one code unit per byte, so every byte comes back.
std::wstring DocumentText(const std::string& bytes);
// The 8-bit file bytes of a document's wide text.
std::string FileBytes(const wchar_t* text);

// Length of the well-formed UTF-8 sequence at begin (before end), its code
// point in *code; 0 when the bytes there are not one.
size_t Utf8Sequence(const char* begin, const char* end, uint32_t* code);

#if defined(_WIN32)
// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(const wchar_t* text);
#else
// Wide Unicode of a UTF-8 text; false when it is not well-formed UTF-8.
bool DecodeUtf8(const std::string& utf8, std::wstring* wide);
#endif

#endif
