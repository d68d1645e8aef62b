// Documents read from files or standard input and written back through the
// exported functions alone, as any host does, with the messages that say
// what went wrong.
#ifndef TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H
#define TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H

#include <string>
#include <utility>
#include <vector>

#include "Tamsel.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/FileLock.h"

bool IsStandardInput(const Argument& source);
// The name messages give a source: "<stdin>" for "-".
std::string SourceName(const Argument& source);

enum class IfMissing { Fail, StartEmpty };

// The dialect every file is read under, when the command line names one;
// else each file's is chosen by its name (tamsel_dialect_for_path), and
// standard input's is "ini".
void ChooseDialectForEveryFile(const tamsel_dialect* dialect);
const tamsel_dialect* DialectChosenForEveryFile();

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
    // Fills the document from text as a load of a file holding it would,
    // under the dialect of another document (the library's own rules for
    // null); false when it is refused.
    bool ReadText(const std::string& text, const HostDocument* dialectOf = nullptr);
    // Whether it reads by the library's own rules, and the name of the
    // dialect it reads by.
    bool IsIni() const { return !dialect_; }
    std::string DialectName() const;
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
    // The position of the first section the name reads, or -1.
    TamselLong FindSection(const std::wstring& name) const;
    // The value reading finds under section and key; false when there is none.
    bool ValueOf(const std::wstring& section, const std::wstring& key, std::wstring* value) const;
    // The keys of the section of the name, as reading finds them: each name
    // once, in the order of the text, with the value reading gives it;
    // false when there is no such section.
    bool SectionKeys(const std::wstring& section, std::vector<std::pair<std::wstring, std::wstring>>* keys) const;

    // A file read as UTF-16, whose text the tool takes and prints as UTF-8.
    bool IsUtf16() const;
    // Saves then write every line as it was read; see ConfigKeepLayout.
    void KeepLayout() const;
    // The lines of the text kept as text for want of an "=" after their name.
    std::vector<TamselU64> LinesKeptAsText() const;

private:
    int32_t Charset() const;

    // Opens text (of length bytes) or the file under dialect_, or by the
    // library's own rules when it is null.
    void* Open(const std::string& text) const;
    void* Open(const Argument& file) const;

    void* handle_ = nullptr;
    const tamsel_dialect* dialect_ = nullptr;
};

// Reports, naming the source, that reading finds no section of the name
// (key null) or no key of the name in it; gives false.
bool ReportMissing(const HostDocument& document, const Argument& source, const Argument& section, const Argument* key);

#endif
