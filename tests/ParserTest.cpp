#include <gtest/gtest.h>

#include <string>

#include "tests/DocumentDump.h"
#include "tests/WritableText.h"

namespace {

struct ParseCase {
    std::string text;      // may hold NUL bytes
    std::string expected;  // DumpDocument of the result, after "rejected:" when refused
};

std::string Parse(std::string text, CTamsel& document) {
    const bool accepted = document.ParseText(WritableText(text).data()).Accepted();
    const std::string dump = DumpDocument(document);
    return accepted ? dump : "rejected:" + dump;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, GivesRecords) {
    CTamsel document;
    EXPECT_EQ(Parse(GetParam().text, document), GetParam().expected) << "text: " << GetParam().text;
}

const std::string kTwoKeys = "S(,~) K(a,1,~) K(b,2,~)";
const std::string kTwoKeysBlankBetween = "S(,~) K(a,1,~) R() K(b,2,~)";

INSTANTIATE_TEST_SUITE_P(
    LineEnds, ParserCases,
    ::testing::Values(ParseCase{"", ""}, ParseCase{"a=1", "S(,~) K(a,1,~)"}, ParseCase{"a=1\r\nb=2\r\n", kTwoKeys},
                      ParseCase{"a=1\nb=2", kTwoKeys}, ParseCase{"a=1\rb=2\r", kTwoKeys},
                      ParseCase{"a=1\n\rb=2", kTwoKeys}, ParseCase{"a=1\r\rb=2", kTwoKeysBlankBetween},
                      ParseCase{"a=1\n\nb=2", kTwoKeysBlankBetween}, ParseCase{"a=1\r\n\r\nb=2", kTwoKeysBlankBetween},
                      ParseCase{"a=1\r\n\n\rb=2", kTwoKeysBlankBetween}, ParseCase{"\r\n", "S(,~) R()"},
                      ParseCase{"\n\n", "S(,~) R() R()"}, ParseCase{"\n\r", "S(,~) R()"},
                      ParseCase{std::string("a=1\0b=2", 7), "S(,~) K(a,1,~)"}, ParseCase{"   ", "S(,~) R(   )"},
                      ParseCase{"a=1\r\n   ", "S(,~) K(a,1,~) R(   )"}));

INSTANTIATE_TEST_SUITE_P(
    Headers, ParserCases,
    ::testing::Values(ParseCase{"\r\n[s]", "S(,~) R() S(s,~)"}, ParseCase{"[s]", "S(s,~)"},
                      ParseCase{"  [s]  ", "S(s,  )"}, ParseCase{"[ s ]", "S( s ,~)"},
                      ParseCase{"[s] ; c", "S(s, ; c)"}, ParseCase{"[s]x]y", "S(s,x]y)"},
                      ParseCase{"[[s]]", "S([s,])"}, ParseCase{"[]", "S(,~)"},
                      ParseCase{"a=1\r\n[]\r\nb=2", "S(,~) K(a,1,~) S(,~) K(b,2,~)"},
                      ParseCase{"[s]\r\n[s]", "S(s,~) S(s,~)"},
                      ParseCase{"[" + Repeat('x', 255) + "]", "S(" + Repeat('x', 255) + ",~)"},
                      ParseCase{"[" + Repeat('x', 256) + "]", "rejected:"}, ParseCase{"[s", "rejected:"},
                      ParseCase{"[s\r\n]", "rejected:"},
                      ParseCase{"[s]\r\na=1\r\n[t\r\n", "rejected:S(s,~) K(a,1,~)"}));

INSTANTIATE_TEST_SUITE_P(
    RawLines, ParserCases,
    ::testing::Values(ParseCase{"; c", "S(,~) R(; c)"}, ParseCase{"  ; c", "S(,~) R(  ; c)"},
                      ParseCase{"=x", "S(,~) R(=x)"}, ParseCase{"  =x", "S(,~) R(  =x)"},
                      ParseCase{"  \t  \r\n", "S(,~) R(  \\t  )"},
                      ParseCase{"[s]\r\n; c\r\n\r\nk = v ; n\r\n", "S(s,~) R(; c) R() K(k,v, ; n)"}));

INSTANTIATE_TEST_SUITE_P(
    KeyLines, ParserCases,
    ::testing::Values(
        ParseCase{"  a = 1  ; c", "S(,~) K(a,1,  ; c)"}, ParseCase{"a = 1 \r\n", "S(,~) K(a,1, )"},
        ParseCase{"k=v\t\r\n", "S(,~) K(k,v,\\t)"}, ParseCase{"a = 1 ; c ; d", "S(,~) K(a,1, ; c ; d)"},
        ParseCase{"a b=1", "S(,~) K(a b,1,~)"}, ParseCase{"a\t=1", "S(,~) K(a,1,~)"},
        ParseCase{"k\t \t= v", "S(,~) K(k,v,~)"}, ParseCase{"x]=1", "S(,~) K(x],1,~)"},
        ParseCase{"a\tb=1", "rejected:"}, ParseCase{"hello", "rejected:"}, ParseCase{"key ;x", "rejected:"},
        ParseCase{"a=1\r\nhello\r\nb=2", "rejected:S(,~) K(a,1,~)"}, ParseCase{"a=", "S(,~) K(a,,~)"},
        ParseCase{"a=;", "S(,~) K(a,,;)"}, ParseCase{"a= ;c", "S(,~) K(a,,;c)"},
        ParseCase{"a==b", "S(,~) K(a,b,~)"}, ParseCase{"a = = b", "S(,~) K(a,b,~)"},
        ParseCase{"a=b=c", "S(,~) K(a,b=c,~)"}, ParseCase{"A=1\r\na=2", "S(,~) K(A,1,~) K(a,2,~)"},
        ParseCase{Repeat('x', 255) + "=1", "S(,~) K(" + Repeat('x', 255) + ",1,~)"},
        ParseCase{Repeat('x', 256) + "=1", "rejected:"},
        ParseCase{Repeat('x', 255) + "   =1", "S(,~) K(" + Repeat('x', 255) + ",1,~)"},
        ParseCase{"\va=1", "S(,~) K(\\va,1,~)"}));

INSTANTIATE_TEST_SUITE_P(
    QuotedValues, ParserCases,
    ::testing::Values(ParseCase{"a=b\"c\"", "S(,~) K(a,b\"c\",~)"}, ParseCase{"a=\"b c\" ;d", "S(,~) K(a,b c,\" ;d)"},
                      ParseCase{"a = \"x\"", "S(,~) K(a,x,\")"}, ParseCase{"a=\"\"", "S(,~) K(a,,~)"},
                      ParseCase{"a=\"\"x", "S(,~) K(a,x,~)"}, ParseCase{"a=\"b;c\"", "S(,~) K(a,b,;c\")"},
                      ParseCase{"a \"=1", "S(,~) K(a \",1,~)"}, ParseCase{"a\t\"=1", "S(,~) K(a,1,~)"}));

// The UTF-8 byte order mark at the very start is not part of the text; a
// mark anywhere else is content (bytes 239, 187, 191).
const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    ByteOrderMark, ParserCases,
    ::testing::Values(ParseCase{kBom, ""}, ParseCase{kBom + "[s]", "S(s,~)"},
                      ParseCase{kBom + "[s]\r\nk=v\r\n", "S(s,~) K(k,v,~)"}, ParseCase{kBom + "k=v", "S(,~) K(k,v,~)"},
                      ParseCase{kBom + "  [s] c", "S(s, c)"}, ParseCase{kBom + "; c", "S(,~) R(; c)"},
                      ParseCase{kBom + "=x", "S(,~) R(=x)"}, ParseCase{kBom + "\r\n[s]", "S(,~) R() S(s,~)"},
                      ParseCase{kBom + "\r\n", "S(,~) R()"}, ParseCase{kBom + "hello", "rejected:"},
                      ParseCase{kBom + "[s", "rejected:"},
                      ParseCase{kBom + kBom + "[s]", "rejected:"},
                      ParseCase{kBom + kBom + "=x", "S(,~) K(\\u65279,x,~)"},
                      ParseCase{" " + kBom + "[s]", "rejected:"}, ParseCase{"\xEF\xBB[s]", "rejected:"},
                      ParseCase{"\xEF\xBB\xBE=x", "S(,~) K(\\u65278,x,~)"},
                      ParseCase{"k=" + kBom, "S(,~) K(k,\\u65279,~)"},
                      ParseCase{"k=\xEF\xBB\xBF\xFF", "S(,~) K(k,\\u239\\u187\\u191\\u255,~)"},
                      ParseCase{"[s]\r\n" + kBom + "[t]", "rejected:S(s,~)"},
                      ParseCase{std::string("\xEF\xBB\xBF\0[s]", 5), ""}));

