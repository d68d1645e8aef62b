// Sections and key lines by position, through the exported functions.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiDocument.h"

namespace {

// Sections are expected as [name] and key lines as name=value, in document order, so one string
// per case checks the names, the values and their sequence together. Raw lines such as comments
// and blank lines leave no trace in it.
TEST(Enumeration, ListsEverySectionAndKeyLineInOrder) {
    // What the listing drops matters as much as what it shows: "Host = x ; t" must come out as
    // Host=x, without the blanks and the trailing comment, and "=raw" must not appear, because a
    // parsed line without a name is no key line. Empty text has no section at all, while a single
    // comment is enough to make the nameless one.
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
        // Even the empty text must open; a null handle ends the test here, before the listing uses
        // it.
        ASSERT_NE(document.handle(), nullptr) << c.text;
        EXPECT_EQ(Listing(document.handle()), c.listing) << c.text;
    }
}

// Parsing never makes a key line with an empty name, but a store can, and the line must then count
// as one because it has a value.
TEST(Enumeration, AValueStoredUnderAnEmptyKeyNameIsAKeyLine) {
    Document document("[s]\r\n; c\r\nk=v\r\n");
    EXPECT_EQ(Listing(document.handle()), L"[s] k=v");
    // The value lands on the comment, the line that already has an empty name, and not on a new
    // line at the end. That is why it is listed ahead of k.
    ASSERT_EQ(document.Set(L"s", L"", L"hidden"), 1);
    EXPECT_EQ(Listing(document.handle()), L"[s] =hidden k=v");
    // Neither the section nor the key exists yet, so the store makes both, and the section goes
    // after the last one.
    ASSERT_EQ(document.Set(L"t", L"new", L"1"), 1);
    EXPECT_EQ(Listing(document.handle()), L"[s] =hidden k=v [t] new=1");
}

// Positions and counts stay right when the document changes between the
// calls of a listing, in the section being listed.
TEST(Enumeration, SeesEveryChangeBetweenItsCalls) {
    // The comment between a and b takes no key position: a, b and c are 0, 1 and 2, although c is
    // the fourth line of the section.
    Document document("[s]\r\na=1\r\n; c\r\nb=2\r\nc=3\r\n");
    void* handle = document.handle();
    wchar_t name[TAMSEL_NAME_CHARS];
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 3);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 2, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"c");
    // A new key goes after c, so it gets position 3 and the positions already read stay as they
    // were.
    ASSERT_EQ(document.Set(L"s", L"d", L"4"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 4);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 3, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"d");
    // Deleting the first key moves the later ones down by one: b, c and d become 0, 1 and 2, so d
    // is now found where c was.
    ASSERT_EQ(ConfigDeleteKey(handle, L"s", L"a"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 3);
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 2, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"d");
    // A raw line that takes a value under the empty name becomes a key line.
    ASSERT_EQ(document.Set(L"s", L"", L"x"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 4);
    // The former comment stands before b, so it takes position 0. The call gives 1 with an empty
    // name, which only the return value tells apart from a position out of range.
    ASSERT_EQ(ConfigGetKeyName(handle, 0, 0, name, TAMSEL_NAME_CHARS), 1);
    EXPECT_STREQ(name, L"");
    // This was the only section, so position 0 is now out of range and both calls below must give
    // 0.
    ASSERT_EQ(ConfigDeleteSection(handle, L"s"), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 0);
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, name, TAMSEL_NAME_CHARS), 0);
}

