// The index over the names against a plain linear search, over many
// documents with duplicate and case-folded names, raw lines, empty names and
// the nameless section: every lookup must find the record the search finds,
// every store must change the record the search picks and every deletion
// remove it, also after many stores and deletions have changed the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "src/document/Document.h"
#include "src/document/Names.h"
#include "tests/DocumentDump.h"
#include "tests/WritableText.h"

using namespace tamsel;

namespace {

bool SameName(const wchar_t* stored, const std::wstring& given) {
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
    size_t i = 0;
    for (; stored[i] && i < given.size(); ++i)
        if (fold(stored[i]) != fold(given[i])) return false;
    return !stored[i] && i == given.size();
}

// Where the first match stands by a walk from the front: the section, and the
// line (-1 when there is none). Reading passes over lines without a value.
struct Place {
    TamselLong section = -1;
    TamselLong line = -1;
};

Place LinearSearch(const CTamsel& document, const std::wstring& section, const std::wstring& key, bool reading) {
    Place place;
    const tamsel::LineStore& lines = document.Lines();
    for (size_t i = 0; i < lines.SectionCount() && place.section < 0; ++i)
        if (SameName(Wide(document, lines.SectionName(i)).c_str(), section)) place.section = TamselLong(i);
    if (place.section < 0) return place;
    const size_t at = size_t(place.section);
    for (size_t j = 0; j < lines.LineCount(at); ++j) {
        if ((!reading || lines.HasValue(at, j)) && SameName(Wide(document, lines.LineName(at, j)).c_str(), key)) {
            place.line = TamselLong(j);
            break;
        }
    }
    return place;
}

const std::vector<std::string> kSectionNames = {"", "s", "S", "sect", "SeCt", "t", "\xE9", "\xC9", " s", "[x"};
const std::vector<std::string> kKeyNames = {"k", "K", "key", "KEY", "kEy", "a b", "x", "X", "\xE9", "\xC9"};

std::string RandomText(std::mt19937& random) {
    const auto pick = [&](const std::vector<std::string>& names) { return names[random() % names.size()]; };
    std::string text;
    for (int lines = static_cast<int>(random() % 40); lines > 0; --lines) {
        switch (random() % 5) {
            case 0:
                text += "[" + pick(kSectionNames) + "]\n";
                break;
            case 1:
                text += random() % 2 ? "; comment\n" : "\n";
                break;
            default:
                text += pick(kKeyNames) + " = v" + std::to_string(random() % 100) + "\n";
        }
    }
    return text;
}

// The names' bytes are ASCII or Latin-1 letters, standing alone: as the
// parser reads them.
std::wstring Wide(const std::string& bytes) {
    std::wstring wide;
    for (char c : bytes) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

void CheckEveryLookup(const CTamsel& document, const std::vector<std::wstring>& sections,
                      const std::vector<std::wstring>& keys) {
    for (const std::wstring& section : sections) {
        for (const std::wstring& key : keys) {
            const Place expected = LinearSearch(document, section, key, true);
            wchar_t buffer[64];
            const int got = document.GetString(section.c_str(), key.c_str(), nullptr, buffer, 64);
            if (expected.line < 0) {
                ASSERT_EQ(got, 0) << "[" << std::string(section.begin(), section.end()) << "] "
                                  << std::string(key.begin(), key.end());
                continue;
            }
            const tamsel::Piece value = document.Lines().Value(size_t(expected.section), size_t(expected.line));
            ASSERT_EQ(got, 1);
            ASSERT_EQ(buffer, Wide(document, value));
        }
    }
}

// Deletes the section, or the key in it, and checks that the record the
// search picks went and nothing else did.
void Delete(CTamsel& document, const std::wstring& section, const std::wstring& key, bool wholeSection) {
    const Place expected = LinearSearch(document, section, key, true);
    const TamselLong sectionsBefore = document.SectionCount();
    if (wholeSection) {
        ASSERT_EQ(document.DeleteSection(section.c_str()), expected.section >= 0 ? 1 : 0);
        ASSERT_EQ(document.SectionCount(), sectionsBefore - (expected.section >= 0 ? 1 : 0));
        return;
    }
    const TamselLong linesBefore =
        expected.section < 0 ? 0 : TamselLong(document.Lines().LineCount(size_t(expected.section)));
    ASSERT_EQ(document.DeleteKey(section.c_str(), key.c_str()), expected.line >= 0 ? 1 : 0);
    ASSERT_EQ(document.SectionCount(), sectionsBefore);
    if (expected.section >= 0) {
        ASSERT_EQ(TamselLong(document.Lines().LineCount(size_t(expected.section))),
                  linesBefore - (expected.line >= 0 ? 1 : 0));
    }
}

TEST(Lookup, IndexAgreesWithALinearSearch) {
    std::mt19937 random(2026);
    std::vector<std::wstring> sections, keys;
    for (const std::string& name : kSectionNames) sections.push_back(Wide(name));
    for (const std::string& name : kKeyNames) keys.push_back(Wide(name));
    sections.push_back(L"absent");
    keys.push_back(L"");
    keys.push_back(L"absent");
    for (int round = 0; round < 300; ++round) {
        CTamsel document;
        const std::string text = RandomText(random);
        ASSERT_TRUE(document.ParseText(WritableText(text).data()).ok()) << text;
        CheckEveryLookup(document, sections, keys);
        for (int store = 0; store < 30; ++store) {
            const std::wstring& section = sections[random() % sections.size()];
            const std::wstring& key = keys[random() % keys.size()];
            if (random() % 3 == 0) {
                ASSERT_NO_FATAL_FAILURE(Delete(document, section, key, random() % 4 == 0));
                continue;
            }
            const std::wstring value = L"stored" + std::to_wstring(store);
            const Place expected = LinearSearch(document, section, key, false);
            const TamselLong sectionsBefore = document.SectionCount();
            const TamselLong linesBefore =
                expected.section < 0 ? 0 : TamselLong(document.Lines().LineCount(size_t(expected.section)));
            ASSERT_EQ(document.SetString(section.c_str(), key.c_str(), value.c_str()), tamsel::Reason::None);
            // Into the record the search picked, else a new line at the end of
            // the section, else a new section at the end of the document.
            const TamselLong at = expected.section < 0 ? sectionsBefore : expected.section;
            const TamselLong lines = TamselLong(document.Lines().LineCount(size_t(at)));
            const TamselLong line = expected.line >= 0 ? expected.line : lines - 1;
            ASSERT_EQ(document.SectionCount(), sectionsBefore + (expected.section < 0 ? 1 : 0));
            if (expected.section >= 0 && expected.line < 0) {
                ASSERT_EQ(lines, linesBefore + 1);
            }
            ASSERT_EQ(Wide(document, document.Lines().Value(size_t(at), size_t(line))), value);
        }
        CheckEveryLookup(document, sections, keys);
        // And once more after the document is read again from scratch.
        document.Clear();
        ASSERT_TRUE(document.ParseText(WritableText(text).data()).ok());
        CheckEveryLookup(document, sections, keys);
    }
}

// Many keys of one section, and many sections: the table grows and keeps
// the first of each name.
TEST(Lookup, IndexKeepsTheFirstOfEachNameAsItGrows) {
    CTamsel document;
    for (int i = 0; i < 3000; ++i) {
        const std::wstring name = L"k" + std::to_wstring(i % 1000);
        ASSERT_EQ(
            document.SetString(L"s", (i < 1000 ? name : L"K" + name.substr(1)).c_str(), std::to_wstring(i).c_str()),
            tamsel::Reason::None);
        ASSERT_EQ(document.SetString((L"section" + std::to_wstring(i)).c_str(), L"k", L"v"), tamsel::Reason::None);
    }
    EXPECT_EQ(document.Lines().LineCount(0), 1000u);
    wchar_t buffer[16];
    ASSERT_EQ(document.GetString(L"S", L"K999", nullptr, buffer, 16), 1);
    EXPECT_STREQ(buffer, L"2999");
    ASSERT_EQ(document.GetString(L"SECTION2999", L"k", nullptr, buffer, 16), 1);
    EXPECT_EQ(document.SectionCount(), 3001);
}

uint32_t HashOf(const wchar_t* name, NameHash kind = NameHash::Fast) { return SoughtName(name).hash(kind); }

// The published test vector of SipHash-2-4: key 00..0f, message 00..0e.
// The index's SipHash-1-3 is the same code with fewer rounds.
TEST(NameHash, IsSipHashAsPublished) {
    SipHash<2, 4> hash(SipKey{0x0706050403020100u, 0x0F0E0D0C0B0A0908u});
    hash.Word(0x0706050403020100u);
    EXPECT_EQ(hash.Finish(0x000E0D0C0B0A0908u, 15), 0xA129CA6149BE45E5u);
}

template <class HashOf>
void ExpectNamesThatMatchHashAlike(HashOf hashOf) {
    EXPECT_EQ(hashOf(L"Key.Name"), hashOf(L"kEY.nAME"));
    EXPECT_EQ(hashOf(L""), hashOf(L""));
    // Only A to Z fold, and every unit counts, the last of an odd count too.
    EXPECT_NE(hashOf(L"\xC9"), hashOf(L"\xE9"));
    EXPECT_NE(hashOf(L"abc"), hashOf(L"abd"));
    EXPECT_NE(hashOf(L"ab"), hashOf(L"ab\x01"));
    EXPECT_NE(hashOf(L"abcd"), hashOf(L"abcde"));
    EXPECT_EQ(hashOf(L"AZaz.ZA"), hashOf(L"azAZ.za"));
    for (const auto& pair :
         {std::make_pair(L"@", L"`"), std::make_pair(L"[", L"{"), std::make_pair(L"\x8041", L"\x8061"),
          std::make_pair(L"\xC1", L"\xE1"), std::make_pair(L"\xFF41", L"\xFF61")})
        EXPECT_NE(hashOf(pair.first), hashOf(pair.second)) << static_cast<int>(pair.first[0]);
    // A unit beyond 16 bits (where wchar_t holds one) is no pair of units.
    EXPECT_NE(hashOf(L"\U00010001"), hashOf(L"\x01\x01"));
    EXPECT_EQ(hashOf(L"AB\U00010000c"), hashOf(L"ab\U00010000C"));
    EXPECT_NE(hashOf(L"ab\U00010000c"), hashOf(L"ab\U00010000d"));
}

TEST(NameHash, NamesThatMatchHashAlike) {
    for (const NameHash kind : {NameHash::Fast, NameHash::Strong}) {
        SCOPED_TRACE(kind == NameHash::Fast ? "fast" : "strong");
        ExpectNamesThatMatchHashAlike([kind](const wchar_t* name) { return HashOf(name, kind); });
        // A name of ASCII bytes, as the text holds it, hashes as its wide form.
        EXPECT_EQ(FoldedHash(kind, "Key.Name1", 9), HashOf(L"kEY.nAME1", kind));
        EXPECT_NE(FoldedHash(kind, "Key.Name1", 9), HashOf(L"kEY.nAME2", kind));
    }
    EXPECT_NE(HashOf(L"Key.Name", NameHash::Fast), HashOf(L"Key.Name", NameHash::Strong));
}

// Two names whose hashes agree in all 32 bits under this process's key: among
// 2^19 names some pair does but for a chance of about e^-32.
std::pair<std::wstring, std::wstring> NamesOfOneHash() {
    std::vector<std::pair<uint32_t, uint32_t>> hashes;
    for (uint32_t i = 0; i < (1u << 19); ++i) hashes.emplace_back(HashOf((L"key" + std::to_wstring(i)).c_str()), i);
    std::sort(hashes.begin(), hashes.end());
    for (size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i].first == hashes[i - 1].first)
            return {L"key" + std::to_wstring(hashes[i - 1].second), L"key" + std::to_wstring(hashes[i].second)};
    return {};
}

std::string Narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

// Names of one hash share a run of the index: each is still found, stored
// and deleted as itself, as a key and as a section, whichever comes first.
TEST(Lookup, NamesOfOneHashAreToldApart) {
    const std::pair<std::wstring, std::wstring> pair = NamesOfOneHash();
    ASSERT_FALSE(pair.first.empty()) << "no two names of one hash";
    ASSERT_EQ(HashOf(pair.first.c_str()), HashOf(pair.second.c_str()));
    for (bool swapped : {false, true}) {
        const std::wstring first = swapped ? pair.second : pair.first, second = swapped ? pair.first : pair.second;
        SCOPED_TRACE(Narrow(first) + " before " + Narrow(second));
        CTamsel document;
        const std::string text = "[s]\n" + Narrow(first) + "=1\nother=x\n" + Narrow(second) + "=2\n[" + Narrow(first) +
                                 "]\nk=3\n[" + Narrow(second) + "]\nk=4\n";
        ASSERT_TRUE(document.ParseText(WritableText(text).data()).ok());
        const auto read = [&](const std::wstring& section, const std::wstring& key) {
            wchar_t buffer[16];
            return document.GetString(section.c_str(), key.c_str(), nullptr, buffer, 16) ? std::wstring(buffer)
                                                                                         : std::wstring(L"<none>");
        };
        // What each name reads as a key and as a section.
        const auto expectValues = [&](const wchar_t* key1, const wchar_t* section1, const wchar_t* key2,
                                      const wchar_t* section2) {
            EXPECT_EQ(read(L"s", first), key1);
            EXPECT_EQ(read(first, L"k"), section1);
            EXPECT_EQ(read(L"s", second), key2);
            EXPECT_EQ(read(second, L"k"), section2);
        };
        const auto deleteBoth = [&](const std::wstring& name) {
            ASSERT_EQ(document.DeleteKey(L"s", name.c_str()), 1);
            ASSERT_EQ(document.DeleteSection(name.c_str()), 1);
        };
        expectValues(L"1", L"3", L"2", L"4");
        // Stores replace each one's own value.
        ASSERT_EQ(document.SetString(L"s", second.c_str(), L"22"), tamsel::Reason::None);
        ASSERT_EQ(document.SetString(second.c_str(), L"k", L"44"), tamsel::Reason::None);
        expectValues(L"1", L"3", L"22", L"44");
        EXPECT_EQ(TamselLong(document.Lines().LineCount(size_t(0))), 3);
        // The first deleted, the second stays; stored again, the first comes back last.
        ASSERT_NO_FATAL_FAILURE(deleteBoth(first));
        expectValues(L"<none>", L"<none>", L"22", L"44");
        ASSERT_EQ(document.SetString(L"s", first.c_str(), L"5"), tamsel::Reason::None);
        ASSERT_EQ(document.SetString(first.c_str(), L"k", L"6"), tamsel::Reason::None);
        expectValues(L"5", L"6", L"22", L"44");
        // Then the second deleted, the first stays.
        ASSERT_NO_FATAL_FAILURE(deleteBoth(second));
        expectValues(L"5", L"6", L"<none>", L"<none>");
        EXPECT_EQ(document.DeleteKey(L"s", second.c_str()), 0);
        EXPECT_EQ(document.DeleteSection(second.c_str()), 0);
    }
}

}  // namespace

