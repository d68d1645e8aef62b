// A document that keeps its layout: a store, a deletion or a new key changes
// its own lines and nothing else; what a value would not read back as within
// its line is refused. Unchanged saves give back the text read
// (WriterTest.cpp checks that over every text of its round trips).
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "src/document/Document.h"
#include "tests/CodePoints.h"
#include "tests/DocumentDump.h"
#include "tests/TestFiles.h"
#include "tests/WritableText.h"
#include "tests/WrittenText.h"

using namespace tamsel;

namespace {

struct Kept {
    explicit Kept(const std::string& text) {
        EXPECT_TRUE(document.ParseText(WritableText(text).data()).ok()) << text;
        document.KeepLayout(true);
    }
    CTamsel document;
};

// What the system ends a new line with.
#if defined(_WIN32)
const std::string kSystemBreak = "\r\n";
#else
const std::string kSystemBreak = "\n";
#endif

struct Change {
    const wchar_t* section;
    const wchar_t* key;    // null: delete the section
    const wchar_t* value;  // null: delete the key
};

void Apply(CTamsel& document, const Change& change) {
    if (!change.key)
        EXPECT_EQ(document.DeleteSection(change.section), 1);
    else if (!change.value)
        EXPECT_EQ(document.DeleteKey(change.section, change.key), 1);
    else
        EXPECT_EQ(document.SetString(change.section, change.key, change.value), tamsel::Reason::None);
}

TEST(Layout, ChangesTouchTheirOwnLinesAlone) {
    const std::wstring key255(255, L'k'), key250(250, L'k'), section254(254, L's');
    const std::string logind =
        "#  This file is part of systemd.\n[Login]\n#NAutoVTs=6\n#KillUserProcesses=no\nKillUserProcesses=yes\n"
        "\tReserveVT = 6 ; comment\n\n#HandlePowerKey=poweroff\n";
    const struct {
        std::string text;
        std::vector<Change> changes;
        std::string written;
    } cases[] = {
        // A value keeps its line's blanks, separators, trailing text and break.
        {logind,
         {{L"login", L"killuserprocesses", L"no"}},
         "#  This file is part of systemd.\n[Login]\n#NAutoVTs=6\n#KillUserProcesses=no\nKillUserProcesses=no\n"
         "\tReserveVT = 6 ; comment\n\n#HandlePowerKey=poweroff\n"},
        {logind,
         {{L"Login", L"ReserveVT", L"a longer value"}},
         "#  This file is part of systemd.\n[Login]\n#NAutoVTs=6\n#KillUserProcesses=no\nKillUserProcesses=yes\n"
         "\tReserveVT = a longer value ; comment\n\n#HandlePowerKey=poweroff\n"},
        {"  k  =\t\"quoted\"  ; c\r\n", {{L"", L"k", L"new"}}, "  k  =\t\"new\"  ; c\r\n"},
        {"k=v\r\nj = w\n\rl=x", {{L"", L"j", L"1"}, {L"", L"l", L"2"}}, "k=v\r\nj = 1\n\rl=2"},
        // A new key follows the last key line, in its layout but unquoted,
        // before the blank and comment lines that end the section.
        {logind,
         {{L"Login", L"HandlePowerKey", L"ignore"}},
         "#  This file is part of systemd.\n[Login]\n#NAutoVTs=6\n#KillUserProcesses=no\nKillUserProcesses=yes\n"
         "\tReserveVT = 6 ; comment\n\n#HandlePowerKey=poweroff\nHandlePowerKey=ignore\n"},
        {"[s]\n  a = 1\n\t; b\n\n; next\n[t]\n", {{L"s", L"c", L"3"}}, "[s]\n  a = 1\n  c = 3\n\t; b\n\n; next\n[t]\n"},
        {"[s]\r\n  k : \"=\" \"v\" ; c\r\n[t]\r\n",
         {{L"s", L"n", L"w"}},
         "[s]\r\n  k : \"=\" \"v\" ; c\r\n  n= w\r\n[t]\r\n"},
        {"[s]\r\n  k = \"v\"\r\n\r\n[t]\r\n", {{L"s", L"n", L"w"}}, "[s]\r\n  k = \"v\"\r\n  n = w\r\n\r\n[t]\r\n"},
        // Without a key line: right after the header, as "name = value".
        {"[s]\n; about s\n\n[t]\n", {{L"s", L"k", L"v"}}, "[s]\nk = v\n; about s\n\n[t]\n"},
        // A last line without a break gets the text's once a line follows.
        {"[s]\nk=v", {{L"s", L"n", L"w"}}, "[s]\nk=v\nn=w\n"},
        {"[s]\r\nk=v", {{L"t", L"n", L"w"}}, "[s]\r\nk=v\r\n[t]\r\nn = w\r\n"},
        // A key of the section "": above the first header, after the
        // comment that opens the text.
        {"[s]\nk=v\n", {{L"", L"top", L"1"}}, "top = 1\n[s]\nk=v\n"},
        {"; opening\n; comment\n\n; about s\n[s]\n",
         {{L"", L"top", L"1"}},
         "; opening\n; comment\ntop = 1\n\n; about s\n[s]\n"},
        {"\xEF\xBB\xBF[s]\r\n",
         {{L"", L"a", L"1"}, {L"", L"b", L"2"}},
         "\xEF\xBB\xBF"
         "a = 1\r\nb = 2\r\n[s]\r\n"},
        // A deletion removes its own lines.
        {logind,
         {{L"login", L"KillUserProcesses", nullptr}},
         "#  This file is part of systemd.\n[Login]\n#NAutoVTs=6\n#KillUserProcesses=no\n"
         "\tReserveVT = 6 ; comment\n\n#HandlePowerKey=poweroff\n"},
        {"a=1\n[s] ; c\n  k=1\n\n[t]\nx=2", {{L"s", nullptr, nullptr}}, "a=1\n[t]\nx=2"},
        {"a=1\n[s]\nk=1", {{L"s", L"k", nullptr}, {L"", L"a", nullptr}}, "[s]\n"},
        {"[s]\nk=1\n[t]\nj=2", {{L"t", nullptr, nullptr}, {L"s", L"n", L"3"}}, "[s]\nk=1\nn=3\n"},
        // Names too long for their layout to stand beside them in the field.
        {"  " + std::string(255, 'k') + "  =  v  ; c\n[" + std::string(255, 's') + "]  \t\r\n",
         {{L"", key255.c_str(), L"a longer value"}},
         "  " + std::string(255, 'k') + "  =  a longer value  ; c\n[" + std::string(255, 's') + "]  \t\r\n"},
        {"[" + std::string(254, 's') + "]\n" + std::string(250, 'k') + " \t = \tv\n",
         {{section254.c_str(), key250.c_str(), L"w"},
          {section254.c_str(), key250.c_str(), L"a longer value"},
          {section254.c_str(), L"n", L"x"}},
         "[" + std::string(254, 's') + "]\n" + std::string(250, 'k') + " \t = \ta longer value\nn \t = \tx\n"},
        {std::string(254, 'k') + "=v\n", {{L"", L"new", L"x"}}, std::string(254, 'k') + "=v\nnew=x\n"},
        // Lines that meet once a line between them goes keep their breaks
        // apart: an empty line that would join the lone CR or LF before it
        // ends as that line does.
        {"[s]\rk=1\rx=2\n\n[t]\n", {{L"s", L"x", nullptr}}, "[s]\rk=1\r\r[t]\n"},
        {"[s]\nk=1\nx=2\r\r[t]\r", {{L"s", L"x", nullptr}}, "[s]\nk=1\n\n[t]\r"},
        {"[s]\nk=1\r", {{L"s", L"", L"v"}}, "[s]\nk=1\r\r"},
        {"[s]\rk=1\rx=2\n\r\n", {{L"s", L"x", nullptr}}, "[s]\rk=1\r\r"},
    };
    for (const auto& c : cases) {
        Kept kept(c.text);
        for (const Change& change : c.changes) Apply(kept.document, change);
        EXPECT_EQ(Written(kept.document), c.written) << c.text;
    }
}

// Every key that a read of the saved text finds, the changed document finds
// with the same value, and storing that value again changes no byte of the
// save: its index followed every line that moved.
void ExpectFindsWhatAReadFinds(CTamsel& document) {
    const std::string written = Written(document);
    CTamsel reread;
    ASSERT_TRUE(reread.ParseText(WritableText(written).data()).ok()) << written;
    EXPECT_EQ(DumpKeys(document), DumpKeys(reread));
    const TamselU64 kValueChars = 64;
    wchar_t section[TAMSEL_NAME_CHARS], key[TAMSEL_NAME_CHARS], expected[kValueChars], found[kValueChars];
    for (TamselLong i = 0; i < reread.SectionCount(); ++i) {
        ASSERT_EQ(reread.SectionName(i, section, TAMSEL_NAME_CHARS), 1);
        for (TamselLong j = 0; j < reread.KeyCount(i); ++j) {
            ASSERT_EQ(reread.KeyName(i, j, key, TAMSEL_NAME_CHARS), 1);
            SCOPED_TRACE("[" + DumpText(section) + "]" + DumpText(key));
            // A key of a later section of the same name is found by neither.
            const int read = reread.GetString(section, key, nullptr, expected, kValueChars);
            ASSERT_EQ(document.GetString(section, key, nullptr, found, kValueChars), read);
            if (!read) continue;
            EXPECT_STREQ(found, expected);
            EXPECT_EQ(document.SetString(section, key, expected), tamsel::Reason::None);
        }
    }
    EXPECT_EQ(Written(document), written);
}

// New keys go in among raw lines, and a key of the section "" makes the
// nameless section above every header: what stood there before is found
// where it now is.
TEST(Layout, InsertedLinesLeaveEveryKeyFound) {
    const std::string k255(255, 'k');
    const std::wstring key255(k255.begin(), k255.end());
    const struct {
        std::string text;
        std::vector<Change> changes;
        std::string written;
    } cases[] = {
        // Before the comment that ends a section.
        {"[s]\na=1\n; c\n", {{L"s", L"n", L"2"}}, "[s]\na=1\nn=2\n; c\n"},
        {"[s]\na=1\nb=2\n; c\n\n[t]\nx=1\n# c\n",
         {{L"s", L"n", L"3"}, {L"t", L"y", L"2"}, {L"S", L"m", L"4"}},
         "[s]\na=1\nb=2\nn=3\nm=4\n; c\n\n[t]\nx=1\ny=2\n# c\n"},
        {"[s]\n; head\n  a = 1\n; between\nb=2\n; tail\n",
         {{L"s", L"n", L"3"}},
         "[s]\n; head\n  a = 1\n; between\nb=2\nn=3\n; tail\n"},
        {"a=1\n; c\n[s]\n", {{L"", L"n", L"2"}}, "a=1\nn=2\n; c\n[s]\n"},
        {"[s]\na=1\n[S]\nb=2\n; c\n", {{L"S", L"n", L"2"}}, "[s]\na=1\nn=2\n[S]\nb=2\n; c\n"},
        // A deletion and a store between them.
        {"[s]\na=1\nb=2\n; c\n",
         {{L"s", L"a", nullptr}, {L"s", L"n", L"3"}, {L"s", L"b", nullptr}, {L"s", L"m", L"4"}},
         "[s]\nn=3\nm=4\n; c\n"},
        // The nameless section first, above every header.
        {"[s]\nk=v\n[t]\nj=w\n",
         {{L"", L"top", L"1"}, {L"", L"next", L"2"}, {L"s", L"n", L"3"}, {L"t", L"m", L"4"}},
         "top = 1\nnext = 2\n[s]\nk=v\nn=3\n[t]\nj=w\nm=4\n"},
        {"; opening\n\n[s]\nk=v\n[S]\nj=w\n[t]\n",
         {{L"", L"top", L"1"}, {L"t", L"n", L"2"}},
         "; opening\ntop = 1\n\n[s]\nk=v\n[S]\nj=w\n[t]\nn = 2\n"},
        {"[s]\nk=v\n", {{L"s", nullptr, nullptr}, {L"", L"top", L"1"}, {L"s", L"k", L"2"}}, "top = 1\n[s]\nk = 2\n"},
        // Names with no room beside them for their layout.
        {"[s]\na=1\n; c\n", {{L"s", key255.c_str(), L"v"}}, "[s]\na=1\n" + k255 + " = v\n; c\n"},
        {"[s]\n  a  :=  1\n; c\n", {{L"s", key255.c_str(), L"v"}}, "[s]\n  a  :=  1\n" + k255 + " = v\n; c\n"},
        {"[s]\n",
         {{L"t", key255.c_str(), L"v"}, {L"", key255.c_str(), L"w"}},
         k255 + " = w\n[s]\n[t]\n" + k255 + " = v\n"},
        {"[s]\n" + k255 + "=v\n; c\n",
         {{L"s", key255.c_str(), L"a longer value"}, {L"s", L"n", L"w"}},
         "[s]\n" + k255 + "=a longer value\nn=w\n; c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Kept kept(c.text);
        for (const Change& change : c.changes) Apply(kept.document, change);
        EXPECT_EQ(Written(kept.document), c.written);
        ExpectFindsWhatAReadFinds(kept.document);
    }
}

// A value stored under an empty key name is never written, but stays found
// while lines come and go before it. It goes into the first raw line of its
// section, or else into a line of its own.
TEST(Layout, AValueUnderAnEmptyNameStaysFound) {
    const struct {
        std::string text;
        const wchar_t* section;
        std::vector<Change> changes;  // one of them stores "unnamed" under ""
        std::string written;
    } cases[] = {
        // In a line of its own, or in the raw line that takes it.
        {"[s]\na=1\n",
         L"s",
         {{L"s", L"", L"unnamed"}, {L"s", L"b", L"2"}, {L"s", L"c", L"3"}},
         "[s]\na=1\nb=2\nc=3\n\n"},
        {"[s]\na=1\n; c\n", L"s", {{L"s", L"", L"unnamed"}, {L"s", L"b", L"2"}}, "[s]\na=1\nb=2\n; c\n"},
        {"[s]\na=1\n; c\n", L"s", {{L"s", L"b", L"2"}, {L"s", L"", L"unnamed"}}, "[s]\na=1\nb=2\n; c\n"},
        {"a=1\n[s]\n", L"", {{L"", L"", L"unnamed"}, {L"", L"b", L"2"}}, "a=1\nb=2\n\n[s]\n"},
        {"[s]\na=1\nb=2\n; c\n",
         L"s",
         {{L"s", L"", L"unnamed"}, {L"s", L"a", nullptr}, {L"s", L"n", L"3"}},
         "[s]\nb=2\nn=3\n; c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Kept kept(c.text);
        for (const Change& change : c.changes) Apply(kept.document, change);
        wchar_t buffer[16];
        ASSERT_EQ(kept.document.GetString(c.section, L"", nullptr, buffer, 16), 1);
        EXPECT_STREQ(buffer, L"unnamed");
        EXPECT_EQ(Written(kept.document), c.written);
        // Stored again, it replaces itself.
        ASSERT_EQ(kept.document.SetString(c.section, L"", L"again"), tamsel::Reason::None);
        EXPECT_EQ(Written(kept.document), c.written);
        ASSERT_EQ(kept.document.GetString(c.section, L"", nullptr, buffer, 16), 1);
        EXPECT_STREQ(buffer, L"again");
        ExpectFindsWhatAReadFinds(kept.document);
    }
}

// A name and its layout that fill the name field to its last unit, and one
// unit more, which puts the layout apart: unchanged, changed or followed by
// a new key, each line is written with its own bytes; a new key with such a
// name takes its neighbour's layout while it fits, else the fixed form.
TEST(Layout, ANameFieldFilledToItsEnd) {
    // The name, its terminator, the code, the blanks and separators, a
    // terminator: 248 + 1 + 1 + 2 + 3 + 1 units; a header's 253 + 1 + 1 + 1.
    for (const size_t nameLength : {size_t{247}, size_t{248}, size_t{249}}) {
        SCOPED_TRACE(nameLength);
        const bool fits = nameLength <= 248;
        const std::string name(nameLength, 'k'), header(nameLength + 5, 's');
        const std::wstring wideName(name.begin(), name.end()), wideHeader(header.begin(), header.end());
        std::string lines = "  ";
        lines.append(name).append(" = v\r\n[").append(header).append("]\n\tk =1\n");
        {
            Kept kept(lines);
            EXPECT_EQ(Written(kept.document), lines);
            ExpectFindsWhatAReadFinds(kept.document);
        }
        Kept kept(lines);
        ASSERT_EQ(kept.document.SetString(L"", wideName.c_str(), L"a longer value"), tamsel::Reason::None);
        ASSERT_EQ(kept.document.SetString(L"", L"n", L"w"), tamsel::Reason::None);
        ASSERT_EQ(kept.document.SetString(wideHeader.c_str(), L"k", L"2"), tamsel::Reason::None);
        std::string changed = "  ";
        changed.append(name).append(" = a longer value\r\n  n = w\r\n[").append(header).append("]\n\tk =2\n");
        EXPECT_EQ(Written(kept.document), changed);
        ExpectFindsWhatAReadFinds(kept.document);

        Kept neighbour("  a = 1\n");
        ASSERT_EQ(neighbour.document.SetString(L"", wideName.c_str(), L"v"), tamsel::Reason::None);
        EXPECT_EQ(Written(neighbour.document), "  a = 1\n" + std::string(fits ? "  " : "") + name + " = v\n");
        ExpectFindsWhatAReadFinds(neighbour.document);
    }
}

// A kept layout writes the bytes read, which may begin with a byte order
// mark's once the lines before them go, or, in Windows-1252, at a size that
// makes a file UTF-16: such a start is guarded as the fixed form guards it,
// so that the file reads back as the text it holds.
TEST(Layout, FirstBytesAreNeverReadAsAnotherMark) {
    const struct {
        std::string text;
        std::vector<Change> changes;
        std::string written;
    } cases[] = {
        // Read as Windows-1252 at an odd size.
        {"\xFF\xFE;c\nk=1\n", {}, "\xFF\xFE;c\nk=1\n"},
        {"\xFF\xFE;c\nk=1\n", {{L"", L"k", L"12"}}, "[]\n\xFF\xFE;c\nk=12\n"},
        {"\xFE\xFFk=1\r\n", {{L"", L"\u00FE\u00FFk", L"12"}}, " \xFE\xFFk=12\r\n"},
        {"\xFE\xFFk=1\r\n", {{L"", L"\u00FE\u00FFk", L"123"}}, "\xFE\xFFk=123\r\n"},
        {"a=1\n\xFF\xFE"
         "b=2\n",
         {{L"", L"a", nullptr}},
         " \xFF\xFE"
         "b=2\n"},
        // A UTF-8 mark's bytes before 8-bit text, or the mark's character
        // first in a UTF-8 text.
        {"a=1\n\xEF\xBB\xBF"
         "b=\xE9\n",
         {{L"", L"a", nullptr}},
         " \xEF\xBB\xBF"
         "b=\xE9\n"},
        {"a=\xC3\xA9\n\xEF\xBB\xBF"
         "b=2\n",
         {{L"", L"a", nullptr}},
         " \xEF\xBB\xBF"
         "b=2\n"},
        {"a=1\n\xEF\xBB\xBF; c\nb=\xE9\n", {{L"", L"a", nullptr}}, "[]\n\xEF\xBB\xBF; c\nb=\xE9\n"},
        // Behind blanks or a header they are no mark.
        {"a=1\n  \xFF\xFE"
         "b=2\n",
         {{L"", L"a", nullptr}},
         "  \xFF\xFE"
         "b=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTamsel document;
        std::vector<char> bytes = WritableText(c.text);
        ASSERT_TRUE(document.ParseFileText(bytes.data(), c.text.size()).ok());
        document.KeepLayout(true);
        for (const Change& change : c.changes) Apply(document, change);
        const std::string written = Written(document);
        EXPECT_EQ(written, c.written);
        CTamsel reread;
        bytes = WritableText(written);
        ASSERT_TRUE(reread.ParseFileText(bytes.data(), written.size()).ok());
        EXPECT_EQ(reread.Form().encoding, document.Form().encoding);
        EXPECT_EQ(DumpKeys(reread), DumpKeys(document));
    }
}

// Line ends of new text: the text's first break, or the system's in a text
// without one and in a new document; the fixed form keeps CR LF there.
TEST(Layout, NewLinesEndWithTheTextsBreakOrTheSystems) {
    const struct {
        std::string text;
        std::string kept;
        std::string fixed;
    } cases[] = {
        {"", "[s]" + kSystemBreak + "k = v" + kSystemBreak, "[s]\r\nk = v\r\n"},
        {"[s]", "[s]" + kSystemBreak + "k = v" + kSystemBreak, "[s]\r\nk = v\r\n"},
        {"[s]\r\n", "[s]\r\nk = v\r\n", "[s]\r\nk = v\r\n"},
        {"[s]\n\n", "[s]\nk = v\n\n", "[s]\n\nk = v\n"},
        {"[s]\n\r\n", "[s]\n\rk = v\r\n\n", "[s]\r\n\r\nk = v\r\n"},
        {"[s]\r", "[s]\rk = v\r\n", "[s]\r\nk = v\r\n"},
    };
    for (const auto& c : cases) {
        for (const bool keep : {true, false}) {
            CTamsel document;
            ASSERT_TRUE(document.ParseText(WritableText(c.text).data()).ok());
            document.KeepLayout(keep);
            ASSERT_EQ(document.SetString(L"s", L"k", L"v"), tamsel::Reason::None);
            EXPECT_EQ(Written(document), keep ? c.kept : c.fixed) << c.text;
        }
    }
    CTamsel fresh;
    fresh.KeepLayout(true);
    ASSERT_EQ(fresh.SetString(L"", L"k", L"v"), tamsel::Reason::None);
    EXPECT_EQ(Written(fresh), "k = v" + kSystemBreak);
}

// What a value would not read back as within its line is refused, the
// document as it was; the fixed form stores it as it always did.
TEST(Layout, RefusesAValueThatWouldNotReadBackInItsLine) {
    const std::string text = "[s]\nplain = v ; c\nquoted = \"v\" tail\nnone=\n";
    const struct {
        const wchar_t* key;
        const wchar_t* value;
        bool stored;
    } cases[] = {
        {L"plain", L"a b", true},   {L"plain", L"a\"b", true},   {L"plain", L"a;b", false}, {L"plain", L" a", false},
        {L"plain", L"a\t", false},  {L"plain", L"=a", false},    {L"plain", L"\"a", false}, {L"plain", L"", true},
        {L"quoted", L"a;b", false}, {L"quoted", L"a\"b", false}, {L"quoted", L"a b", true}, {L"quoted", L"", false},
        {L"none", L"", true},       {L"none", L"x=y", true},     {L"new", L"a;b", false},   {L"new", L"ok", true},
    };
    for (const auto& c : cases) {
        Kept kept(text);
        const std::string before = Written(kept.document);
        EXPECT_EQ(kept.document.SetString(L"s", c.key, c.value),
                  c.stored ? tamsel::Reason::None : tamsel::Reason::ValueNotReadBack)
            << c.value;
        if (!c.stored) {
            EXPECT_EQ(Written(kept.document), before);
        }
        // What is stored reads back after a save and a load.
        CTamsel reread;
        ASSERT_TRUE(reread.ParseText(WritableText(Written(kept.document)).data()).ok());
        wchar_t buffer[64];
        if (c.stored) {
            ASSERT_EQ(reread.GetString(L"s", c.key, nullptr, buffer, 64), 1);
            EXPECT_STREQ(buffer, c.value);
        }
        CTamsel fixed;
        ASSERT_TRUE(fixed.ParseText(WritableText(text).data()).ok());
        EXPECT_EQ(fixed.SetString(L"s", c.key, c.value), tamsel::Reason::None);
    }
}

// Random texts, one random change each: the lines written differ from the
// text's by that change's lines alone.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end < text.size())
            end += (end + 1 < text.size() && text[end + 1] != text[end] &&
                    (text[end + 1] == '\r' || text[end + 1] == '\n'))
                       ? 2
                       : 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

TEST(Layout, ARandomChangeLeavesEveryOtherLine) {
    std::mt19937 random(2026);
    const std::vector<std::string> pieces = {"[s]", "  [t] ; c", "k=v",       "  k = \"q\" ; c", "j\t=  w  ",
                                             "; c", "",          "bare name", "\tK==x",          "# c"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\n\r"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (size_t n = random() % 8 + 1; n > 0; --n) text += pieces[random() % pieces.size()] + ends[random() % 4];
        Kept kept(text);
        const std::vector<std::string> before = Lines(text);
        const wchar_t* sections[] = {L"s", L"T"};
        const wchar_t* section = sections[random() % 2];
        const int kind = static_cast<int>(random() % 3);
        int deleted = 0;
        if (kind == 0) {
            if (kept.document.SetString(section, L"k", L"new") != tamsel::Reason::None) continue;
        } else if (kind == 1) {
            if (!kept.document.DeleteKey(section, L"k")) continue;
            deleted = 1;
        } else if (kept.document.SetString(section, L"added", L"x") != tamsel::Reason::None) {
            continue;
        }
        const std::vector<std::string> after = Lines(Written(kept.document));
        // The lines both share from either end.
        size_t front = 0, back = 0;
        while (front < before.size() && front < after.size() && before[front] == after[front]) ++front;
        while (back + front < before.size() && back + front < after.size() &&
               before[before.size() - 1 - back] == after[after.size() - 1 - back])
            ++back;
        const size_t changedBefore = before.size() - front - back, changedAfter = after.size() - front - back;
        SCOPED_TRACE(text);
        // A line without a break that gets one once a line follows it counts
        // as changed.
        EXPECT_LE(changedBefore, static_cast<size_t>(deleted + 1));
        // A new section brings its header.
        EXPECT_LE(changedAfter, kind == 1 ? 0u : 3u);
    }
}

// ---------------------------------------------------------------------------
// UTF-16 files
// ---------------------------------------------------------------------------

std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class Utf16File : public ::testing::Test {
protected:
    Utf16File() : scratch_("tamsel-utf16") {}
    std::wstring Path() const { return (scratch_.path() / "utf16.ini").wstring(); }
    testfiles::ScratchFolder scratch_;
};

TEST_F(Utf16File, IsReadAndSavedAsUtf16InBothByteOrders) {
    // A surrogate pair (U+1D11E), a character beyond Latin-1, the grammar's
    // characters as units, a lone surrogate kept unit for unit.
    const std::u16string text =
        u"[g\u00E9n\u00E9ral]\r\nclef = \U0001D11E sol ; note\r\n  \u20AC\t= \"x\"\r\nbare\r\nlone=\xD800!";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        testfiles::Store(Path(), Utf16(text, bigEndian));
        CTamsel document;
        ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
        EXPECT_EQ(document.Form().encoding, bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le);
        wchar_t buffer[64];
        ASSERT_EQ(document.GetString(L"G\u00E9n\u00E9ral", L"clef", nullptr, buffer, 64), 1);
        EXPECT_EQ(std::wstring(buffer), std::wstring(L"\U0001D11E sol"));
        ASSERT_EQ(document.GetString(L"g\u00E9n\u00E9ral", L"\u20AC", nullptr, buffer, 64), 1);
        EXPECT_STREQ(buffer, L"x");
        ASSERT_EQ(document.GetString(L"g\u00E9n\u00E9ral", L"lone", nullptr, buffer, 64), 1);
        EXPECT_EQ(static_cast<uint32_t>(buffer[0]), 0xD800u);
        EXPECT_EQ(document.LinesWithoutEquals(), std::vector<TamselU64>{4});
        // Unchanged with the layout kept: the same bytes.
        document.KeepLayout(true);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()), Utf16(text, bigEndian));
        // A change in UTF-16 of the same byte order, in its own line.
        ASSERT_EQ(document.SetString(L"g\u00E9n\u00E9ral", L"clef", L"\u00FC\U0001F600"), tamsel::Reason::None);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()),
                  Utf16(u"[g\u00E9n\u00E9ral]\r\nclef = \u00FC\U0001F600 ; note\r\n  \u20AC\t= \"x\"\r\nbare\r\n"
                        u"lone=\xD800!",
                        bigEndian));
        // The fixed form too.
        document.KeepLayout(false);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()),
                  Utf16(u"[g\u00E9n\u00E9ral]\r\nclef = \u00FC\U0001F600 ; note\r\n\u20AC = \"x\"\r\nbare\r\n"
                        u"lone = \xD800!\r\n",
                        bigEndian));
    }
}

