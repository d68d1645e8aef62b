// Tamsel: read, query, change and write INI configuration text.
//
// A host opens a document from a writable NUL-terminated 8-bit text or from a
// file, receives an opaque handle, reads and stores values by section and key
// name, saves the document and closes the handle. Every function that takes a
// handle returns 0 when the handle is not open (the numeric getters too: 0,
// not the default).
//
// Names and values are wide strings. A document reads its text once, as
// UTF-8 when its bytes are well-formed UTF-8 and either begin with the UTF-8
// byte order mark or hold a character beyond ASCII, otherwise as
// Windows-1252 (one byte, one character, every byte kept), and writes what is
// stored in it in the same encoding. A new document, or one whose text was
// ASCII alone, writes characters beyond ASCII as UTF-8 on Linux and as
// Windows-1252 on Windows. In wide strings UTF-8 text becomes UTF-16 (with
// surrogate pairs) on Windows and code points on Linux; what UTF-8 cannot
// write (a lone surrogate), and what Windows-1252 cannot hold, is written as
// "?". A file that begins with a UTF-16 byte order mark (FF FE or FE FF)
// and holds whole 16-bit units is read as UTF-16 and saved as UTF-16 of the
// same byte order; a text given to ConfigOpenIni(char*) is 8-bit, ending at
// its first NUL. Lines keep the document's line break: LF alone when the
// text's first line break was one, CR LF otherwise (see ConfigKeepLayout for
// a document that keeps each line's own).
//
// Integer widths are fixed whatever the platform calls them:
// TamselLong is signed 32-bit, TamselDword unsigned 32-bit, TamselU64
// unsigned 64-bit. On Windows they are long, unsigned long and unsigned long
// long, so that the decorated names of the functions are the ones Microsoft's
// compiler gives them.
//
// Names: a section or key name matches when it has the same length and is
// equal once the ASCII letters A to Z are folded to a to z; no other
// character is folded (U+00C9 and U+00E9 differ). The first section of
// the name in document order is the only one searched, and in it the first
// key line of the name wins.
//
// Threads: every function may be called from any thread, on separate handles
// or on the same handle at once. Calls on one document take turns; a call
// never waits for work on another document. A call that races
// ConfigCloseIni on its handle either completes before the close or finds the
// handle closed and returns 0; once ConfigCloseIni has returned, no call is
// at work on that document. A handle closed twice, or used after its close,
// returns 0 and reaches no other document as long as fewer than 64 other
// documents have been closed since. Process exit while other threads still
// call neither hangs nor crashes (calls after the library's teardown find
// every handle closed); unloading with dlclose or FreeLibrary while calls are
// running remains the host's error.
//
// Memory: when memory runs out, std::bad_alloc is thrown and no function
// declared here catches it; it reaches the caller of whichever function ran
// out. A store or deletion that throws leaves the document as it was, a save
// that throws leaves the old file as it was. The C names of tamsel_c.h catch
// it instead and return 0 or null. A document holds its text once, in the
// bytes it was read in, and reaches into it with 32-bit offsets: an open of
// a text of 4 GiB or more (from memory, or a UTF-16 file held as that many
// bytes of UTF-8) throws std::bad_alloc as running out of memory does.
//
// On Windows, Tamsel.dll exports each function twice: under the name
// mingw-w64 g++ gives it and under the decorated name Microsoft's compiler
// gives it. Hosts built with mingw-w64 link libTamsel.dll.a, hosts built with
// Microsoft's compiler link Tamsel.lib.
//
// The classes below the functions are the library's containers (CBaseArray
// and the typed CDynArray over it, CBaseList and its CListItem nodes) and its
// file component (CFileRW), declared whole, layout included; every member
// declared public (and the protected ones, for a derived class) is exported.
// Their layout follows the C++ ABI of the compiler the library is built with
// (g++ on Linux, mingw-w64 g++ on Windows), and on Windows their members are
// exported only under the names mingw-w64 g++ gives them (Itanium C++ ABI
// mangling): a host built with Microsoft's compiler or any other uses only
// the functions.
#ifndef TAMSEL_H
#define TAMSEL_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// TAMSEL_API, the codes of ConfigGetLastError, and every function once more
// under a C name.
#include "tamsel_c.h"

