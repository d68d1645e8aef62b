// A session of opens, reads, stores, listings, deletions, saves and closes,
// chosen by the fuzz input and checked call by call against a model of what
// each value must be: the first section and the first key whose names match
// once A to Z are folded, the names and values SetString refuses (and the
// last error that says so), the sections and keys in order, and what a save
// carries to the file and a load brings back. A document that keeps its
// layout saves unchanged to exactly the bytes it was read from, and every
// value it accepts reads back.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Charset.h"
#include "src/api/Registry.h"
#include "src/document/Grammar.h"
#include "tests/WritableText.h"

using namespace tamsel;
using fuzz::Choices;

namespace {

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------

// Whether the key's value is written between quotation marks, which changes
// what its value can carry through a save.
enum class Quoting { Plain, Quoted, Unknown };

struct Key {
    std::wstring name;
    std::wstring value;
    bool known;  // false once a save and a load made the value unpredictable
    Quoting quoting;
    bool storedInLayout = false;  // stored while the layout was kept, which refuses what would not read back
};

struct Section {
    std::wstring name;
    std::vector<Key> keys;  // the one key with an empty name stands for a value stored under ""
    bool header = false;    // read from a header line
    bool trailing = false;  // with text after its "]"
    size_t rawLines = 0;
};

struct Document {
    void* handle;
    std::vector<Section> sections;
    std::wstring path;  // where a save without a path writes; empty when none
    TextEncoding encoding;
    bool keepLayout = false;
    std::string text;      // the bytes it was read from
    bool changed = false;  // by a store or a deletion since
};

// A letter of A to Z and its lower case differ in the bit 0x20 alone.
bool SameIgnoringAsciiCase(wchar_t a, wchar_t b) {
    const wchar_t lower = static_cast<wchar_t>(a | 0x20);
    return a == b || ((a ^ b) == 0x20 && lower >= L'a' && lower <= L'z');
}

bool NamesMatch(const std::wstring& stored, const std::wstring& given) {
    if (stored.size() != given.size()) return false;
    for (size_t i = 0; i < stored.size(); ++i)
        if (!SameIgnoringAsciiCase(stored[i], given[i])) return false;
    return true;
}

template <class Record>
Record* FirstNamed(std::vector<Record>& records, const std::wstring& name) {
    for (Record& record : records)
        if (NamesMatch(record.name, name)) return &record;
    return nullptr;
}

const Key* Lookup(Document& document, const std::wstring& section, const std::wstring& key) {
    Section* found = FirstNamed(document.sections, section);
    return found ? FirstNamed(found->keys, key) : nullptr;
}

bool Holds(const std::wstring& text, const wchar_t* characters) {
    return text.find_first_of(characters) != std::wstring::npos;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The bytes a name takes in the file: one a character in Windows-1252, its
// UTF-8 length otherwise (the pools hold no surrogates).
size_t NameBytes(const std::wstring& name, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) return name.size();
    size_t bytes = 0;
    for (wchar_t c : name) {
        const uint32_t code = static_cast<uint32_t>(c);
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
}

bool Refused(const std::wstring& section, const std::wstring& key, const std::wstring& value, TextEncoding encoding) {
    if (section.size() >= TAMSEL_NAME_CHARS || key.size() >= TAMSEL_NAME_CHARS) return true;
    if (NameBytes(section, encoding) >= TAMSEL_NAME_CHARS || NameBytes(key, encoding) >= TAMSEL_NAME_CHARS) return true;
    if (Holds(section, L"\r\n]") || Holds(key, L"\r\n") || Holds(value, L"\r\n")) return true;
    return !key.empty() && (Holds(key, L"\t=;") || key[0] == L'[' || IsBlank(key[0]) || IsBlank(key.back()));
}

// Enough of Windows-1252 for the characters the pools below hold.
bool InWindows1252(wchar_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || c == 0x20AC; }

// What a text of the document's encoding carries of a value: UTF-8 all of
// the pools' characters, Windows-1252 its own.
std::wstring Carried(std::wstring text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return text;
    for (wchar_t& c : text)
        if (!InWindows1252(c)) c = L'?';
    return text;
}

bool IsAscii(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x80) return false;
    return true;
}

// A value the INI text gives another meaning does not read back after a
// save: a ";" (which ends a value even between quotation marks), blanks at
// its ends, a leading "=" or quotation mark, a quotation mark in a quoted
// value, and an empty quoted value, whose closing mark the parser takes as
// part of the run before the value (and what trails it as the value).
bool ValueReadsBack(const Key& key) {
    const std::wstring& value = key.value;
    if (value.empty()) return key.quoting == Quoting::Plain;
    if (Holds(value, L";") || IsBlank(value[0]) || IsBlank(value.back())) return false;
    if (value[0] == L'=' || value[0] == L'"') return false;
    return key.quoting == Quoting::Plain || !Holds(value, L"\"");
}

// The document a load of its save gives, which reads its text as encoding:
// the saved document's own; what a new document has, for a text that came out
// as ASCII alone; or UTF-8, for a Windows-1252 text whose bytes happen to be
// UTF-8 (a key named with the byte order mark's characters, say).
// A section without a name and without trailing text needs no header when it
// is first and has lines; without lines it writes nothing, unless a "[]" was
// read for it (and the layout is kept, or it has no lines).
bool WritesHeader(const Document& document, size_t index) {
    const Section& section = document.sections[index];
    if (!section.name.empty() || section.trailing || (document.keepLayout && section.header)) return true;
    const bool lines = !section.keys.empty() || section.rawLines > 0;
    return lines ? index != 0 : section.header;
}

Document AfterSaveAndLoad(const Document& saved, TextEncoding encoding) {
    Document loaded;
    loaded.handle = nullptr;
    loaded.encoding = encoding;
    const auto carry = [&](const std::wstring& text) {
        std::wstring carried = Carried(text, saved.encoding);
        if (encoding == saved.encoding || IsAscii(carried)) return carried;
        FUZZ_REQUIRE(encoding == TextEncoding::Utf8);
        std::string bytes(carried.size() + 1, '\0');
        bytes.resize(Unicode2Char(&bytes[0], carried.c_str()));
        bool multiByte;
        FUZZ_REQUIRE(IsUtf8(bytes.data(), bytes.size(), &multiByte));
        std::vector<wchar_t> wide(bytes.size() + 1);
        return std::wstring(wide.data(), Utf8ToWide(wide.data(), bytes.data(), bytes.size()));
    };
    for (size_t i = 0; i < saved.sections.size(); ++i) {
        const Section& section = saved.sections[i];
        const bool header = WritesHeader(saved, i);
        if (!header && section.keys.empty() && section.rawLines == 0) continue;  // nothing written
        Section carried{carry(section.name), {}, header, section.trailing, section.rawLines};
        for (const Key& key : section.keys) {
            // A value under an empty name is never written; its line is.
            if (key.name.empty()) {
                ++carried.rawLines;
                continue;
            }
            if (key.known && (ValueReadsBack(key) || (saved.keepLayout && key.storedInLayout)))
                carried.keys.push_back({carry(key.name), carry(key.value), true, key.quoting});
            else
                carried.keys.push_back({carry(key.name), L"", false, Quoting::Unknown});
        }
        // Only the first section goes without a header when it has lines.
        FUZZ_REQUIRE(header || loaded.sections.empty());
        loaded.sections.push_back(carried);
    }
    return loaded;
}

// A document that keeps its layout starts a section "" above the first header.
void Store(Document& document, const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    document.changed = true;
    Section* found = FirstNamed(document.sections, section);
    if (!found && document.keepLayout && section.empty()) {
        document.sections.insert(document.sections.begin(), Section{section, {}});
        found = &document.sections.front();
    } else if (!found) {
        document.sections.push_back({section, {}});
        found = &document.sections.back();
    }
    if (Key* existing = FirstNamed(found->keys, key)) {
        existing->value = value;
        existing->known = true;
        existing->storedInLayout = document.keepLayout;
    } else {
        // A value under an empty name takes the place of the first raw line.
        if (key.empty() && found->rawLines > 0) --found->rawLines;
        found->keys.push_back({key, value, true, Quoting::Plain, document.keepLayout});
    }
}

// Whether a store that only the layout refuses may be refused: its value
// would not read back in the fixed form either, or it is empty (whether an
// empty value reads back depends on the text after it on its line).
bool LayoutMayRefuse(Document& document, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) {
    if (key.empty()) return false;
    const Key* found = Lookup(document, section, key);
    const Key stored{key, value, true, found ? found->quoting : Quoting::Plain};
    return value.empty() || stored.quoting == Quoting::Unknown || !ValueReadsBack(stored);
}

// The outcome of a store into the model: 1 stored, 0 refused.
void CheckStore(Document& document, const std::wstring& section, const std::wstring& key, const std::wstring& value,
                int stored) {
    const bool refused = Refused(section, key, value, document.encoding);
    const TamselLong error = ConfigGetLastError(nullptr);
    if (!refused && !stored) {
        FUZZ_REQUIRE(document.keepLayout && error == TAMSEL_ERROR_VALUE_NOT_READ_BACK);
        FUZZ_REQUIRE(LayoutMayRefuse(document, section, key, value));
        return;
    }
    FUZZ_REQUIRE(stored == !refused);
    FUZZ_REQUIRE((error != TAMSEL_ERROR_NONE) == refused);
    if (!refused) Store(document, section, key, value);
}

// ---------------------------------------------------------------------------
// Pools the choices pick from
// ---------------------------------------------------------------------------

std::wstring Repeat(wchar_t c, size_t count) { return std::wstring(count, c); }

// Names and values given to the functions: case variants, the letters next
// to A to Z, letters beyond ASCII (one outside Windows-1252), the bytes of the
// UTF-8 byte order mark read as Windows-1252, the longest name and one
// longer, and the characters SetString refuses.
const std::vector<std::wstring> kSectionNames = {
    L"",    L"s",    L"S",   L"sect",   L"SECT",   L"Sect",           L"az",
    L"AZ",  L"@x",   L"`x",  L"[x",     L"{x",     L"\u00E9",         L"\u00C9",
    L"a;b", L" s ",  L"x=y", L"\u20AC", L"\u0100", Repeat(L'n', 255), Repeat(L'n', 256),
    L"x]",  L"a\rb", L"a\n"};
const std::vector<std::wstring> kKeyNames = {L"",
                                             L"k",
                                             L"K",
                                             L"key",
                                             L"KEY",
                                             L"kEy",
                                             L"zA",
                                             L"Za",
                                             L"@",
                                             L"`",
                                             L"x[",
                                             L"x{",
                                             L"a b",
                                             L"x]",
                                             L"\"q",
                                             L"\u00E9",
                                             L"\u00C9",
                                             L"\u20AC",
                                             L"\u0100",
                                             L"\u00EF\u00BB\u00BF",
                                             Repeat(L'k', 255),
                                             Repeat(L'k', 256),
                                             L"a\tb",
                                             L"a=b",
                                             L"a;b",
                                             L"[k",
                                             L" k",
                                             L"k ",
                                             L"k\r",
                                             L"\nk"};
const std::vector<std::wstring> kValuePieces = {L"",       L"v",      L"V",      L"x y", L"a\tb", L"1",
                                                L"-7",     L"0",      L";c",     L" ",   L"=",    L"\"",
                                                L"\u00E9", L"\u20AC", L"\u0100", L"\r",  L"\n",   Repeat(L'w', 300)};
const std::vector<const wchar_t*> kDefaults = {nullptr, L"", L"dflt", L"0123456789abcdef"};
const std::vector<TamselU64> kBufferChars = {0, 1, 2, 4, 16, 1024};

// Pieces of an INI text: the bytes and what the parser makes of them.
struct TextName {
    std::string bytes;
    std::wstring wide;
};
const std::vector<TextName> kTextSectionNames = {{"s", L"s"},
                                                 {"S", L"S"},
                                                 {"sect", L"sect"},
                                                 {"SECT", L"SECT"},
                                                 {"az", L"az"},
                                                 {"AZ", L"AZ"},
                                                 {"@x", L"@x"},
                                                 {"`x", L"`x"},
                                                 {"{x", L"{x"},
                                                 {"\xE9", L"\u00E9"},
                                                 {"\xC9", L"\u00C9"},
                                                 {"", L""},
                                                 {"[x", L"[x"},
                                                 {" s ", L" s "},
                                                 {"a;b", L"a;b"},
                                                 {"\x80", L"\u20AC"},
                                                 {std::string(255, 'n'), Repeat(L'n', 255)}};
const std::vector<TextName> kTextKeyNames = {{"k", L"k"},
                                             {"K", L"K"},
                                             {"key", L"key"},
                                             {"KEY", L"KEY"},
                                             {"zA", L"zA"},
                                             {"Za", L"Za"},
                                             {"@", L"@"},
                                             {"`", L"`"},
                                             {"x[", L"x["},
                                             {"x{", L"x{"},
                                             {"\xE9", L"\u00E9"},
                                             {"\xC9", L"\u00C9"},
                                             {"a b", L"a b"},
                                             {"x]", L"x]"},
                                             {"\"q", L"\"q"},
                                             {"\x80", L"\u20AC"},
                                             {std::string(255, 'k'), Repeat(L'k', 255)}};
const std::vector<TextName> kTextValues = {{"", L""},       {"v", L"v"},         {"V", L"V"},
                                           {"x y", L"x y"}, {"a\tb", L"a\tb"},   {"1", L"1"},
                                           {"-7", L"-7"},   {"\xE9", L"\u00E9"}, {"\x80", L"\u20AC"}};
// Raw lines, and lines kept as text for want of an "=" after their name.
const std::vector<std::string> kRawLines = {"; comment", "",       "   ",        "=x",   "\t; c",
                                            "novalue",   "  cont", "!include x", "k: v", "n;c"};
const std::vector<std::string> kLineEnds = {"\r\n", "\n", "\r", "\n\r"};
const std::vector<std::string> kRefusedLines = {"[open", "[" + std::string(256, 'n') + "]",
                                                std::string(256, 'k') + "=1"};

// ---------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------

const size_t kMaxOpen = 4;

struct Session {
    std::vector<Document> open;
    std::vector<void*> closed;
};

const fuzz::Scratch& Files() {
    static const fuzz::Scratch scratch;
    return scratch;
}

std::wstring PickValue(Choices& choices) {
    std::wstring value = choices.From(kValuePieces);
    if (choices.OneIn(2)) value += choices.From(kValuePieces);
    return value;
}

Document& PickOpen(Session& session, Choices& choices) { return session.open[choices.Below(session.open.size())]; }

// An open document and the names a call on it is given.
struct Names {
    Document& document;
    const std::wstring& section;
    const std::wstring& key;
};

Names PickNames(Session& session, Choices& choices) {
    // A braced list is evaluated in order, so the choices are taken in order.
    return {PickOpen(session, choices), choices.From(kSectionNames), choices.From(kKeyNames)};
}

// A closed handle is no handle, unless a later open was given the same address.
bool IsOpen(const Session& session, void* handle) {
    for (const Document& document : session.open)
        if (document.handle == handle) return true;
    return false;
}

void OpenText(Session& session, Choices& choices) {
    if (session.open.size() == kMaxOpen) return;
    Document model;
    std::string text = choices.OneIn(4) ? kByteOrderMark : "";
    const auto currentSection = [&model]() -> Section& {
        if (model.sections.empty()) model.sections.push_back({L"", {}});
        return model.sections.back();
    };
    for (size_t lines = choices.Below(12); lines > 0; --lines) {
        const size_t lineStart = text.size();
        switch (choices.Below(3)) {
            case 0: {
                const TextName& name = choices.From(kTextSectionNames);
                const std::string header = "[" + name.bytes + "]";
                const std::string forms[] = {header, "  " + header + " ; c", header + "x]y"};
                const size_t form = choices.Below(3);
                text += forms[form];
                model.sections.push_back({name.wide, {}, true, form != 0});
                break;
            }
            case 1: {
                const TextName& name = choices.From(kTextKeyNames);
                const TextName& value = choices.From(kTextValues);
                // Quotation marks around an empty value are taken as the run
                // before the value, so such a key reads as plain.
                const bool quoted = choices.OneIn(2) && !value.bytes.empty();
                const std::string plain[] = {name.bytes + "=" + value.bytes,
                                             "  " + name.bytes + " = " + value.bytes + " ; note",
                                             name.bytes + "\t= " + value.bytes + "\t"};
                const std::string inQuotes[] = {name.bytes + " = \"" + value.bytes + "\"",
                                                name.bytes + "=\"" + value.bytes + "\" tail"};
                text += quoted ? inQuotes[choices.Below(2)] : plain[choices.Below(3)];
                currentSection().keys.push_back(
                    {name.wide, value.wide, true, quoted ? Quoting::Quoted : Quoting::Plain});
                break;
            }
            default:
                text += choices.From(kRawLines);
                ++currentSection().rawLines;
        }
        // The last line may have no break, unless it is empty: then it would
        // be no line.
        if (lines > 1 || text.size() == lineStart || !choices.OneIn(4)) text += choices.From(kLineEnds);
    }
    const bool refused = choices.OneIn(8);
    if (refused && !text.empty() && text.back() != '\n' && text.back() != '\r') text += "\n";
    if (refused) text += choices.From(kRefusedLines);

    // The pools' bytes above ASCII stand alone, never as UTF-8: a text that
    // holds one is Windows-1252; one of ASCII alone is UTF-8 after the mark,
    // else what a new document is.
    const bool marked = text.compare(0, kByteOrderMarkBytes, kByteOrderMark) == 0;
    const bool ascii = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(marked ? kByteOrderMarkBytes : 0),
                                   text.end(), [](char c) { return (c & 0x80) == 0; });
    model.encoding = !ascii ? TextEncoding::Windows1252 : marked ? TextEncoding::Utf8 : tamsel::kNewDocumentEncoding;
    model.text = text;
    model.handle = ConfigOpenIni(WritableText(text).data());
    FUZZ_REQUIRE((model.handle == nullptr) == refused);
    TamselU64 line = 0;
    const TamselLong error = ConfigGetLastError(&line);
    FUZZ_REQUIRE(refused
                     ? error >= TAMSEL_ERROR_HEADER_NOT_CLOSED && error <= TAMSEL_ERROR_KEY_NAME_TOO_LONG && line > 0
                     : error == TAMSEL_ERROR_NONE && line == 0);
    if (!model.handle) return;
    FUZZ_REQUIRE(DocumentFor(model.handle)->Form().encoding == model.encoding);
    session.open.push_back(model);
}

