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
 * 32-bit code points on Linux. The _utf8 functions, at the end, take and give
 * the same documents' strings as UTF-8 instead, on both.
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
 * ConfigGetLastError). Every open (of a text or a file), every store (of a
 * text or a number) and every save sets it, and so does every _utf8 function
 * and tamsel_open_bytes: TAMSEL_ERROR_NONE when it succeeded, else why it
 * failed. Nothing else changes it, except the C functions below that say so.
 * Each thread has its own.
 *
 * A code's low 8 bits are the reason, TAMSEL_ERROR_REASON(code). For
 * TAMSEL_ERROR_FILE_NOT_READABLE, TAMSEL_ERROR_FILE_NOT_WRITTEN and
 * TAMSEL_ERROR_FOLDER_NOT_SYNCED the bits above them hold the system's error
 * (errno on Linux, GetLastError() on Windows), TAMSEL_ERROR_SYSTEM(code), or
 * 0 when it is not known or does not fit in 23 bits; every other code is its
 * reason alone. Codes are never negative.
 * ------------------------------------------------------------------------ */
#define TAMSEL_ERROR_REASON(code) ((code)&0xFF)
#define TAMSEL_ERROR_SYSTEM(code) ((code) >> 8)

/* The one table of the codes: X(name, code, message) for each, in the order
 * of their numbers. tamsel_error_message gives the message; the enumeration
 * below gives the names. A message is lower-case first and has no final
 * period, so that it reads after a file name and line: "app.ini:5: section
 * header has no closing "]"". */
#define TAMSEL_ERROR_TABLE(X)                                                                                      \
    X(TAMSEL_ERROR_NONE, 0, "no error")                                                                            \
    /* A refused text; the line out-parameter gets its 1-based line. */                                            \
    X(TAMSEL_ERROR_HEADER_NOT_CLOSED, 1, "section header has no closing \"]\"")                                    \
    /* Also a refused store: 256 characters (or bytes of UTF-8) or more. */                                        \
    X(TAMSEL_ERROR_SECTION_NAME_TOO_LONG, 2, "section name longer than 255 characters")                            \
    X(TAMSEL_ERROR_KEY_NAME_TOO_LONG, 3, "key name longer than 255 characters")                                    \
    /* No longer given: such lines are kept as text. */                                                            \
    X(TAMSEL_ERROR_KEY_LINE_WITHOUT_EQUALS, 4, "key line has no \"=\"")                                            \
    /* A file that could not be opened. */                                                                         \
    X(TAMSEL_ERROR_PATH_TOO_LONG, 5, "path longer than 259 characters")                                            \
    X(TAMSEL_ERROR_FILE_NOT_READABLE, 6, "file cannot be read")                                                    \
    X(TAMSEL_ERROR_FILE_TOO_LARGE, 7, "file is 4 GiB or larger")                                                   \
    /* A refused store: the first rule that the section, key and value break. */                                   \
    /* Null is also an open of a null text or path, and any other null argument. */                                \
    X(TAMSEL_ERROR_NULL_ARGUMENT, 8, "a required argument is null")                                                \
    X(TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK, 9, "a section name cannot hold a line break")                    \
    X(TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET, 10, "a section name cannot hold \"]\"")                             \
    X(TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK, 11, "a key name cannot hold a line break")                           \
    X(TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR, 12, "a key name cannot hold a TAB, \"=\" or \";\"")                   \
    X(TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET, 13, "a key name cannot start with \"[\"")                         \
    X(TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK, 14, "a key name cannot start or end with a space or TAB")             \
    X(TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK, 15, "a value cannot hold a line break")                                 \
    /* Either; out of memory is set by a tamsel_ function only. */                                                 \
    X(TAMSEL_ERROR_OUT_OF_MEMORY, 16, "out of memory")                                                             \
    /* A store into, or a save of, a handle that is not open. */                                                   \
    X(TAMSEL_ERROR_NO_SUCH_HANDLE, 17, "the handle is not open")                                                   \
    /* A save that failed (0): the old file is as it was. */                                                       \
    X(TAMSEL_ERROR_FILE_NOT_WRITTEN, 18, "file cannot be written")                                                 \
    /* A save that succeeded (1): the new file is in place, but its folder could not be synced, so a               \
     * crash of the system may yet bring the old file back. */                                                     \
    X(TAMSEL_ERROR_FOLDER_NOT_SYNCED, 19, "file saved, but its folder could not be synced")                        \
    /* A refused store while the layout is kept (tamsel_keep_layout). */                                           \
    X(TAMSEL_ERROR_VALUE_NOT_READ_BACK, 20, "the value would not read back as given in its line")                  \
    /* Set by the _utf8 functions. */                                                                              \
    X(TAMSEL_ERROR_NOT_FOUND, 21, "no such section, key or position")                                              \
    X(TAMSEL_ERROR_BUFFER_TOO_SMALL, 22, "the buffer is too small for the text and its NUL")                       \
    X(TAMSEL_ERROR_NOT_UTF8, 23, "an argument is not valid UTF-8")                                                 \
    /* An open under rules that name no dialect (tamsel_open_bytes_in). */                                         \
    X(TAMSEL_ERROR_BAD_DIALECT, 24, "the dialect's rules are out of range")                                        \
    /* A store refused under a dialect: what its text cannot carry. */                                             \
    X(TAMSEL_ERROR_VALUE_HOLDS_CONTROL, 25, "the dialect cannot carry a control character in a value")             \
    X(TAMSEL_ERROR_VALUE_HAS_OUTER_BLANK, 26, "the dialect cannot carry a space or TAB at a value's start or end") \
    X(TAMSEL_ERROR_VALUE_HOLDS_COMMENT, 27, "the dialect cannot carry this comment character in a value")          \
    X(TAMSEL_ERROR_VALUE_HOLDS_QUOTES, 28, "the dialect cannot carry these quotation marks in a value")            \
    X(TAMSEL_ERROR_NAME_NOT_READ_BACK, 29, "the dialect would read the section or key name otherwise")

