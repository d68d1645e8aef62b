#include <gtest/gtest.h>

#include "tests/DocumentDump.h"
#include "tests/TestFiles.h"
#include "tests/WritableText.h"

namespace {

void Fill(CTamsel& document, const char* text) { ASSERT_TRUE(document.ParseText(WritableText(text).data()).ok()); }

TEST(Document, StartsEmpty) {
    CTamsel document;
    EXPECT_EQ(document.SectionCount(), 0);
    EXPECT_STREQ(document.FilePath(), L"");
    EXPECT_EQ(document.FileParam(), 0u);
}

TEST(Document, ClearReleasesEverythingAndKeepsThePath) {
    CTamsel document;
    const testfiles::ScratchFolder folder("tamsel-document-clear");
    const testfiles::stdfs::path kept = folder.path() / "kept.ini";
    testfiles::Store(kept, "; head\r\nk=v ;c\r\n[empty] t\r\n[full]\r\na=\"1\" x\r\n\r\n");
    ASSERT_TRUE(document.LoadFile(kept.wstring().c_str(), 42).ok());
    document.Clear();
    EXPECT_EQ(document.SectionCount(), 0);
    EXPECT_EQ(document.FileParam(), 42u);
    EXPECT_EQ(document.FilePath(), kept.wstring());
    document.Clear();
    Fill(document, "[again]\r\nk=v\r\n");
    EXPECT_EQ(DumpDocument(document), "S(again,~) K(k,v,~)");
}

TEST(Document, DestroyingReleasesEverything) {
    CTamsel* document = new CTamsel;
    Fill(*document, "[a]\r\nk=v\r\n; c\r\n[b] x\r\n");
    delete document;
    CTamsel* none = nullptr;
    delete none;
}

// A value replaced by one no longer is written into the same string, whether
// the parse or a store made it; a longer one gets a string of its own. Each
// reads back whole, and the document is written with it.
TEST(Document, ReplacedValuesOfEveryLengthReadBack) {
    CTamsel document;
    Fill(document, "[s]\r\nk=parsed value\r\n");
    for (const wchar_t* value :
         {L"shorter", L"", L"a longer value than any before", L"same length value here!!", L"x", L"parsed value"}) {
        ASSERT_EQ(document.SetString(L"s", L"k", value), tamsel::Reason::None);
        wchar_t buffer[64];
        ASSERT_EQ(document.GetString(L"s", L"k", nullptr, buffer, 64), 1);
        EXPECT_STREQ(buffer, value);
        EXPECT_EQ(DumpDocument(document), "S(s,~) K(k," + DumpText(value) + ",~)");
    }
}

// The document's operations give why they failed and leave the thread's
// last error to the exported functions that call them.
TEST(Document, OperationsGiveWhyTheyFailedAndRecordNothing) {
    char refused[] = "[no end";
    ASSERT_EQ(ConfigOpenIni(refused), nullptr);
    CTamsel document;
    char text[] = "[s]\nk=v\n[x\n";
    const tamsel::Outcome parse = document.ParseText(text);
    EXPECT_EQ(parse.reason, tamsel::Reason::HeaderNotClosed);
    EXPECT_EQ(parse.line, 3u);
    EXPECT_EQ(document.SetString(L"s]", L"k", L"v"), tamsel::Reason::SectionNameHoldsBracket);
    EXPECT_EQ(document.SetString(L"s", nullptr, L"v"), tamsel::Reason::NullArgument);
    testfiles::ScratchFolder scratch("tamsel-document-refusals");
    const tamsel::Outcome load = document.LoadFile((scratch.path() / "absent.ini").wstring().c_str(), 0);
    EXPECT_EQ(load.reason, tamsel::Reason::NotReadable);
    EXPECT_NE(load.systemError, 0);
    EXPECT_EQ(document.LoadFile(nullptr, 0).reason, tamsel::Reason::NullPath);
    TamselU64 line = 0;
    EXPECT_EQ(ConfigGetLastError(&line), TAMSEL_ERROR_HEADER_NOT_CLOSED);
    EXPECT_EQ(line, 1u);
}

}  // namespace