void CheckRead(Document& document, const std::wstring& section, const std::wstring& key, const wchar_t* defaultValue,
               TamselU64 bufferChars) {
    const size_t kGuardChars = 4;
    std::vector<wchar_t> buffer(static_cast<size_t>(bufferChars) + kGuardChars, L'#');
    const int got =
        ConfigGetStringValue(document.handle, section.c_str(), key.c_str(), defaultValue, buffer.data(), bufferChars);
    for (size_t i = static_cast<size_t>(bufferChars); i < buffer.size(); ++i) FUZZ_REQUIRE(buffer[i] == L'#');
    const Key* found = Lookup(document, section, key);
    if (found && !found->known) return;
    const wchar_t* expected = nullptr;
    if (found && found->value.size() < bufferChars)
        expected = found->value.c_str();
    else if (defaultValue && std::wcslen(defaultValue) < bufferChars)
        expected = defaultValue;
    if (expected) {
        FUZZ_REQUIRE(got == 1);
        FUZZ_REQUIRE(std::wstring(buffer.data()) == expected);
    } else {
        FUZZ_REQUIRE(got == 0);
        for (wchar_t c : buffer) FUZZ_REQUIRE(c == L'#');
    }
}

// Every key of the model reads as its first match does.
void CheckAllReads(Document& document) {
    for (const Section& section : document.sections)
        for (const Key& key : section.keys) CheckRead(document, section.name, key.name, nullptr, 1024);
}

