// Documents read from files or standard input and written back through the
// exported functions alone, as any host does, with the messages that say
// what went wrong.
#ifndef TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H
#define TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H

#include <string>
#include <vector>

#include "Tamsel.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/FileLock.h"

bool IsStandardInput(const Argument& source);
// The name messages give a source: "<stdin>" for "-".
std::string SourceName(const Argument& source);

enum class IfMissing { Fail, StartEmpty };

// What the store rule of a TAMSEL_ERROR_... code asks of a name or value.
std::string WhyNotStored(TamselLong code);
// Takes the lock on changes to the file, for a command that reads, changes
// and saves it; on failure reports why and gives false.
bool LockForChange(const Argument& file, ChangeLock* lock);

// A document opened by handle, closed with the object. Names and values are
// the library's wide strings; Bytes and TextOf turn them into the file's
// bytes and back, so that what the tool takes and prints are the file's own
// bytes.
class HostDocument {
public:
    HostDocument() = default;
    ~HostDocument();
    HostDocument(const HostDocument&) = delete;
    HostDocument& operator=(const HostDocument&) = delete;

    // Fills the document from the file, or from standard input for "-"; a
    // missing file gives an empty document when ifMissing lets it. On failure
    // reports why (a refused line as FILE:LINE: reason) and gives false.
    bool Read(const Argument& source, IfMissing ifMissing);
    // Fills the document from text as a load of a file holding it would;
    // false when it is refused.
    bool ReadText(const std::string& text);
    // Saves the document to the file in one step; on failure reports why and
    // gives false, the file as it was. A saved file whose folder failed to
    // sync is reported as a warning.
    bool Save(const Argument& file);
    // The bytes a save writes.
    std::string Text() const;

    void* handle() const { return handle_; }
    std::string Bytes(const std::wstring& text) const;
    // false when the bytes are not text of the document's character set
    // (malformed UTF-8 for a UTF-8 document; Windows-1252 takes every byte).
    bool TextOf(const std::string& bytes, std::wstring* text) const;
    bool TextOf(const Argument& argument, std::wstring* text) const { return TextOf(argument.text, text); }
    // Makes a document whose text did not decide its character set (ASCII
    // alone, or new) Windows-1252, which carries every byte; false for one
    // whose text decided it.
    bool CarryEveryByte();

    TamselLong SectionCount() const { return ConfigGetSectionCount(handle_); }
    TamselLong KeyCount(TamselLong section) const { return ConfigGetKeyCount(handle_, section); }
    std::wstring SectionName(TamselLong section) const;
    std::wstring KeyName(TamselLong section, TamselLong key) const;
    std::wstring KeyValue(TamselLong section, TamselLong key) const;
    // The position of the first section whose name matches, or -1.
    TamselLong FindSection(const std::wstring& name) const;
    // The value reading finds under section and key; false when there is none.
    bool ValueOf(const std::wstring& section, const std::wstring& key, std::wstring* value) const;

    // A file read as UTF-16, whose text the tool takes and prints as UTF-8.
    bool IsUtf16() const;
    // Saves then write every line as it was read; see ConfigKeepLayout.
    void KeepLayout() const;
    // The lines of the text kept as text for want of an "=" after their name.
    std::vector<TamselU64> LinesKeptAsText() const;

private:
    int32_t Charset() const;

    void* handle_ = nullptr;
};

// Reports, naming the source, that reading finds no section of the name
// (key null) or no key of the name in it; gives false.
bool ReportMissing(const HostDocument& document, const Argument& source, const Argument& section, const Argument* key);

// A name as the library compares it: A to Z folded to a to z.
std::wstring FoldedName(const std::wstring& name);

#endif
