#include "tools/tamsel/Documents.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"
#include "src/document/Document.h"
#include "src/document/Names.h"
#include "src/document/TextSink.h"
#include "tools/tamsel/Encoding.h"
#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

namespace {

const char kStandardInputName[] = "<stdin>";

std::string RefusalReason(TamselLong reason) {
    switch (reason) {
        case TAMSEL_ERROR_HEADER_NOT_CLOSED: return "section header has no closing \"]\"";
        case TAMSEL_ERROR_SECTION_NAME_TOO_LONG: return "section name longer than 255 characters";
        case TAMSEL_ERROR_KEY_NAME_TOO_LONG: return "key name longer than 255 characters";
        case TAMSEL_ERROR_KEY_LINE_WITHOUT_EQUALS: return "key line has no \"=\"";
        default: break;
    }
    return "refused";
}

// The whole file through the library's file component; false when it
// cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    CFileRW file;
    if (!file.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING)) return false;
    TamselDword high = 0;
    const TamselDword size = file.GetFileSize(&high);
    TamselDword read = 0;
    bool complete = false;
    if (high == 0) {
        bytes->resize(size);
        complete = file.ReadFile(&(*bytes)[0], size, &read) && read == size;
    }
    file.CloseFile();
    return complete;
}

bool ReadStandardInput(std::string* bytes) {
    char piece[64 * 1024];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, stdin)) > 0) bytes->append(piece, got);
    return !std::ferror(stdin);
}

// ": <the system's reason>", or nothing when there is no system error.
std::string BecauseOf(int systemError) { return systemError ? ": " + SystemErrorText(systemError) : ""; }

// A path the file component can take, else a report of why not.
bool UsablePath(const Argument& file, const char* doing) {
    std::string problem;
    if (file.text.empty())
        problem = "the path is empty";
    else if (file.path.empty())
        problem = "the path is not UTF-8 text";
    else if (file.path.size() >= TAMSEL_PATH_CHARS)
        problem = "the path is longer than " + std::to_string(TAMSEL_PATH_CHARS - 1) + " characters";
    else
        return true;
    Report(std::string("cannot ") + doing + " " + file.text + ": " + problem);
    return false;
}

// Opens a text of standard input with open, which gives whether it did.
template <class Open>
bool ReadFromStandardInput(const Argument& source, Open open) {
    std::string text;
    if (!ReadStandardInput(&text)) {
        Report("cannot read standard input");
        return false;
    }
    return open(&text[0]) || ExplainFailedOpen(source, IfMissing::Fail);
}

// The library reads a file only up to its first NUL byte: rewriting one that
// holds a NUL would drop every byte after it. Reports such a file.
bool HoldsNulByte(const Argument& file) {
    std::string old;
    if (!ReadWholeFile(file.path, &old)) return false;
    const size_t nul = old.find('\0');
    if (nul == std::string::npos) return false;
    Report(file.text + " not changed: it holds a NUL byte at offset " + std::to_string(nul) +
           ", and only the text before it is read");
    return true;
}

// Copies out a name or value whose length is not known, of a position that
// exists: into a buffer that grows until it fits.
template <class Copy>
std::wstring CopiedText(Copy copy) {
    std::vector<wchar_t> buffer(TAMSEL_NAME_CHARS);
    while (!copy(buffer.data(), static_cast<TamselU64>(buffer.size()))) buffer.resize(buffer.size() * 2);
    return buffer.data();
}

}  // namespace

std::string WhyNotStored(TamselLong code) {
    switch (code) {
        case TAMSEL_ERROR_SECTION_NAME_TOO_LONG:
        case TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK:
        case TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET:
            return "a section name cannot hold a line break or \"]\", or be longer than 255 characters";
        case TAMSEL_ERROR_KEY_NAME_TOO_LONG:
        case TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK:
        case TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR:
        case TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET:
        case TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK:
            return "a key name cannot hold a line break, TAB, \"=\" or \";\", start with \"[\" or a blank, end with a "
                   "blank, or be longer than 255 characters";
        case TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK: return "a value cannot hold a line break";
        default: break;
    }
    return "refused";
}

bool IsStandardInput(const Argument& source) { return source.text == "-"; }

std::string SourceName(const Argument& source) { return IsStandardInput(source) ? kStandardInputName : source.text; }

bool ExplainFailedOpen(const Argument& source, IfMissing ifMissing) {
    TamselU64 line = 0;
    const TamselLong error = ConfigGetLastError(&line);
    if (line) {
        ReportAtLine(SourceName(source), line, RefusalReason(TAMSEL_ERROR_REASON(error)));
        return false;
    }
    if (!IsStandardInput(source) && FileIsAbsent(source)) {
        if (ifMissing == IfMissing::StartEmpty) return true;
        Report("cannot read " + source.text + ": no such file");
        return false;
    }
    if (TAMSEL_ERROR_REASON(error) == TAMSEL_ERROR_FILE_TOO_LARGE)
        Report("cannot read " + source.text + ": it is 4 GiB or larger");
    else
        Report("cannot read " + SourceName(source) + BecauseOf(TAMSEL_ERROR_SYSTEM(error)));
    return false;
}