void Read(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const auto [document, section, key] = PickNames(session, choices);
    const wchar_t* defaultValue = choices.From(kDefaults);
    CheckRead(document, section, key, defaultValue, choices.From(kBufferChars));
}

void Write(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const auto [document, section, key] = PickNames(session, choices);
    const std::wstring value = PickValue(choices);
    CheckStore(document, section, key, value,
               ConfigSetStringValue(document.handle, section.c_str(), key.c_str(), value.c_str()));
}

// Every section in order, and in each every key line: a value under the empty
// name where the store put it (in a raw line's place, or last), every other
// key in the model's order.
void CheckListing(Document& document) {
    FUZZ_REQUIRE(ConfigGetSectionCount(document.handle) == static_cast<TamselLong>(document.sections.size()));
    wchar_t text[1024];
    for (size_t i = 0; i < document.sections.size(); ++i) {
        const TamselLong section = static_cast<TamselLong>(i);
        const Section& model = document.sections[i];
        FUZZ_REQUIRE(ConfigGetSectionName(document.handle, section, text, 1024) == 1 && model.name == text);
        FUZZ_REQUIRE(ConfigGetKeyCount(document.handle, section) == static_cast<TamselLong>(model.keys.size()));
        size_t next = 0;
        for (TamselLong key = 0; key < ConfigGetKeyCount(document.handle, section); ++key) {
            FUZZ_REQUIRE(ConfigGetKeyName(document.handle, section, key, text, 1024) == 1);
            if (!text[0]) continue;
            while (next < model.keys.size() && model.keys[next].name.empty()) ++next;
            FUZZ_REQUIRE(next < model.keys.size());
            const Key& expected = model.keys[next++];
            FUZZ_REQUIRE(expected.name == text);
            FUZZ_REQUIRE(ConfigGetKeyValue(document.handle, section, key, text, 1024) == 1);
            FUZZ_REQUIRE(!expected.known || expected.value == text);
        }
    }
    const TamselLong past = static_cast<TamselLong>(document.sections.size());
    FUZZ_REQUIRE(ConfigGetSectionName(document.handle, past, text, 1024) == 0);
    FUZZ_REQUIRE(ConfigGetKeyCount(document.handle, past) == 0);
}