TEST_F(Utf16File, RefusesALineAsAnyTextWould) {
    for (const bool bigEndian : {false, true}) {
        // A name of 255 units, two of them one character, fits; a header
        // without "]" is refused on its line.
        const std::u16string longest = u"\U0001D11E" + std::u16string(253, u'n');
        testfiles::Store(Path(), Utf16(u"[" + longest + u"]\nk=v\n[open\n", bigEndian));
        CTamsel document;
        const tamsel::Outcome refused = document.LoadFile(Path().c_str(), 0);
        EXPECT_EQ(refused.reason, tamsel::Reason::HeaderNotClosed);
        EXPECT_EQ(refused.line, 3u);
        testfiles::Store(Path(), Utf16(u"[" + longest + u"n]\n", bigEndian));
        EXPECT_EQ(document.LoadFile(Path().c_str(), 0).reason, tamsel::Reason::SectionNameTooLong);
        testfiles::Store(Path(), Utf16(u"[" + longest + u"]\n", bigEndian));
        ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
        // A store is measured in units as the file is.
        EXPECT_EQ(document.SetString(L"s", (std::wstring(L"\U0001D11E") + std::wstring(254, L'k')).c_str(), L"v"),
                  tamsel::Reason::KeyNameTooLong);
        EXPECT_EQ(document.SetString(L"s", (std::wstring(L"\U0001D11E") + std::wstring(253, L'k')).c_str(), L"v"),
                  tamsel::Reason::None);
    }
}

