// Any bytes as an INI text. The exported open and the parser agree on
// whether a text is accepted, a refusal has a reason and registers nothing,
// and an accepted text survives a save and a load: the same sections and
// records, the same byte order mark, and a second save writes the same bytes.
// With its layout kept, an accepted text saves to exactly its own bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Charset.h"
#include "src/api/Registry.h"
#include "tests/DocumentDump.h"
#include "tests/WritableText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch;
    static const std::wstring firstSave = scratch.File("first.ini");
    static const std::wstring secondSave = scratch.File("second.ini");
    static const std::wstring keptSave = scratch.File("kept.ini");

    std::vector<char> text = WritableText(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<char> parsed = text;
    CTamsel direct;
    const bool accepted = direct.ParseText(parsed.data()).Accepted();
    FUZZ_REQUIRE(accepted == (direct.m_Refusal.reason == ParseRefusal::None));
    FUZZ_REQUIRE(accepted == (direct.m_Refusal.line == 0));

    const TamselLong openBefore = OpenDocumentCount();
    void* opened = ConfigOpenIni(text.data());
    FUZZ_REQUIRE((opened != nullptr) == accepted);
    FUZZ_REQUIRE(OpenDocumentCount() == openBefore + (accepted ? 1 : 0));
    if (!opened) return 0;
    const CTamsel& document = *DocumentFor(opened);
    const std::string records = DumpDocument(document);
    FUZZ_REQUIRE(records == DumpDocument(direct));

    FUZZ_REQUIRE(ConfigKeepLayout(opened, 1) == 1);
    FUZZ_REQUIRE(ConfigSaveIni(opened, keptSave.c_str(), 0) == 1);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_REQUIRE(testfiles::Contents(keptSave) == bytes.substr(0, bytes.find('\0')));
    FUZZ_REQUIRE(ConfigKeepLayout(opened, 0) == 1);

    FUZZ_REQUIRE(ConfigSaveIni(opened, firstSave.c_str(), 0) == 1);
    // A file that begins with a UTF-16 byte order mark is read as UTF-16,
    // which an 8-bit text beginning with those bytes is not.
    const std::string first = testfiles::Contents(firstSave);
    TextEncoding utf16;
    size_t units;
    if (IsUtf16Text(first.data(), first.size(), &utf16, &units)) {
        FUZZ_REQUIRE(ConfigCloseIni(opened) == 1);
        return 0;
    }
    void* reloaded = ConfigOpenIni(firstSave.c_str(), 0);
    FUZZ_REQUIRE(reloaded != nullptr);
    const CTamsel& again = *DocumentFor(reloaded);
    FUZZ_REQUIRE(DumpDocument(again) == records);
    FUZZ_REQUIRE(again.m_bByteOrderMark == document.m_bByteOrderMark);
    FUZZ_REQUIRE(ConfigSaveIni(reloaded, secondSave.c_str(), 0) == 1);
    FUZZ_REQUIRE(testfiles::Contents(secondSave) == testfiles::Contents(firstSave));

    FUZZ_REQUIRE(ConfigCloseIni(opened) == 1);
    FUZZ_REQUIRE(ConfigCloseIni(reloaded) == 1);
    FUZZ_REQUIRE(OpenDocumentCount() == openBefore);
    return 0;
}
