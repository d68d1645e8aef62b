// The exported functions, used as a host uses them: through the shared
// library and the public header alone.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

// Found beside this file: the include path holds the public header alone.
#include "ApiDocument.h"
#include "StoreCases.h"

namespace {

const char kSample[] =
    "top=0\r\n"
    "[Server]\r\n"
    "; comment\r\n"
    "Host = example.org ; main\r\n"
    "host = second\r\n"
    "name with space = x\r\n"
    "empty =\r\n"
    "\xC9t\xE9=latin\r\n"
    "[server]\r\n"
    "only = in second section\r\n"
    "[]\r\n"
    "inEmpty = e\r\n";

struct Lookup {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* fallback;
    const wchar_t* expected;
};

TEST(StringValues, SearchRules) {
    Document document(kSample);
    ASSERT_NE(document.handle(), nullptr);
    const Lookup lookups[] = {
        {L"", L"top", nullptr, L"0"},                       // the nameless section
        {L"server", L"HOST", nullptr, L"example.org"},      // A to Z folded, first key wins
        {L"SERVER", L"host", nullptr, L"example.org"},      // first section wins
        {L"server", L"only", L"dflt", L"dflt"},             // a later section is never consulted
        {L"server", L"host ", nullptr, L"<none>"},          // nothing is trimmed
        {L"server", L"name with space", nullptr, L"x"},     // inner spaces belong to the name
        {L"server", L"empty", L"dflt", L""},                // an empty value is present
        {L"server", L"\u00C9t\u00E9", nullptr, L"latin"},   // bytes above ASCII read as Windows-1252
        {L"server", L"\u00E9t\u00E9", nullptr, L"<none>"},  // no folding outside A to Z
        {L"server", L"", L"dflt", L"dflt"},                 // raw lines are not keys
        {L"server", L"; comment", nullptr, L"<none>"},
        {L"nowhere", L"top", L"dflt", L"dflt"},
        {L"nowhere", L"top", nullptr, L"<none>"},
        {nullptr, L"top", L"dflt", L"<none>"},  // null names are refused
        {L"", nullptr, L"dflt", L"<none>"},
    };
    // The rows only read, so they share one document and their order does not matter. A wrong row
    // is reported with its names and the others still run.
    for (const Lookup& l : lookups)
        EXPECT_EQ(document.Get(l.section, l.key, l.fallback), l.expected)
            << (l.section ? l.section : L"(null)") << "/" << (l.key ? l.key : L"(null)");
}

// The stored names begin with one another, [ab] before [abc] and k before key, so a comparison
// that stopped at the shorter name would pick the wrong entry: "ABC" would find [ab] and give 1
// instead of 4.
TEST(StringValues, NamesMatchOnlyWhole) {
    Document document("[ab]\r\nk=1\r\nkey=2\r\nkez=3\r\n[abc]\r\nk=4\r\n");
    EXPECT_EQ(document.Get(L"a", L"k"), L"<none>");     // a name the stored one starts with
    EXPECT_EQ(document.Get(L"abcd", L"k"), L"<none>");  // a name that starts with the stored one
    EXPECT_EQ(document.Get(L"ABC", L"K"), L"4");
    EXPECT_EQ(document.Get(L"ab", L"KEZ"), L"3");  // differs from "key" in its last character only
    EXPECT_EQ(document.Get(L"ab", L"ke"), L"<none>");
    // A name 40 characters beyond TAMSEL_NAME_CHARS must simply fail to match, not be cut down to
    // something that could.
    const std::wstring tooLong(TAMSEL_NAME_CHARS + 40, L'a');
    EXPECT_EQ(document.Get(tooLong.c_str(), L"k"), L"<none>");
}

TEST(StringValues, ValueMustFitTheBufferWithItsTerminator) {
    Document document("k=abc\r\n");
    // The size counts characters with the terminator, so "abc" needs 4. At size 3 the stored value
    // is passed over and the default is tried by the same rule: "de" needs 3 and is given, "def"
    // needs 4 and is refused. Size 0 cannot hold even an empty default, size 1 can.
    const struct {
        TamselU64 size;
        const wchar_t* fallback;
        const wchar_t* expected;
    } cases[] = {
        {4, nullptr, L"abc"}, {100, nullptr, L"abc"}, {3, nullptr, L"<none>"},
        {3, L"de", L"de"},    {3, L"def", L"<none>"},  // a default that does not fit is refused too
        {0, L"", L"<none>"},  {1, L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(document.Get(L"", L"k", c.fallback, c.size), c.expected) << c.size;
    // Called directly to pass no buffer at all: the result is 0 although a size of 4 would hold
    // both the value and the default.
    EXPECT_EQ(ConfigGetStringValue(document.handle(), L"", L"k", L"x", nullptr, 4), 0);
}

TEST(StringValues, StoringReplacesOrAppends) {
    Document document("[a] t\r\nk = v ; kept\r\n; tail comment\r\n\r\n[A]\r\nk=second\r\n");
    // A store finds its target by the rules of a read: case is folded and the first match wins, so
    // the k of [a] changes and not the one in the later [A].
    EXPECT_EQ(document.Set(L"A", L"K", L"new"), 1);
    EXPECT_EQ(document.Get(L"a", L"k"), L"new");
    EXPECT_EQ(document.Get(L"a", L"K"), L"new");
    // Leading and trailing spaces, a semicolon and quotes in a stored value come back unchanged
    // from the open document.
    EXPECT_EQ(document.Set(L"a", L"added", L" spaced ; \"quoted\" "), 1);
    EXPECT_EQ(document.Get(L"a", L"added"), L" spaced ; \"quoted\" ");
    // A section that does not exist is created by the store. The empty value counts as present, so
    // the following read gives "" and not "dflt".
    EXPECT_EQ(document.Set(L"New Section", L"x", L""), 1);
    EXPECT_EQ(document.Get(L"new section", L"x", L"dflt"), L"");
    // Names of 255 characters are still accepted, for section and key alike.
    const std::wstring longest(255, L'n');
    EXPECT_EQ(document.Set(longest.c_str(), longest.c_str(), L"255"), 1);
    EXPECT_EQ(document.Get(longest.c_str(), longest.c_str()), L"255");
}

TEST(StringValues, EmptyKeyNameMeetsTheFirstRawLine) {
    Document document("[s]\r\n; c\r\nk=v\r\n");
    // The comment line does not answer to an empty key name, so the default comes back. After the
    // store below, the empty name does give a value, and k keeps its own.
    EXPECT_EQ(document.Get(L"s", L"", L"dflt"), L"dflt");
    EXPECT_EQ(document.Set(L"s", L"", L"hidden"), 1);
    EXPECT_EQ(document.Get(L"s", L""), L"hidden");
    EXPECT_EQ(document.Get(L"s", L"k"), L"v");
}

TEST(StringValues, RefusesWhatTheTextCannotCarry) {
    Document document("[s]\r\nk=v\r\n");
    for (const StoreCase& c : StoreCases()) {
        // The table also holds stores that succeed; those would change the document and are passed
        // over here.
        if (c.code == TAMSEL_ERROR_NONE) continue;
        EXPECT_EQ(document.Set(c.Section(), c.Key(), c.Value()), 0) << c.Shown();
    }
    // A refused store must leave no trace: k keeps its value, and no section called "a]b" or made
    // of 255 x's has appeared.
    EXPECT_EQ(document.Get(L"s", L"k"), L"v");
    EXPECT_EQ(document.Get(L"a]b", L"k"), L"<none>");
    EXPECT_EQ(document.Get(std::wstring(255, L'x').c_str(), L"k"), L"<none>");
    EXPECT_EQ(document.Set(L"[s", L"k]", L"=\"v\";x"), 1);  // what a header or key line can still hold
}

// Every function given a handle that is not open gives 0 and writes nothing:
// the calls that did otherwise.
std::vector<std::string> CallsThatActOpen(void* handle) {
    // Faults are gathered and returned instead of being raised as test failures, so the function
    // can also run from a static constructor, when no test is running yet.
    std::vector<std::string> faults;
    // The flag is true when the call behaved as it must for a handle that is not open; otherwise
    // the name of the call is added to the list.
    const auto expect = [&faults](bool closed, const char* call) {
        if (!closed) faults.push_back(call);
    };
    // The '#' shows whether a call wrote anything, even a lone terminator. One buffer serves all
    // the reads, so once a call has overwritten it, the later reads that look at it are named as
    // well.
    wchar_t buffer[8] = {L'#'};
    expect(ConfigGetStringValue(handle, L"s", L"k", L"d", buffer, 8) == 0 && buffer[0] == L'#', "get string");
    expect(ConfigSetStringValue(handle, L"s", L"k", L"v") == 0, "set string");
    // The default of 5 must not come back: it is the answer for a key missing from an open
    // document, while a handle that is not open gives 0.
    expect(ConfigGetLongValue(handle, L"s", L"k", 5) == 0, "get long");
    expect(ConfigGetU64Value(handle, L"s", L"k", 5) == 0, "get u64");
    expect(ConfigGetDwordValue(handle, L"s", L"k", 5) == 0, "get dword");
    expect(ConfigSetLongValue(handle, L"s", L"k", 1) == 0, "set long");
    expect(ConfigSetU64Value(handle, L"s", L"k", 1) == 0, "set u64");
    expect(ConfigSetDwordValue(handle, L"s", L"k", 1) == 0, "set dword");
    expect(ConfigGetSectionCount(handle) == 0, "section count");
    expect(ConfigGetSectionName(handle, 0, buffer, 8) == 0 && buffer[0] == L'#', "section name");
    expect(ConfigGetKeyCount(handle, 0) == 0, "key count");
    expect(ConfigGetKeyName(handle, 0, 0, buffer, 8) == 0 && buffer[0] == L'#', "key name");
    expect(ConfigGetKeyValue(handle, 0, 0, buffer, 8) == 0 && buffer[0] == L'#', "key value");
    expect(ConfigDeleteKey(handle, L"s", L"k") == 0, "delete key");
    expect(ConfigDeleteSection(handle, L"s") == 0, "delete section");
    expect(ConfigSaveIni(handle, nullptr, 0) == 0, "save");
    // Close comes last: if it did act on an open document, any call after it would meet a closed
    // handle and its own fault would be hidden.
    expect(ConfigCloseIni(handle) == 0, "close");
    return faults;
}

// Comparing with an empty list, rather than testing for emptiness, makes a failure print the names
// of the calls that acted.
void ExpectClosed(void* handle) { EXPECT_EQ(CallsThatActOpen(handle), std::vector<std::string>()); }

// Handles that were never opened, tried before main and so before this
// process opened any document: the registry has never held one.
struct NeverOpened {
    // Kept from static initialization until NeverOpenedGiveZero reads it, since only a running
    // test can report it.
    std::vector<std::string> faults;
    NeverOpened() {
        int local = 0;
        std::vector<char> block(sizeof(void*) * 64);
        // Null, the address 1, a stack address and a heap address. A handle must be recognized by
        // its value alone, because reading through the first two would crash.
        for (void* handle : {static_cast<void*>(nullptr), reinterpret_cast<void*>(uintptr_t(1)),
                             static_cast<void*>(&local), static_cast<void*>(block.data())})
            for (const std::string& fault : CallsThatActOpen(handle)) faults.push_back(fault);
    }
} const g_NeverOpenedBeforeAnyOpen;

TEST(Handles, NeverOpenedGiveZero) {
    EXPECT_EQ(g_NeverOpenedBeforeAnyOpen.faults, std::vector<std::string>()) << "before any open";
    // With one document open, the same kinds of calls now run against a registry that is not
    // empty.
    Document open("[s]\nk=v\n");
    ASSERT_NE(open.handle(), nullptr);
    int local = 0;
    // Addresses near an open one are not open.
    for (void* handle : {static_cast<void*>(&local), static_cast<void*>(static_cast<char*>(open.handle()) + 1),
                         static_cast<void*>(static_cast<char*>(open.handle()) - sizeof(void*))})
        ExpectClosed(handle);
    // The calls above include stores and deletions of this very key, so the old value shows that
    // none of them reached the open document.
    EXPECT_EQ(open.Get(L"s", L"k"), L"v");
}

TEST(Handles, Lifecycle) {
    EXPECT_EQ(ConfigCloseIni(nullptr), 0);
    EXPECT_EQ(ConfigOpenIni(static_cast<char*>(nullptr)), nullptr);
    // The first line is well formed, yet the unclosed header on the second refuses the whole text:
    // there is no partly opened document.
    char refused[] = "a=1\r\n[no end\r\n";
    EXPECT_EQ(ConfigOpenIni(refused), nullptr);

    std::vector<void*> handles;
    for (int i = 0; i < 50; ++i) {
        // This array ends with each pass of the loop, while the handles are read long after, so a
        // document may not depend on the caller's text staying alive.
        char text[] = "[s]\r\nk=v\r\n";
        handles.push_back(ConfigOpenIni(text));
        ASSERT_NE(handles.back(), nullptr);
    }
    // Equal texts still give separate documents.
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_EQ(ConfigCloseIni(handles[0]), 1);
    ExpectClosed(handles[0]);

    wchar_t buffer[8];
    // Only the second document is changed. The 48 after it were opened from the same text and must
    // still read "v".
    EXPECT_EQ(ConfigSetStringValue(handles[1], L"s", L"k", L"changed"), 1);
    for (size_t i = 2; i < handles.size(); ++i) {
        EXPECT_EQ(ConfigGetStringValue(handles[i], L"s", L"k", nullptr, buffer, 8), 1);
        EXPECT_STREQ(buffer, L"v");
    }
    // Starts at 1 because the first handle is already closed and would give 0.
    for (size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(ConfigCloseIni(handles[i]), 1);

    // An empty text is not an error: it opens a document without keys, where every read falls back
    // to its default.
    char empty[] = "";
    void* none = ConfigOpenIni(empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ConfigGetLongValue(none, L"s", L"k", 9), 9);
    EXPECT_EQ(ConfigCloseIni(none), 1);
}

// Thousands of documents opened and closed in no order, the open ones
// growing and shrinking by turns: each open handle still reaches its own
// document.
TEST(Handles, StayOpenUntilClosedInAnyOrder) {
    struct Open {
        void* handle;
        // The step at which the document was opened, also stored as its k, so no two documents
        // hold the same number.
        TamselLong number;
    };
    std::vector<Open> open;
    // The fixed seed repeats the same sequence of opens and closes on each run, so a failure can
    // be reproduced.
    std::mt19937 random(20240601);
    for (TamselLong step = 0; step < 16000; ++step) {
        // Phases last 2000 steps: 0 to 1999 grow, 2000 to 3999 shrink, and so on for eight phases.
        const bool growing = step / 2000 % 2 == 0;
        // A growing phase opens in about three of four steps, a shrinking one in about one of
        // four. An empty list forces an open, because the other branch takes a remainder by its
        // size.
        if (open.empty() || random() % 4 < (growing ? 3u : 1u)) {
            std::string text = "k=" + std::to_string(step);
            void* handle = ConfigOpenIni(&text[0]);
            ASSERT_NE(handle, nullptr);
            open.push_back({handle, step});
        } else {
            const size_t victim = random() % open.size();
            ASSERT_EQ(ConfigCloseIni(open[victim].handle), 1);
            // The last entry fills the gap. Order in this list has no meaning, and the handle has
            // already been closed above, before its entry is overwritten.
            open[victim] = open.back();
            open.pop_back();
        }
        // All open documents are checked at the end of each phase. The default of -1 is no step
        // number, so a lost document cannot pass for a found one.
        if (step % 2000 == 1999) {
            for (const Open& o : open) ASSERT_EQ(ConfigGetLongValue(o.handle, L"", L"k", -1), o.number);
        }
    }
    for (const Open& o : open) EXPECT_EQ(ConfigCloseIni(o.handle), 1);
}

// A handle closed twice or used after its close reaches no document opened
// after it: no new document gets the address of one of the last 64 closed.
TEST(Handles, ClosedHandlesStayClosed) {
    const size_t kKeptClosed = 64;
    struct Open {
        void* handle;
        std::wstring value;  // never one a call on a closed handle stores
    };
    std::vector<Open> open;
    // The most recently closed handles, oldest at the front.
    std::deque<void*> closed;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        // Lengths run from 2 to 201: longer than the single "v" or "1" that CallsThatActOpen
        // stores, and short enough for the 256-character buffer below.
        const size_t length = 2 + random() % 200;
        std::string text = "[s]\r\nk=" + std::string(length, 'v') + "\r\n";
        void* handle = ConfigOpenIni(&text[0]);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(std::find(closed.begin(), closed.end(), handle), closed.end())
            << "a new document has the address of a closed one, step " << step;
        open.push_back({handle, std::wstring(length, L'v')});
        // These calls store, delete and close through a stale handle. The loop below then shows
        // whether any of them landed in an open document.
        if (!closed.empty()) ExpectClosed(closed[random() % closed.size()]);
        for (const Open& o : open) {
            wchar_t buffer[256];
            ASSERT_EQ(ConfigGetStringValue(o.handle, L"s", L"k", nullptr, buffer, 256), 1);
            ASSERT_EQ(buffer, o.value) << "a call on a closed handle changed an open document, step " << step;
        }
        // With one document open this closes it one time in five, and with five it always does, so
        // at most four stay open between steps.
        if (open.size() > random() % 5) {
            const size_t victim = random() % open.size();
            ASSERT_EQ(ConfigCloseIni(open[victim].handle), 1);
            // The handle is remembered before erase removes its entry. Beyond 64 the oldest is
            // dropped, since its address may be used again.
            closed.push_back(open[victim].handle);
            if (closed.size() > kKeptClosed) closed.pop_front();
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(victim));
        }
    }
    for (const Open& o : open) EXPECT_EQ(ConfigCloseIni(o.handle), 1);
}

TEST(NumericValues, SignedReader) {
    // Leading digits are read and the rest ignored, a text without digits gives 0, and results
    // stop at the ends of the 32-bit range. The default of 99 appears only for an empty value or
    // one of 16 characters. The lowest number is written as a subtraction because 2147483648 does
    // not fit an int, and "\xA0" stands apart from "5" because a hex escape would take in the 5.
    const struct {
        const char* value;
        TamselLong expected;
    } cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"+7", 7},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"", 99},
        {"0000000000000001", 99},  // 16 characters count as absent
        {" \t-42", -42},
        {"\xA0"
         "5",
         5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        Document document(std::string("k=") + c.value);
        EXPECT_EQ(ConfigGetLongValue(document.handle(), L"", L"k", 99), c.expected) << c.value;
    }
}

