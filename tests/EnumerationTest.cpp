// Sections and key lines by position, through the exported functions.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <string>

#include "ApiDocument.h"

namespace {

TEST(Enumeration, ListsEverySectionAndKeyLineInOrder) {
    const struct {
        const char* text;
        const wchar_t* listing;
    } cases[] = {
        {"", L""},
        // Comments above the first header make the nameless section, without keys.
        {"; c\r\n\r\n[a]\r\n", L"[] [a]"},
        {"top=0\r\n[Server]\r\n; c\r\nHost = x ; t\r\nhost = y\r\n\r\nempty =\r\n",
         L"[] top=0 [Server] Host=x host=y empty="},
        // Duplicates and empty names are each reached.
        {"[s]\r\nk=1\r\n[S]\r\nk=2\r\nK=3\r\n[]\r\nk=4\r\n[]\r\n", L"[s] k=1 [S] k=2 K=3 [] k=4 []"},
        {"[]\r\n; c\r\nk=v\r\n", L"[] k=v"},
        {"# note\r\n[a] trailing\r\n=raw\r\n", L"[] [a]"},
    };
    for (const auto& c : cases) {
        Document document(c.text);
        ASSERT_NE(document.handle(), nullptr) << c.text;
        EXPECT_EQ(Listing(document.handle()), c.listing) << c.text;
    }
}

TEST(Enumeration, AValueStoredUnderAnEmptyKeyNameIsAKeyLine) {
    Document document("[s]\r\n; c\r\nk=v\r\n");
    EXPECT_EQ(Listing(document.handle()), L"[s] k=v");
    ASSERT_EQ(document.Set(L"s", L"", L"hidden"), 1);
    EXPECT_EQ(Listing(document.handle()), L"[s] =hidden k=v");
    ASSERT_EQ(document.Set(L"t", L"new", L"1"), 1);
    EXPECT_EQ(Listing(document.handle()), L"[s] =hidden k=v [t] new=1");
}

// Positions and counts stay right when the document changes between the
// calls of a listing, in the section being listed.
TEST(Enumeration, SeesEveryChangeBetweenItsCalls) {
    Document document("[s]\r\na=1\r\n; c\r\nb=2\r\nc=3\r\n");
    void* handle = document.handle();
    wchar_t name[TAMSEL_NAME_CHARS];
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 3);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 2, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"c");
    ASSERT_EQ(document.Set(L"s", L"d", L"4"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 4);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 3, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"d");
    ASSERT_EQ(ConfigDeleteKey(handle, L"s", L"a"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 3);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 2, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"d");
    // A raw line that takes a value under the empty name becomes a key line.
    ASSERT_EQ(document.Set(L"s", L"", L"x"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 4);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 0, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"");
    ASSERT_EQ(ConfigDeleteSection(handle, L"s"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 0);
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, name, TAMSEL_NAME_CHARS), 0);
}

TEST(Enumeration, OutOfRangeAndBuffersThatDoNotFitGiveZero) {
    Document document("[abc]\r\n; c\r\nkey=value\r\n");
    void* handle = document.handle();
    wchar_t buffer[8] = {L'#', 0};
    const auto untouched = [&] { return buffer[0] == L'#'; };
    EXPECT_EQ(ConfigGetSectionCount(handle), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 1);
    for (TamselLong section : {-1, 1, 1 << 30}) {
        EXPECT_EQ(ConfigGetKeyCount(handle, section), 0);
        EXPECT_EQ(ConfigGetSectionName(handle, section, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyName(handle, section, 0, buffer, 8), 0);
        EXPECT_TRUE(untouched());
    }
    for (TamselLong key : {-1, 1}) {
        EXPECT_EQ(ConfigGetKeyName(handle, 0, key, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyValue(handle, 0, key, buffer, 8), 0);
        EXPECT_TRUE(untouched());
    }
    // The terminator must fit too.
    EXPECT_EQ(ConfigGetSectionName(handle, 0, buffer, 3), 0);
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, buffer, 3), 0);
    EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, buffer, 5), 0);
    EXPECT_TRUE(untouched());
    EXPECT_EQ(ConfigGetSectionName(handle, 0, nullptr, 8), 0);
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, nullptr, 8), 0);
    EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, nullptr, 8), 0);
    EXPECT_EQ(ConfigGetSectionName(handle, 0, buffer, 4), 1);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, buffer, 4), 1);
    EXPECT_STREQ(buffer, L"key");
    EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, buffer, 6), 1);
    EXPECT_STREQ(buffer, L"value");
}

TEST(Enumeration, AHandleThatIsNotOpenGivesZero) {
    char text[] = "[s]\r\nk=v\r\n";
    void* closed = ConfigOpenIni(text);
    ASSERT_EQ(ConfigCloseIni(closed), 1);
    wchar_t buffer[8] = {L'#', 0};
    for (void* handle : {closed, static_cast<void*>(nullptr)}) {
        EXPECT_EQ(ConfigGetSectionCount(handle), 0);
        EXPECT_EQ(ConfigGetSectionName(handle, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyCount(handle, 0), 0);
        EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigDeleteKey(handle, L"s", L"k"), 0);
        EXPECT_EQ(ConfigDeleteSection(handle, L"s"), 0);
    }
    EXPECT_EQ(buffer[0], L'#');
}

}  // namespace
