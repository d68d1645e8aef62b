// Documents read from files or standard input and written back, with the
// messages that say what went wrong.
#ifndef TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H
#define TAMSEL_TOOLS_TAMSEL_DOCUMENTS_H

#include <memory>
#include <string>

#include "Tamsel.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/FileLock.h"

class CTamsel;

bool IsStandardInput(const Argument& source);
// The name messages give a source: "<stdin>" for "-".
std::string SourceName(const Argument& source);

enum class IfMissing { Fail, StartEmpty };

// Fills the document from the file, or from standard input for "-". On
// failure reports why (a refused line as FILE:LINE: reason) and gives false.
bool ReadDocument(const Argument& source, IfMissing ifMissing, CTamsel* document);
// After a failed open of source: reports why, from the calling thread's last
// error, and gives false; or, when the file is missing and ifMissing lets it
// start empty, gives true without a report.
bool ExplainFailedOpen(const Argument& source, IfMissing ifMissing);
// Takes the lock on changes to the file, for a command that reads, changes
// and saves it; on failure reports why and gives false.
bool LockForChange(const Argument& file, ChangeLock* lock);
// Saves the document to the file in one step, as ConfigSaveIni does; on
// failure reports why and gives false, the file as it was. A saved file whose
// folder failed to sync is reported as a warning.
bool SaveDocument(CTamsel* document, const Argument& file);
// Writes the bytes a save would write to standard output.
void WriteDocumentToOutput(const CTamsel& document);

// The document a save of this one gives when read again, by the library's
// own writer and parser, found without a file; null when it is refused.
std::unique_ptr<CTamsel> ReadAgain(const CTamsel& document);
// The value reading finds under section and key; false when there is none.
bool ValueOf(const CTamsel& document, const std::wstring& section, const std::wstring& key, std::wstring* value);

// A document opened through the exported functions, as any host opens one,
// and closed with the object. Names and values are the library's wide
// strings.
class HostDocument {
public:
    HostDocument() = default;
    ~HostDocument();
    HostDocument(const HostDocument&) = delete;
    HostDocument& operator=(const HostDocument&) = delete;

    // As ReadDocument does.
    bool Read(const Argument& source, IfMissing ifMissing);
    // As SaveDocument does.
    bool Save(const Argument& file);

    void* handle() const { return handle_; }
    // The document behind the handle: what the exported functions do not
    // tell, the character set its file is read in, and its save's reason.
    CTamsel& document() const;
    // A name or value as the file's bytes, and an argument's bytes as the
    // document's text (false when they are not text of its character set),
    // so that what the tool takes and prints are the file's own bytes.
    std::string Bytes(const std::wstring& text) const;
    bool TextOf(const Argument& argument, std::wstring* text) const;
    TamselLong SectionCount() const { return ConfigGetSectionCount(handle_); }
    TamselLong KeyCount(TamselLong section) const { return ConfigGetKeyCount(handle_, section); }
    std::wstring SectionName(TamselLong section) const;
    std::wstring KeyName(TamselLong section, TamselLong key) const;
    std::wstring KeyValue(TamselLong section, TamselLong key) const;
    // The position of the first section whose name matches, or -1.
    TamselLong FindSection(const std::wstring& name) const;

private:
    void* handle_ = nullptr;
};

// A name as the library compares it: A to Z folded to a to z.
std::wstring FoldedName(const std::wstring& name);

#endif