#if defined(_WIN32)
typedef long TamselLong;
typedef unsigned long TamselDword;
typedef unsigned long long TamselU64;
#else
typedef int32_t TamselLong;
typedef uint32_t TamselDword;
typedef uint64_t TamselU64;
#endif

// Capacity of a record's name field, terminator included: names hold at most
// 255 characters.
#define TAMSEL_NAME_CHARS 256
// Capacity of a document's path field, terminator included: a path of 260 or
// more characters is refused, never cut.
#define TAMSEL_PATH_CHARS 260

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------

// --- Documents --------------------------------------------------------------

// Opens a document from text, which ends at its first NUL. The text must be
// writable: it is parsed in place and its content afterwards is unspecified.
// Null when the text is refused (see the README for what the parser refuses).
TAMSEL_API void* ConfigOpenIni(char* text);
// Opens a document from a file, read whole; a NUL byte in it ends the text.
// The path and file parameter are kept for a later save without a path.
// Null when the file cannot be read, is 4 GiB or larger, or is refused.
TAMSEL_API void* ConfigOpenIni(const wchar_t* path, TamselU64 fileParam);
// Releases the document without saving it; the handle is then not open.
TAMSEL_API int ConfigCloseIni(void* handle);
// Writes the document to path, or with a null path to the path it was loaded
// from or last saved to. The file is replaced in one step: a failed save
// leaves the old file as it was. 1 only when the new file is in place.
// ConfigGetLastError then tells why a save failed, in the system's words.
TAMSEL_API int ConfigSaveIni(void* handle, const wchar_t* path, TamselU64 fileParam);

// --- Values as text ---------------------------------------------------------

// Copies the value of the first matching key (see "Names" above) and its
// terminator into buffer when they fit in bufferChars characters. Otherwise,
// when there is no such section or key or the buffer is too small for the
// value, alike: copies defaultValue when it is not null and fits, and returns
// 1; else returns 0 and leaves buffer as it was. Nothing is ever written past
// bufferChars. An empty value is a value. 0 for a null section, key or buffer.
TAMSEL_API int ConfigGetStringValue(void* handle, const wchar_t* section, const wchar_t* key,
                                    const wchar_t* defaultValue, wchar_t* buffer, TamselU64 bufferChars);
// Replaces the value of the first matching key; else appends the key at the
// end of the first matching section; else appends the section, holding the
// key, at the end of the document. Returns 0 and changes nothing for a null
// argument and for what INI text cannot carry: a line break (CR or LF) in any
// of the three, a "]" in the section name, a key name that holds a TAB, "="
// or ";", starts with "[" or a blank (space, TAB) or ends with a blank, and a
// section or key name of 256 or more characters (or, in a UTF-8 document, of
// 256 or more bytes of UTF-8). Any other value is stored as
// given (1), but some do not read back the same after a save and a load: the
// README lists them ("What a stored value cannot carry"). A value stored
// under an empty key name is never written.
TAMSEL_API int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value);

// --- Values as numbers ------------------------------------------------------
//
// The document holds text only. A getter fetches the value as
// ConfigGetStringValue does into a buffer of 16 characters (ConfigGetLongValue)
// or 32 characters (ConfigGetU64Value, ConfigGetDwordValue), terminator
// included. The value is absent, and the default is returned, when there is no
// such section or key, when the value is empty, and when it is too long for
// the buffer: 16 or more characters for ConfigGetLongValue, 32 or more for the
// other two.
//
// Any other value is read as a decimal number: leading white space (TAB, LF,
// VT, FF, CR, space and U+00A0) is skipped, an optional "+" or "-" is taken,
// then decimal digits; the first other character ends the number, and a value
// without a digit there gives 0, not the default. So "abc" gives 0 and
// "12abc" gives 12 from each of the three getters; "0x10" gives 0.
//
// ConfigGetLongValue saturates out of range: to 2147483647, or to
// -2147483648 after a "-".
// ConfigGetU64Value saturates the digits at 18446744073709551615 (2^64 - 1);
// a "-" then negates the number modulo 2^64, so "-1" gives
// 18446744073709551615 and "-5" gives 18446744073709551611.
// ConfigGetDwordValue gives the low 32 bits of what ConfigGetU64Value gives:
// "4294967296" gives 0; "-1", and a number saturated at 2^64 - 1, give
// 4294967295. A default is returned as it is.
//
// A setter stores the number as decimal text, as ConfigSetStringValue would
// store it, and returns what that returns: ConfigSetLongValue as signed
// decimal ("-" for a negative number, no "+", no leading zeros),
// ConfigSetU64Value and ConfigSetDwordValue as unsigned decimal. What a setter
// writes reads back as the same number through the getter of its type.

