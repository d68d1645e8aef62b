// CTamsel: one open INI document, an ordered array of sections each owning an
// ordered array of lines.
//
// Ownership: the element stored in an array owns what it points to (a
// section its key array and trailing text, a line its value and trailing
// text). A record read with GetAt is a copy that owns nothing; a change is
// made on a copy and written back at the same index with ReplaceAt.
#ifndef TAMSEL_DOCUMENT_DOCUMENT_H
#define TAMSEL_DOCUMENT_DOCUMENT_H

#include <map>
#include <memory>
#include <vector>

#include "Tamsel.h"
#include "platform/Charset.h"
#include "src/document/Layout.h"
#include "src/document/NameIndex.h"
#include "src/document/StoreRefusal.h"
#include "src/document/StringArena.h"

class TextSink;

// How a document without a text of its own (new, or of ASCII alone) writes
// characters beyond ASCII: as the system's own 8-bit text does.
#if defined(_WIN32)
constexpr TextEncoding kNewDocumentEncoding = TextEncoding::Windows1252;
#else
constexpr TextEncoding kNewDocumentEncoding = TextEncoding::Utf8;
#endif

// Why ParseText refused a text.
enum class ParseRefusal { None, HeaderNotClosed, SectionNameTooLong, KeyNameTooLong };

// The refused line of a text: its reason and its 1-based number, counted as
// the parser counts lines (CR LF and LF CR end one; a leading byte order
// mark is no line). None and 0 after an accepted text.
struct TextRefusal {
    ParseRefusal reason;
    TamselU64 line;

    bool Accepted() const { return reason == ParseRefusal::None; }
};

// Why LoadFile did not fill the document: the file's reason, or None and the
// refusal of the text the file holds.
enum class FileRefusal { None, NullPath, PathTooLong, NotReadable, TooLarge };

struct LoadRefusal {
    FileRefusal file;
    int systemError;  // for NotReadable: errno, GetLastError(), or 0 when not known
    TextRefusal text;

    bool Accepted() const { return file == FileRefusal::None && text.Accepted(); }
};

// Reading passes over raw lines; storing lets every record take part, so an
// empty key name can meet a raw line.
enum class KeySearch { ForReading, ForStoring };

class CTamsel {
public:
    CTamsel();
    ~CTamsel();
    CTamsel(const CTamsel&) = delete;
    CTamsel& operator=(const CTamsel&) = delete;

    // Releases every section, line and string; keeps the path and parameter.
    void Clear();
    // Gives back a string a record held (null is none): one a store
    // allocated is freed; one of the parse goes with the parse's blocks.
    void ReleaseString(const wchar_t* string);

    // Fills the document from NUL-terminated 8-bit text, in place (the text
    // is written to). Gives the refused line, with every earlier line stored
    // as a record; None when the text is accepted.
    TextRefusal ParseText(char* text);
    // The same for the bytes that hold a UTF-16 text's units (see
    // platform/Charset.h), which the document then saves as UTF-16 of that
    // byte order.
    TextRefusal ParseUtf16Text(char* text, TextEncoding encoding);
    // Parses count bytes of a file, which has room for one more, as
    // LoadFile does: UTF-16 after its byte order mark, else 8-bit text.
    TextRefusal ParseFileText(char* bytes, size_t count);