// Decided once from the whole text; names split where the grammar's bytes
// say, before any conversion.
TEST(Parser, ReadsATextAsUtf8OrWindows1252) {
    const struct {
        std::string text;
        TextEncoding encoding;
        int asciiOnly;
        std::string records;
    } cases[] = {
        {"", kNewDocumentEncoding, 1, ""},
        {"k=v", kNewDocumentEncoding, 1, "S(,~) K(k,v,~)"},
        {"\xEF\xBB\xBFk=v", TextEncoding::Utf8, 0, "S(,~) K(k,v,~)"},
        {"[g\xC3\xA9n\xC3\xA9ral]\r\nk=\xE2\x82\xAC", TextEncoding::Utf8, 0, "S(g\\u233n\\u233ral,~) K(k,\\u8364,~)"},
        {"k=\xF0\x9D\x84\x9E", TextEncoding::Utf8, 0,
         sizeof(wchar_t) == 2 ? "S(,~) K(k,\\u55348\\u56606,~)" : "S(,~) K(k,\\u119070,~)"},
        {"[g\xC3\xA9n\xC3\xA9ral]\r\nk=\xE9", TextEncoding::Windows1252, 0,
         "S(g\\u195\\u169n\\u195\\u169ral,~) K(k,\\u233,~)"},
        {"\xEF\xBB\xBFk=\xE9", TextEncoding::Windows1252, 0, "S(,~) K(k,\\u233,~)"},
        // Overlong forms and encoded surrogates are not UTF-8.
        {"k=\xC0\xAF", TextEncoding::Windows1252, 0, "S(,~) K(k,\\u192\\u175,~)"},
        {"k=\xED\xA0\x80", TextEncoding::Windows1252, 0, "S(,~) K(k,\\u237\\u160\\u8364,~)"},
        // A sequence cut by a line break or a ";" is no sequence.
        {"k=\xC3\r\n\xA9=1", TextEncoding::Windows1252, 0, "S(,~) K(k,\\u195,~) K(\\u169,1,~)"},
    };
    for (const auto& c : cases) {
        CTamsel document;
        EXPECT_EQ(Parse(c.text, document), c.records) << c.text;
        EXPECT_EQ(document.m_Encoding, c.encoding) << c.text;
        EXPECT_EQ(document.m_bAsciiOnly, c.asciiOnly) << c.text;
    }
}

