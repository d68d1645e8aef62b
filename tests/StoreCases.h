// The store rules as one list of cases, which the tests of the rules, of the
// exported store and of the last error each run: a section, key and value
// (null stands for a null argument) and the code of the rule a store of them
// breaks first, TAMSEL_ERROR_NONE for one that goes in.
#ifndef TAMSEL_TESTS_STORECASES_H
#define TAMSEL_TESTS_STORECASES_H

#include <optional>
#include <string>
#include <vector>

#include "Tamsel.h"

struct StoreCase {
    std::optional<std::wstring> section, key, value;
    TamselLong code;

    const wchar_t* Section() const { return section ? section->c_str() : nullptr; }
    const wchar_t* Key() const { return key ? key->c_str() : nullptr; }
    const wchar_t* Value() const { return value ? value->c_str() : nullptr; }
    bool HasNull() const { return !section || !key || !value; }
    // For a failure's message.
    std::string Shown() const {
        const auto shown = [](const std::optional<std::wstring>& text) {
            return text ? "\"" + std::string(text->begin(), text->end()) + "\"" : std::string("null");
        };
        return "[" + shown(section) + "] " + shown(key) + " = " + shown(value);
    }
};

inline std::vector<StoreCase> StoreCases() {
    const std::wstring tooLong(256, L'x');
    const std::wstring longest(255, L'x');
    const std::nullopt_t null = std::nullopt;
    return {
        {L"s", L"k", L"v", TAMSEL_ERROR_NONE},
        {L"", L"", L"", TAMSEL_ERROR_NONE},
        {longest, longest, L"v", TAMSEL_ERROR_NONE},
        // What a header or a key line can still hold.
        {L"s", L"k", L"a;b = \"c\" [d]", TAMSEL_ERROR_NONE},
        {L" s[", L"k ] #", L" v ", TAMSEL_ERROR_NONE},
        {L"[s", L"k]", L"=\"v\";x", TAMSEL_ERROR_NONE},
        {null, L"k", L"v", TAMSEL_ERROR_NULL_ARGUMENT},
        {L"s", null, L"v", TAMSEL_ERROR_NULL_ARGUMENT},
        {L"s", L"k", null, TAMSEL_ERROR_NULL_ARGUMENT},
        {tooLong, L"k", L"v", TAMSEL_ERROR_SECTION_NAME_TOO_LONG},
        {L"a\rb", L"k", L"v", TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK},
        {L"a\nb", L"k", L"v", TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK},
        {L"s\r", L"k", L"v", TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK},
        {L"a]b", L"k", L"v", TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET},
        {L"s", tooLong, L"v", TAMSEL_ERROR_KEY_NAME_TOO_LONG},
        {L"s", L"a\nb", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK},
        {L"s", L"a\rb", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK},
        {L"s", L"k\n", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK},
        {L"s", L"a\tb", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        {L"s", L"a=b", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        {L"s", L"a;b", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        // A TAB is a separator before it is a blank.
        {L"s", L"\tk", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        {L"s", L"k\t", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        {L"s", L"\t", L"v", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
        {L"s", L"[k", L"v", TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET},
        {L"s", L" k", L"v", TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK},
        {L"s", L" ", L"v", TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK},
        {L"s", L"k ", L"v", TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK},
        {L"s", L"k", L"a\nb", TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
        {L"s", L"k", L"a\r\nb", TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
        {L"s", L"k", L"line\r\n[injected]", TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
        {L"s", L"", L"a\rb", TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
        // The section is judged before the key, the key before the value.
        {L"a]", L"=", L"\n", TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET},
        {L"a]b", L"[k", L"a\nb", TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET},
        {L"s", L"=", L"\n", TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR},
    };
}

#endif