// A NUL unit ends the text; an odd count of bytes is no UTF-16 and is read
// as 8-bit text, as before.
TEST_F(Utf16File, EndsAtANulUnit) {
    testfiles::Store(Path(), Utf16(u"k=v\n", false) + std::string("\0\0j=w\n", 6));
    CTamsel document;
    ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
    wchar_t buffer[8];
    EXPECT_EQ(document.GetString(L"", L"j", nullptr, buffer, 8), 0);
    EXPECT_EQ(document.GetString(L"", L"k", nullptr, buffer, 8), 1);
    testfiles::Store(Path(), "\xFF\xFEk=v");
    ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
    EXPECT_EQ(document.Form().encoding, TextEncoding::Windows1252);
}

// A unit with a zero byte (U+0100 is 00 01 little-endian, 01 00 big-endian)
// is no NUL unit: the text and the file's later lines go on after it, and a
// NUL unit ends the text in either byte order.
TEST_F(Utf16File, ReadsOnPastUnitsWithAZeroByte) {
    const std::u16string units = u"\u0100\x01\u0A00\u0D00\u3D00\u5B00\uFF00\u00FF";
    const std::wstring read = L"\u0100\x01\u0A00\u0D00\u3D00\u5B00\uFF00\u00FF";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string bytes = Utf16(u"k=" + units + u"\r\n[\u0100]\r\nafter=1\r\n", bigEndian);
        testfiles::Store(Path(), bytes);
        CTamsel document;
        ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
        wchar_t buffer[16];
        ASSERT_EQ(document.GetString(L"", L"k", nullptr, buffer, 16), 1);
        EXPECT_EQ(std::wstring(buffer), read);
        ASSERT_EQ(document.GetString(L"\u0100", L"after", nullptr, buffer, 16), 1);
        EXPECT_STREQ(buffer, L"1");
        document.KeepLayout(true);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()), bytes);

        testfiles::Store(Path(),
                         Utf16(u"k=v\n", bigEndian) + std::string("\0\0", 2) + Utf16(u"j=w\n", bigEndian).substr(2));
        ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
        EXPECT_EQ(document.GetString(L"", L"j", nullptr, buffer, 16), 0);
        EXPECT_EQ(document.GetString(L"", L"k", nullptr, buffer, 16), 1);
    }
}