// Reads by position in any order, with or without the count first, beside
// walks of other sections and deletions before the position read. Each step
// is a call and what it gives: a name or value ("" for 0), or a count.
TEST(Enumeration, ReadsByPositionInAnyOrder) {
    struct Step {
        char call;  // N: key name, V: key value, C: key count, K: delete key, S: delete section
        // Only N and V use key, and C uses section alone. K and S leave both at 0, since they
        // delete by name.
        TamselLong section, key;
        const wchar_t* name;  // the name deleted, or what N and V give
        TamselLong count;     // what C gives
    };
    const auto name = [](TamselLong section, TamselLong key, const wchar_t* expected) {
        return Step{'N', section, key, expected, 0};
    };
    const auto value = [](TamselLong section, TamselLong key, const wchar_t* expected) {
        return Step{'V', section, key, expected, 0};
    };
    const auto count = [](TamselLong section, TamselLong expected) { return Step{'C', section, 0, nullptr, expected}; };
    const auto deleteKey = [](const wchar_t* key) { return Step{'K', 0, 0, key, 0}; };
    const auto deleteSection = [](const wchar_t* section) { return Step{'S', 0, 0, section, 0}; };
    // The order of the steps is the point of a case, since a read must not depend on what was read
    // or counted before it. For example, after count(1) gave 4 for b, deleting a puts c at
    // position 1, so count(1) must give 3; an answer kept for the position alone would still be 4.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"without the count",
         {name(1, 3, L"b4"), name(1, 0, L"b1"), name(1, 2, L"b3"), value(1, 1, L"2"), name(1, 4, L"")}},
        {"backwards, then the count",
         {name(1, 3, L"b4"), name(1, 2, L"b3"), name(1, 1, L"b2"), name(1, 0, L"b1"), count(1, 4), name(1, 3, L"b4"),
          name(1, 4, L"")}},
        {"between walks of another section",
         {name(0, 2, L"a3"), name(1, 1, L"b2"), name(0, 1, L"a2"), count(0, 3), name(1, 3, L"b4"), count(1, 4),
          value(0, 0, L"1"), name(1, 0, L"b1")}},
        {"the count right after a read",
         {name(1, 3, L"b4"), count(1, 4), name(1, 4, L""), count(1, 4), name(1, 2, L"b3"), count(0, 3),
          name(0, 2, L"a3")}},
        {"after an earlier key was deleted",
         {name(1, 3, L"b4"), deleteKey(L"b1"), name(1, 2, L"b4"), name(1, 3, L""), count(1, 3), name(1, 0, L"b2"),
          count(1, 3), deleteKey(L"b3"), name(1, 1, L"b4"), count(1, 2)}},
        {"after an earlier section was deleted",
         {name(1, 1, L"b2"), count(1, 4), deleteSection(L"a"), name(0, 1, L"b2"), name(1, 0, L"c1"), count(2, 0),
          count(0, 4), name(0, 3, L"b4")}},
        // The position counted or read last now holds another section.
        {"after the section counted moved up",
         {count(1, 4), deleteSection(L"a"), count(1, 3), count(0, 4), count(1, 3), name(1, 1, L"c2"), count(2, 0)}},
        {"after the section read moved up",
         {name(1, 3, L"b4"), deleteSection(L"a"), name(1, 2, L"c3"), name(1, 3, L""), count(1, 3)}},
        {"after the section counted was deleted",
         {count(0, 3), name(0, 2, L"a3"), deleteSection(L"a"), count(0, 4), name(0, 3, L"b4"), count(1, 3)}},
        {"after the key last read was deleted",
         {count(1, 4), name(1, 1, L"b2"), deleteKey(L"b2"), name(1, 1, L"b3"), value(1, 1, L"3"), name(1, 0, L"b1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps deletions from reaching the next one. The raw lines
        // make key positions differ from line positions: b4 is key 3 of its section but its sixth
        // line. Section b has four keys and its neighbours three, so a count taken from the wrong
        // section shows.
        Document document("[a]\na1=1\n; c\na2=2\na3=3\n[b]\nb1=1\n\nb2=2\n; c\nb3=3\nb4=4\n[c]\nc1=1\nc2=2\nc3=3\n");
        void* handle = document.handle();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // The steps share the same few checks, so a failure could not be placed without the
            // step's index.
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            // Emptied for each step, so that a read that gives 0 and writes nothing compares equal
            // to the expected empty string.
            wchar_t buffer[TAMSEL_NAME_CHARS] = L"";
            switch (step.call) {
                case 'N':
                case 'V': {
                    const int got = step.call == 'N'
                                        ? ConfigGetKeyName(handle, step.section, step.key, buffer, TAMSEL_NAME_CHARS)
                                        : ConfigGetKeyValue(handle, step.section, step.key, buffer, TAMSEL_NAME_CHARS);
                    // An empty expected string can stand for failure because no key in this text
                    // has an empty name or value.
                    EXPECT_EQ(got, step.name[0] ? 1 : 0);
                    EXPECT_STREQ(buffer, step.name);
                    break;
                }
                case 'C':
                    EXPECT_EQ(ConfigGetKeyCount(handle, step.section), step.count);
                    break;
                case 'K':
                    // Keys are deleted from b only, whatever section the step holds. A failed
                    // deletion ends the test, since the later steps count on the shifted
                    // positions.
                    ASSERT_EQ(ConfigDeleteKey(handle, L"b", step.name), 1);
                    break;
                case 'S':
                    ASSERT_EQ(ConfigDeleteSection(handle, step.name), 1);
                    break;
            }
        }
    }
}