TEST(NumericValues, UnsignedReaders) {
    // The dword column is the low 32 bits of the u64 column: 4294967297 is 2^32 + 1 and gives 1.
    // "-1" wraps to the largest value, and a number past 64 bits stops there. The length limit is
    // wider than for the signed reader, as a full u64 has 20 digits.
    const struct {
        const char* value;
        TamselU64 u64;
        TamselDword dword;
    } cases[] = {
        {"42", 42, 42},
        {"12abc", 12, 12},
        {"-1", UINT64_MAX, UINT32_MAX},
        {"18446744073709551615", UINT64_MAX, UINT32_MAX},
        {"18446744073709551616", UINT64_MAX, UINT32_MAX},
        {"4294967296", 4294967296u, 0},
        {"4294967297", 4294967297u, 1},
        {"abc", 0, 0},
        {"", 7, 7},
        {" +9", 9, 9},
        {"00000000000000000000000000000001", 7, 7},  // 32 characters count as absent
    };
    for (const auto& c : cases) {
        Document document(std::string("k=") + c.value);
        EXPECT_EQ(ConfigGetU64Value(document.handle(), L"", L"k", 7), c.u64) << c.value;
        EXPECT_EQ(ConfigGetDwordValue(document.handle(), L"", L"k", 7), c.dword) << c.value;
    }
}

