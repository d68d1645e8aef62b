// Tamsel: read, query, change and write INI configuration text.
//
// A host opens a document from a writable NUL-terminated 8-bit text or from a
// file, receives an opaque handle, reads and stores values by section and key
// name, saves the document and closes the handle. Every function that takes a
// handle returns 0 when the handle is not open.
//
// Names and values are wide strings. Integer widths are fixed whatever the
// platform calls them: TamselLong is signed 32-bit, TamselDword unsigned
// 32-bit, TamselU64 unsigned 64-bit. On Windows they are long, unsigned long
// and unsigned long long, so that the decorated names of the functions are the
// ones Microsoft's compiler gives them.
//
// On Windows, Tamsel.dll exports each function twice: under the name
// mingw-w64 g++ gives it and under the decorated name Microsoft's compiler
// gives it. Hosts built with mingw-w64 link libTamsel.dll.a, hosts built with
// Microsoft's compiler link Tamsel.lib.
//
// The classes below the functions are the library's containers and the
// companion classes whose members it exports. Their layout follows the C++ ABI
// of the compiler the library is built with (g++ on Linux, mingw-w64 g++ on
// Windows), and on Windows their members are exported only under the names
// mingw-w64 g++ gives them (Itanium C++ ABI mangling): a host built with
// Microsoft's compiler or any other uses only the functions.
#ifndef TAMSEL_H
#define TAMSEL_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
typedef long TamselLong;
typedef unsigned long TamselDword;
typedef unsigned long long TamselU64;
// The DLL exports exactly the names its module-definition file lists, so the
// library's own code marks nothing for export: a dllexport would add names.
#if defined(TAMSEL_BUILDING_LIBRARY) || defined(TAMSEL_STATIC)
#define TAMSEL_API
#else
#define TAMSEL_API __declspec(dllimport)
#endif
#else
typedef int32_t TamselLong;
typedef uint32_t TamselDword;
typedef uint64_t TamselU64;
#define TAMSEL_API __attribute__((visibility("default")))
#endif

// Capacity of a record's name field, terminator included: names hold at most
// 255 characters.
#define TAMSEL_NAME_CHARS 256
// Capacity of a document's path field, terminator included.
#define TAMSEL_PATH_CHARS 260

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------

// Opens a document from text. The text must be writable: it is parsed in place
// and its content afterwards is unspecified. Null when the text is rejected.
TAMSEL_API void* ConfigOpenIni(char* text);
// Opens a document from a file. The path and file parameter are kept for a
// later save without a path. Null when the file cannot be read or is rejected.
TAMSEL_API void* ConfigOpenIni(const wchar_t* path, TamselU64 fileParam);
// Releases the document without saving it.
TAMSEL_API int ConfigCloseIni(void* handle);
// Writes the document to path, or with a null path to the path it was loaded
// from or last saved to. The file is replaced in one step: a failed save
// leaves the old file as it was. 1 only when the new file is in place.
TAMSEL_API int ConfigSaveIni(void* handle, const wchar_t* path, TamselU64 fileParam);

// Copies the first matching value (names match ignoring the case of A to Z)
// into buffer when it fits with its terminator, else the default when given
// and it fits. 1 when the buffer received a text.
TAMSEL_API int ConfigGetStringValue(void* handle, const wchar_t* section, const wchar_t* key,
                                    const wchar_t* defaultValue, wchar_t* buffer, TamselU64 bufferChars);
// Replaces the first matching value or appends a new key (and section). 0 when
// a name or value cannot be carried by INI text (see the README).
TAMSEL_API int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key,
                                    const wchar_t* value);

TAMSEL_API TamselLong ConfigGetLongValue(void* handle, const wchar_t* section, const wchar_t* key,
                                         TamselLong defaultValue);
TAMSEL_API int ConfigSetLongValue(void* handle, const wchar_t* section, const wchar_t* key, TamselLong value);
TAMSEL_API TamselU64 ConfigGetU64Value(void* handle, const wchar_t* section, const wchar_t* key,
                                       TamselU64 defaultValue);
TAMSEL_API int ConfigSetU64Value(void* handle, const wchar_t* section, const wchar_t* key, TamselU64 value);
TAMSEL_API TamselDword ConfigGetDwordValue(void* handle, const wchar_t* section, const wchar_t* key,
                                           TamselDword defaultValue);
TAMSEL_API int ConfigSetDwordValue(void* handle, const wchar_t* section, const wchar_t* key, TamselDword value);

// ---------------------------------------------------------------------------
// Array component: elements of GetItemSize() bytes kept by value.
// ---------------------------------------------------------------------------

class TAMSEL_API CBaseArray {
public:
    CBaseArray();
    // Copies share the source's elements; either may be destroyed first.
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

// A node of a CBaseList.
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

// A doubly linked list of nodes that the caller owns.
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
// Typed arrays over CBaseArray. The three instantiations below are the
// library's; members are defined in the library only.
// ---------------------------------------------------------------------------

template <class T>
class CDynArray : public CBaseArray {
public:
    CDynArray();
    CDynArray(const CDynArray& source);
    CDynArray& operator=(const CDynArray& source);
    virtual ~CDynArray();
    virtual TamselLong GetItemSize() const;

    TamselLong Add(T item);
    T GetAt(TamselLong index) const;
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
// File component: one file opened, read whole or written piece by piece, and
// closed. Writes are buffered; a file opened for writing with CREATE_ALWAYS is
// written beside the target and put in its place by CloseFile.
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

    // Nonzero when the file is open. fileParam is kept and has no meaning yet.
    int CreateFileW(TamselU64 fileParam, const wchar_t* path, TamselDword access, TamselDword disposition);
    // Low 32 bits of the size; the high 32 bits go to *high when it is not null.
    TamselDword GetFileSize(TamselDword* high);
    int ReadFile(void* buffer, TamselDword count, TamselDword* read);
    int WriteFile(const void* bytes, TamselDword count, TamselDword* written);
    // Nonzero when the file was closed and, for a write, every byte is on
    // stable storage in the target's place.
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
    TamselU64 m_ullFileSize;        // size of the file read; bytes accepted for the file written
    int32_t m_bWriteFailed;
    // Paths in the system's own form (UTF-8 on POSIX, UTF-16 on Windows).
    void* m_pTempPath;              // the replacement being written, until CloseFile
    void* m_pTargetPath;            // where CloseFile puts it (links resolved)
    TamselU64 m_ullTargetMode;      // permission bits taken from the file being replaced (POSIX)
    int32_t m_nLastError;           // errno or GetLastError() of the last failure
    wchar_t m_szFilePath[520];
    uint32_t m_dwFileSeq;
    TamselU64 m_ullTotalBytesWrote;  // bytes accepted by WriteFile over the object's life
};

#endif