TEST(Enumeration, OutOfRangeAndBuffersThatDoNotFitGiveZero) {
    Document document("[abc]\r\n; c\r\nkey=value\r\n");
    void* handle = document.handle();
    // The mark in the first character shows whether a refused call wrote to the buffer. The calls
    // that succeed come last because they overwrite it.
    wchar_t buffer[8] = {L'#', 0};
    const auto untouched = [&] { return buffer[0] == L'#'; };
    EXPECT_EQ(ConfigGetSectionCount(handle), 1);
    EXPECT_EQ(ConfigGetKeyCount(handle, 0), 1);
    // One section exists, so 1 is the first position past the end; the others are a negative
    // position and one far beyond.
    for (TamselLong section : {-1, 1, 1 << 30}) {
        EXPECT_EQ(ConfigGetKeyCount(handle, section), 0);
        EXPECT_EQ(ConfigGetSectionName(handle, section, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyName(handle, section, 0, buffer, 8), 0);
        EXPECT_TRUE(untouched());
    }
    // Key 1 is out of range although the section has two lines, because the comment is not
    // counted.
    for (TamselLong key : {-1, 1}) {
        EXPECT_EQ(ConfigGetKeyName(handle, 0, key, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyValue(handle, 0, key, buffer, 8), 0);
        EXPECT_TRUE(untouched());
    }
    // The terminator must fit too.
    EXPECT_EQ(ConfigGetSectionName(handle, 0, buffer, 3), 0);
    // "key" needs four characters with its terminator and "value" six, so these sizes are each one
    // short.
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, buffer, 3), 0);
    EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, buffer, 5), 0);
    EXPECT_TRUE(untouched());
    // The size given would be enough here, so the null buffer alone must make the calls give 0.
    EXPECT_EQ(ConfigGetSectionName(handle, 0, nullptr, 8), 0);
    EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, nullptr, 8), 0);
    EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, nullptr, 8), 0);
    // The smallest sizes that fit, one more than those refused above: 4 for three letters, 6 for
    // five.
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
    // The closed handle keeps its old non-null value, so a null check alone would not catch it.
    // The cast gives both elements the one type that the braced list needs.
    for (void* handle : {closed, static_cast<void*>(nullptr)}) {
        EXPECT_EQ(ConfigGetSectionCount(handle), 0);
        EXPECT_EQ(ConfigGetSectionName(handle, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyCount(handle, 0), 0);
        EXPECT_EQ(ConfigGetKeyName(handle, 0, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigGetKeyValue(handle, 0, 0, buffer, 8), 0);
        EXPECT_EQ(ConfigDeleteKey(handle, L"s", L"k"), 0);
        EXPECT_EQ(ConfigDeleteSection(handle, L"s"), 0);
    }
    // One check after the loop is enough, because nothing in it puts the mark back.
    EXPECT_EQ(buffer[0], L'#');
}

}  // namespace
