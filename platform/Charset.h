// Character-set component: 8-bit Windows-1252 text to wide strings and back.
// Every byte 0x01 to 0xFF maps to one code unit and back to the same byte,
// the five bytes Windows-1252 leaves undefined included, so the bytes of any
// file survive a load and a save.
#ifndef TAMSEL_PLATFORM_CHARSET_H
#define TAMSEL_PLATFORM_CHARSET_H

#include <stddef.h>

// Writes one code unit per byte of source, then a NUL; gives the count of
// code units written before the NUL.
size_t Char2Unicode(wchar_t* destination, const char* source);
// The same for the first count bytes of source, which may hold no NUL.
size_t Char2Unicode(wchar_t* destination, const char* source, size_t count);

// Writes one byte per code unit of source ("?" for a character Windows-1252
// cannot hold), then a NUL; gives the count of bytes written before the NUL.
size_t Unicode2Char(char* destination, const wchar_t* source);

#endif