#define TAMSEL_ERROR_ENUMERATOR(name, code, message) name = (code),
enum tamsel_error_code { TAMSEL_ERROR_TABLE(TAMSEL_ERROR_ENUMERATOR) };
#undef TAMSEL_ERROR_ENUMERATOR

/* ------------------------------------------------------------------------
 * Character sets of a document's file: how its bytes are read as text and
 * its text written as bytes. A document's text decides it: UTF-8 with the
 * UTF-8 byte order mark or with a valid UTF-8 sequence of more than one
 * byte, else Windows-1252. A text of ASCII alone (and a new document) does
 * not decide it: such a document writes what is stored in it as the
 * system's own 8-bit text does, UTF-8 on Linux and Windows-1252 on Windows,
 * and tamsel_charset adds TAMSEL_CHARSET_UNDECIDED to its code.
 *
 * Windows-1252 maps every byte 0x01 to 0xFF to one character and back, the
 * five bytes it leaves undefined included, so that any file's bytes survive
 * a load and a save; a character it has no byte for is written as "?".
 * ------------------------------------------------------------------------ */
#define TAMSEL_CHARSET_WINDOWS_1252 1
#define TAMSEL_CHARSET_UTF8 2
/* A file that begins with a UTF-16 byte order mark, of either byte order.
 * Its text is taken and given as UTF-8 where a function speaks UTF-8. */
#define TAMSEL_CHARSET_UTF16LE 3
#define TAMSEL_CHARSET_UTF16BE 4
#define TAMSEL_CHARSET_UNDECIDED 0x100

#ifdef __cplusplus
extern "C" {
#endif

/* Documents */
TAMSEL_API void* tamsel_open_text(char* text);
TAMSEL_API void* tamsel_open_file(const wchar_t* path, uint64_t fileParam);
TAMSEL_API int tamsel_close(void* handle);
TAMSEL_API int tamsel_save(void* handle, const wchar_t* path, uint64_t fileParam);

/* Values */
TAMSEL_API int tamsel_get_string(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_set_string(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value);
TAMSEL_API int32_t tamsel_get_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t defaultValue);
TAMSEL_API int tamsel_set_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t value);
TAMSEL_API uint64_t tamsel_get_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t defaultValue);
TAMSEL_API int tamsel_set_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t value);
TAMSEL_API uint32_t tamsel_get_dword(void* handle, const wchar_t* section, const wchar_t* key, uint32_t defaultValue);
TAMSEL_API int tamsel_set_dword(void* handle, const wchar_t* section, const wchar_t* key, uint32_t value);

