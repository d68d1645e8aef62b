#include "src/document/StoreRefusal.h"

#include <gtest/gtest.h>

#include <string>

#include "src/document/Document.h"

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
