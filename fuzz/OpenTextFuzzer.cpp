// Any bytes as an INI text. The exported open and the parser agree on
// whether a text is accepted, a refusal has a reason and registers nothing,
// and an accepted text survives a save and a load: the same sections and
// records, the same byte order mark, and a second save writes the same bytes.
// With its layout kept, an accepted text saves to exactly its own bytes.
// The same bytes opened as bytes give the document a file of them gives,
// whose every name and value comes out as well-formed UTF-8 of the size told
// first, and reads back as the wide string it is.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Charset.h"
#include "src/api/Registry.h"
#include "tests/DocumentDump.h"
#include "tests/WritableText.h"

using namespace tamsel;

namespace {

// What UTF-8 carries of a wide text: a surrogate outside a pair, which has
// no UTF-8 form, comes out as "?".
std::wstring CarriedByUtf8(const std::wstring& wide) {
    std::wstring carried;
    for (size_t i = 0; i < wide.size(); ++i) {
        const uint32_t unit = static_cast<uint32_t>(wide[i]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        const bool pairsWithNext = sizeof(wchar_t) == 2 && high && i + 1 < wide.size() &&
                                   static_cast<uint32_t>(wide[i + 1]) >= 0xDC00 &&
                                   static_cast<uint32_t>(wide[i + 1]) <= 0xDFFF;
        if (pairsWithNext) {
            carried += wide[i];
            carried += wide[++i];
        } else {
            carried += (high || low || unit > 0x10FFFF) ? L'?' : wide[i];
        }
    }
    return carried;
}

// A copy by a _utf8 function (given buffer, capacity and length) after a
// size query, checked against the wide text the same position gives.
template <class Copy>
void RequireUtf8Of(const std::wstring& wide, Copy copy) {
    size_t length = SIZE_MAX;
    FUZZ_REQUIRE(copy(nullptr, 0, &length) == 0 && tamsel_last_error(nullptr) == TAMSEL_ERROR_BUFFER_TOO_SMALL);
    std::string utf8(length + 1, '\x7F');
    size_t copied = SIZE_MAX;
    FUZZ_REQUIRE(copy(&utf8[0], utf8.size(), &copied) == 1 && copied == length && utf8[length] == '\0');
    utf8.resize(length);
    bool multiByte = false;
    FUZZ_REQUIRE(IsUtf8(utf8.data(), utf8.size(), &multiByte));
    std::wstring back(utf8.size() + 1, L'\0');
    back.resize(Utf8ToWide(&back[0], utf8.data(), utf8.size()));
    FUZZ_REQUIRE(back == CarriedByUtf8(wide));
}

// The bytes opened as bytes: the document a file of them gives (UTF-16 after
// its mark), each of its names and values as UTF-8.
void RequireSameThroughUtf8(const uint8_t* data, size_t size) {
    // The bytes and a NUL after them, as a file's load gives them.
    std::vector<char> fileBytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    fileBytes.push_back('\0');
    CTamsel asFile;
    const bool accepted = asFile.ParseFileText(fileBytes.data(), size).ok();
    void* bytes = tamsel_open_bytes(data, size);
    FUZZ_REQUIRE((bytes != nullptr) == accepted);
    if (!bytes) return;
    FUZZ_REQUIRE(tamsel_last_error(nullptr) == TAMSEL_ERROR_NONE);
    FUZZ_REQUIRE(DumpDocument(*DocumentFor(bytes)) == DumpDocument(asFile));
    wchar_t name[TAMSEL_NAME_CHARS];
    for (TamselLong s = 0; s < ConfigGetSectionCount(bytes); ++s) {
        FUZZ_REQUIRE(ConfigGetSectionName(bytes, s, name, TAMSEL_NAME_CHARS) == 1);
        RequireUtf8Of(name, [&](char* buffer, size_t capacity, size_t* length) {
            return tamsel_section_name_utf8(bytes, s, buffer, capacity, length);
        });
        for (TamselLong k = 0; k < ConfigGetKeyCount(bytes, s); ++k) {
            FUZZ_REQUIRE(ConfigGetKeyName(bytes, s, k, name, TAMSEL_NAME_CHARS) == 1);
            RequireUtf8Of(name, [&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_key_name_utf8(bytes, s, k, buffer, capacity, length);
            });
            std::vector<wchar_t> value(size + 1);
            FUZZ_REQUIRE(ConfigGetKeyValue(bytes, s, k, value.data(), value.size()) == 1);
            RequireUtf8Of(value.data(), [&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_key_value_utf8(bytes, s, k, buffer, capacity, length);
            });
        }
    }
    FUZZ_REQUIRE(ConfigCloseIni(bytes) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch;
    static const std::wstring firstSave = scratch.File("first.ini");
    static const std::wstring secondSave = scratch.File("second.ini");
    static const std::wstring keptSave = scratch.File("kept.ini");

    std::vector<char> text = WritableText(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<char> parsed = text;
    CTamsel direct;
    const bool accepted = direct.ParseText(parsed.data()).ok();
    FUZZ_REQUIRE(accepted == (direct.Refusal().reason == tamsel::Reason::None));
    FUZZ_REQUIRE(accepted == (direct.Refusal().line == 0));

    const TamselLong openBefore = OpenDocumentCount();
    void* opened = ConfigOpenIni(text.data());
    FUZZ_REQUIRE((opened != nullptr) == accepted);
    FUZZ_REQUIRE(OpenDocumentCount() == openBefore + (accepted ? 1 : 0));
    RequireSameThroughUtf8(data, size);
    if (!opened) return 0;
    const CTamsel& document = *DocumentFor(opened);
    const std::string records = DumpDocument(document);
    FUZZ_REQUIRE(records == DumpDocument(direct));

    FUZZ_REQUIRE(ConfigKeepLayout(opened, 1) == 1);
    FUZZ_REQUIRE(ConfigSaveIni(opened, keptSave.c_str(), 0) == 1);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string textRead = bytes.substr(0, bytes.find('\0'));
    const std::string kept = testfiles::Contents(keptSave);
    // An unchanged save with the layout kept gives back the text read, but
    // for one that a load of the file would take for UTF-16: that one's
    // first line is guarded, so that the file reads back as 8-bit text.
    TextEncoding utf16;
    size_t units;
    if (IsUtf16Text(textRead.data(), textRead.size(), &utf16, &units))
        FUZZ_REQUIRE(!IsUtf16Text(kept.data(), kept.size(), &utf16, &units));
    else
        FUZZ_REQUIRE(kept == textRead);
    FUZZ_REQUIRE(ConfigKeepLayout(opened, 0) == 1);

    FUZZ_REQUIRE(ConfigSaveIni(opened, firstSave.c_str(), 0) == 1);
    // A file that begins with a UTF-16 byte order mark is read as UTF-16,
    // which an 8-bit text beginning with those bytes is not.
    const std::string first = testfiles::Contents(firstSave);
    if (IsUtf16Text(first.data(), first.size(), &utf16, &units)) {
        FUZZ_REQUIRE(ConfigCloseIni(opened) == 1);
        return 0;
    }
    void* reloaded = ConfigOpenIni(firstSave.c_str(), 0);
    FUZZ_REQUIRE(reloaded != nullptr);
    const CTamsel& again = *DocumentFor(reloaded);
    FUZZ_REQUIRE(DumpDocument(again) == records);
    FUZZ_REQUIRE(again.Form().byteOrderMark == document.Form().byteOrderMark);
    FUZZ_REQUIRE(ConfigSaveIni(reloaded, secondSave.c_str(), 0) == 1);
    FUZZ_REQUIRE(testfiles::Contents(secondSave) == testfiles::Contents(firstSave));

    FUZZ_REQUIRE(ConfigCloseIni(opened) == 1);
    FUZZ_REQUIRE(ConfigCloseIni(reloaded) == 1);
    FUZZ_REQUIRE(OpenDocumentCount() == openBefore);
    return 0;
}
