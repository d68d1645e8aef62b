#include "tools/tamsel/Documents.h"

#include <new>
#include <vector>

#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"
#include "tools/tamsel/Utf8.h"

namespace {

const char kStandardInputName[] = "<stdin>";

const tamsel_dialect* g_dialectForEveryFile = nullptr;

// A text the library gives through a buffer of the size it asks for, as
// the file's wide text; false when get gives nothing.
template <class Get>
bool GivenText(Get get, std::wstring* text) {
    size_t length = 0;
    if (!get(nullptr, 0, &length) && tamsel_last_error(nullptr) != TAMSEL_ERROR_BUFFER_TOO_SMALL) return false;
    std::string bytes(length + 1, '\0');
    if (!get(&bytes[0], bytes.size(), &length)) return false;
    bytes.resize(length);
    return DecodeUtf8(bytes, text);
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
        ReportAtLine(SourceName(source), line, tamsel_error_message(error));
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

void ChooseDialectForEveryFile(const tamsel_dialect* dialect) { g_dialectForEveryFile = dialect; }

const tamsel_dialect* DialectChosenForEveryFile() { return g_dialectForEveryFile; }

HostDocument::~HostDocument() {
    if (handle_) ConfigCloseIni(handle_);
}

bool HostDocument::Read(const Argument& source, IfMissing ifMissing) {
    const tamsel_dialect* dialect = g_dialectForEveryFile;
    if (!dialect && !IsStandardInput(source))
        dialect = tamsel_dialect_named(tamsel_dialect_for_path(source.text.c_str()));
    // The library's own rules are read through the functions every host has.
    dialect_ = dialect && std::string(dialect->name) != "ini" ? dialect : nullptr;
    if (IsStandardInput(source)) {
        std::string text;
        int error = 0;
        if (!ReadStandardInput(&text, &error)) {
            Report("cannot read standard input" + BecauseOf(error));
            return false;
        }
        return (handle_ = Open(text)) != nullptr || ExplainFailedOpen(source, IfMissing::Fail);
    }
    if (!UsablePath(source, "read")) return false;
    handle_ = Open(source);
    if (handle_) return true;
    if (!ExplainFailedOpen(source, ifMissing)) return false;
    handle_ = Open(std::string());
    return true;
}

bool HostDocument::ReadText(const std::string& text, const HostDocument* dialectOf) {
    dialect_ = dialectOf ? dialectOf->dialect_ : nullptr;
    handle_ = Open(text);
    return handle_ != nullptr;
}

void* HostDocument::Open(const std::string& text) const {
    if (dialect_) return tamsel_open_bytes_in(text.data(), text.size(), dialect_);
    // Parsed in place: a copy, ended at its first NUL as a file's text is.
    std::vector<char> copy(text.c_str(), text.c_str() + text.size() + 1);
    return ConfigOpenIni(copy.data());
}

void* HostDocument::Open(const Argument& file) const {
    return dialect_ ? tamsel_open_file_in(file.text.c_str(), 0, dialect_) : ConfigOpenIni(file.path.c_str(), 0);
}

std::string HostDocument::DialectName() const { return dialect_ ? dialect_->name : "ini"; }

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
    return tamsel_find_section_utf8(handle_, EncodeUtf8(name.c_str()).c_str());
}

bool HostDocument::ValueOf(const std::wstring& section, const std::wstring& key, std::wstring* value) const {
    const std::string sectionName = EncodeUtf8(section.c_str()), keyName = EncodeUtf8(key.c_str());
    return GivenText(
        [&](char* buffer, size_t capacity, size_t* length) {
            return tamsel_get_utf8(handle_, sectionName.c_str(), keyName.c_str(), buffer, capacity, length) != 0;
        },
        value);
}

bool HostDocument::SectionKeys(const std::wstring& section,
                               std::vector<std::pair<std::wstring, std::wstring>>* keys) const {
    const std::string name = EncodeUtf8(section.c_str());
    const int32_t count = tamsel_section_key_count_utf8(handle_, name.c_str());
    if (count < 0) return false;
    keys->clear();
    for (int32_t index = 0; index < count; ++index) {
        std::wstring key, value;
        const bool named = GivenText(
            [&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_section_key_utf8(handle_, name.c_str(), index, buffer, capacity, length) != 0;
            },
            &key);
        if (named && ValueOf(section, key, &value)) keys->emplace_back(std::move(key), std::move(value));
    }
    return true;
}

bool ReportMissing(const HostDocument& document, const Argument& source, const Argument& section, const Argument* key) {
    std::wstring name;
    const bool sectionFound = document.TextOf(section, &name) && document.FindSection(name) >= 0;
    const std::string where = "section \"" + section.text + "\"";
    Report(SourceName(source) + ": " +
           (key && sectionFound ? "no key \"" + key->text + "\" in " + where : "no " + where));
    return false;
}
