#include <gtest/gtest.h>
#include <tamsel_c.h>

#include <string>
#include <vector>

#include "tests/DocumentDump.h"
#include "tests/TestFiles.h"
#include "tests/WritableText.h"

using namespace tamsel;

namespace {

struct ParseCase {
    std::string text;      // may hold NUL bytes
    std::string expected;  // DumpDocument of the result, after "rejected:" when refused
};

std::string Parse(const std::string& text, CTamsel& document) {
    const bool accepted = document.ParseText(WritableText(text).data()).ok();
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

INSTANTIATE_TEST_SUITE_P(Headers, ParserCases,
                         ::testing::Values(ParseCase{"\r\n[s]", "S(,~) R() S(s,~)"}, ParseCase{"[s]", "S(s,~)"},
                                           ParseCase{"  [s]  ", "S(s,  )"}, ParseCase{"[ s ]", "S( s ,~)"},
                                           ParseCase{"[s] ; c", "S(s, ; c)"}, ParseCase{"[s]x]y", "S(s,x]y)"},
                                           ParseCase{"[[s]]", "S([s,])"}, ParseCase{"[]", "S(,~)"},
                                           ParseCase{"a=1\r\n[]\r\nb=2", "S(,~) K(a,1,~) S(,~) K(b,2,~)"},
                                           ParseCase{"[s]\r\n[s]", "S(s,~) S(s,~)"},
                                           ParseCase{"[" + Repeat('x', 255) + "]", "S(" + Repeat('x', 255) + ",~)"},
                                           ParseCase{"[" + Repeat('x', 256) + "]", "rejected:"},
                                           ParseCase{"[s", "rejected:"}, ParseCase{"[s\r\n]", "rejected:"},
                                           ParseCase{"[s]\r\na=1\r\n[t\r\n", "rejected:S(s,~) K(a,1,~)"}));

INSTANTIATE_TEST_SUITE_P(RawLines, ParserCases,
                         ::testing::Values(ParseCase{"; c", "S(,~) R(; c)"}, ParseCase{"  ; c", "S(,~) R(  ; c)"},
                                           ParseCase{"=x", "S(,~) R(=x)"}, ParseCase{"  =x", "S(,~) R(  =x)"},
                                           ParseCase{"  \t  \r\n", "S(,~) R(  \\t  )"},
                                           ParseCase{"[s]\r\n; c\r\n\r\nk = v ; n\r\n",
                                                     "S(s,~) R(; c) R() K(k,v, ; n)"}));

INSTANTIATE_TEST_SUITE_P(
    KeyLines, ParserCases,
    ::testing::Values(ParseCase{"  a = 1  ; c", "S(,~) K(a,1,  ; c)"}, ParseCase{"a = 1 \r\n", "S(,~) K(a,1, )"},
                      ParseCase{"k=v\t\r\n", "S(,~) K(k,v,\\t)"}, ParseCase{"a = 1 ; c ; d", "S(,~) K(a,1, ; c ; d)"},
                      ParseCase{"a b=1", "S(,~) K(a b,1,~)"}, ParseCase{"a\t=1", "S(,~) K(a,1,~)"},
                      ParseCase{"k\t \t= v", "S(,~) K(k,v,~)"}, ParseCase{"x]=1", "S(,~) K(x],1,~)"},
                      ParseCase{"a=", "S(,~) K(a,,~)"}, ParseCase{"a=;", "S(,~) K(a,,;)"},
                      ParseCase{"a= ;c", "S(,~) K(a,,;c)"}, ParseCase{"a==b", "S(,~) K(a,b,~)"},
                      ParseCase{"a = = b", "S(,~) K(a,b,~)"}, ParseCase{"a=b=c", "S(,~) K(a,b=c,~)"},
                      ParseCase{"A=1\r\na=2", "S(,~) K(A,1,~) K(a,2,~)"},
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
    ::testing::Values(
        ParseCase{kBom, ""}, ParseCase{kBom + "[s]", "S(s,~)"}, ParseCase{kBom + "[s]\r\nk=v\r\n", "S(s,~) K(k,v,~)"},
        ParseCase{kBom + "k=v", "S(,~) K(k,v,~)"}, ParseCase{kBom + "  [s] c", "S(s, c)"},
        ParseCase{kBom + "; c", "S(,~) R(; c)"}, ParseCase{kBom + "=x", "S(,~) R(=x)"},
        ParseCase{kBom + "\r\n[s]", "S(,~) R() S(s,~)"}, ParseCase{kBom + "\r\n", "S(,~) R()"},
        ParseCase{kBom + "hello", "S(,~) R(hello)"}, ParseCase{kBom + "[s", "rejected:"},
        ParseCase{kBom + kBom + "[s]", "S(,~) R(\\u65279[s])"}, ParseCase{kBom + kBom + "=x", "S(,~) K(\\u65279,x,~)"},
        ParseCase{" " + kBom + "[s]", "S(,~) R( \\u65279[s])"}, ParseCase{"\xEF\xBB[s]", "S(,~) R(\\u239\\u187[s])"},
        ParseCase{"\xEF\xBB\xBE=x", "S(,~) K(\\u65278,x,~)"}, ParseCase{"k=" + kBom, "S(,~) K(k,\\u65279,~)"},
        ParseCase{"k=\xEF\xBB\xBF\xFF", "S(,~) K(k,\\u239\\u187\\u191\\u255,~)"},
        ParseCase{"[s]\r\n" + kBom + "[t]", "S(s,~) R(\\u65279[t])"},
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
        {"", tamsel::kNewDocumentEncoding, 1, ""},
        {"k=v", tamsel::kNewDocumentEncoding, 1, "S(,~) K(k,v,~)"},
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
        EXPECT_EQ(document.Form().encoding, c.encoding) << c.text;
        EXPECT_EQ(document.Form().asciiOnly, c.asciiOnly) << c.text;
    }
}

// The bytes of a UTF-16 byte order mark are no mark in a text given to
// ConfigOpenIni(char*), whatever its size, nor in a file of an odd size: the
// text is 8-bit, Windows-1252. A save writes it so that it reads back as
// itself: in the fixed form, and with the layout kept where the file would
// otherwise be of an even size, the first name behind a blank and a first
// raw line behind a "[]".
TEST(Parser, ReadsTheBytesOfAUtf16MarkAs8BitTextWhereTheyAreNoMark) {
    const struct {
        std::string text;
        const wchar_t* key;
        std::string fixed;
        std::string kept;
    } cases[] = {
        // Of an odd size, then of an even one.
        {"\xFE\xFFk=1\r\n", L"\u00FE\u00FFk", " \xFE\xFFk = 1\r\n", "\xFE\xFFk=1\r\n"},
        {"\xFE\xFFk=1\n", L"\u00FE\u00FFk", " \xFE\xFFk = 1\n", " \xFE\xFFk=1\n"},
        {"\xFF\xFEk=1\n", L"\u00FF\u00FEk", " \xFF\xFEk = 1\n", " \xFF\xFEk=1\n"},
        {"\xFE\xFF;c\nk=1\n", L"k", "[]\n\xFE\xFF;c\nk = 1\n", "\xFE\xFF;c\nk=1\n"},
        {"\xFE\xFF;cc\nk=1\n", L"k", "[]\n\xFE\xFF;cc\nk = 1\n", "[]\n\xFE\xFF;cc\nk=1\n"},
    };
    testfiles::ScratchFolder scratch("tamsel-mark-bytes");
    const std::wstring read = (scratch.path() / "read.ini").wstring(), saved = (scratch.path() / "saved.ini").wstring();
    const auto expectText = [](void* handle, const wchar_t* key) {
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(tamsel_charset(handle), TAMSEL_CHARSET_WINDOWS_1252);
        wchar_t value[8] = L"";
        EXPECT_EQ(ConfigGetStringValue(handle, L"", key, nullptr, value, 8), 1);
        EXPECT_STREQ(value, L"1");
    };
    for (const auto& c : cases) {
        for (const bool fromFile : {false, true}) {
            // A file of an even size is UTF-16.
            if (fromFile && c.text.size() % 2 == 0) continue;
            SCOPED_TRACE(c.text + (fromFile ? " from a file" : " from memory"));
            testfiles::Store(read, c.text);
            void* handle = fromFile ? ConfigOpenIni(read.c_str(), 0) : OpenText(c.text);
            expectText(handle, c.key);
            for (const int keep : {0, 1}) {
                ConfigKeepLayout(handle, keep);
                ASSERT_EQ(ConfigSaveIni(handle, saved.c_str(), 0), 1);
                EXPECT_EQ(testfiles::Contents(saved), keep ? c.kept : c.fixed) << "kept: " << keep;
                void* reread = ConfigOpenIni(saved.c_str(), 0);
                expectText(reread, c.key);
                ConfigCloseIni(reread);
            }
            ConfigCloseIni(handle);
        }
    }
}

// A line that is no key line for want of an "=" after its name is kept as
// text, whatever its length: a "#" comment, a bare name, a continuation
// line, "key: value", a directive, "name;comment". One with an "=" after its
// name is a key line, as it always was; its name's length still counts.
TEST(Parser, KeepsLinesWithoutEqualsAsText) {
    const std::string longLine = "# " + Repeat('x', 300);
    const std::string longName = Repeat('x', 300);
    const struct {
        std::string text;
        std::string expected;
        std::vector<TamselU64> withoutEquals;
    } cases[] = {
        {"# comment", "S(,~) R(# comment)", {}},
        {"  #\tindented; with \"marks\"", "S(,~) R(  #\\tindented; with \"marks\")", {}},
        {"#", "S(,~) R(#)", {}},
        {"#;x=1", "S(,~) R(#;x=1)", {}},
        {"# a\tb = c", "S(,~) R(# a\\tb = c)", {}},
        {longLine, "S(,~) R(" + longLine + ")", {}},
        {"[s]\n#port = 8080\n#k=\n", "S(s,~) K(#port,8080,~) K(#k,,~)", {}},
        {"#\t= x", "S(,~) K(#,x,~)", {}},
        {"# \"=x", "S(,~) K(# \",x,~)", {}},
        {"#" + Repeat('k', 300) + "=1", "rejected:", {}},
        {"[mysqld]\nskip-name-resolve\nport=3306", "S(mysqld,~) R(skip-name-resolve) K(port,3306,~)", {2}},
        {"[options]\ninstall_requires =\n    requests\n\tsix >= 1\n",
         "S(options,~) K(install_requires,,~) R(    requests) K(six >,1,~)",
         {3}},
        {"[s]\n  continued", "S(s,~) R(  continued)", {2}},
        {"key: value\nname: a=b", "S(,~) R(key: value) K(name: a,b,~)", {1}},
        {"!include /etc/my.cnf.d\n!includedir x", "S(,~) R(!include /etc/my.cnf.d) R(!includedir x)", {1, 2}},
        {"name;comment\nkey ;x", "S(,~) R(name;comment) R(key ;x)", {1, 2}},
        {"a\tb=1", "S(,~) R(a\\tb=1)", {1}},
        {"k=1\r\n hello\r\n\r\nb=2", "S(,~) K(k,1,~) R( hello) R() K(b,2,~)", {2}},
        {longName + "\n" + longName + " ;x", "S(,~) R(" + longName + ") R(" + longName + " ;x)", {1, 2}},
        {longName + "=1", "rejected:", {}},
        {"a=1\nhello\n[s", "rejected:S(,~) K(a,1,~) R(hello)", {2}},
    };
    for (const auto& c : cases) {
        CTamsel document;
        EXPECT_EQ(Parse(c.text, document), c.expected) << c.text;
        EXPECT_EQ(document.LinesWithoutEquals(), c.withoutEquals) << c.text;
    }
}

TEST(Parser, KeepsEveryByteAboveAsciiAsContent) {
    std::string text = "k=";
    for (int byte = 0x80; byte <= 0xFF; ++byte) text += static_cast<char>(byte);
    CTamsel document;
    ASSERT_EQ(Parse(text, document).rfind("S(,~) K(k,", 0), 0u);
    EXPECT_EQ(Wide(document, document.Lines().Value(0, 0)).size(), 128u);
}

// The line is counted as lines are read: CR LF and LF CR end one line, CR
// CR and LF LF two, and a leading byte order mark is no line of its own.
TEST(Parser, ReportsWhereAndWhyATextWasRefused) {
    const struct {
        std::string text;
        tamsel::Reason reason;
        TamselU64 line;
    } cases[] = {
        {"a=1", tamsel::Reason::None, 0},
        {"", tamsel::Reason::None, 0},
        {"[s", tamsel::Reason::HeaderNotClosed, 1},
        {"[" + Repeat('x', 256) + "]", tamsel::Reason::SectionNameTooLong, 1},
        {Repeat('x', 256) + "=1", tamsel::Reason::KeyNameTooLong, 1},
        {"a=1\r\nb=2\r\n[s", tamsel::Reason::HeaderNotClosed, 3},
        {"a=1\n\rb=2\n\r[s", tamsel::Reason::HeaderNotClosed, 3},
        {"a=1\r\r[s", tamsel::Reason::HeaderNotClosed, 3},
        {"a=1\n\n[s", tamsel::Reason::HeaderNotClosed, 3},
        {"a=1\rb=2\r[s", tamsel::Reason::HeaderNotClosed, 3},
        {"\xEF\xBB\xBF[s", tamsel::Reason::HeaderNotClosed, 1},
        {"\xEF\xBB\xBF[]\r\n[s", tamsel::Reason::HeaderNotClosed, 2},
        {"; note\n\n[s]\n k = 1\n\t; x\n=\n [s", tamsel::Reason::HeaderNotClosed, 7},
        {"x\n" + Repeat('x', 256) + "=1", tamsel::Reason::KeyNameTooLong, 2},
    };
    for (const auto& c : cases) {
        CTamsel document;
        Parse(c.text, document);
        EXPECT_EQ(document.Refusal().reason, c.reason) << c.text;
        EXPECT_EQ(document.Refusal().line, c.line) << c.text;
    }
}

TEST(Parser, ReplacesWhatTheDocumentHeldAndKeepsItsPath) {
    CTamsel document;
    const testfiles::ScratchFolder folder("tamsel-parser-path");
    const testfiles::stdfs::path kept = folder.path() / "x.ini";
    testfiles::Store(kept, "[a]\r\nk=v\r\n");
    ASSERT_TRUE(document.LoadFile(kept.wstring().c_str(), 7).ok());
    EXPECT_EQ(Parse("", document), "");
    EXPECT_EQ(document.SectionCount(), 0);
    EXPECT_EQ(document.FileParam(), 7u);
    EXPECT_EQ(document.FilePath(), kept.wstring());
}

TEST(Parser, TwoDocumentsFromOneTextShareNothing) {
    CTamsel first, second;
    Parse("[s] c\r\nk=v ;t\r\n", first);
    Parse("[s] c\r\nk=v ;t\r\n", second);
    EXPECT_EQ(DumpDocument(first), DumpDocument(second));
    EXPECT_NE(first.Lines().HeaderOf(0).trailing.bytes, second.Lines().HeaderOf(0).trailing.bytes);
    EXPECT_NE(first.Lines().Value(0, 0).bytes, second.Lines().Value(0, 0).bytes);
    // A store into one leaves the other as it was.
    ASSERT_EQ(first.SetString(L"s", L"k", L"changed"), tamsel::Reason::None);
    EXPECT_EQ(DumpDocument(second), "S(s, c) K(k,v, ;t)");
}

TEST(Parser, HandlesALongLine) {
    const std::string value(1 << 20, 'v');
    CTamsel document;
    Parse("k=" + value + " ;c", document);
    const tamsel::LineView key = document.Lines().LineAt(0, 0);
    EXPECT_EQ(Wide(document, key.value).size(), value.size());
    EXPECT_EQ(Wide(document, key.trailing), L" ;c");
}

}  // namespace
