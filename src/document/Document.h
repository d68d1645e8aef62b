// CTamsel: one open INI document. A thin front over the parts it owns: its
// text and the text's form (src/document/Text.h), the lines read from it and
// those stores made (src/document/LineStore.h), the index of their names
// (src/document/NameIndex.h), and the reader that fills them
// (src/document/Reader.h).
#ifndef TAMSEL_DOCUMENT_DOCUMENT_H
#define TAMSEL_DOCUMENT_DOCUMENT_H

#include <memory>
#include <string>
#include <vector>

#include "Tamsel.h"
#include "platform/Charset.h"
#include "src/document/Dialect.h"
#include "src/document/DialectIndex.h"
#include "src/document/Grammar.h"
#include "src/document/LineStore.h"
#include "src/document/NameIndex.h"
#include "src/document/Outcome.h"
#include "src/document/Text.h"

namespace tamsel {
class TextSink;
class Reader;

// Reading passes over raw lines; storing lets every line take part, so an
// empty key name can meet a raw line.
enum class KeySearch { ForReading, ForStoring };
}  // namespace tamsel

class CTamsel {
public:
    CTamsel();
    ~CTamsel();
    CTamsel(const CTamsel&) = delete;
    CTamsel& operator=(const CTamsel&) = delete;

    // Releases every section and line and the text; keeps the path and
    // parameter.
    void Clear();

    // Fills the document from NUL-terminated 8-bit text, of which it keeps a
    // copy. Gives why and where a text was refused, with every earlier line
    // kept.
    tamsel::Outcome ParseText(const char* text);
    // Parses count bytes of a file as LoadFile does: UTF-16 after its byte
    // order mark (saved as UTF-16 of that byte order), else 8-bit text
    // ending at its first NUL.
    tamsel::Outcome ParseFileText(const char* bytes, size_t count);

    // Copies the first matching value into buffer when it fits with its
    // terminator, else the default when given and it fits; 1 when the buffer
    // received a text. Nothing is written past bufferChars.
    int GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* buffer,
                  TamselU64 bufferChars) const;
    // The first matching value, whatever its length; false when there is none.
    bool ValueOf(const wchar_t* section, const wchar_t* key, std::wstring* value) const;
    // Replaces the first matching value, or appends the key (and the section).
    // Gives why, with nothing changed, for a null argument, for a name or
    // value the text cannot carry, and while the layout is kept for a value
    // that would not read back within its line's layout; None when stored.
    tamsel::Outcome SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    // The value read as an unsigned decimal number, or the default when absent.
    TamselU64 GetU64(const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) const;

    // Sections by position, every one counted; in a section its key lines
    // (lines with a value) alone, raw lines never (src/document/Enumeration.cpp).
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
    // lines (src/document/Deletion.cpp). 1 when something was deleted. They
    // take no memory: nothing can fail halfway.
    int DeleteKey(const wchar_t* section, const wchar_t* key);
    int DeleteSection(const wchar_t* section);

    // Reads the whole file and parses it; keeps the path and parameter for a
    // later save, even when the text is then refused. Gives why the document
    // was not filled.
    tamsel::Outcome LoadFile(const wchar_t* path, TamselU64 fileParam);
    // Writes the document to path (stored with its parameter), or with a null
    // path to the stored one. The new file is in place only when the outcome
    // says so (InPlace); a failed save leaves the old file as it was.
    tamsel::Outcome SaveFile(const wchar_t* path, TamselU64 fileParam);
    // Writes the bytes a save writes into target; false when target refused
    // a piece.
    bool WriteText(tamsel::TextSink& target) const;

    // The path and parameter a save without a path writes to.
    const wchar_t* FilePath() const { return m_szFilePath; }
    TamselU64 FileParam() const { return m_ullFileParam; }
    // The form of the text read last (a new document's at first).
    const tamsel::TextForm& Form() const { return m_Text.form; }
    // What the last parse came to: where and why it refused its text.
    const tamsel::Outcome& Refusal() const { return m_Refusal; }
    // The parts, read-only: the text read and the lines.
    const tamsel::Text& Source() const { return m_Text; }
    const tamsel::LineStore& Lines() const { return m_Lines; }
    // Chooses how a document whose text was ASCII alone, and that holds
    // ASCII alone, writes characters beyond it; false, with nothing
    // changed, for any other document.
    bool ChooseEncoding(tamsel::TextEncoding encoding);

    // With keep, saves write every line read with its own bytes, and stores
    // place new lines in the layout around them; without, in the fixed
    // form. Off in every document at first.
    // Under a dialect other than the library's own it is always kept: the
    // fixed form is the library's own rules'.
    void KeepLayout(bool keep) { m_bKeepLayout = keep || !m_Dialect.IsIni(); }
    bool KeepsLayout() const { return m_bKeepLayout; }
    // The dialect the document reads by: the library's own at first. A text
    // read after the choice is read under it.
    void ChooseDialect(const tamsel::Dialect& dialect) {
        m_Dialect = dialect;
        ++m_nChanges;
    }
    const tamsel::Dialect& GetDialect() const { return m_Dialect; }
    // Every value of section and key in the order of the text, of which the
    // getters give the one the dialect chooses: their count, and the one at
    // index; false when there is none there.
    size_t ValueCount(const wchar_t* section, const wchar_t* key) const;
    bool ValueAt(const wchar_t* section, const wchar_t* key, size_t index, std::wstring* value) const;

    // The position of the first section the name reads (under a dialect that
    // merges the sections of a name, the first of them), or -1.
    TamselLong SectionNamed(const wchar_t* section) const;
    // The keys the name's section has, as a lookup finds them: each name
    // once, in the order of the text, as its first line spells it, with a
    // defaults section's after its own; null when there is no such
    // section. Valid until the next change or call.
    const std::vector<std::wstring>* SectionKeyNames(const wchar_t* section) const;

    // The lines of the text read last that were kept as raw text only for
    // want of an "=" after their name (under another dialect: that it does
    // not read), by their 1-based numbers.
    const std::vector<TamselU64>& LinesWithoutEquals() const { return m_LinesWithoutEquals; }