namespace {

// Names of a section read from a text whose fast hashes all fall on one slot
// of the table the reader sizes for them: one probe run as long as they are
// many, which floods it. Found with the process's key, as only someone who
// knew it could.
std::vector<std::string> NamesOfOneRun(size_t count) {
    const size_t slots = count + count / 3 + 1;
    std::vector<std::string> names;
    for (uint32_t i = 0; names.size() < count; ++i) {
        const std::string name = "k" + std::to_string(i);
        const uint32_t hash = FoldedHash(NameHash::Fast, name.data(), name.size());
        if ((static_cast<uint64_t>(hash) * slots) >> 32 == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

// A section whose names flood a probe run is indexed again with the strong
// hash: every name is still found, the first of each name wins, and stores
// and deletions go on in the new table.
TEST(Lookup, NamesThatFloodOneProbeRunAreStillFound) {
    const std::vector<std::string> names = NamesOfOneRun(NameIndex::kFloodedRun + 100);
    std::string text = "[s]\n";
    for (size_t i = 0; i < names.size(); ++i) text += names[i] + "=" + std::to_string(i) + "\n";
    // A later line of a name already read is passed over.
    const std::string& first = names[0];
    const std::string later = "K" + first.substr(1);
    const std::wstring wideFirst(first.begin(), first.end());
    text += later + "=later\n";
    CTamsel document;
    ASSERT_TRUE(document.ParseText(text.c_str()).ok());
    const auto read = [&](const std::string& key) {
        wchar_t buffer[16];
        const std::wstring wide(key.begin(), key.end());
        return document.GetString(L"s", wide.c_str(), nullptr, buffer, 16) ? Narrow(buffer) : std::string("<none>");
    };
    for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(read(names[i]), std::to_string(i)) << names[i];
    ASSERT_EQ(document.SetString(L"s", L"new", L"n"), tamsel::Reason::None);
    ASSERT_EQ(document.SetString(L"s", wideFirst.c_str(), L"first"), tamsel::Reason::None);
    ASSERT_EQ(document.DeleteKey(L"s", std::wstring(names[1].begin(), names[1].end()).c_str()), 1);
    EXPECT_EQ(read("new"), "n");
    EXPECT_EQ(read(later), "first");
    EXPECT_EQ(read(names[1]), "<none>");
    for (size_t i = 2; i < names.size(); ++i) ASSERT_EQ(read(names[i]), std::to_string(i)) << names[i];
    // The later line of the first name takes its place once it goes.
    ASSERT_EQ(document.DeleteKey(L"s", wideFirst.c_str()), 1);
    EXPECT_EQ(read(first), "later");
}

// Entries added one by one report the flood at the first that probes past
// the limit; the table holds every entry all the same.
TEST(NameIndex, AddingReportsTheRunThatFloodsIt) {
    NameIndex index;
    for (TamselLong i = 0; i <= TamselLong(NameIndex::kFloodedRun); ++i) {
        const bool flooded = index.AddIfFirst(index.MakeRoom(), 7, i, [](TamselLong) { return false; });
        ASSERT_EQ(flooded, i == TamselLong(NameIndex::kFloodedRun)) << i;
    }
    EXPECT_EQ(index.Find(7, [](TamselLong i) { return i == 500; }), 500);
}

// Added all at once, entries of one long run leave the fast table at the
// flood, to be made anew; a table of the strong hash keeps every one.
TEST(NameIndex, OnlyAFastTableGivesUpAtAFlood) {
    std::vector<uint64_t> entries;
    for (TamselLong i = 0; i <= TamselLong(NameIndex::kFloodedRun) + 10; ++i) entries.push_back(NameIndex::Entry(7, i));
    const auto differ = [](TamselLong, TamselLong) { return false; };
    NameIndex fast, strong(NameHash::Strong);
    EXPECT_TRUE(fast.AddAllIfFirst(entries, differ));
    EXPECT_TRUE(strong.AddAllIfFirst(entries, differ));
    const TamselLong last = TamselLong(entries.size()) - 1;
    EXPECT_EQ(fast.Find(7, [&](TamselLong i) { return i == last; }), -1);
    for (TamselLong i = 0; i <= last; ++i) ASSERT_EQ(strong.Find(7, [&](TamselLong j) { return j == i; }), i);
}
