/* Tamsel's functions under C names, for programs in C and for the foreign-
 * function interfaces of other languages (C#, Python's ctypes, Rust), which
 * cannot spell the C++ names of Tamsel.h. Each tamsel_ function but
 * tamsel_version takes the parameters of its Config twin in Tamsel.h, with
 * integers of fixed width, and does what its twin does (Tamsel.h says what
 * that is), with one difference: no exception ever leaves a tamsel_
 * function. Where its twin would throw std::bad_alloc it returns 0 (or null)
 * and tamsel_last_error gives TAMSEL_ERROR_OUT_OF_MEMORY. The Config
 * functions let std::bad_alloc through to the caller as they always have.
 *
 * Strings are wchar_t, as in Tamsel.h: 16-bit UTF-16 units on Windows,
 * 32-bit code points on Linux.
 *
 * This header is C99 and C++; Tamsel.h includes it for the error codes and
 * the version.
 */
#ifndef TAMSEL_C_H
#define TAMSEL_C_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

/* The version of the library these headers belong to, as text and as
 * MAJOR * 1000000 + MINOR * 1000 + PATCH for comparisons in #if; a host reads
 * the version of the library it runs with from tamsel_version(). */
#define TAMSEL_VERSION "1.0.0"
#define TAMSEL_VERSION_NUMBER 1000000

#if defined(_WIN32)
/* The DLL exports exactly the names its module-definition file lists, so the
 * library's own code marks nothing for export: a dllexport would add names. */
#if defined(TAMSEL_BUILDING_LIBRARY) || defined(TAMSEL_STATIC)
#define TAMSEL_API
#else
#define TAMSEL_API __declspec(dllimport)
#endif
#else
#define TAMSEL_API __attribute__((visibility("default")))
#endif

/* ------------------------------------------------------------------------
 * Codes of the calling thread's last failure (tamsel_last_error,
 * ConfigGetLastError). Every open (of a text or a file) and every store (of a
 * text or a number) sets it: TAMSEL_ERROR_NONE when it succeeded, else why
 * it failed. Nothing else changes it. Each thread has its own.
 *
 * A code's low 8 bits are the reason, TAMSEL_ERROR_REASON(code). For
 * TAMSEL_ERROR_FILE_NOT_READABLE the bits above them hold the system's error
 * (errno on Linux, GetLastError() on Windows), TAMSEL_ERROR_SYSTEM(code), or
 * 0 when it is not known or does not fit in 23 bits; every other code is its
 * reason alone. Codes are never negative.
 * ------------------------------------------------------------------------ */
#define TAMSEL_ERROR_REASON(code) ((code) & 0xFF)
#define TAMSEL_ERROR_SYSTEM(code) ((code) >> 8)

#define TAMSEL_ERROR_NONE 0
/* A refused text; the line out-parameter gets its 1-based line. */
#define TAMSEL_ERROR_HEADER_NOT_CLOSED 1      /* "[" without "]" on its line */
#define TAMSEL_ERROR_SECTION_NAME_TOO_LONG 2  /* also a refused store: 256 characters (or bytes) or more */
#define TAMSEL_ERROR_KEY_NAME_TOO_LONG 3      /* also a refused store */
#define TAMSEL_ERROR_KEY_LINE_WITHOUT_EQUALS 4
/* A file that could not be opened. */
#define TAMSEL_ERROR_PATH_TOO_LONG 5  /* 260 characters or more */
#define TAMSEL_ERROR_FILE_NOT_READABLE 6
#define TAMSEL_ERROR_FILE_TOO_LARGE 7  /* 4 GiB or more */
/* A refused store: the first rule that the section, key and value break. */
#define TAMSEL_ERROR_NULL_ARGUMENT 8  /* also an open of a null text or path */
#define TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK 9
#define TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET 10  /* "]" */
#define TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK 11
#define TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR 12  /* TAB, "=" or ";" */
#define TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET 13
#define TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK 14  /* a space or TAB first or last */
#define TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK 15
/* Either. */
#define TAMSEL_ERROR_OUT_OF_MEMORY 16  /* set by a tamsel_ function only */
#define TAMSEL_ERROR_NO_SUCH_HANDLE 17 /* a store into a handle that is not open */

#ifdef __cplusplus
extern "C" {
#endif

/* Documents */
TAMSEL_API void* tamsel_open_text(char* text);
TAMSEL_API void* tamsel_open_file(const wchar_t* path, uint64_t fileParam);
TAMSEL_API int tamsel_close(void* handle);
TAMSEL_API int tamsel_save(void* handle, const wchar_t* path, uint64_t fileParam);

/* Values */
TAMSEL_API int tamsel_get_string(void* handle, const wchar_t* section, const wchar_t* key,
                                 const wchar_t* defaultValue, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_set_string(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value);
TAMSEL_API int32_t tamsel_get_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t defaultValue);
TAMSEL_API int tamsel_set_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t value);
TAMSEL_API uint64_t tamsel_get_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t defaultValue);
TAMSEL_API int tamsel_set_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t value);
TAMSEL_API uint32_t tamsel_get_dword(void* handle, const wchar_t* section, const wchar_t* key,
                                     uint32_t defaultValue);
TAMSEL_API int tamsel_set_dword(void* handle, const wchar_t* section, const wchar_t* key, uint32_t value);

/* Enumeration and deletion */
TAMSEL_API int32_t tamsel_section_count(void* handle);
TAMSEL_API int tamsel_section_name(void* handle, int32_t section, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int32_t tamsel_key_count(void* handle, int32_t section);
TAMSEL_API int tamsel_key_name(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_key_value(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_delete_key(void* handle, const wchar_t* section, const wchar_t* key);
TAMSEL_API int tamsel_delete_section(void* handle, const wchar_t* section);

/* Why the calling thread's last open or store failed */
TAMSEL_API int32_t tamsel_last_error(uint64_t* line);

/* The library's version, TAMSEL_VERSION as the library was built: a static
 * string, never null. */
TAMSEL_API const char* tamsel_version(void);

#ifdef __cplusplus
}
#endif

#endif