private:
    friend class tamsel::Reader;

    // The index over the names, beside the lines (src/document/Lookup.cpp):
    // every change that adds lines makes room in it first (Reserve...),
    // held aside, then adds them to the store, then hands the room to the
    // index with them (Index...), which takes no memory. Running out of
    // memory leaves both as they were, and the room is given back.
    struct SectionRoom {
        tamsel::NameIndex::Room names;
        std::vector<tamsel::LineNames> lines;  // a larger m_LineNames, when it is full
    };
    SectionRoom ReserveSection() const;
    // Each given the section or line just stored at index; a new section
    // comes with the index of its lines.
    void IndexSection(SectionRoom room, TamselLong index, tamsel::LineNames lines = tamsel::LineNames());
    tamsel::NameIndex::Room ReserveLine(TamselLong section) const;
    void IndexLine(TamselLong section, TamselLong index, tamsel::NameIndex::Room room = tamsel::NameIndex::Room());
    // The index of a section's lines made anew with the strong hash, for
    // names that flooded it; and as it is once the lines at removed (in
    // order) have left.
    tamsel::NameIndex StrongLines(TamselLong section) const;
    tamsel::LineNames LinesWithout(TamselLong section, const std::vector<uint32_t>& removed) const;
    void ClearIndex();
    // The reader notes the named lines of the section it reads, and indexes
    // them when the section is complete.
    void NoteReadLine(TamselLong index, const tamsel::Piece& name);
    void IndexReadLines();
    // The line at removed, whose name was name, has just left a section (or
    // the section at removed the document): the index follows, taking no
    // memory. It was the first of its name, or a later one.
    void UnindexLine(TamselLong section, TamselLong removed, const wchar_t* name, bool firstOfName);
    void UnindexSection(TamselLong removed, const wchar_t* name, bool firstOfName);
    // The index of the section names made anew, as it is once a section
    // named name is put at inserted.
    tamsel::NameIndex SectionIndexWith(TamselLong inserted, const wchar_t* name) const;

    // The first section whose name matches, or -1; in it, the first line.
    TamselLong FindSection(const wchar_t* name) const;
    TamselLong FindKey(TamselLong section, const wchar_t* name, tamsel::KeySearch search) const;
    // The value of the first matching key line, as reading finds it.
    bool FindValue(const wchar_t* section, const wchar_t* key, tamsel::Piece* value) const;

    // A new key line of the layout given at place in section, which is after
    // the section's last named line, with its name indexed.
    void InsertKey(TamselLong section, TamselLong place, const wchar_t* key, const wchar_t* value,
                   const tamsel::NewLayout& layout);
    // The line or section at index erased, with its names; they take no
    // memory. Many lines of a section (at removed, in order) go at once,
    // with the index LinesWithout made of them first.
    void EraseLine(TamselLong section, TamselLong index);
    void EraseLines(TamselLong section, const std::vector<uint32_t>& removed, tamsel::LineNames names);
    void EraseSection(TamselLong index);

    // The key line at position key among the key lines of the section at
    // index section; -1 when there is none.
    TamselLong KeyLineAt(TamselLong section, TamselLong key) const;

    // A section a store makes, last or, with first, above every header.
    void AddSectionWithKey(const wchar_t* section, const wchar_t* key, const wchar_t* value, bool first);
    // WriteText, with the guard of a kept layout's first bytes on or off;
    // whether text, written first, would be read as a byte order mark and
    // must be guarded (src/document/Writer.cpp).
    bool WriteLines(tamsel::TextSink& target, bool guardKept) const;
    bool StartsAsMark(const tamsel::Piece& text, bool guardKept) const;
    // Holds the bytes of a text (a NUL after them) and reads them.
    tamsel::Outcome Read(std::unique_ptr<char[]> bytes, size_t size, bool utf16, tamsel::TextEncoding encoding);
    tamsel::Outcome ReadFileText(std::unique_ptr<char[]> bytes, size_t count);

    // The break of the fixed form, and the one a new line ends with.
    tamsel::LineBreak UsualBreak() const;
    tamsel::LineBreak NewLineBreak() const;
    // Where a new key goes among the lines of section while the layout is
    // kept, and the layout it takes from its neighbour.
    TamselLong PlaceForNewKey(TamselLong section, size_t nameLength, tamsel::NewLayout* layout) const;
    // Whether value, which holds inValue, reads back as itself in the line
    // given, as it is written while the layout is kept; for a line not yet
    // made, of name length nameLength and the layout given.
    bool ReadsBackInLayout(const tamsel::LineView& line, const wchar_t* value,
                           const tamsel::TextClasses& inValue) const;

    // Under a dialect other than the library's own (src/document/
    // DialectLookup.cpp): the names' index, made when a lookup needs it; a
    // section's name and a line's value as the dialect reads them; the key
    // lines of a name, with a defaults section's for a section without one.
    const tamsel::DialectIndex& DialectNames() const;
    // Whether a lookup by the name reads the section at section, one of the name's.
    bool ReadsSection(const tamsel::DialectIndex& index, const std::wstring& name, size_t section) const;
    std::wstring DialectSectionAt(size_t section) const;
    std::wstring DialectLineValue(size_t section, size_t line) const;
    const std::vector<tamsel::DialectPlace>* DialectPlaces(const wchar_t* section, const wchar_t* key) const;
    bool DialectValueOf(const wchar_t* section, const wchar_t* key, std::wstring* value) const;
    // Stores and deletions under such a dialect (src/document/DialectStore.cpp),
    // and the text a line is written as while the layout is kept.
    std::wstring WrittenLine(TamselLong section, TamselLong index) const;
    std::wstring WrittenHeader(TamselLong section) const;
    // The lines from from on that a new line before them might carry on
    // over, written as they are, one a line, up to the next section's header.
    std::wstring LinesThatMayJoin(TamselLong section, TamselLong from) const;
    // Whether line, put at place in section, leaves the lines before it as
    // they read.
    bool StandsAfter(TamselLong section, TamselLong place, const std::wstring& line) const;
    tamsel::Outcome SetDialectString(const wchar_t* section, const wchar_t* key, const wchar_t* value);
    int DeleteDialectKey(const wchar_t* section, const wchar_t* key);
    int DeleteDialectSection(const wchar_t* section);
    // Under the library's own: a section's key lines that reading finds by
    // the name, in order.
    std::vector<size_t> IniKeyLines(TamselLong section, const wchar_t* key) const;
    std::wstring WideText(const tamsel::Piece& piece) const;

    tamsel::Text m_Text;
    tamsel::LineStore m_Lines;
    tamsel::Dialect m_Dialect;
    mutable tamsel::DialectIndex m_DialectIndex;
    // The last section whose keys were listed, kept while m_nChanges is what
    // it was: a host lists them by index.
    struct SectionKeys {
        unsigned long long changes = ~0ull;
        std::wstring section;
        bool found = false;
        std::vector<std::wstring> names;
    };
    mutable SectionKeys m_SectionKeys;

    wchar_t m_szFilePath[TAMSEL_PATH_CHARS];
    TamselU64 m_ullFileParam;
    tamsel::Outcome m_Refusal;

    // Bumped by every change of which lines stand where.
    unsigned long long m_nChanges = 0;
    // The count of key lines of one section (-1 until counted) and the last
    // one found by position (-1 for none), while m_nChanges is what it was
    // (src/document/Enumeration.cpp).
    struct KeyLinePlace {
        TamselLong section, position, record, count;
        unsigned long long changes;
    };
    mutable KeyLinePlace m_LastKeyLine = {-1, -1, -1, -1, 0};

    bool m_bKeepLayout;
    std::vector<TamselU64> m_LinesWithoutEquals;

    tamsel::NameIndex m_SectionNames;
    std::vector<tamsel::LineNames> m_LineNames;  // one for each section, in order
    std::vector<uint64_t> m_ReadLines;           // named lines of the section being read, not yet indexed
};

#endif