/* Enumeration and deletion */
TAMSEL_API int32_t tamsel_section_count(void* handle);
TAMSEL_API int tamsel_section_name(void* handle, int32_t section, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int32_t tamsel_key_count(void* handle, int32_t section);
TAMSEL_API int tamsel_key_name(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_key_value(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars);
TAMSEL_API int tamsel_delete_key(void* handle, const wchar_t* section, const wchar_t* key);
TAMSEL_API int tamsel_delete_section(void* handle, const wchar_t* section);

/* Why the calling thread's last open, store or save failed */
TAMSEL_API int32_t tamsel_last_error(uint64_t* line);
/* The message of a code (its reason, for a code with the system's error),
 * from the table above; "unknown error code" for any other number. Never
 * null; the text is static and is never to be freed. */
TAMSEL_API const char* tamsel_error_message(int32_t code);

/* ------------------------------------------------------------------------
 * The same documents through UTF-8 strings, whatever the document's own
 * character set: names and values come out as UTF-8 (a lone surrogate, which
 * a UTF-16 file may hold and UTF-8 cannot, comes out as "?"), and go in as
 * tamsel_set_string's would (the same store rules; a character that a
 * Windows-1252 document cannot hold is written as "?"). An argument that is
 * not well-formed UTF-8 is refused with TAMSEL_ERROR_NOT_UTF8, never guessed.
 * Each function returns 1 (or a handle) on success and sets the thread's last
 * error to TAMSEL_ERROR_NONE; else 0 (or null) with the reason: among others
 * TAMSEL_ERROR_NULL_ARGUMENT, TAMSEL_ERROR_NO_SUCH_HANDLE,
 * TAMSEL_ERROR_NOT_FOUND for a section, key or position that does not exist,
 * TAMSEL_ERROR_BUFFER_TOO_SMALL. They take the same locks as the functions
 * above, and no exception leaves them.
 *
 * A text is copied out by one rule: 1 when the text and its NUL fit in
 * capacity bytes and were copied into buffer; else 0 and buffer as it was.
 * Whenever the text exists, *length (when length is not null) receives its
 * length in bytes without the NUL, also when buffer is null or too small, so
 * that a caller can ask for the size first; otherwise *length is set to 0.
 * ------------------------------------------------------------------------ */

/* Opens a document from a copy of length bytes (the caller's bytes are not
 * written), read as a file's bytes are: UTF-16 after its byte order mark, and
 * saved so; else 8-bit text that a NUL byte ends. Null bytes with length 0 are
 * an empty document. A length above PTRDIFF_MAX, which no object has, is
 * refused with TAMSEL_ERROR_OUT_OF_MEMORY before a byte is read. */
TAMSEL_API void* tamsel_open_bytes(const void* bytes, size_t length);
TAMSEL_API void* tamsel_open_file_utf8(const char* path, uint64_t fileParam);
/* As tamsel_save, and with its last error: a null path saves to the path the
 * document was loaded from or last saved to. */
TAMSEL_API int tamsel_save_utf8(void* handle, const char* path, uint64_t fileParam);

TAMSEL_API int tamsel_get_utf8(void* handle, const char* section, const char* key, char* buffer, size_t capacity,
                               size_t* length);
TAMSEL_API int tamsel_set_utf8(void* handle, const char* section, const char* key, const char* value);

TAMSEL_API int tamsel_section_name_utf8(void* handle, int32_t section, char* buffer, size_t capacity, size_t* length);
TAMSEL_API int tamsel_key_name_utf8(void* handle, int32_t section, int32_t key, char* buffer, size_t capacity,
                                    size_t* length);
TAMSEL_API int tamsel_key_value_utf8(void* handle, int32_t section, int32_t key, char* buffer, size_t capacity,
                                     size_t* length);

/* 1 when a line or section went; 0 with TAMSEL_ERROR_NOT_FOUND when nothing
 * matched. */
TAMSEL_API int tamsel_delete_key_utf8(void* handle, const char* section, const char* key);
TAMSEL_API int tamsel_delete_section_utf8(void* handle, const char* section);

/* Layout (ConfigKeepLayout in Tamsel.h) */
/* A document under a dialect other than "ini" keeps its layout whatever
 * keep says. */
TAMSEL_API int tamsel_keep_layout(void* handle, int keep);
/* The 1-based number of the line, index from 0 among them, that the text
 * read kept as text for want of an "=" after its name (a bare name, a
 * continuation line, "key: value"; not a blank line nor a ";" or "#"
 * comment); 0 past the last and for a handle that is not open. */
TAMSEL_API uint64_t tamsel_line_kept_as_text(void* handle, uint64_t index);

/* The library's version, TAMSEL_VERSION as the library was built: a static
 * string, never null. */
TAMSEL_API const char* tamsel_version(void);

/* The functions below have no Config twin; none sets the last error, but
 * any that runs out of memory returns 0 (or the failure value it names) with
 * TAMSEL_ERROR_OUT_OF_MEMORY.
 *
 * The character set of the document's file (TAMSEL_CHARSET_...), plus
 * TAMSEL_CHARSET_UNDECIDED when its text did not decide it; 0 when the handle
 * is not open. */
TAMSEL_API int32_t tamsel_charset(void* handle);
/* Makes a document whose text did not decide its character set, and which
 * holds ASCII alone, read and write charset (TAMSEL_CHARSET_WINDOWS_1252 or
 * TAMSEL_CHARSET_UTF8) from now on: a host that stores bytes of one character
 * set chooses it before its first store. It stays undecided. 1 when done; 0,
 * with nothing changed, when the handle is not open, charset is neither, the
 * text decided the character set, or the document holds a character beyond
 * ASCII. */
TAMSEL_API int tamsel_set_charset(void* handle, int32_t charset);
/* The text that length bytes (which hold no NUL) of a file in charset read
 * as, as a load reads them, and a NUL, into buffer when they fit in
 * bufferChars characters (length + 1 always suffice). Gives the count of
 * characters before the NUL; UINT64_MAX, with buffer as it was, when the
 * bytes are not text of charset (UTF-8 that is not well-formed), charset is
 * unknown or buffer is too small. */
TAMSEL_API uint64_t tamsel_decode(int32_t charset, const char* bytes, uint64_t length, wchar_t* buffer,
                                  uint64_t bufferChars);
/* The bytes a file in charset holds for text, as a save writes them, and a
 * NUL, into buffer when they fit in capacity bytes. Gives the count of bytes
 * before the NUL also when buffer is null or too small, so that a caller can
 * ask for the size first; UINT64_MAX for an unknown charset. A character the
 * charset has no bytes for (a lone surrogate in UTF-8) becomes "?". */
TAMSEL_API uint64_t tamsel_encode(int32_t charset, const wchar_t* text, char* buffer, uint64_t capacity);
/* The bytes a save of the document writes, and a NUL, into buffer when they
 * fit in capacity bytes: 1 when copied, else 0. Whenever the handle is open,
 * *length (when not null) gets the count of bytes before the NUL, also when
 * buffer is null or too small, so that a caller can ask for the size first. */
TAMSEL_API int tamsel_text(void* handle, char* buffer, uint64_t capacity, uint64_t* length);

/* ------------------------------------------------------------------------
 * Dialects: the rules by which a document's lines read, chosen when it is
 * opened. A document opened by any other function reads by the rules of
 * Tamsel.h, the dialect "ini". Under every dialect a save keeps the layout
 * as ConfigKeepLayout does: an unchanged save writes the bytes read, and a
 * change touches its own lines alone. What differs is what a line means:
 * which lines are comments, where a value ends, what its quotation marks
 * and escapes stand for, which of a repeated key counts. The getters give
 * the value the dialect's own reader gives; a store writes text that the
 * dialect reads back as the value given, or is refused.
 *
 * The dialects the library knows, each after the reader named, with the
 * rules in which they differ most (tamsel_dialect_named gives them all):
 *   ini           the rules of Tamsel.h
 *   windows       the Win32 profile API (GetPrivateProfileString): ";"
 *                 comment lines only, one pair of quotation marks taken off,
 *                 the first of a repeated key and section
 *   python        Python's configparser with its defaults, interpolation off:
 *                 "=" and ":", "#" and ";" comment lines only, indented
 *                 continuation lines, the last of a repeated key, sections
 *                 merged, DEFAULT, keys folding case
 *   desktop       freedesktop Desktop Entry files, as GLib's key-file reader
 *                 gives a string: "#" comment lines only, \s
           \,
 *                 names exact, the last of a repeated key
 *   git           git-config(1): comments after values outside quotation
 *                 marks, quoted parts and " \
         , backslash
 *                 continuation, [section "sub"] named section.sub, a name
 *                 alone true, the last of a repeated key
 *   systemd       systemd.syntax(7) unit files: comment lines only,
 *                 backslash continuation as a space, names exact, the last
 *                 of a repeated key
 *   php           PHP's parse_ini_file() in INI_SCANNER_RAW mode: ";"
 *                 comments also after a value, a quoted value's marks taken
 *                 off, the last of a repeated key and section
 *   mysql         MySQL and MariaDB option files (my_print_defaults): "#"
 *                 also after a value, quotation marks and escapes, a name
 *                 alone an option of no value, !include lines no keys
 *   editorconfig  .editorconfig files: comments also after a space, "=" and
 *                 ":", section names as globs to the last "]"
 * docs/dialects.md gives each one's rules in full with their sources. A host
 * may also give rules of its own in a tamsel_dialect.
 * ------------------------------------------------------------------------ */

/* Where a comment may begin after a value. */
enum tamsel_inline_comments {
    TAMSEL_INLINE_COMMENTS_NONE = 0,       /* a value runs to its line's end */
    TAMSEL_INLINE_COMMENTS_ANYWHERE = 1,   /* at any of the characters */
    TAMSEL_INLINE_COMMENTS_AFTER_SPACE = 2 /* at one that follows a space */
};
/* How a value goes on over further lines. */
enum tamsel_continuation {
    TAMSEL_CONTINUATION_NONE = 0,
    /* Lines indented deeper than the key's line, each stripped, joined with
     * line feeds; blank lines between them count, comment lines do not
     * (configparser). */
    TAMSEL_CONTINUATION_INDENTED = 1,
    /* A backslash that ends a line: it and the line break are taken out
     * (git), or become one space, comment lines between not counting
     * (systemd). */
    TAMSEL_CONTINUATION_BACKSLASH_JOINS = 2,
    TAMSEL_CONTINUATION_BACKSLASH_SPACE = 3
};
/* What quotation marks in a value mean. */
enum tamsel_quotes {
    TAMSEL_QUOTES_KEPT = 0,      /* nothing: they are part of the value */
    TAMSEL_QUOTES_ENCLOSING = 1, /* one pair of " or ' around the whole value is taken off */
    /* Quoted parts anywhere in the value, the marks taken off; inside them
     * blanks and comment characters are kept (git). */
    TAMSEL_QUOTES_PARTS = 2,
    /* As TAMSEL_QUOTES_ENCLOSING, and in a value that starts with a
     * quotation mark a comment character up to its closing mark opens no
     * comment (option files, PHP). */
    TAMSEL_QUOTES_GUARDING = 3
};
/* Which backslash escapes a value's text decodes. */
enum tamsel_escapes {
    TAMSEL_ESCAPES_NONE = 0,
    TAMSEL_ESCAPES_DESKTOP = 1, /* \s \n \t \r \\ */
    TAMSEL_ESCAPES_GIT = 2,     /* \" \\ \n \t \b */
    TAMSEL_ESCAPES_OPTION = 3   /* \b \t \n \r \\ \s \" \' (option files) */
};
/* How a section header's name is read. */
enum tamsel_headers {
    TAMSEL_HEADERS_FIRST_BRACKET = 0, /* up to the first "]" */
    TAMSEL_HEADERS_LAST_BRACKET = 1,  /* up to the line's last "]" */
    /* [section], [section "subsection"] and [section.subsection], named
     * "section.subsection" (git). */
    TAMSEL_HEADERS_GIT = 2,
    /* Up to the line's last "]", the blanks inside the brackets trimmed
     * (the Win32 profile API). */
    TAMSEL_HEADERS_LAST_BRACKET_TRIMMED = 3
};
/* What a line that holds a name and no delimiter is. */
enum tamsel_bare_names {
    TAMSEL_BARE_NAMES_TEXT = 0,  /* a line kept as text, no key */
    TAMSEL_BARE_NAMES_EMPTY = 1, /* a key of an empty value */
    TAMSEL_BARE_NAMES_TRUE = 2   /* a key of the value "true" (git) */
};
/* Which of a repeated key counts, and of the sections of one name. */
enum tamsel_repeated {
    TAMSEL_REPEATED_FIRST = 0,
    TAMSEL_REPEATED_LAST = 1,
    /* Sections alone: all of them read as one, their keys together. */
    TAMSEL_REPEATED_MERGED = 2
};

/* How names match. */
enum tamsel_case {
    TAMSEL_CASE_EXACT = 0, /* as they are written */
    TAMSEL_CASE_ASCII = 1, /* A to Z ignoring their case */
    /* every letter ignoring its case: those of Latin-1, Latin Extended-A,
     * Greek and Cyrillic too (configparser's str.lower) */
    TAMSEL_CASE_LETTERS = 2
};

typedef struct tamsel_dialect {
    /* Its name, as tamsel_dialect_name gives it: at most 31 bytes. */
    const char* name;
    /* ASCII characters that start a comment line (after blanks), and a
     * comment after a value where inline_comments lets them. */
    const char* comment_characters;
    const char* inline_comment_characters;
    int32_t inline_comments; /* tamsel_inline_comments */
    /* The ASCII characters that end a key's name ("=", or "=:"): the first
     * of them on the line. */
    const char* delimiters;
    /* The quotation marks that quotes applies to: '"', "'" or both. */
    const char* quote_characters;
    int32_t quotes;       /* tamsel_quotes */
    int32_t escapes;      /* tamsel_escapes */
    int32_t continuation; /* tamsel_continuation */
    /* 1: blanks after a value are part of it (GLib); 0: they go. */
    int32_t keep_trailing_blanks;
    int32_t headers;    /* tamsel_headers */
    int32_t bare_names; /* tamsel_bare_names */
    /* tamsel_repeated: of keys the first or the last; of sections, the first
     * or the last alone is read by name (the others by position), or all of
     * them as one. */
    int32_t repeated_keys;
    int32_t repeated_sections;
    /* tamsel_case: how names match. */
    int32_t fold_section_names;
    int32_t fold_key_names;
    /* A section whose keys every other section has too, unless it has its
     * own (configparser's "DEFAULT"); null for none. */
    const char* defaults_section;
} tamsel_dialect;

/* The rules of a dialect the library knows, by its name (see above); null
 * for a name it does not know. The rules are the library's, never freed. */
TAMSEL_API const tamsel_dialect* tamsel_dialect_named(const char* name);
/* The dialect the library knows by its index from 0, in the order above;
 * null past the last. */
TAMSEL_API const tamsel_dialect* tamsel_dialect_at(int32_t index);
/* The name of the dialect a file of the path given is read by, from its name
 * (and, for a unit file, its folder): "desktop" for *.desktop and
 * *.directory; "git" for .gitconfig, .gitmodules and .git/config; "python"
 * for setup.cfg, tox.ini, pytest.ini, mypy.ini, .flake8, .pylintrc, pylintrc
 * and .coveragerc; "systemd" for a unit's suffix (.service, .socket, .timer,
 * ...) and *.conf under a folder named for systemd; "php" for php.ini; "mysql"
 * for my.cnf and *.cnf; "editorconfig" for .editorconfig; "windows" for
 * *.inf; "ini" for anything else and for null. A static string. */
TAMSEL_API const char* tamsel_dialect_for_path(const char* path);

/* As tamsel_open_bytes and tamsel_open_file_utf8, under the dialect given
 * (its rules copied): null, with TAMSEL_ERROR_NULL_ARGUMENT, for a null
 * dialect, and with TAMSEL_ERROR_BAD_DIALECT for rules out of range. */
TAMSEL_API void* tamsel_open_bytes_in(const void* bytes, size_t length, const tamsel_dialect* dialect);
TAMSEL_API void* tamsel_open_file_in(const char* path, uint64_t fileParam, const tamsel_dialect* dialect);
/* The name of the dialect the document reads by; null when the handle is
 * not open. Valid while the document is open. */
TAMSEL_API const char* tamsel_dialect_name(void* handle);

/* The position of the first section that the name reads under the
 * document's dialect (the first of those a dialect merges, the last where it reads the last
 * alone), for the
 * functions that take positions; -1, with TAMSEL_ERROR_NOT_FOUND, when there
 * is none. Sets the last error. */
TAMSEL_API int32_t tamsel_find_section_utf8(void* handle, const char* section);
/* The keys a lookup finds in the section of the name: each once, in the
 * order of the text and as its first line spells it, then the keys of a
 * defaults section that it has not of its own (configparser's DEFAULT). The
 * count (-1, with TAMSEL_ERROR_NOT_FOUND, when there is no such section),
 * and the name at index as tamsel_get_utf8 gives a value. Both set the last
 * error. */
TAMSEL_API int32_t tamsel_section_key_count_utf8(void* handle, const char* section);
TAMSEL_API int tamsel_section_key_utf8(void* handle, const char* section, int32_t index, char* buffer, size_t capacity,
                                       size_t* length);
/* Every value the document holds under section and key, in the order of
 * the text, where the getters give the one the dialect's rules choose: the
 * count of them (0, with TAMSEL_ERROR_NOT_FOUND, when there is none), and
 * the one at index as tamsel_get_utf8 gives a value. Both set the last
 * error. */
TAMSEL_API int32_t tamsel_value_count_utf8(void* handle, const char* section, const char* key);
TAMSEL_API int tamsel_get_all_utf8(void* handle, const char* section, const char* key, int32_t index, char* buffer,
                                   size_t capacity, size_t* length);

#ifdef __cplusplus
}
#endif

#endif