// A "#" line is a comment where it would be refused as a key line without
// "=", whatever its length; one with an "=" after its name is a key line, as
// it always was. Indented text without "=" is still refused.
TEST(Parser, ReadsHashLinesWithoutEqualsAsComments) {
    const std::string longComment = "# " + Repeat('x', 300);
    const ParseCase cases[] = {
        {"# comment", "S(,~) R(# comment)"},
        {"  #\tindented; with \"marks\"", "S(,~) R(  #\\tindented; with \"marks\")"},
        {"#", "S(,~) R(#)"},
        {"#;x=1", "S(,~) R(#;x=1)"},
        {"# a\tb = c", "S(,~) R(# a\\tb = c)"},
        {longComment, "S(,~) R(" + longComment + ")"},
        {"[s]\n#port = 8080\n#k=\n", "S(s,~) K(#port,8080,~) K(#k,,~)"},
        {"#\t= x", "S(,~) K(#,x,~)"},
        {"# \"=x", "S(,~) K(# \",x,~)"},
        {"#" + Repeat('k', 300) + "=1", "rejected:"},
        {"[s]\n  continued", "rejected:S(s,~)"},
        {"k=1\n hello", "rejected:S(,~) K(k,1,~)"},
    };
    for (const auto& c : cases) {
        CTamsel document;
        EXPECT_EQ(Parse(c.text, document), c.expected) << c.text;
    }
}