TAMSEL_API TamselLong ConfigGetLongValue(void* handle, const wchar_t* section, const wchar_t* key,
                                         TamselLong defaultValue);
TAMSEL_API int ConfigSetLongValue(void* handle, const wchar_t* section, const wchar_t* key, TamselLong value);
TAMSEL_API TamselU64 ConfigGetU64Value(void* handle, const wchar_t* section, const wchar_t* key,
                                       TamselU64 defaultValue);
TAMSEL_API int ConfigSetU64Value(void* handle, const wchar_t* section, const wchar_t* key, TamselU64 value);
TAMSEL_API TamselDword ConfigGetDwordValue(void* handle, const wchar_t* section, const wchar_t* key,
                                           TamselDword defaultValue);
TAMSEL_API int ConfigSetDwordValue(void* handle, const wchar_t* section, const wchar_t* key, TamselDword value);

// --- Sections and keys by position -------------------------------------------
//
// Sections are counted in document order from 0, every one of them: the
// nameless section (the lines above the first header, or a "[]" header) and
// every duplicate too, so that a host reaches each. In a section only its key
// lines count, from 0 in order; comments, blank lines and other raw lines
// never do. A key line's name may be empty (a value stored under an empty
// key name). A name or value is copied into buffer by the rule of
// ConfigGetStringValue: 1 when it fits there with its terminator, else 0 and
// buffer as it was. An index out of range, a null buffer and a handle that is
// not open give 0.

TAMSEL_API TamselLong ConfigGetSectionCount(void* handle);
TAMSEL_API int ConfigGetSectionName(void* handle, TamselLong section, wchar_t* buffer, TamselU64 bufferChars);
TAMSEL_API TamselLong ConfigGetKeyCount(void* handle, TamselLong section);
TAMSEL_API int ConfigGetKeyName(void* handle, TamselLong section, TamselLong key, wchar_t* buffer,
                                TamselU64 bufferChars);
TAMSEL_API int ConfigGetKeyValue(void* handle, TamselLong section, TamselLong key, wchar_t* buffer,
                                 TamselU64 bufferChars);

// --- Deleting ---------------------------------------------------------------
//
// Each returns 1 when it deleted something, else 0 (nothing matches, a null
// name, a handle that is not open), and matches names as the getters do.
// ConfigDeleteKey deletes the line of the first matching key of the first
// matching section, that line alone: comments around it stay.
// ConfigDeleteSection deletes the first matching section with all its lines.

TAMSEL_API int ConfigDeleteKey(void* handle, const wchar_t* section, const wchar_t* key);
TAMSEL_API int ConfigDeleteSection(void* handle, const wchar_t* section);

// --- Why a call failed ------------------------------------------------------

// The calling thread's last failure: 0 when its last open, store or save
// succeeded, else a code listed in tamsel_c.h (TAMSEL_ERROR_...); *line (when
// not null) gets the 1-based line of a refused text, else 0. Every
// ConfigOpenIni, every store (ConfigSet...) and every ConfigSaveIni sets it,
// except a function that throws std::bad_alloc, whose exception is the
// reason; after a save it holds the system's error of a failed one, and of
// a folder sync that failed after the new file was put in place. Per thread,
// like errno.
TAMSEL_API TamselLong ConfigGetLastError(TamselU64* line);