void List(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    Document& document = PickOpen(session, choices);
    CheckListing(document);
    if (document.sections.empty()) return;
    // A name that does not fit the buffer with its terminator leaves it as it was.
    const size_t section = choices.Below(document.sections.size());
    const TamselU64 bufferChars = choices.From(kBufferChars);
    std::vector<wchar_t> buffer(static_cast<size_t>(bufferChars) + 1, L'#');
    const std::wstring& name = document.sections[section].name;
    const int got = ConfigGetSectionName(document.handle, static_cast<TamselLong>(section), buffer.data(), bufferChars);
    FUZZ_REQUIRE(got == (name.size() < bufferChars ? 1 : 0));
    FUZZ_REQUIRE(got ? name == buffer.data() : buffer[0] == L'#');
}

void Delete(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const auto [document, section, key] = PickNames(session, choices);
    std::vector<Section>& sections = document.sections;
    Section* found = FirstNamed(sections, section);
    if (choices.OneIn(3)) {
        FUZZ_REQUIRE(ConfigDeleteSection(document.handle, section.c_str()) == (found ? 1 : 0));
        if (found) sections.erase(sections.begin() + (found - sections.data()));
        document.changed |= found != nullptr;
        return;
    }
    Key* line = found ? FirstNamed(found->keys, key) : nullptr;
    FUZZ_REQUIRE(ConfigDeleteKey(document.handle, section.c_str(), key.c_str()) == (line ? 1 : 0));
    if (line) found->keys.erase(found->keys.begin() + (line - found->keys.data()));
    document.changed |= line != nullptr;
}

