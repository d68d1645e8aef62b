#include <gtest/gtest.h>

#include "tests/DocumentDump.h"
#include "tests/WritableText.h"

namespace {

void Fill(CTamsel& document, const char* text) {
    ASSERT_EQ(document.ParseText(WritableText(text).data()), 1);
}

TEST(Document, StartsEmpty) {
    CTamsel document;
    EXPECT_EQ(document.m_Sections.GetCount(), 0);
    EXPECT_STREQ(document.m_szFilePath, L"");
    EXPECT_EQ(document.m_ullFileParam, 0u);
}

TEST(Document, ClearReleasesEverythingAndKeepsThePath) {
    CTamsel document;
    Fill(document, "; head\r\nk=v ;c\r\n[empty] t\r\n[full]\r\na=\"1\" x\r\n\r\n");
    document.m_ullFileParam = 42;
    wcscpy(document.m_szFilePath, L"kept.ini");
    document.Clear();
    EXPECT_EQ(document.m_Sections.GetCount(), 0);
    EXPECT_EQ(document.m_ullFileParam, 42u);
    EXPECT_STREQ(document.m_szFilePath, L"kept.ini");
    document.Clear();
    Fill(document, "[again]\r\nk=v\r\n");
    EXPECT_EQ(DumpDocument(document), "S(again,~) K(k,v,~)");
}

TEST(Document, ClearAcceptsASectionWithoutKeyArray) {
    CTamsel document;
    tag_IniSection section = {};
    section.pszComment = new wchar_t[2]{L'x', L'\0'};
    document.m_Sections.Add(section);
    document.Clear();
    EXPECT_EQ(document.m_Sections.GetCount(), 0);
}

TEST(Document, DestroyingReleasesEverything) {
    CTamsel* document = new CTamsel;
    Fill(*document, "[a]\r\nk=v\r\n; c\r\n[b] x\r\n");
    delete document;
    CTamsel* none = nullptr;
    delete none;
}

}  // namespace