TEST(Parser, KeepsEveryByteAboveAsciiAsContent) {
    std::string text = "k=";
    for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
    CTamsel document;
    ASSERT_EQ(Parse(text, document).rfind("S(,~) K(k,", 0), 0u);
    const tag_IniKey key = document.m_Sections.GetAt(0).pKeys->GetAt(0);
    EXPECT_EQ(wcslen(key.pszValue), 128u);
}

// The line is counted as lines are read: CR LF and LF CR end one line, CR
// CR and LF LF two, and a leading byte order mark is no line of its own.
TEST(Parser, ReportsWhereAndWhyATextWasRefused) {
    const struct {
        std::string text;
        ParseRefusal reason;
        TamselU64 line;
    } cases[] = {
        {"a=1", ParseRefusal::None, 0},
        {"", ParseRefusal::None, 0},
        {"[s", ParseRefusal::HeaderNotClosed, 1},
        {"[" + Repeat('x', 256) + "]", ParseRefusal::SectionNameTooLong, 1},
        {Repeat('x', 256) + "=1", ParseRefusal::KeyNameTooLong, 1},
        {"a=1\nhello", ParseRefusal::KeyLineWithoutEquals, 2},
        {"a=1\r\nb=2\r\n[s", ParseRefusal::HeaderNotClosed, 3},
        {"a=1\n\rb=2\n\r[s", ParseRefusal::HeaderNotClosed, 3},
        {"a=1\r\rx", ParseRefusal::KeyLineWithoutEquals, 3},
        {"a=1\n\nx", ParseRefusal::KeyLineWithoutEquals, 3},
        {"a=1\rb=2\rx", ParseRefusal::KeyLineWithoutEquals, 3},
        {"\xEF\xBB\xBFx", ParseRefusal::KeyLineWithoutEquals, 1},
        {"\xEF\xBB\xBF[]\r\nx", ParseRefusal::KeyLineWithoutEquals, 2},
        {"[]\nx", ParseRefusal::KeyLineWithoutEquals, 2},
        {"; note\n\n[s]\n k = 1\n\t; x\n=\n k", ParseRefusal::KeyLineWithoutEquals, 7},
    };
    for (const auto& c : cases) {
        CTamsel document;
        Parse(c.text, document);
        EXPECT_EQ(document.m_Refusal.reason, c.reason) << c.text;
        EXPECT_EQ(document.m_Refusal.line, c.line) << c.text;
    }
}

TEST(Parser, ReplacesWhatTheDocumentHeldAndKeepsItsPath) {
    CTamsel document;
    document.m_ullFileParam = 7;
    wcscpy(document.m_szFilePath, L"x.ini");
    Parse("[a]\r\nk=v\r\n", document);
    EXPECT_EQ(Parse("", document), "");
    EXPECT_EQ(document.m_Sections.GetCount(), 0);
    EXPECT_EQ(document.m_ullFileParam, 7u);
    EXPECT_STREQ(document.m_szFilePath, L"x.ini");
}

TEST(Parser, TwoDocumentsFromOneTextShareNothing) {
    CTamsel first, second;
    Parse("[s] c\r\nk=v ;t\r\n", first);
    Parse("[s] c\r\nk=v ;t\r\n", second);
    EXPECT_EQ(DumpDocument(first), DumpDocument(second));
    const tag_IniSection a = first.m_Sections.GetAt(0), b = second.m_Sections.GetAt(0);
    EXPECT_NE(a.pKeys, b.pKeys);
    EXPECT_NE(a.pszComment, b.pszComment);
    EXPECT_NE(a.pKeys->GetAt(0).pszValue, b.pKeys->GetAt(0).pszValue);
}

TEST(Parser, HandlesALongLine) {
    const std::string value(1 << 20, 'v');
    CTamsel document;
    Parse("k=" + value + " ;c", document);
    const tag_IniKey key = document.m_Sections.GetAt(0).pKeys->GetAt(0);
    EXPECT_EQ(wcslen(key.pszValue), value.size());
    EXPECT_STREQ(key.pszComment, L" ;c");
}

}  // namespace