// --- Layout -----------------------------------------------------------------
//
// With keep nonzero, the document keeps the layout of its text: a save
// writes every line read with its own bytes (its blanks, its separator run
// as it stood, its line break or none), so that an unchanged document saves
// to exactly the bytes it was read from. A stored value keeps its line's
// layout, and a store is refused (TAMSEL_ERROR_VALUE_NOT_READ_BACK) when the
// value would not read back as given within it. A new key goes after the
// last key line of its section, with that line's blanks and separators (no
// quotation marks), else as "KEY = VALUE" right after the header; a new
// key of the section "" where there is none starts that section above the
// first header. A deletion removes the lines deleted and nothing else. New
// lines end with the text's line break, or in a text without one with the
// system's (LF on Linux, CR LF on Windows).
// With keep 0, the default of every document, saves write the fixed form:
// key lines as "KEY = VALUE", every line ending with the document's break.
// 1 for an open handle, else 0.
TAMSEL_API int ConfigKeepLayout(void* handle, int keep);

// ---------------------------------------------------------------------------
// Array component: elements of GetItemSize() bytes kept by value; the base of
// the typed arrays.
// ---------------------------------------------------------------------------

class TAMSEL_API CBaseArray {
public:
    CBaseArray();
    // Copies share the source's elements, so a change made through one may
    // show through the other; either may be destroyed first.
    CBaseArray(const CBaseArray& source);
    CBaseArray& operator=(const CBaseArray& source);
    virtual ~CBaseArray();
    virtual TamselLong GetItemSize() const;

    TamselLong RemoveAt(TamselLong index);
    void RemoveAll();
    TamselLong GetCount() const;

protected:
    // Each returns 1 on success, 0 for an index out of range.
    TamselLong AddItem(void* item);
    TamselLong GetItemAt(TamselLong index, void* out) const;
    TamselLong ReplaceItemAt(TamselLong index, void* item);

private:
    struct Storage;
    size_t ItemSize() const;
    void RetainStorage();
    void ReleaseStorage();

    int32_t m_nCount;
    int32_t m_nItemSize;  // learned at the first access, once the derived class is complete
    Storage* m_pStorage;
};

// A node of a CBaseList. It copies as plain data.
class TAMSEL_API CListItem {
public:
    CListItem();
    CListItem& operator=(const CListItem& source);
    CListItem* GetPrev();
    CListItem* GetNext();

private:
    friend class CBaseList;
    CListItem* m_pPrev;
    CListItem* m_pNext;
    void* m_pData;
};

// A doubly linked list of nodes that the caller owns; the list frees none.
class TAMSEL_API CBaseList {
public:
    CBaseList();
    CBaseList(const CBaseList& source);
    CBaseList& operator=(const CBaseList& source);
    virtual ~CBaseList();

    void AddTail(CListItem* item);
    CListItem* GetHeader();
    CListItem* GetTail();
    TamselLong GetCount();

private:
    CListItem* m_pHead;
    CListItem* m_pTail;
    int32_t m_nChanges;  // bumped by every link change
    TamselLong m_nCount;
};

// ---------------------------------------------------------------------------
// Typed arrays over CBaseArray: the library keeps a document's sections, each
// section's lines and its open handles in them. Only the three instantiations
// below exist, defined in the library. A host may build and walk arrays of
// records with them (GetCount, RemoveAt and RemoveAll are CBaseArray's);
// GetAt gives a zeroed record past the end. An array holds copies of the
// records and frees nothing that a record points to.
// ---------------------------------------------------------------------------

template <class T>
class CDynArray : public CBaseArray {
public:
    CDynArray();
    CDynArray(const CDynArray& source);
    CDynArray& operator=(const CDynArray& source);
    virtual ~CDynArray();
    virtual TamselLong GetItemSize() const;

    // Appends a copy; 1.
    TamselLong Add(T item);
    // A copy of the element, or a value-initialised (zeroed) T for an index
    // out of range.
    T GetAt(TamselLong index) const;
    // 1, or 0 for an index out of range.
    TamselLong ReplaceAt(TamselLong index, T item);
};