    // Copies the first matching value into buffer when it fits with its
    // terminator, else the default when given and it fits; 1 when the buffer
    // received a text. Nothing is written past bufferChars.
    int GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* buffer,
                  TamselU64 bufferChars) const;
    // Replaces the first matching value, or appends the key (and the section).
    // Gives why, with nothing changed, for a null argument, for a name or
    // value the text cannot carry, and while the layout is kept for a value
    // that would not read back within its line's layout; None when stored.
    StoreRefusal SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    // The value read as an unsigned decimal number, or the default when absent.
    TamselU64 GetU64(const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) const;

    // Sections by position, every one counted; in a section its key lines
    // (records with a value) alone, raw lines never (src/document/Enumeration.cpp).
    // A name or value is copied into buffer when it fits with its
    // terminator: 1; else 0 and buffer as it was. 0 for an index out of range
    // and a null buffer.
    TamselLong SectionCount() const;
    int SectionName(TamselLong section, wchar_t* buffer, TamselU64 bufferChars) const;
    TamselLong KeyCount(TamselLong section) const;
    int KeyName(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const;
    int KeyValue(TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) const;

    // Delete the line of the first matching key (as reading finds it) of
    // the first matching section, or the first matching section with its
    // lines, and free what they own (src/document/Deletion.cpp). 1 when
    // something was deleted. They take no memory: nothing can fail halfway.
    int DeleteKey(const wchar_t* section, const wchar_t* key);
    int DeleteSection(const wchar_t* section);

    // The index of the first section whose name matches, with a copy of it
    // in *found (its name up to the terminator and its pointers: the rest of
    // the name field is not written); -1 when there is none.
    TamselLong FindSection(const wchar_t* name, tag_IniSection* found) const;
    // The same for the lines of the section at index section, whose key
    // array is keys.
    TamselLong FindKey(TamselLong section, const CDynArray<tag_IniKey>& keys, const wchar_t* name, KeySearch search,
                       tag_IniKey* found) const;

    // Reads the whole file and parses it; keeps the path and parameter for a
    // later save, even when the text is then refused. Gives why the document
    // was not filled; None and an accepted text when it was.
    LoadRefusal LoadFile(const wchar_t* path, TamselU64 fileParam);
    // Writes the document to path (stored with its parameter), or with a null
    // path to the stored one. 1 only when the new file is in place; a failed
    // save leaves the old file as it was.
    int SaveFile(const wchar_t* path, TamselU64 fileParam);
    // Writes the bytes a save writes into target; false when target refused
    // a piece.
    bool WriteText(TextSink& target) const;

    // With keep, saves write every line read with its own bytes, and stores
    // place new lines in the layout around them (src/document/Layout.h);
    // without, in the fixed form. Off in every document at first.
    void KeepLayout(bool keep) { m_bKeepLayout = keep; }
    bool KeepsLayout() const { return m_bKeepLayout != 0; }
    // The lines of the text read last that were kept as raw text only for
    // want of an "=" after their name, by their 1-based numbers.
    const std::vector<TamselU64>& LinesWithoutEquals() const { return m_LinesWithoutEquals; }

    CDynArray<tag_IniSection> m_Sections;
    wchar_t m_szFilePath[TAMSEL_PATH_CHARS];
    TamselU64 m_ullFileParam;
    // Set by ParseText: the text began with the UTF-8 byte order mark, which
    // SaveFile writes back.
    int m_bByteOrderMark;
    // Set by ParseText: the text's first line break was a lone LF, which
    // SaveFile then ends every line with; CR LF otherwise.
    int m_bLineFeedBreaks;
    // Set by ParseText: the text held a line break. A document that keeps
    // its layout and has none ends new lines as the system does.
    int m_bHasLineBreak;
    // Set by ParseText: how the text's bytes are read and written.
    TextEncoding m_Encoding;
    // Set by ParseText: the text had no byte order mark and no byte above
    // 0x7F, so it did not decide the encoding. True in a new document.
    int m_bAsciiOnly;
    // Set by ParseText: where and why it refused the text.
    TextRefusal m_Refusal;
    // Set by LoadFile and SaveFile: the system's error code (errno,
    // GetLastError()) when the file could not be read or written, and after
    // a save that put the new file in place but could not sync its folder
    // (SaveFile then gives 1); else 0.
    int m_nFileError;

private:
    // The index over the names, beside the arrays (src/document/Lookup.cpp):
    // every change that adds records makes room in it first (Reserve...),
    // held aside, then adds them to the arrays, then hands the room to the
    // index with them (Index...), which takes no memory. Running out of
    // memory leaves both as they were, and the room is given back.
    struct SectionRoom {
        NameIndex::Room names;
        std::vector<LineNames> lines;  // a larger m_LineNames, when it is full
    };
    SectionRoom ReserveSection() const;
    // Each given the record just stored at index (or its name); a new
    // section comes with the index of its lines.
    void IndexSection(SectionRoom room, TamselLong index, const wchar_t (&name)[TAMSEL_NAME_CHARS],
                      LineNames lines = LineNames());
    NameIndex::Room ReserveLine(TamselLong section) const;
    // A line without a name needs no room.
    static void IndexLine(LineNames& names, const CDynArray<tag_IniKey>& keys, TamselLong index, const tag_IniKey& line,
                          NameIndex::Room room = NameIndex::Room());
    void ClearIndex();
    void NoteParsedLine(TamselLong index, const tag_IniKey& line, size_t nameLength);
    void IndexParsedLines();
    // The record at removed, a copy of which is line (or section), has just
    // left the lines of a section, whose index is names (or the sections):
    // the index follows, taking no memory.
    static void UnindexLine(LineNames& names, const CDynArray<tag_IniKey>& keys, TamselLong removed,
                            const tag_IniKey& line);
    void UnindexSection(TamselLong removed, const tag_IniSection& section);
    // The index of the section names, made anew as it is to be once the
    // record given is put at inserted.
    NameIndex SectionIndexWith(TamselLong inserted, const tag_IniSection& section) const;

    // The key line at position key among the key lines of the section at
    // index section; false when there is none.
    bool KeyLineAt(TamselLong section, TamselLong key, tag_IniKey* found) const;
    // Frees what a record owns.
    void Release(const tag_IniKey& line);
    // Its lines' strings only when stores may have put strings of their own
    // there (the parse's go with its blocks).
    void Release(const tag_IniSection& section, bool lines = true);

    // Appends a section from record, whose name (and layout, in usedUnits of
    // its field) is set, or a line to the last section; both indexed. The
    // caller keeps what record points to until the call returns.
    CDynArray<tag_IniKey>* AppendSection(tag_IniSection& record, wchar_t* comment, size_t usedUnits);
    void AppendLine(CDynArray<tag_IniKey>& keys, const tag_IniKey& record, size_t usedUnits, size_t nameLength);
    // A section a store makes, last or, with first, above every header.
    void AddSectionWithKey(const wchar_t* section, const wchar_t* key, std::unique_ptr<wchar_t[]> value, bool first);
    TextRefusal Refuse(ParseRefusal reason, TamselU64 line);
    // WriteText, with the guard of a kept layout's first bytes on or off;
    // whether text, written first, would be read as a byte order mark and
    // must be guarded (src/document/Writer.cpp).
    bool WriteLines(TextSink& target, bool guardKept) const;
    bool StartsAsMark(const wchar_t* text, bool guardKept) const;
    TextRefusal Parse(char* text, const TextEncoding* utf16);

    // The layout a line or a header was read with; false for one a store
    // made (src/document/Layout.cpp).
    bool LayoutOf(const tag_IniKey& line, LineLayout* layout) const;
    bool LayoutOf(const tag_IniSection& section, LineLayout* layout) const;
    // The break of the usual layout, and the one a new line ends with.
    LineBreak UsualBreak() const;
    LineBreak NewLineBreak() const;
    // Where a new key goes among the lines of section while the layout is
    // kept, and the layout it takes from its neighbour, written into record
    // after its name.
    TamselLong PlaceForNewKey(const tag_IniSection& section, tag_IniKey* record) const;
    void InsertLine(TamselLong section, CDynArray<tag_IniKey>& keys, TamselLong index, const tag_IniKey& record);
    // Whether value, which holds inValue, reads back as itself in the line
    // found or the new line given, as it is written while the layout is kept.
    bool ReadsBackInLayout(const tag_IniKey& line, const wchar_t* value, const TextClasses& inValue) const;
    // A value for a line whose layout lies in front of it: both in the
    // parse's blocks.
    wchar_t* NewValueKeepingApart(const tag_IniKey& line, const wchar_t* value);

    // The parse's strings, and how many strings stores allocated on their
    // own are held: without any, freeing the document skips its lines.
    StringArena m_ParsedStrings;
    size_t m_nStoredStrings;

    // Bumped by every change of which records stand where.
    unsigned long long m_nChanges = 0;
    // The count of key lines of one section (-1 until counted) and the last
    // one found by position (-1 for none), while m_nChanges is what it was
    // (src/document/Enumeration.cpp).
    struct KeyLinePlace {
        TamselLong section, position, record, count;
        unsigned long long changes;
    };
    mutable KeyLinePlace m_LastKeyLine = {-1, -1, -1, -1, 0};

    int m_bKeepLayout;
    std::vector<TamselU64> m_LinesWithoutEquals;
    // The layout of headers whose name fields have no room for it, by the
    // section's key array.
    std::map<const CDynArray<tag_IniKey>*, HeaderLayout> m_HeaderLayouts;

    NameIndex m_SectionNames;
    std::vector<LineNames> m_LineNames;   // one for each section, in order
    std::vector<uint64_t> m_ParsedLines;  // named lines of the section being parsed, not yet indexed
};

#endif
