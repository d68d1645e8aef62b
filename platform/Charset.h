// Character-set component: 8-bit text to wide strings and back, as
// Windows-1252 or as UTF-8.
//
// Windows-1252: every byte 0x01 to 0xFF maps to one code unit and back to
// the same byte, the five bytes Windows-1252 leaves undefined included, so
// the bytes of any file survive a load and a save.
//
// UTF-8: wide strings hold UTF-16 where wchar_t has 16 bits (Windows) and
// code points where it has 32 (Linux).
//
// UTF-16 (either byte order): a file's units are held in memory as the
// bytes of UTF-8 that also carries a lone surrogate (three bytes, as a code
// point of its own would be), so that the parser and the writer work on
// bytes for every text and any UTF-16 comes back unit for unit.
#ifndef TAMSEL_PLATFORM_CHARSET_H
#define TAMSEL_PLATFORM_CHARSET_H

#include <stddef.h>
#include <stdint.h>

namespace tamsel {

enum class TextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

bool IsUtf16(TextEncoding encoding);

// The most bytes one code unit of a wide string becomes in either encoding.
constexpr size_t kMaxBytesPerUnit = 4;

// Writes one code unit per byte of source, then a NUL; gives the count of
// code units written before the NUL.
size_t Char2Unicode(wchar_t* destination, const char* source);
// The same for the first count bytes of source, which may hold no NUL.
size_t Char2Unicode(wchar_t* destination, const char* source, size_t count);

// Writes one byte per code unit of source ("?" for a character Windows-1252
// cannot hold), then a NUL; gives the count of bytes written before the NUL.
size_t Unicode2Char(char* destination, const wchar_t* source);

// Length of the well-formed UTF-8 sequence at begin (before end), its code
// point in *code; 0 when the bytes there are none (overlong forms,
// surrogates and values past U+10FFFF included).
size_t Utf8Sequence(const char* begin, const char* end, uint32_t* code);
// Whether the count bytes are well-formed UTF-8; *multiByte tells whether
// one of them begins a sequence of more than one byte.
bool IsUtf8(const char* text, size_t count, bool* multiByte);
// Decodes count bytes of well-formed UTF-8, at most one code unit a byte,
// then a NUL; gives the count of code units written before the NUL.
size_t Utf8ToWide(wchar_t* destination, const char* source, size_t count);
// Encodes a wide string as UTF-8, at most kMaxBytesPerUnit bytes a unit,
// then a NUL; a lone surrogate, which has no UTF-8 form, becomes "?" and
// clears *exact when it is not null. Gives the count of bytes before the NUL.
size_t WideToUtf8(char* destination, const wchar_t* source, bool* exact = nullptr);

// The text's count bytes in the encoding given, as Char2Unicode and
// Utf8ToWide convert them.
size_t DecodeText(TextEncoding encoding, wchar_t* destination, const char* source, size_t count);
// The count of code units DecodeText makes of the same bytes, without
// writing them.
size_t DecodedUnits(TextEncoding encoding, const char* source, size_t count);
// A wide string in the encoding given, as Unicode2Char and WideToUtf8 write it;
// or its first length units.
size_t EncodeText(TextEncoding encoding, char* destination, const wchar_t* source);
size_t EncodeText(TextEncoding encoding, char* destination, const wchar_t* source, size_t length);

// Whether count bytes of a file are UTF-16: they begin with its byte order
// mark (FF FE or FE FF, which sets *encoding) and are whole units. Then
// *units is the count of units before the first NUL unit, where the text ends.
bool IsUtf16Text(const char* bytes, size_t count, TextEncoding* encoding, size_t* units);

// A UTF-16 encoding's units (2 bytes each, in its byte order) as the bytes
// that hold them, at most 3 bytes a unit, then a NUL; gives the count of
// bytes before the NUL. And back: count such bytes as units, at most 2
// bytes of UTF-16 a byte; gives the count of bytes written.
size_t Utf16ToBytes(char* destination, const unsigned char* source, size_t units, TextEncoding encoding);
size_t BytesToUtf16(unsigned char* destination, const char* source, size_t count, TextEncoding encoding);

}  // namespace tamsel

#endif
