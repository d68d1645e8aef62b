// Any bytes as a text under every dialect, the library's own and rules made
// of the input, then a session of stores and deletions through the UTF-8
// names. Under each: an unchanged text is written back as its own bytes; a
// store that succeeds reads back, in the document and in its saved text read
// again; a refused store changes nothing; and a store or deletion changes
// what the dialect reads of the key or section it names alone.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Charset.h"
#include "src/document/Dialect.h"
#include "src/document/DialectText.h"
#include "tamsel_c.h"

using namespace tamsel;
using fuzz::Choices;

namespace {

// Texts of the characters the rules care about, and a few others.
const char* const kPieces[] = {"a",  "b", "A", "=", " ", ":",  ";",  "#",  "\"", "'",
                               "\\", "[", "]", ".", "!", "\t", "\n", "\r", "x",  "\xC3\xA9"};

std::string PickText(Choices& choices, size_t longest) {
    std::string text;
    for (size_t length = choices.Below(longest + 1); length > 0; --length)
        text += kPieces[choices.Below(sizeof kPieces / sizeof kPieces[0])];
    return text;
}

// Rules of the input's own: every switch in its range.
tamsel_dialect MadeRules(Choices& choices) {
    static const char* const kCharacters[] = {"", "#", ";", "#;", "!#;"};
    static const char* const kDelimiters[] = {"=", ":", "=:"};
    static const char* const kQuotes[] = {"", "\"", "'", "\"'"};
    tamsel_dialect rules = *tamsel_dialect_named("ini");
    rules.name = "made";
    rules.comment_characters = kCharacters[choices.Below(5)];
    rules.inline_comment_characters = kCharacters[choices.Below(5)];
    rules.inline_comments = static_cast<int32_t>(choices.Below(3));
    rules.delimiters = kDelimiters[choices.Below(3)];
    rules.quote_characters = kQuotes[choices.Below(4)];
    rules.quotes = static_cast<int32_t>(choices.Below(4));
    rules.escapes = static_cast<int32_t>(choices.Below(4));
    rules.continuation = static_cast<int32_t>(choices.Below(4));
    rules.keep_trailing_blanks = static_cast<int32_t>(choices.Below(2));
    rules.headers = static_cast<int32_t>(choices.Below(4));
    rules.bare_names = static_cast<int32_t>(choices.Below(3));
    rules.repeated_keys = static_cast<int32_t>(choices.Below(2));
    rules.repeated_sections = static_cast<int32_t>(choices.Below(3));
    rules.fold_section_names = static_cast<int32_t>(choices.Below(3));
    rules.fold_key_names = static_cast<int32_t>(choices.Below(3));
    rules.defaults_section = choices.OneIn(2) ? "a" : nullptr;
    return rules;
}

std::string Saved(void* handle) {
    uint64_t length = 0;
    tamsel_text(handle, nullptr, 0, &length);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    FUZZ_REQUIRE(tamsel_text(handle, &text[0], length + 1, nullptr) == 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// A text a _utf8 function gives, or "<none>".
template <class Copy>
std::string Given(Copy copy) {
    size_t length = 0;
    if (!copy(nullptr, 0, &length) && tamsel_last_error(nullptr) != TAMSEL_ERROR_BUFFER_TOO_SMALL) return "<none>";
    std::string text(length + 1, '\0');
    FUZZ_REQUIRE(copy(&text[0], text.size(), &length) == 1);
    text.resize(length);
    return text;
}

std::string Get(void* handle, const std::string& section, const std::string& key) {
    return Given([&](char* buffer, size_t capacity, size_t* length) {
        return tamsel_get_utf8(handle, section.c_str(), key.c_str(), buffer, capacity, length);
    });
}

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    wide.resize(Utf8ToWide(&wide[0], utf8.data(), utf8.size()));
    return wide;
}

// What the document reads: each section name once, each of its keys with
// the value a lookup gives.
using Read = std::map<std::string, std::map<std::string, std::string>>;

Read ReadOf(void* handle) {
    Read read;
    bool ownKeysUnnamed = false;
    for (int32_t position = 0; position < tamsel_section_count(handle); ++position) {
        char name[1];
        ownKeysUnnamed |= tamsel_section_name_utf8(handle, position, name, sizeof name, nullptr) == 1 &&
                          tamsel_key_count(handle, position) > 0;
    }
    for (int32_t position = 0; position < tamsel_section_count(handle); ++position) {
        const std::string section = Given([&](char* buffer, size_t capacity, size_t* length) {
            return tamsel_section_name_utf8(handle, position, buffer, capacity, length);
        });
        // The lines above the first header, and "[]", are a section of the
        // text's only with key lines of their own.
        if (read.count(section) || (section.empty() && !ownKeysUnnamed)) continue;
        const int32_t count = tamsel_section_key_count_utf8(handle, section.c_str());
        std::map<std::string, std::string>& keys = read[section];
        for (int32_t i = 0; i < count; ++i) {
            const std::string key = Given([&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_section_key_utf8(handle, section.c_str(), i, buffer, capacity, length);
            });
            keys[key] = Get(handle, section, key);
        }
    }
    return read;
}

// Everything both read alike but what the change may touch: the section
// named (with key, that key of it; every key of the name where the section
// gives its keys to every other), or, for a deletion of a section, all of it.
void RequireAlikeBut(const tamsel::Dialect& dialect, const Read& before, const Read& after, const std::string& section,
                     const std::string* key) {
    const std::wstring changedSection = tamsel::ComparedSectionName(dialect, Wide(section));
    const std::wstring changedKey = key ? tamsel::ComparedKeyName(dialect, Wide(*key)) : std::wstring();
    const bool givesItsKeys = !dialect.DefaultsSection().empty() &&
                              changedSection == tamsel::ComparedSectionName(dialect, dialect.DefaultsSection());
    const auto has = [&](const Read& read) {
        for (const auto& s : read)
            if (tamsel::ComparedSectionName(dialect, Wide(s.first)) == changedSection) return true;
        return false;
    };
    // A section that comes or goes brings or takes the defaults' keys too.
    const bool comesOrGoes = has(before) != has(after);
    const auto touched = [&](const std::string& s, const std::string& k) {
        const bool sameKey = key && tamsel::ComparedKeyName(dialect, Wide(k)) == changedKey;
        if (tamsel::ComparedSectionName(dialect, Wide(s)) == changedSection) return !key || sameKey || comesOrGoes;
        return givesItsKeys && (!key || sameKey);
    };
    for (const Read* one : {&before, &after}) {
        const Read& other = one == &before ? after : before;
        for (const auto& s : *one) {
            const auto found = other.find(s.first);
            for (const auto& k : s.second) {
                if (touched(s.first, k.first)) continue;
                FUZZ_REQUIRE(found != other.end());
                const auto value = found->second.find(k.first);
                FUZZ_REQUIRE(value != found->second.end() && value->second == k.second);
            }
        }
    }
}

// A name the document has, or one of the input's.
std::string PickSection(Choices& choices, const Read& read) {
    if (!read.empty() && !choices.OneIn(3)) {
        auto at = read.begin();
        for (size_t steps = choices.Below(read.size()); steps > 0; --steps) ++at;
        return at->first;
    }
    return PickText(choices, 6);
}

std::string PickKey(Choices& choices, const Read& read, const std::string& section) {
    const auto found = read.find(section);
    if (found != read.end() && !found->second.empty() && !choices.OneIn(3)) {
        auto at = found->second.begin();
        for (size_t steps = choices.Below(found->second.size()); steps > 0; --steps) ++at;
        return at->first;
    }
    return PickText(choices, 6);
}

void RunSession(const tamsel_dialect& rules, const std::string& text, Choices& choices) {
    Dialect dialect;
    FUZZ_REQUIRE(Dialect::FromRules(rules, &dialect));
    void* handle = tamsel_open_bytes_in(text.data(), text.size(), &rules);
    // The library's own rules refuse some texts; every other dialect keeps
    // what it does not read as text.
    FUZZ_REQUIRE(handle != nullptr || dialect.IsIni());
    if (!handle) return;
    // The text as a load reads it: up to its first NUL; a UTF-16 one is
    // written back as the units it held, and an 8-bit one that begins with a
    // UTF-16 mark's bytes gets its first line guarded, so that it is not
    // read as UTF-16.
    TextEncoding utf16;
    size_t units;
    const std::string read = text.substr(0, text.find('\0'));
    const std::string unchanged = Saved(handle);
    const bool markFirst = read.compare(0, 2, "\xFF\xFE") == 0 || read.compare(0, 2, "\xFE\xFF") == 0;
    if (!IsUtf16Text(text.data(), text.size(), &utf16, &units))
        FUZZ_REQUIRE(markFirst ? !IsUtf16Text(unchanged.data(), unchanged.size(), &utf16, &units) : unchanged == read);
    for (int step = 0; step < 8 && choices.Left(); ++step) {
        const Read before = ReadOf(handle);
        const std::string savedBefore = Saved(handle);
        const std::string section = PickSection(choices, before);
        const std::string key = PickKey(choices, before, section);
        // The library's own rules keep a value under an empty name and never
        // write it (the session fuzzer's model holds it).
        if (dialect.IsIni() && key.empty()) continue;
        switch (choices.Below(3)) {
            case 0: {
                const std::string value = PickText(choices, 8);
                if (!tamsel_set_utf8(handle, section.c_str(), key.c_str(), value.c_str())) {
                    FUZZ_REQUIRE(Saved(handle) == savedBefore);
                    FUZZ_REQUIRE(ReadOf(handle) == before);
                    break;
                }
                FUZZ_REQUIRE(Get(handle, section, key) == value);
                RequireAlikeBut(dialect, before, ReadOf(handle), section, &key);
                const std::string saved = Saved(handle);
                void* again = tamsel_open_bytes_in(saved.data(), saved.size(), &rules);
                FUZZ_REQUIRE(again != nullptr);
                // Bytes beyond ASCII read as another character set once the
                // ones that made the text Windows-1252 are gone.
                const int32_t undecided = TAMSEL_CHARSET_UNDECIDED;
                if ((tamsel_charset(again) & ~undecided) == (tamsel_charset(handle) & ~undecided)) {
                    FUZZ_REQUIRE(Get(again, section, key) == value);
                    FUZZ_REQUIRE(ReadOf(again) == ReadOf(handle));
                }
                FUZZ_REQUIRE(tamsel_close(again) == 1);
                break;
            }
            case 1:
                if (tamsel_delete_key_utf8(handle, section.c_str(), key.c_str()))
                    RequireAlikeBut(dialect, before, ReadOf(handle), section, &key);
                else
                    FUZZ_REQUIRE(Saved(handle) == savedBefore);
                break;
            default:
                if (tamsel_delete_section_utf8(handle, section.c_str()))
                    RequireAlikeBut(dialect, before, ReadOf(handle), section, nullptr);
                else
                    FUZZ_REQUIRE(Saved(handle) == savedBefore);
                break;
        }
    }
    FUZZ_REQUIRE(tamsel_close(handle) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Choices choices(data, size);
    const size_t known = 9;
    const size_t chosen = choices.Below(known + 1);
    const tamsel_dialect rules = chosen < known ? *tamsel_dialect_at(static_cast<int32_t>(chosen)) : MadeRules(choices);
    // Then the text, of the input's bytes or of the pieces the rules care
    // about, and the session's choices.
    std::string text;
    if (choices.OneIn(2)) {
        text = PickText(choices, 64);
    } else {
        for (size_t length = choices.Below(256); length > 0 && choices.Left(); --length)
            text += static_cast<char>(choices.Byte());
    }
    RunSession(rules, text, choices);
    return 0;
}