// One line of a section: a key line (non-empty name, non-null value) or a raw
// line (empty name, null value, the whole line in pszComment).
struct tag_IniKey {
    wchar_t szName[TAMSEL_NAME_CHARS];
    wchar_t* pszValue;
    wchar_t* pszComment;  // trailing text after the value, or the raw line
};

// One section. The nameless section holds the lines before the first header.
struct tag_IniSection {
    wchar_t szName[TAMSEL_NAME_CHARS];
    CDynArray<tag_IniKey>* pKeys;
    wchar_t* pszComment;  // trailing text after "]"
};

class CTamsel;

#if !defined(TAMSEL_DEFINING_CONTAINERS)
extern template class TAMSEL_API CDynArray<tag_IniSection>;
extern template class TAMSEL_API CDynArray<tag_IniKey>;
extern template class TAMSEL_API CDynArray<CTamsel*>;
#endif

// ---------------------------------------------------------------------------
// File component: the library's own reader and writer of files. One file is
// opened, read whole or written piece by piece, and closed. Writes are
// buffered; a file opened for writing with CREATE_ALWAYS is written beside the
// target and put in its place by CloseFile in one step, or not at all, as
// ConfigSaveIni does.
// ---------------------------------------------------------------------------

#define TAMSEL_GENERIC_READ 0x80000000u
#define TAMSEL_GENERIC_WRITE 0x40000000u
#define TAMSEL_CREATE_ALWAYS 2u
#define TAMSEL_OPEN_EXISTING 3u

class TAMSEL_API CFileRW {
public:
    CFileRW();
    // Copies every member as it is; only one of the two may then close the file.
    CFileRW(const CFileRW& source);
    CFileRW& operator=(const CFileRW& source);
    // Closes a file still open; a replacement not yet put in place is discarded.
    virtual ~CFileRW();

    // Nonzero when the file is open. Takes GENERIC_READ with OPEN_EXISTING (an
    // existing regular file) or GENERIC_WRITE with CREATE_ALWAYS, and a path of
    // fewer than 520 characters. fileParam is kept and has no meaning yet.
    int CreateFileW(TamselU64 fileParam, const wchar_t* path, TamselDword access, TamselDword disposition);
    // Low 32 bits of the size; the high 32 bits go to *high when it is not null.
    TamselDword GetFileSize(TamselDword* high);
    int ReadFile(void* buffer, TamselDword count, TamselDword* read);
    int WriteFile(const void* bytes, TamselDword count, TamselDword* written);
    // Nonzero when the file was closed and, for a write, every byte is on
    // stable storage in the target's place; so is the rename, unless the
    // folder failed to sync, which still gives nonzero.
    int CloseFile();

    wchar_t* GetFilePath();
    int IsOpened();
    TamselDword GetFileSeq();
    void SetFileSeq(TamselDword seq);
    TamselU64 GetTotalBytesWrote();

private:
    // A document reads the system's reason for a failed load or save.
    friend class CTamsel;

    TamselU64 m_ullFileParam;
    TamselU64 m_hFile;              // descriptor or HANDLE of the open file
    unsigned char* m_pWriteBuffer;  // bytes not yet handed to the system
    TamselU64 m_ullBuffered;
    int32_t m_bOpened;
    uint32_t m_dwAccess;
    uint32_t m_dwDisposition;
    TamselU64 m_ullFileSize;  // size of the file read; bytes accepted for the file written
    int32_t m_bWriteFailed;
    // Paths in the system's own form (UTF-8 on POSIX, UTF-16 on Windows).
    void* m_pTempPath;          // the replacement being written, until CloseFile
    void* m_pTargetPath;        // where CloseFile puts it (links resolved)
    TamselU64 m_ullTargetMode;  // permission bits taken from the file being replaced (POSIX)
    int32_t m_nLastError;       // errno or GetLastError() of the last failure
    wchar_t m_szFilePath[520];
    uint32_t m_dwFileSeq;
    TamselU64 m_ullTotalBytesWrote;  // bytes accepted by WriteFile over the object's life
};

#endif