enum class NumberKind { Long, U64, Dword };

TamselU64 PickNumber(Choices& choices) {
    const TamselU64 edges[] = {0, 1, 0xFFFFFFFFull, 0x7FFFFFFFull, 0xFFFFFFFF80000000ull, ~0ull};
    return choices.OneIn(2) ? edges[choices.Below(6)] : choices.Bits64();
}

void WriteNumber(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const auto [document, section, key] = PickNames(session, choices);
    const TamselU64 bits = PickNumber(choices);
    int stored;
    std::wstring text;
    switch (static_cast<NumberKind>(choices.Below(3))) {
        case NumberKind::Long: {
            const TamselLong value = static_cast<TamselLong>(static_cast<int32_t>(bits));
            stored = ConfigSetLongValue(document.handle, section.c_str(), key.c_str(), value);
            text = std::to_wstring(static_cast<long long>(value));
            break;
        }
        case NumberKind::U64:
            stored = ConfigSetU64Value(document.handle, section.c_str(), key.c_str(), bits);
            text = std::to_wstring(static_cast<unsigned long long>(bits));
            break;
        default: {
            const TamselDword value = static_cast<TamselDword>(bits);
            stored = ConfigSetDwordValue(document.handle, section.c_str(), key.c_str(), value);
            text = std::to_wstring(static_cast<unsigned long long>(value));
        }
    }
    CheckStore(document, section, key, text, stored);
}

