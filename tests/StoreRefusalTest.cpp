#include <gtest/gtest.h>

#include <string>

#include "src/api/LastErrorRecord.h"
#include "src/document/Document.h"
#include "src/document/StoreRefusal.h"
#include "tests/CodePoints.h"
#include "tests/StoreCases.h"
#include "tests/WritableText.h"

using namespace tamsel;

// Each rule, the first one broken when several are, and what stays allowed.
// A store refused by a rule changes nothing; one allowed goes in.
TEST(StoreRefusal, NamesTheRuleAStoreBreaks) {
    for (const StoreCase& c : StoreCases()) {
        if (!c.HasNull()) {
            EXPECT_EQ(ErrorCodeOf(
                          tamsel::Outcome{WhyNotStorable(c.Section(), c.Key(), c.Value(), TextEncoding::Windows1252)}),
                      c.code)
                << c.Shown();
        }
        CTamsel document;
        EXPECT_EQ(ErrorCodeOf(document.SetString(c.Section(), c.Key(), c.Value())), c.code) << c.Shown();
        EXPECT_EQ(document.SectionCount(), c.code == TAMSEL_ERROR_NONE ? 1 : 0) << c.Shown();
    }
}

// In a UTF-8 document a name is measured in the bytes it takes in the file:
// 255 are allowed and 256 refused, whatever the characters' lengths, as the
// parser reads them. A Windows-1252 document takes the same names, which are
// fewer than 256 characters there.
TEST(StoreRefusal, NamesAtTheirLongestInUtf8) {
    const struct {
        std::wstring name;
        size_t utf8Bytes;
    } cases[] = {
        {std::wstring(255, L'a'), 255},         {L"a" + CodePoint(0xE9, 127), 255},
        {CodePoint(0xE9, 127) + L"a", 255},     {CodePoint(0x20AC, 85), 255},
        {L"abc" + CodePoint(0x1D11E, 63), 255}, {CodePoint(0x10FFFF, 63) + L"abc", 255},
        {L"aa" + CodePoint(0xE9, 127), 256},    {CodePoint(0xE9, 128), 256},
        {CodePoint(0x20AC, 85) + L"a", 256},    {L"a" + CodePoint(0x20AC, 85), 256},
        {CodePoint(0x1D11E, 64), 256},          {L"abcd" + CodePoint(0x1D11E, 63), 256},
        {CodePoint(0x20AC, 86), 258},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " code units, " + std::to_string(c.utf8Bytes) + " bytes");
        const bool fits = c.utf8Bytes < 256;
        const wchar_t* name = c.name.c_str();
        EXPECT_EQ(WhyNotStorable(name, L"k", L"v", TextEncoding::Utf8),
                  fits ? tamsel::Reason::None : tamsel::Reason::SectionNameTooLong);
        EXPECT_EQ(WhyNotStorable(L"s", name, L"v", TextEncoding::Utf8),
                  fits ? tamsel::Reason::None : tamsel::Reason::KeyNameTooLong);
        EXPECT_EQ(WhyNotStorable(name, name, L"v", TextEncoding::Windows1252), tamsel::Reason::None);

        CTamsel document;
        ASSERT_TRUE(document.ChooseEncoding(TextEncoding::Utf8));
        EXPECT_EQ(document.SetString(name, L"k", L"v"),
                  fits ? tamsel::Reason::None : tamsel::Reason::SectionNameTooLong);
        EXPECT_EQ(document.SetString(L"s", name, L"v"), fits ? tamsel::Reason::None : tamsel::Reason::KeyNameTooLong);
        EXPECT_EQ(document.SectionCount(), fits ? 2 : 0);

        std::string bytes(c.name.size() * kMaxBytesPerUnit + 1, '\0');
        bytes.resize(WideToUtf8(&bytes[0], name));
        ASSERT_EQ(bytes.size(), c.utf8Bytes);
        CTamsel parsed;
        EXPECT_EQ(parsed.ParseText(WritableText("[" + bytes + "]\r\n").data()).ok(), fits);
        EXPECT_EQ(parsed.ParseText(WritableText(bytes + "=v\r\n").data()).ok(), fits);
    }
}
