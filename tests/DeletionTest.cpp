// Deleting keys and sections through the exported functions, and what a save
// then writes: the lines deleted, every other line as it was, and a text that
// reads back as the same sections and keys.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiDocument.h"
#include "TestFiles.h"

namespace {

// A deletion: of the key, or with a null key of the whole section.
struct Deletion {
    const wchar_t* section;
    const wchar_t* key;
    int result;
};

int Delete(void* handle, const Deletion& deletion) {
    return deletion.key ? ConfigDeleteKey(handle, deletion.section, deletion.key)
                        : ConfigDeleteSection(handle, deletion.section);
}

TEST(Deletion, DeletesTheFirstMatchAloneAndSavesTheRest) {
    const struct {
        const char* text;
        std::vector<Deletion> deletions;
        const char* saved;
        const wchar_t* rereadListing = nullptr;  // null: the document's own
    } cases[] = {
        // The key's line alone: comments and blank lines around it stay.
        {"[s]\n; about k\nk = 1 ; note\n\nj = 2\n", {{L"S", L"K", 1}}, "[s]\n; about k\n\nj = 2\n"},
        // The first of two keys of the name, in the first of two sections.
        {"[s]\nk=1\nk=2\n[s]\nk=3\n", {{L"s", L"k", 1}, {L"s", L"k", 1}, {L"s", L"k", 0}}, "[s]\n[s]\nk = 3\n"},
        // Raw lines are no keys, and absent names delete nothing.
        {"[s]\n; c\n", {{L"s", L"", 0}, {L"s", L"; c", 0}, {L"t", L"k", 0}, {L"t", nullptr, 0}}, "[s]\n; c\n"},
        {"[a]\nk=1\n; c\n[b]\nk=2\n[A]\nk=3\n", {{L"A", nullptr, 1}}, "[b]\nk = 2\n[A]\nk = 3\n"},
        {"[a]\nk=1\n[a]\nk=2\n", {{L"a", nullptr, 1}, {L"a", L"k", 1}, {L"a", nullptr, 1}, {L"a", nullptr, 0}}, ""},
        // The nameless section keeps its lines under no header while it has
        // any, and writes nothing once it has none: no "[]", which other
        // readers refuse. A "[]" read stays.
        {"top=1\n[s]\nk=2\n", {{L"", L"top", 1}}, "[s]\nk = 2\n", L"[s] k=2"},
        {"; c\ntop=1\n[s]\nk=2\n", {{L"", L"top", 1}}, "; c\n[s]\nk = 2\n"},
        {"top=1\n[s]\nk=2\n", {{L"", nullptr, 1}}, "[s]\nk = 2\n"},
        // A later nameless section that becomes the first reads back as itself.
        {"[s]\nk=1\n[]\nx=2\n", {{L"s", nullptr, 1}}, "x = 2\n"},
        {"[s]\nk=1\n[]\nx=2\n[]\ny=3\n", {{L"s", nullptr, 1}, {L"", L"x", 1}}, "[]\n[]\ny = 3\n"},
    };
    testfiles::ScratchFolder scratch("tamsel-deletion");
    const std::wstring path = (scratch.path() / "saved.ini").wstring();
    for (const auto& c : cases) {
        Document document(c.text);
        ASSERT_NE(document.handle(), nullptr) << c.text;
        for (const Deletion& deletion : c.deletions)
            EXPECT_EQ(Delete(document.handle(), deletion), deletion.result) << c.text;
        ASSERT_EQ(ConfigSaveIni(document.handle(), path.c_str(), 0), 1);
        EXPECT_EQ(testfiles::Contents(scratch.path() / "saved.ini"), c.saved) << c.text;
        void* reread = ConfigOpenIni(path.c_str(), 0);
        ASSERT_NE(reread, nullptr) << c.text;
        EXPECT_EQ(Listing(reread), c.rereadListing ? c.rereadListing : Listing(document.handle())) << c.text;
        ConfigCloseIni(reread);
    }
}

TEST(Deletion, FindsAndStoresRightAfterwards) {
    Document document("[a]\nx=1\nk=first\nK=second\n[b]\nk=b\n[A]\nk=third\n");
    ASSERT_EQ(ConfigDeleteKey(document.handle(), L"a", L"x"), 1);
    EXPECT_EQ(document.Get(L"a", L"k"), L"first");
    ASSERT_EQ(ConfigDeleteKey(document.handle(), L"a", L"k"), 1);
    EXPECT_EQ(document.Get(L"a", L"k"), L"second");
    ASSERT_EQ(ConfigDeleteSection(document.handle(), L"a"), 1);
    EXPECT_EQ(document.Get(L"a", L"k"), L"third");
    EXPECT_EQ(document.Get(L"b", L"k"), L"b");
    ASSERT_EQ(document.Set(L"b", L"n", L"1"), 1);
    ASSERT_EQ(document.Set(L"c", L"n", L"2"), 1);
    EXPECT_EQ(Listing(document.handle()), L"[b] k=b n=1 [A] k=third [c] n=2");
    EXPECT_EQ(ConfigDeleteKey(document.handle(), nullptr, L"k"), 0);
    EXPECT_EQ(ConfigDeleteKey(document.handle(), L"b", nullptr), 0);
    EXPECT_EQ(ConfigDeleteSection(document.handle(), nullptr), 0);
}

TEST(Deletion, AValueUnderAnEmptyKeyNameGoesWithItsLine) {
    Document document("[s]\n; c\nk=v\n");
    ASSERT_EQ(document.Set(L"s", L"", L"hidden"), 1);
    EXPECT_EQ(ConfigDeleteKey(document.handle(), L"s", L""), 1);
    EXPECT_EQ(Listing(document.handle()), L"[s] k=v");
    EXPECT_EQ(ConfigDeleteKey(document.handle(), L"s", L""), 0);
}

}  // namespace