bool ReadDocument(const Argument& source, IfMissing ifMissing, CTamsel* document) {
    if (IsStandardInput(source))
        return ReadFromStandardInput(source, [&](char* text) { return RecordOutcome(document->ParseText(text)); });
    if (!UsablePath(source, "read")) return false;
    return RecordOutcome(document->LoadFile(source.path.c_str(), 0)) || ExplainFailedOpen(source, ifMissing);
}

bool LockForChange(const Argument& file, ChangeLock* lock) { return UsablePath(file, "change") && lock->Acquire(file); }

bool SaveDocument(CTamsel* document, const Argument& file) {
    if (!UsablePath(file, "write") || HoldsNulByte(file)) return false;
    if (document->SaveFile(file.path.c_str(), 0)) {
        // The new file is in place, but a crash may yet bring the old one back.
        if (document->m_nFileError)
            Report("warning: " + file.text + " was saved, but its folder failed to sync" +
                   BecauseOf(document->m_nFileError));
        return true;
    }
    Report("cannot write " + file.text + BecauseOf(document->m_nFileError) + "; the file is as it was");
    return false;
}

void WriteDocumentToOutput(const CTamsel& document) { document.WriteText(StandardOutput()); }

std::unique_ptr<CTamsel> ReadAgain(const CTamsel& document) {
    std::string text;
    StringSink sink(text);
    document.WriteText(sink);
    std::unique_ptr<CTamsel> reread(new CTamsel);
    if (!reread->ParseText(&text[0]).Accepted()) return nullptr;
    return reread;
}

bool ValueOf(const CTamsel& document, const std::wstring& section, const std::wstring& key, std::wstring* value) {
    tag_IniSection foundSection;
    tag_IniKey foundKey;
    const TamselLong index = document.FindSection(section.c_str(), &foundSection);
    if (index < 0 ||
        document.FindKey(index, *foundSection.pKeys, key.c_str(), KeySearch::ForReading, &foundKey) < 0)
        return false;
    *value = foundKey.pszValue;
    return true;
}

HostDocument::~HostDocument() {
    if (handle_) ConfigCloseIni(handle_);
}

bool HostDocument::Read(const Argument& source, IfMissing ifMissing) {
    if (IsStandardInput(source))
        return ReadFromStandardInput(source, [&](char* text) { return (handle_ = ConfigOpenIni(text)) != nullptr; });
    if (!UsablePath(source, "read")) return false;
    handle_ = ConfigOpenIni(source.path.c_str(), 0);
    if (handle_) return true;
    if (!ExplainFailedOpen(source, ifMissing)) return false;
    char empty[] = "";
    handle_ = ConfigOpenIni(empty);
    return true;
}

bool HostDocument::Save(const Argument& file) { return SaveDocument(&document(), file); }

CTamsel& HostDocument::document() const { return *DocumentFor(handle_); }

std::string HostDocument::Bytes(const std::wstring& text) const { return FileBytes(document(), text.c_str()); }

bool HostDocument::TextOf(const Argument& argument, std::wstring* text) const {
    return DocumentText(document(), argument.text, text);
}

std::wstring HostDocument::SectionName(TamselLong section) const {
    if (section < 0 || section >= SectionCount()) return L"";
    return CopiedText([&](wchar_t* buffer, TamselU64 chars) {
        return ConfigGetSectionName(handle_, section, buffer, chars) != 0;
    });
}

std::wstring HostDocument::KeyName(TamselLong section, TamselLong key) const {
    if (key < 0 || key >= KeyCount(section)) return L"";
    return CopiedText([&](wchar_t* buffer, TamselU64 chars) {
        return ConfigGetKeyName(handle_, section, key, buffer, chars) != 0;
    });
}

std::wstring HostDocument::KeyValue(TamselLong section, TamselLong key) const {
    if (key < 0 || key >= KeyCount(section)) return L"";
    return CopiedText([&](wchar_t* buffer, TamselU64 chars) {
        return ConfigGetKeyValue(handle_, section, key, buffer, chars) != 0;
    });
}

TamselLong HostDocument::FindSection(const std::wstring& name) const {
    tag_IniSection found;
    return document().FindSection(name.c_str(), &found);
}

std::wstring FoldedName(const std::wstring& name) {
    std::wstring folded = name;
    for (wchar_t& c : folded) c = FoldAscii(c);
    return folded;
}
