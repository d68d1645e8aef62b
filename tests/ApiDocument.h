// A document opened through the exported functions, as a host holds one, for
// the tests of the shared library.
#ifndef TAMSEL_TESTS_APIDOCUMENT_H
#define TAMSEL_TESTS_APIDOCUMENT_H

#include <Tamsel.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WritableText.h"

// An open document that closes itself.
class Document {
public:
    explicit Document(const std::string& text) : handle_(OpenText(text)) {}
    ~Document() { ConfigCloseIni(handle_); }
    void* handle() const { return handle_; }

    // The text read, or "<none>" when the call gives 0.
    std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* fallback = nullptr,
                     TamselU64 size = 64) const {
        std::vector<wchar_t> buffer(size + 1, L'#');
        if (!ConfigGetStringValue(handle_, section, key, fallback, buffer.data(), size)) {
            EXPECT_EQ(buffer[0], L'#') << "a failed read wrote to the buffer";
            return L"<none>";
        }
        return buffer.data();
    }
    int Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        return ConfigSetStringValue(handle_, section, key, value);
    }

private:
    void* handle_;
};

// Every section and key line as the enumeration gives them:
// "[name] key=value ..." with a space between.
inline std::wstring Listing(void* handle) {
    std::wstring listing;
    wchar_t name[TAMSEL_NAME_CHARS];
    wchar_t value[256];
    for (TamselLong section = 0; section < ConfigGetSectionCount(handle); ++section) {
        EXPECT_EQ(ConfigGetSectionName(handle, section, name, TAMSEL_NAME_CHARS), 1);
        listing += (listing.empty() ? L"[" : L" [") + std::wstring(name) + L"]";
        for (TamselLong key = 0; key < ConfigGetKeyCount(handle, section); ++key) {
            EXPECT_EQ(ConfigGetKeyName(handle, section, key, name, TAMSEL_NAME_CHARS), 1);
            EXPECT_EQ(ConfigGetKeyValue(handle, section, key, value, 256), 1);
            listing += L" " + std::wstring(name) + L"=" + value;
        }
    }
    return listing;
}

#endif