// The number a text stands for when it is the plain decimal form of one.
bool PlainDecimal(const std::wstring& text, bool allowMinus, long long* signedValue,
                  unsigned long long* unsignedValue) {
    const size_t digitsFrom = allowMinus && !text.empty() && text[0] == L'-' ? 1 : 0;
    if (text.size() == digitsFrom || text.size() > 21) return false;
    for (size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    errno = 0;
    if (allowMinus) {
        *signedValue = std::wcstoll(text.c_str(), nullptr, 10);
        return errno == 0 && std::to_wstring(*signedValue) == text;
    }
    *unsignedValue = std::wcstoull(text.c_str(), nullptr, 10);
    return errno == 0 && std::to_wstring(*unsignedValue) == text;
}

void ReadNumber(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const auto [document, section, key] = PickNames(session, choices);
    const TamselU64 fallback = PickNumber(choices);
    const Key* found = Lookup(document, section, key);
    if (found && !found->known) return;
    const bool absent = !found || found->value.empty();
    long long signedValue = 0;
    unsigned long long unsignedValue = 0;
    if (choices.OneIn(2)) {
        const TamselLong defaultValue = static_cast<TamselLong>(static_cast<int32_t>(fallback));
        const TamselLong got = ConfigGetLongValue(document.handle, section.c_str(), key.c_str(), defaultValue);
        if (absent)
            FUZZ_REQUIRE(got == defaultValue);
        else if (PlainDecimal(found->value, true, &signedValue, &unsignedValue) &&
                 signedValue >= std::numeric_limits<int32_t>::min() &&
                 signedValue <= std::numeric_limits<int32_t>::max())
            FUZZ_REQUIRE(got == signedValue);
    } else {
        const bool asDword = choices.OneIn(2);
        const TamselU64 got = asDword ? ConfigGetDwordValue(document.handle, section.c_str(), key.c_str(),
                                                            static_cast<TamselDword>(fallback))
                                      : ConfigGetU64Value(document.handle, section.c_str(), key.c_str(), fallback);
        const TamselU64 mask = asDword ? 0xFFFFFFFFull : ~0ull;
        if (absent)
            FUZZ_REQUIRE(got == (fallback & mask));
        else if (PlainDecimal(found->value, false, &signedValue, &unsignedValue))
            FUZZ_REQUIRE(got == (unsignedValue & mask));
    }
}

void Save(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    Document& document = PickOpen(session, choices);
    const char* const fileNames[] = {"a.ini", "b.ini", "c.ini"};
    const bool storedPath = choices.OneIn(3);
    const std::wstring path = storedPath ? document.path : Files().File(fileNames[choices.Below(3)]);
    const int saved = ConfigSaveIni(document.handle, storedPath ? nullptr : path.c_str(), 0);
    FUZZ_REQUIRE(saved == !path.empty());
    if (!saved) return;
    document.path = path;
    const std::string written = testfiles::Contents(path);
    if (document.keepLayout && !document.changed) FUZZ_REQUIRE(written == document.text);
    if (session.open.size() == kMaxOpen || choices.OneIn(4)) return;
    void* handle = ConfigOpenIni(path.c_str(), 0);
    FUZZ_REQUIRE(handle != nullptr);
    Document loaded = AfterSaveAndLoad(document, DocumentFor(handle)->Form().encoding);
    loaded.handle = handle;
    loaded.path = path;
    loaded.text = written;
    CheckAllReads(loaded);
    CheckListing(loaded);
    session.open.push_back(loaded);
}

void KeepLayout(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    Document& document = PickOpen(session, choices);
    document.keepLayout = !choices.OneIn(3);
    FUZZ_REQUIRE(ConfigKeepLayout(document.handle, document.keepLayout ? 1 : 0) == 1);
}

void Close(Session& session, Choices& choices) {
    if (session.open.empty()) return;
    const size_t index = choices.Below(session.open.size());
    void* handle = session.open[index].handle;
    FUZZ_REQUIRE(ConfigCloseIni(handle) == 1);
    session.open.erase(session.open.begin() + static_cast<std::ptrdiff_t>(index));
    session.closed.push_back(handle);
}

void UseNoHandle(Session& session, Choices& choices) {
    void* handle = session.closed.empty() || choices.OneIn(4) ? nullptr : choices.From(session.closed);
    if (IsOpen(session, handle)) return;
    wchar_t buffer[8] = {L'#'};
    FUZZ_REQUIRE(ConfigGetStringValue(handle, L"s", L"k", L"dflt", buffer, 8) == 0 && buffer[0] == L'#');
    FUZZ_REQUIRE(ConfigSetStringValue(handle, L"s", L"k", L"v") == 0);
    FUZZ_REQUIRE(ConfigGetLongValue(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigSetLongValue(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigGetU64Value(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigSetU64Value(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigGetDwordValue(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigSetDwordValue(handle, L"s", L"k", 5) == 0);
    FUZZ_REQUIRE(ConfigGetLastError(nullptr) == TAMSEL_ERROR_NO_SUCH_HANDLE);
    FUZZ_REQUIRE(ConfigSaveIni(handle, Files().File("none.ini").c_str(), 0) == 0);
    FUZZ_REQUIRE(ConfigGetSectionCount(handle) == 0 && ConfigGetKeyCount(handle, 0) == 0);
    FUZZ_REQUIRE(ConfigGetSectionName(handle, 0, buffer, 8) == 0 && ConfigGetKeyName(handle, 0, 0, buffer, 8) == 0 &&
                 ConfigGetKeyValue(handle, 0, 0, buffer, 8) == 0 && buffer[0] == L'#');
    FUZZ_REQUIRE(ConfigDeleteKey(handle, L"s", L"k") == 0 && ConfigDeleteSection(handle, L"s") == 0);
    FUZZ_REQUIRE(ConfigKeepLayout(handle, 1) == 0);
    FUZZ_REQUIRE(ConfigCloseIni(handle) == 0);
}

void OpenMissingFile(Session&, Choices&) {
    const TamselLong before = OpenDocumentCount();
    FUZZ_REQUIRE(ConfigOpenIni(Files().File("missing.ini").c_str(), 0) == nullptr);
    FUZZ_REQUIRE(OpenDocumentCount() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reads and stores come twice as often as the other calls.
    void (*const operations[])(Session&, Choices&) = {OpenText,        Read,      Read,   Write, Write, WriteNumber,
                                                      ReadNumber,      List,      Delete, Save,  Close, UseNoHandle,
                                                      OpenMissingFile, KeepLayout};
    const size_t operationCount = sizeof(operations) / sizeof(operations[0]);
    Choices choices(data, size);
    Session session;
    while (choices.Left()) {
        operations[choices.Below(operationCount)](session, choices);
        FUZZ_REQUIRE(OpenDocumentCount() == static_cast<TamselLong>(session.open.size()));
    }
    for (Document& document : session.open) {
        CheckAllReads(document);
        CheckListing(document);
        FUZZ_REQUIRE(ConfigCloseIni(document.handle) == 1);
    }
    FUZZ_REQUIRE(OpenDocumentCount() == 0);
    return 0;
}