TEST(NumericValues, EveryWidthRoundTrips) {
    // Starting from an empty text, the first store has to create both section and key, and later
    // ones replace the value. The default of 5 is none of the stored numbers, so a failed read
    // cannot look right.
    Document document("");
    for (TamselLong value : {0, 1, -1, 2147483647, -2147483647 - 1, 8080}) {
        ASSERT_EQ(ConfigSetLongValue(document.handle(), L"n", L"long", value), 1);
        EXPECT_EQ(ConfigGetLongValue(document.handle(), L"n", L"long", 5), value);
    }
    for (TamselDword value : {0u, 1u, 4294967295u, 2147483648u}) {
        ASSERT_EQ(ConfigSetDwordValue(document.handle(), L"n", L"dword", value), 1);
        EXPECT_EQ(ConfigGetDwordValue(document.handle(), L"n", L"dword", 5), value);
    }
    // These include a number of 16 digits, a length the signed reader treats as absent, and 2^63,
    // which would turn negative if it passed through a signed type.
    for (TamselU64 value : {TamselU64(0), TamselU64(1000000000000000ull), TamselU64(INT64_MAX), TamselU64(1) << 63,
                            UINT64_MAX - 1, UINT64_MAX}) {
        ASSERT_EQ(ConfigSetU64Value(document.handle(), L"n", L"u64", value), 1);
        EXPECT_EQ(ConfigGetU64Value(document.handle(), L"n", L"u64", 5), value);
    }
    // Numbers are stored as plain decimal text, so the string reader sees the last value each loop
    // stored.
    EXPECT_EQ(document.Get(L"n", L"u64"), L"18446744073709551615");
    EXPECT_EQ(document.Get(L"n", L"long"), L"8080");
    EXPECT_EQ(ConfigSetLongValue(document.handle(), L"n", L"long", -5), 1);
    EXPECT_EQ(document.Get(L"n", L"long"), L"-5");
}

}  // namespace
