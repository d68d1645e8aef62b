#include "tools/tamsel/Documents.h"

#include <new>
#include <vector>

#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

namespace {

const char kStandardInputName[] = "<stdin>";

std::string RefusalReason(TamselLong reason) {
    switch (reason) {
        case TAMSEL_ERROR_HEADER_NOT_CLOSED:
            return "section header has no closing \"]\"";
        case TAMSEL_ERROR_SECTION_NAME_TOO_LONG:
            return "section name longer than 255 characters";
        case TAMSEL_ERROR_KEY_NAME_TOO_LONG:
            return "key name longer than 255 characters";
        default:
            break;
    }
    return "refused";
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

// After a failed open of source: reports why, from the calling thread's last
// error, and gives false; or, when the file is missing and ifMissing lets it
// start empty, gives true without a report.
bool ExplainFailedOpen(const Argument& source, IfMissing ifMissing) {
    TamselU64 line = 0;
    const TamselLong error = ConfigGetLastError(&line);
    if (line) {
        ReportAtLine(SourceName(source), line, RefusalReason(TAMSEL_ERROR_REASON(error)));
        return false;
    }
    if (!IsStandardInput(source) && FileIsAbsent(source)) {
        if (ifMissing == IfMissing::StartEmpty) return true;
        const int systemError = static_cast<int>(TAMSEL_ERROR_SYSTEM(error));
        Report("cannot read " + source.text + (systemError ? BecauseOf(systemError) : ": no such file"));
        return false;
    }
    if (TAMSEL_ERROR_REASON(error) == TAMSEL_ERROR_FILE_TOO_LARGE)
        Report("cannot read " + source.text + ": it is 4 GiB or larger");
    else
        Report("cannot read " + SourceName(source) + BecauseOf(TAMSEL_ERROR_SYSTEM(error)));
    return false;
}

// The library reads a file only up to its first NUL byte, a UTF-16 file up
// to its first NUL unit: rewriting one that holds a NUL would drop every byte
// after it. Reports such a file.
bool HoldsNulByte(const Argument& file, bool utf16) {
    std::string old;
    int error = 0;
    if (!ReadWholeFile(file, &old, &error)) return false;
    size_t nul = std::string::npos;
    for (size_t at = 0; utf16 && at + 1 < old.size() && nul == std::string::npos; at += 2)
        if (old[at] == '\0' && old[at + 1] == '\0') nul = at;
    if (!utf16) nul = old.find('\0');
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
        case TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK:
            return "a value cannot hold a line break";
        case TAMSEL_ERROR_VALUE_NOT_READ_BACK:
            return "the value would not read back as given in its line";
        default:
            break;
    }
    return "refused";
}

bool IsStandardInput(const Argument& source) { return source.text == "-"; }

std::string SourceName(const Argument& source) { return IsStandardInput(source) ? kStandardInputName : source.text; }

bool LockForChange(const Argument& file, ChangeLock* lock) {
    if (!UsablePath(file, "change")) return false;
    // Refused before its lock would be made inside the folder.
    if (NamesAFolder(file)) {
        Report("cannot change " + file.text + ": it names a folder");
        return false;
    }
    return lock->Acquire(file);
}

HostDocument::~HostDocument() {
    if (handle_) ConfigCloseIni(handle_);
}

bool HostDocument::Read(const Argument& source, IfMissing ifMissing) {
    if (IsStandardInput(source)) {
        std::string text;
        int error = 0;
        if (!ReadStandardInput(&text, &error)) {
            Report("cannot read standard input" + BecauseOf(error));
            return false;
        }
        return ReadText(text) || ExplainFailedOpen(source, IfMissing::Fail);
    }
    if (!UsablePath(source, "read")) return false;
    handle_ = ConfigOpenIni(source.path.c_str(), 0);
    if (handle_) return true;
    if (!ExplainFailedOpen(source, ifMissing)) return false;
    char empty[] = "";
    handle_ = ConfigOpenIni(empty);
    return true;
}

bool HostDocument::ReadText(const std::string& text) {
    // Parsed in place: a copy, ended at its first NUL as a file's text is.
    std::vector<char> copy(text.c_str(), text.c_str() + text.size() + 1);
    handle_ = ConfigOpenIni(copy.data());
    return handle_ != nullptr;
}

bool HostDocument::Save(const Argument& file) {
    if (!UsablePath(file, "write") || HoldsNulByte(file, IsUtf16())) return false;
    const int saved = ConfigSaveIni(handle_, file.path.c_str(), 0);
    const TamselLong error = ConfigGetLastError(nullptr);
    if (saved) {
        // The new file is in place, but a crash may yet bring the old one back.
        if (TAMSEL_ERROR_REASON(error) == TAMSEL_ERROR_FOLDER_NOT_SYNCED)
            Report("warning: " + file.text + " was saved, but its folder failed to sync" +
                   BecauseOf(TAMSEL_ERROR_SYSTEM(error)));
        return true;
    }
    Report("cannot write " + file.text + BecauseOf(TAMSEL_ERROR_SYSTEM(error)) + "; the file is as it was");
    return false;
}

std::string HostDocument::Text() const {
    TamselU64 length = 0;
    tamsel_text(handle_, nullptr, 0, &length);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (!tamsel_text(handle_, &text[0], text.size(), &length)) throw std::bad_alloc();
    text.resize(static_cast<size_t>(length));
    return text;
}

int32_t HostDocument::Charset() const { return tamsel_charset(handle_) & ~TAMSEL_CHARSET_UNDECIDED; }

bool HostDocument::IsUtf16() const {
    return Charset() == TAMSEL_CHARSET_UTF16LE || Charset() == TAMSEL_CHARSET_UTF16BE;
}

void HostDocument::KeepLayout() const { ConfigKeepLayout(handle_, 1); }

std::vector<TamselU64> HostDocument::LinesKeptAsText() const {
    std::vector<TamselU64> lines;
    for (TamselU64 line; (line = tamsel_line_kept_as_text(handle_, lines.size())) != 0;) lines.push_back(line);
    return lines;
}

std::string HostDocument::Bytes(const std::wstring& text) const {
    const TamselU64 length = tamsel_encode(Charset(), text.c_str(), nullptr, 0);
    std::string bytes(static_cast<size_t>(length) + 1, '\0');
    tamsel_encode(Charset(), text.c_str(), &bytes[0], bytes.size());
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

bool HostDocument::TextOf(const std::string& bytes, std::wstring* text) const {
    std::vector<wchar_t> units(bytes.size() + 1);
    const TamselU64 length = tamsel_decode(Charset(), bytes.data(), bytes.size(), units.data(), units.size());
    if (length == UINT64_MAX) return false;
    text->assign(units.data(), static_cast<size_t>(length));
    return true;
}

bool HostDocument::CarryEveryByte() { return tamsel_set_charset(handle_, TAMSEL_CHARSET_WINDOWS_1252) != 0; }

std::wstring HostDocument::SectionName(TamselLong section) const {
    if (section < 0 || section >= SectionCount()) return L"";
    return CopiedText(
        [&](wchar_t* buffer, TamselU64 chars) { return ConfigGetSectionName(handle_, section, buffer, chars) != 0; });
}

std::wstring HostDocument::KeyName(TamselLong section, TamselLong key) const {
    if (key < 0 || key >= KeyCount(section)) return L"";
    return CopiedText(
        [&](wchar_t* buffer, TamselU64 chars) { return ConfigGetKeyName(handle_, section, key, buffer, chars) != 0; });
}

std::wstring HostDocument::KeyValue(TamselLong section, TamselLong key) const {
    if (key < 0 || key >= KeyCount(section)) return L"";
    return CopiedText(
        [&](wchar_t* buffer, TamselU64 chars) { return ConfigGetKeyValue(handle_, section, key, buffer, chars) != 0; });
}

TamselLong HostDocument::FindSection(const std::wstring& name) const {
    const std::wstring folded = FoldedName(name);
    for (TamselLong section = 0; section < SectionCount(); ++section)
        if (FoldedName(SectionName(section)) == folded) return section;
    return -1;
}

bool HostDocument::ValueOf(const std::wstring& section, const std::wstring& key, std::wstring* value) const {
    const TamselLong found = FindSection(section);
    const std::wstring folded = FoldedName(key);
    for (TamselLong line = 0; found >= 0 && line < KeyCount(found); ++line) {
        if (FoldedName(KeyName(found, line)) != folded) continue;
        *value = KeyValue(found, line);
        return true;
    }
    return false;
}

bool ReportMissing(const HostDocument& document, const Argument& source, const Argument& section, const Argument* key) {
    std::wstring name;
    const bool sectionFound = document.TextOf(section, &name) && document.FindSection(name) >= 0;
    const std::string where = "section \"" + section.text + "\"";
    Report(SourceName(source) + ": " +
           (key && sectionFound ? "no key \"" + key->text + "\" in " + where : "no " + where));
    return false;
}

std::wstring FoldedName(const std::wstring& name) {
    std::wstring folded = name;
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return folded;
}
