#include "src/document/StoreRefusal.h"

#include <gtest/gtest.h>

#include <string>

#include "src/document/Document.h"
#include "tests/CodePoints.h"
#include "tests/WritableText.h"

// Each rule, the first one broken when several are, and what stays allowed.
// A store refused by a rule changes nothing; one allowed goes in.
TEST(StoreRefusal, NamesTheRuleAStoreBreaks) {
    const std::wstring longName(256, L'x');
    const std::wstring longestName(255, L'x');
    const struct {
        std::wstring section, key, value;
        StoreRefusal expected;
    } cases[] = {
        {L"s", L"k", L"v", StoreRefusal::None},
        {L"", L"", L"", StoreRefusal::None},
        {longestName, longestName, L"v", StoreRefusal::None},
        {L"s", L"k", L"a;b = \"c\" [d]", StoreRefusal::None},
        {L" s[", L"k ] #", L" v ", StoreRefusal::None},
        {longName, L"k", L"v", StoreRefusal::SectionNameTooLong},
        {L"a\rb", L"k", L"v", StoreRefusal::SectionNameHoldsLineBreak},
        {L"a\nb", L"k", L"v", StoreRefusal::SectionNameHoldsLineBreak},
        {L"a]b", L"k", L"v", StoreRefusal::SectionNameHoldsBracket},
        {L"s", longName, L"v", StoreRefusal::KeyNameTooLong},
        {L"s", L"a\nb", L"v", StoreRefusal::KeyNameHoldsLineBreak},
        {L"s", L"a\tb", L"v", StoreRefusal::KeyNameHoldsSeparator},
        {L"s", L"a=b", L"v", StoreRefusal::KeyNameHoldsSeparator},
        {L"s", L"a;b", L"v", StoreRefusal::KeyNameHoldsSeparator},
        {L"s", L"[k", L"v", StoreRefusal::KeyNameStartsWithBracket},
        {L"s", L" k", L"v", StoreRefusal::KeyNameHasOuterBlank},
        {L"s", L"k\t", L"v", StoreRefusal::KeyNameHoldsSeparator},
        {L"s", L"k ", L"v", StoreRefusal::KeyNameHasOuterBlank},
        {L"s", L"k", L"a\r\nb", StoreRefusal::ValueHoldsLineBreak},
        // The section is judged before the key, the key before the value.
        {L"a]", L"=", L"\n", StoreRefusal::SectionNameHoldsBracket},
        {L"s", L"=", L"\n", StoreRefusal::KeyNameHoldsSeparator},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhyNotStorable(c.section.c_str(), c.key.c_str(), c.value.c_str(), TextEncoding::Windows1252), c.expected)
            << "[" << std::string(c.section.begin(), c.section.end()) << "] "
            << std::string(c.key.begin(), c.key.end());
        CTamsel document;
        EXPECT_EQ(document.SetString(c.section.c_str(), c.key.c_str(), c.value.c_str()), c.expected);
        EXPECT_EQ(document.m_Sections.GetCount(), c.expected == StoreRefusal::None ? 1 : 0);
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
        {std::wstring(255, L'a'), 255},
        {L"a" + CodePoint(0xE9, 127), 255},
        {CodePoint(0xE9, 127) + L"a", 255},
        {CodePoint(0x20AC, 85), 255},
        {L"abc" + CodePoint(0x1D11E, 63), 255},
        {CodePoint(0x10FFFF, 63) + L"abc", 255},
        {L"aa" + CodePoint(0xE9, 127), 256},
        {CodePoint(0xE9, 128), 256},
        {CodePoint(0x20AC, 85) + L"a", 256},
        {L"a" + CodePoint(0x20AC, 85), 256},
        {CodePoint(0x1D11E, 64), 256},
        {L"abcd" + CodePoint(0x1D11E, 63), 256},
        {CodePoint(0x20AC, 86), 258},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " code units, " + std::to_string(c.utf8Bytes) + " bytes");
        const bool fits = c.utf8Bytes < 256;
        const wchar_t* name = c.name.c_str();
        EXPECT_EQ(WhyNotStorable(name, L"k", L"v", TextEncoding::Utf8),
                  fits ? StoreRefusal::None : StoreRefusal::SectionNameTooLong);
        EXPECT_EQ(WhyNotStorable(L"s", name, L"v", TextEncoding::Utf8),
                  fits ? StoreRefusal::None : StoreRefusal::KeyNameTooLong);
        EXPECT_EQ(WhyNotStorable(name, name, L"v", TextEncoding::Windows1252), StoreRefusal::None);

        CTamsel document;
        document.m_Encoding = TextEncoding::Utf8;
        EXPECT_EQ(document.SetString(name, L"k", L"v"), fits ? StoreRefusal::None : StoreRefusal::SectionNameTooLong);
        EXPECT_EQ(document.SetString(L"s", name, L"v"), fits ? StoreRefusal::None : StoreRefusal::KeyNameTooLong);
        EXPECT_EQ(document.m_Sections.GetCount(), fits ? 2 : 0);

        std::string bytes(c.name.size() * kMaxBytesPerUnit + 1, '\0');
        bytes.resize(WideToUtf8(&bytes[0], name));
        ASSERT_EQ(bytes.size(), c.utf8Bytes);
        CTamsel parsed;
        EXPECT_EQ(parsed.ParseText(WritableText("[" + bytes + "]\r\n").data()).Accepted(), fits);
        EXPECT_EQ(parsed.ParseText(WritableText(bytes + "=v\r\n").data()).Accepted(), fits);
    }
}

TEST(StoreRefusal, KeyOfOneBlankIsRefused) {
    const struct {
        std::wstring key;
        StoreRefusal expected;
    } cases[] = {
        {L" ", StoreRefusal::KeyNameHasOuterBlank},
        {L"\t", StoreRefusal::KeyNameHoldsSeparator},
        {L"  ", StoreRefusal::KeyNameHasOuterBlank},
        {L"a", StoreRefusal::None},
        {L"", StoreRefusal::None},
    };
    for (const auto& c : cases) {
        for (TextEncoding encoding : {TextEncoding::Windows1252, TextEncoding::Utf8}) {
            EXPECT_EQ(WhyNotStorable(L"s", c.key.c_str(), L"v", encoding), c.expected) << c.key.size();
            CTamsel document;
            document.m_Encoding = encoding;
            EXPECT_EQ(document.SetString(L"s", c.key.c_str(), L"v"), c.expected);
        }
    }
}