// Units at the edges of the surrogate ranges, pairs whose low bits all
// count, and lone surrogates beside pairs and each other: each is read as
// its character (a lone surrogate as itself) and written back unit for unit
// by an unchanged save, by the fixed form and by a store.
TEST_F(Utf16File, KeepsEveryUnitAtTheSurrogateEdges) {
    const struct {
        std::u16string units;
        std::wstring read;
    } cases[] = {
        {u"\uD7FF", CodePoint(0xD7FF)},
        {u"\xD800", CodePoint(0xD800)},
        {u"\xDBFF", CodePoint(0xDBFF)},
        {u"\xDC00", CodePoint(0xDC00)},
        {u"\xDFFF", CodePoint(0xDFFF)},
        {u"\uE000", CodePoint(0xE000)},
        {u"\uFFFF", CodePoint(0xFFFF)},
        {u"\U00010000", CodePoint(0x10000)},
        {u"\U0010FFFF", CodePoint(0x10FFFF)},
        {u"\U000103FF", CodePoint(0x103FF)},
        {u"\U0010FC00", CodePoint(0x10FC00)},
        {u"\U0001F601", CodePoint(0x1F601)},
        {u"\U0001F601\U0001F60F", CodePoint(0x1F601) + CodePoint(0x1F60F)},
        {u"\xD800\U0001F601", CodePoint(0xD800) + CodePoint(0x1F601)},
        {u"\U0001F601\xDFFF", CodePoint(0x1F601) + CodePoint(0xDFFF)},
        {u"\xDC00\xD800", CodePoint(0xDC00) + CodePoint(0xD800)},
        {u"\xDBFF\uE000\xDBFF\uD7FF", CodePoint(0xDBFF) + CodePoint(0xE000) + CodePoint(0xDBFF) + CodePoint(0xD7FF)},
    };
    // Key a, b, ... for each case.
    std::u16string text = u"[s]\r\n", fixed = text, stored;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::u16string key(1, static_cast<char16_t>(u'a' + i));
        text += key + u"=" + cases[i].units + u"\r\n";
        fixed += key + u" = " + cases[i].units + u"\r\n";
        stored += u"n" + key + u" = " + cases[i].units + u"\r\n";
    }
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        testfiles::Store(Path(), Utf16(text, bigEndian));
        CTamsel document;
        ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const std::wstring key(1, static_cast<wchar_t>(L'a' + i));
            wchar_t buffer[16];
            ASSERT_EQ(document.GetString(L"s", key.c_str(), nullptr, buffer, 16), 1);
            EXPECT_EQ(std::wstring(buffer), cases[i].read);
        }
        document.KeepLayout(true);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()), Utf16(text, bigEndian));
        document.KeepLayout(false);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()), Utf16(fixed, bigEndian));
        for (size_t i = 0; i < std::size(cases); ++i)
            ASSERT_EQ(document.SetString(L"s", (L"n" + std::wstring(1, static_cast<wchar_t>(L'a' + i))).c_str(),
                                         cases[i].read.c_str()),
                      tamsel::Reason::None);
        ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
        EXPECT_EQ(testfiles::Contents(Path()), Utf16(fixed + stored, bigEndian));
    }
}

// A high surrogate as the file's very last unit, after a line break or in a
// text without one, at an even and an odd count of units: kept as a lone
// unit and written back as it was. tamsel_open_bytes reads bytes as a load
// reads a file's, from a copy with no room past them beyond the NUL's byte,
// so that a sanitizer sees a unit read past the end; an odd count of bytes
// is no UTF-16 and is read as 8-bit text.
TEST_F(Utf16File, EndsOnAHighSurrogate) {
    const struct {
        std::u16string text;
        const wchar_t* key;  // whose value is the surrogate, if any
    } cases[] = {
        {u"k=\xD800", L"k"},        {u"ke=\xDBFF", L"ke"},           {u"k=v\r\n\xD800", nullptr},
        {u"k=v\r\nj=\xDBFF", L"j"}, {u"k=v\n\xDBFF\xDBFF", nullptr}, {u"\xD800", nullptr},
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.text.size() << " units, " << (bigEndian ? "big" : "little"));
            const std::string bytes = Utf16(c.text, bigEndian);
            testfiles::Store(Path(), bytes);
            CTamsel document;
            ASSERT_TRUE(document.LoadFile(Path().c_str(), 0).ok());
            if (c.key) {
                wchar_t buffer[4];
                ASSERT_EQ(document.GetString(L"", c.key, nullptr, buffer, 4), 1);
                EXPECT_EQ(std::wstring(buffer), std::wstring(1, static_cast<wchar_t>(c.text.back())));
            }
            document.KeepLayout(true);
            ASSERT_TRUE(document.SaveFile(nullptr, 0).InPlace());
            EXPECT_EQ(testfiles::Contents(Path()), bytes);

            void* const handle = tamsel_open_bytes(bytes.data(), bytes.size());
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(tamsel_charset(handle), bigEndian ? TAMSEL_CHARSET_UTF16BE : TAMSEL_CHARSET_UTF16LE);
            ASSERT_EQ(tamsel_keep_layout(handle, 1), 1);
            std::string written(bytes.size() + 1, '\0');
            uint64_t length = 0;
            EXPECT_EQ(tamsel_text(handle, &written[0], written.size(), &length), 1);
            EXPECT_EQ(written.substr(0, length), bytes);
            tamsel_close(handle);

            void* const odd = tamsel_open_bytes((bytes + "x").data(), bytes.size() + 1);
            ASSERT_NE(odd, nullptr);
            EXPECT_EQ(tamsel_charset(odd), TAMSEL_CHARSET_WINDOWS_1252);
            tamsel_close(odd);
        }
    }
}

}  // namespace
