// Failures injected one at a time into whole operations: the Nth allocation
// throws std::bad_alloc, for every N the operation reaches, and the Nth write
// of a save (or the step that puts the new file in place) fails, for every N.
// After each failure the caller saw it, nothing leaked, the open documents
// are as they were and the file on disk is the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/api/Registry.h"
#include "src/document/TextSink.h"
#include "tests/AllocationFailures.h"
#include "tests/DocumentDump.h"
#include "tests/FaultyFileSystem.h"
#include "tests/TestFiles.h"
#include "tests/WritableText.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// With TAMSEL_TEST_NAMED_TEMPORARIES=1 the saves write named new files.
#include "tests/SystemCallFaults.h"
#endif

using namespace tamsel;

namespace {

namespace stdfs = std::filesystem;
using allocation_failures::SweepAllocationFailures;
using testfiles::Contents;
using testfiles::Entries;
using testfiles::Store;

std::vector<void*> OpenHandles() {
    std::vector<void*> handles;
    for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i)
        if (CTamsel* document = g_DocRegistry.GetAt(i)) handles.push_back(document);
    return handles;
}

std::string Dump(void* handle) {
    const CTamsel* document = DocumentFor(handle);
    return document ? DumpDocument(*document) : "<no document>";
}

// The bytes a save of the document would write.
std::string Saved(void* handle) {
    std::string text;
    tamsel::StringSink sink(text);
    DocumentFor(handle)->WriteText(sink);
    return text;
}

std::wstring Read(void* handle, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[2048];
    return ConfigGetStringValue(handle, section, key, nullptr, buffer, 2048) ? buffer : L"<none>";
}

std::string Parsed(const std::string& text) {
    CTamsel document;
    return document.ParseText(WritableText(text).data()).ok() ? DumpDocument(document) : "<refused>";
}

// A text with every kind of line.
const std::string kSample =
    "\xEF\xBB\xBF; leading comment\r\n"
    "top = 1\r\n"
    "[server] ; main\r\n"
    "host = example.org ; where\r\n"
    "port=8080\r\n"
    "quoted = \"a b\" ; q\r\n"
    "\r\n"
    "[paths]\r\n"
    "root = /srv\r\n"
    "=raw\r\n"
    "[\xC9t\xE9]\r\n"
    "k\xE9y = v\xE9\r\n";

// A section of count keys: its array of records grows many times over.
std::string ManyKeys(int count) {
    std::string text = "[big] ; many keys\r\n";
    for (int i = 0; i < count; ++i) text += "key" + std::to_string(i) + " = value of key " + std::to_string(i) + "\r\n";
    return text;
}

// Big enough that a save hands the system several buffers, and with one
// value too long for the buffer, which is written past it.
std::string LargeText() {
    return ManyKeys(4000) + "huge = " + std::string(100000, 'x') + "\r\n[after]\r\nlast = 1\r\n";
}

const std::string kWitnessText = "[w]\r\nkey = witness value\r\n; raw line\r\n";

class FailureInjection : public ::testing::Test {
protected:
    FailureInjection()
        : scratch_("tamsel-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          folder_(scratch_.path()) {}

    void SetUp() override {
        faulty_fs::Reset();
        // An open document the failures must leave readable.
        witness_ = OpenText(kWitnessText);
        ASSERT_NE(witness_, nullptr);
        witnessDump_ = Dump(witness_);
    }

    void TearDown() override {
        ConfigCloseIni(witness_);
        faulty_fs::Reset();
    }

    void ExpectWitnessIntact() {
        EXPECT_EQ(Dump(witness_), witnessDump_);
        EXPECT_EQ(Read(witness_, L"w", L"key"), L"witness value");
    }

    // An open or a save that failed left the registry as it was.
    void ExpectOpenHandles(const std::vector<void*>& handles) {
        EXPECT_EQ(OpenHandles(), handles);
        ExpectWitnessIntact();
    }

    testfiles::ScratchFolder scratch_;
    const stdfs::path folder_;
    void* witness_ = nullptr;
    std::string witnessDump_;
};

TEST_F(FailureInjection, OpeningATextRunsOutOfMemory) {
    const std::vector<void*> before = OpenHandles();
    const std::vector<char> sample = WritableText(kSample);
    std::vector<char> text = sample;
    void* opened = nullptr;
    const long failures = SweepAllocationFailures(
        [&] {
            // The parse may write to the text: each attempt gets it afresh,
            // copied into place so that the copy takes no allocation.
            std::copy(sample.begin(), sample.end(), text.begin());
            opened = ConfigOpenIni(text.data());
        },
        [&] { ExpectOpenHandles(before); });
    ASSERT_GT(failures, 0);
    ASSERT_NE(opened, nullptr);
    std::vector<void*> after = before;
    after.push_back(opened);
    EXPECT_EQ(OpenHandles(), after);
    EXPECT_EQ(Dump(opened), Parsed(kSample));
    EXPECT_EQ(ConfigCloseIni(opened), 1);
}

TEST_F(FailureInjection, OpeningAFileRunsOutOfMemory) {
    const std::string text = kSample + ManyKeys(1000);
    const stdfs::path path = folder_ / "sample.ini";
    Store(path, text);
    const std::wstring name = path.wstring();
    const std::vector<void*> before = OpenHandles();
    void* opened = nullptr;
    const long failures =
        SweepAllocationFailures([&] { opened = ConfigOpenIni(name.c_str(), 0); }, [&] { ExpectOpenHandles(before); });
    ASSERT_GE(failures, 10);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(OpenHandles().size(), before.size() + 1);
    EXPECT_EQ(Dump(opened), Parsed(text));
    EXPECT_EQ(ConfigCloseIni(opened), 1);
    // A load, failed or not, writes nothing.
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"sample.ini"});
}

TEST_F(FailureInjection, StoringAValueRunsOutOfMemory) {
    const std::wstring longName(255, L'k');
    const struct {
        const char* name;
        const wchar_t* section;
        const wchar_t* key;
        std::wstring value;
        bool keepLayout = false;
        std::string text = kSample + kWitnessText;
    } cases[] = {
        {"a new section and key", L"new section", L"new key", L"new value"},
        {"a new key in a section", L"W", L"other", L"v"},
        {"a longer value for a key", L"w", L"KEY", std::wstring(1000, L'v')},
        {"a value under the empty name, in the raw line's place", L"w", L"", L"under the empty name"},
        {"a new key among the lines, the layout kept", L"server", L"new", L"v", true},
        {"a section \"\" above the first header, the layout kept", L"", L"top", L"1", true,
         kWitnessText + kWitnessText},
        {"a longer value of a line whose layout lies apart", L"w", longName.c_str(), std::wstring(1500, L'v'), true,
         "[w]\r\n" + std::string(255, 'k') + " = v\r\n" + kWitnessText},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        void* document = OpenText(test.text);
        ASSERT_NE(document, nullptr);
        ConfigKeepLayout(document, test.keepLayout ? 1 : 0);
        const std::string dump = Dump(document);
        const std::string saved = Saved(document);
        const std::wstring old = Read(document, test.section, test.key);
        const std::vector<void*> before = OpenHandles();
        int stored = 0;
        const long failures = SweepAllocationFailures(
            [&] { stored = ConfigSetStringValue(document, test.section, test.key, test.value.c_str()); },
            [&] {
                EXPECT_EQ(Dump(document), dump);
                EXPECT_EQ(Saved(document), saved);
                EXPECT_EQ(Read(document, test.section, test.key), old);
                ExpectOpenHandles(before);
            });
        if (failures >= 0) {
            EXPECT_GT(failures, 0);
            EXPECT_EQ(stored, 1);
            EXPECT_EQ(Read(document, test.section, test.key), test.value);
        }
        EXPECT_EQ(ConfigCloseIni(document), 1);
    }
}

// A store that must grow the index of a section's lines (or of the
// sections), or an array, does so before it changes anything. Documents of
// every size up to past several growths of each, parsed (an index sized for
// its entries at once) or built by stores (grown step by step).
TEST_F(FailureInjection, StoringAtEveryGrowthOfTheIndex) {
    const auto keys = [](int count) {
        std::string text = "[s]\n";
        for (int i = 0; i < count; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        return text;
    };
    const auto sections = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
        return text;
    };
    for (int count = 0; count <= 100; ++count) {
        for (bool parsed : {true, false}) {
            for (bool newSection : {false, true}) {
                SCOPED_TRACE(std::to_string(count) + (parsed ? " parsed" : " stored") +
                             (newSection ? " sections, a new section" : " keys, a new key"));
                void* document = OpenText(parsed ? (newSection ? sections(count) : keys(count)) : "[s]\n");
                ASSERT_NE(document, nullptr);
                for (int i = 0; !parsed && i < count; ++i) {
                    const std::wstring number = std::to_wstring(i);
                    const std::wstring section = newSection ? L"s" + number : L"s";
                    ASSERT_EQ(ConfigSetStringValue(document, section.c_str(),
                                                   newSection ? L"k" : (L"k" + number).c_str(), number.c_str()),
                              1);
                }
                const wchar_t* section = newSection ? L"new" : L"s";
                const TamselLong sectionCount = ConfigGetSectionCount(document);
                const TamselLong keyCount = ConfigGetKeyCount(document, 0);
                const std::string dump = Dump(document);
                const auto everyValueFound = [&] {
                    for (int i = 0; i < count; ++i) {
                        const std::wstring number = std::to_wstring(i);
                        const std::wstring name = newSection ? L"s" + number : L"s";
                        ASSERT_EQ(Read(document, name.c_str(), newSection ? L"k" : (L"k" + number).c_str()), number);
                    }
                };
                const long failures =
                    SweepAllocationFailures([&] { ConfigSetStringValue(document, section, L"new", L"1"); },
                                            [&] {
                                                EXPECT_EQ(Dump(document), dump);
                                                EXPECT_EQ(ConfigGetSectionCount(document), sectionCount);
                                                EXPECT_EQ(ConfigGetKeyCount(document, 0), keyCount);
                                                EXPECT_EQ(Read(document, section, L"new"), L"<none>");
                                                everyValueFound();
                                            });
                // A store may take no memory at all: the room it needs can be there already.
                ASSERT_GE(failures, 0);
                EXPECT_EQ(Read(document, section, L"new"), L"1");
                everyValueFound();
                // Stored again, the key is found and replaced, not added twice.
                const TamselLong last = ConfigGetSectionCount(document) - 1;
                const TamselLong newKeys = ConfigGetKeyCount(document, newSection ? last : 0);
                EXPECT_EQ(ConfigSetStringValue(document, section, L"new", L"22"), 1);
                EXPECT_EQ(ConfigGetSectionCount(document), last + 1);
                EXPECT_EQ(ConfigGetKeyCount(document, newSection ? last : 0), newKeys);
                EXPECT_EQ(Read(document, section, L"new"), L"22");
                EXPECT_EQ(ConfigCloseIni(document), 1);
                if (HasFailure()) return;
            }
        }
    }
}

// With the layout kept, a new key goes before the blank and comment lines
// that end its section: that takes no more allocations than a key after the
// section's last line, whatever the section's size (the index of its lines
// is not made anew), and running out of memory there changes nothing.
TEST_F(FailureInjection, ANewKeyBeforeTheLinesEndingItsSectionTakesNoMoreMemory) {
    for (int count : {10, 1000}) {
        std::string text = "[s]\n";
        for (int i = 0; i < count; ++i) text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        long allocations[2] = {};
        for (bool linesFollow : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (linesFollow ? " keys, lines after them" : " keys"));
            void* document = OpenText(linesFollow ? text + "\n; end of s\n[t]\nk0 = t\n" : text);
            ASSERT_NE(document, nullptr);
            ConfigKeepLayout(document, 1);
            const std::string dump = Dump(document);
            allocations[linesFollow] =
                SweepAllocationFailures([&] { ConfigSetStringValue(document, L"s", L"new", L"v"); },
                                        [&] {
                                            EXPECT_EQ(Dump(document), dump);
                                            EXPECT_EQ(Read(document, L"s", L"new"), L"<none>");
                                        });
            EXPECT_EQ(Read(document, L"s", L"new"), L"v");
            EXPECT_EQ(Read(document, L"s", (L"k" + std::to_wstring(count - 1)).c_str()), std::to_wstring(count - 1));
            EXPECT_EQ(ConfigCloseIni(document), 1);
        }
        EXPECT_EQ(allocations[1], allocations[0]);
    }
}

// Storing into one key again and again, a value of one character and one of
// 10,000 in turn, runs in the memory its first stores took: room a store no
// longer uses is used again or given back. Lines whose layout lies in front
// of their value (a name that leaves it no room beside it) and lines of the
// usual layout, parsed or stored, in both forms.
TEST_F(FailureInjection, StoringIntoOneKeyAgainAndAgainRunsInBoundedMemory) {
    const std::wstring longName(255, L'k');
    const struct {
        const char* name;
        std::string text;
        const wchar_t* key;
    } cases[] = {
        {"a line whose layout lies apart", "[s]\n" + std::string(255, 'k') + " = v\n", longName.c_str()},
        {"a line whose long lead lies apart", "[s]\n" + std::string(300, ' ') + "k = v\n", L"k"},
        {"a line of the usual layout", "[s]\nk = v\n", L"k"},
        {"a line a store made", "[s]\n", L"k"},
    };
    const std::wstring longValue(10000, L'v');
    for (const auto& test : cases) {
        for (const bool keepLayout : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (keepLayout ? ", the layout kept" : ""));
            void* document = OpenText(test.text);
            ASSERT_NE(document, nullptr);
            ConfigKeepLayout(document, keepLayout ? 1 : 0);
            const auto storeInTurn = [&](int stores) {
                for (int i = 0; i < stores; ++i)
                    ASSERT_EQ(ConfigSetStringValue(document, L"s", test.key, i % 2 ? L"1" : longValue.c_str()), 1);
            };
            const size_t before = allocation_failures::LiveBytes();
            storeInTurn(100);
            const size_t firstStores = allocation_failures::LiveBytes() - before;
            storeInTurn(10000);
            EXPECT_LE(allocation_failures::LiveBytes() - before, 2 * firstStores);
            EXPECT_EQ(Read(document, L"s", test.key), L"1");
            EXPECT_EQ(ConfigCloseIni(document), 1);
        }
    }
}

// The C name reports running out of memory and leaves the section as it
// was: its count, its lookups, and a retry that adds the key once.
TEST_F(FailureInjection, TheCStoreThatRunsOutOfMemoryChangesNothing) {
    for (long failing = 1;; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing) + " failed");
        void* document = OpenText("[s]\nk=v\nn=7\n");
        ASSERT_NE(document, nullptr);
        allocation_failures::FailAllocationNumber(failing);
        const int stored = tamsel_set_string(document, L"s", L"new", L"1");
        if (!allocation_failures::StopFailing()) {
            EXPECT_EQ(stored, 1);
            EXPECT_GT(failing, 1);
            EXPECT_EQ(ConfigCloseIni(document), 1);
            break;
        }
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(tamsel_last_error(nullptr), TAMSEL_ERROR_OUT_OF_MEMORY);
        EXPECT_EQ(ConfigGetKeyCount(document, 0), 2);
        EXPECT_EQ(Read(document, L"s", L"new"), L"<none>");
        EXPECT_EQ(tamsel_set_string(document, L"s", L"new", L"2"), 1);
        EXPECT_EQ(ConfigGetKeyCount(document, 0), 3);
        EXPECT_EQ(Read(document, L"s", L"new"), L"2");
        EXPECT_EQ(Dump(document), "S(s,~) K(k,v,~) K(n,7,~) K(new,2,~)");
        EXPECT_EQ(ConfigCloseIni(document), 1);
    }
}

// A deletion takes no memory, so running out of it cannot stop one halfway:
// with every allocation failing, each still deletes.
TEST_F(FailureInjection, DeletingTakesNoMemory) {
    const struct {
        const char* name;
        const wchar_t* section;
        const wchar_t* key;  // null: the whole section
    } cases[] = {
        {"a key of many", L"big", L"key500"},
        {"the first of two sections of a name", L"w", nullptr},
        {"a section of many keys", L"BIG", nullptr},
    };
    const std::string text = kSample + ManyKeys(1000) + kWitnessText + kWitnessText;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        void* document = OpenText(text);
        ASSERT_NE(document, nullptr);
        allocation_failures::FailAllocationNumber(1);
        int deleted = 0;
        try {
            deleted = test.key ? ConfigDeleteKey(document, test.section, test.key)
                               : ConfigDeleteSection(document, test.section);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "the deletion took memory";
        }
        EXPECT_FALSE(allocation_failures::StopFailing());
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(Read(document, L"big", L"key999"), test.section[0] == L'B' ? L"<none>" : L"value of key 999");
        EXPECT_EQ(Read(document, L"big", L"key500"),
                  test.key || test.section[0] == L'B' ? L"<none>" : L"value of key 500");
        EXPECT_EQ(Read(document, L"w", L"key"), L"witness value");
        EXPECT_EQ(ConfigCloseIni(document), 1);
    }
}

// The C names stop std::bad_alloc: each failure gives 0 or null and the
// out-of-memory code, never an exception.
TEST_F(FailureInjection, TheCFunctionsReportRunningOutOfMemory) {
    void* document = OpenText(kSample + ManyKeys(100));
    ASSERT_NE(document, nullptr);
    const std::vector<char> sample = WritableText(kSample);
    std::vector<char> text = sample;
    const struct {
        const char* name;
        std::function<bool()> call;  // true when it succeeded
        bool allocates;
    } cases[] = {
        {"open a text",
         [&] {
             std::copy(sample.begin(), sample.end(), text.begin());
             void* opened = tamsel_open_text(text.data());
             return opened && tamsel_close(opened) == 1;
         },
         true},
        {"store a value", [&] { return tamsel_set_string(document, L"new", L"k", L"v") == 1; }, true},
        {"delete a key", [&] { return tamsel_delete_key(document, L"big", L"key50") == 1; }, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        for (long failing = 1;; ++failing) {
            allocation_failures::FailAllocationNumber(failing);
            bool succeeded = false;
            try {
                succeeded = test.call();
            } catch (...) {
                ADD_FAILURE() << "an exception left a C function at allocation " << failing;
            }
            if (!allocation_failures::StopFailing()) {
                EXPECT_TRUE(succeeded);
                EXPECT_EQ(failing > 1, test.allocates);
                break;
            }
            ASSERT_FALSE(succeeded) << "allocation " << failing;
            ASSERT_EQ(tamsel_last_error(nullptr), TAMSEL_ERROR_OUT_OF_MEMORY) << "allocation " << failing;
        }
    }
    EXPECT_EQ(ConfigCloseIni(document), 1);
}

// std::bad_alloc reaches the caller of CTamsel::SaveFile and of ConfigSaveIni
// alike, as every exported function lets it pass. The save leaves no new
// file behind and holds no file or folder open, also when it runs out of
// memory while it copies the old file's extended attributes.
TEST_F(FailureInjection, SavingRunsOutOfMemory) {
#if !defined(_WIN32)
    // Long enough that copying their names and values takes memory.
    const std::vector<std::pair<const char*, std::string> > attributes = {
        {"user.tamsel-test.origin", "imported from the settings of an older release"},
        {"user.tamsel-test.notes", std::string(300, 'n')}};
#endif
    const struct {
        const char* name;
        bool replacesAFile;
        bool exported;    // through ConfigSaveIni, else CTamsel::SaveFile
        bool attributes;  // the replaced file has extended attributes
    } cases[] = {
        {"ConfigSaveIni replacing a file", true, true, false},
        {"ConfigSaveIni making a new file", false, true, false},
        {"CTamsel::SaveFile replacing a file", true, false, false},
        {"CTamsel::SaveFile making a new file", false, false, false},
#if !defined(_WIN32)
        // Last: a file system that keeps no attributes skips it.
        {"ConfigSaveIni replacing a file with extended attributes", true, true, true},
#endif
    };
    // Large: some failures come after bytes reached the new file.
    void* document = OpenText(kSample + LargeText());
    ASSERT_NE(document, nullptr);
    const std::string dump = Dump(document);
    const std::vector<void*> before = OpenHandles();
    const stdfs::path target = folder_ / "settings.ini";
    const std::wstring name = target.wstring();
    const std::string old = "[old]\r\nkept = 1\r\n";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        stdfs::remove(target);
        if (test.replacesAFile) Store(target, old);
#if !defined(_WIN32)
        const auto expectAttributes = [&] {
            for (const auto& attribute : attributes)
                EXPECT_EQ(testfiles::Attribute(target, attribute.first), attribute.second) << attribute.first;
        };
        if (test.attributes) {
            const std::string refused = testfiles::SetAttributes(target, attributes);
            if (!refused.empty()) {
                EXPECT_EQ(ConfigCloseIni(document), 1);
                GTEST_SKIP() << refused;
            }
        }
        const size_t descriptors = testfiles::OpenDescriptors();
#endif
        const std::vector<std::string> entries = Entries(folder_);
        int result = 0;
        const long failures = SweepAllocationFailures(
            [&] {
                result = test.exported ? ConfigSaveIni(document, name.c_str(), 0)
                                       : (DocumentFor(document)->SaveFile(name.c_str(), 0).InPlace() ? 1 : 0);
            },
            [&] {
                EXPECT_EQ(Entries(folder_), entries);
                if (test.replacesAFile) {
                    EXPECT_EQ(Contents(target), old);
                }
                EXPECT_EQ(Dump(document), dump);
                ExpectOpenHandles(before);
#if !defined(_WIN32)
                EXPECT_EQ(testfiles::OpenDescriptors(), descriptors);
                if (test.attributes) expectAttributes();
#endif
            });
        if (failures >= 0) {
            // The file component's buffer, the paths, the line buffer and its growth.
            EXPECT_GE(failures, 4);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Parsed(Contents(target)), dump);
#if !defined(_WIN32)
            if (test.attributes) expectAttributes();
#endif
        }
    }
    EXPECT_EQ(ConfigCloseIni(document), 1);
}

class FailedWrites : public FailureInjection {
protected:
    void SetUp() override {
        FailureInjection::SetUp();
        document_ = OpenText(LargeText());
        ASSERT_NE(document_, nullptr);
        dump_ = Dump(document_);
        target_ = folder_ / "settings.ini";
        Store(target_, old_);
        name_ = target_.wstring();
    }
    void TearDown() override {
        if (document_) {
            EXPECT_EQ(ConfigCloseIni(document_), 1);
        }
        FailureInjection::TearDown();
    }

    void ExpectOldFileAlone() {
        EXPECT_EQ(Contents(target_), old_);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
        EXPECT_EQ(Dump(document_), dump_);
    }

    void* document_ = nullptr;
    std::string dump_;
    const std::string old_ = "[old]\r\nkept = 1\r\n";
    stdfs::path target_;
    std::wstring name_;
};

TEST_F(FailedWrites, EveryWriteAndThenTheCommitFailInTurn) {
    int failing = 1;
    for (;; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing) + " fails");
        faulty_fs::Reset();
        faulty_fs::FailWriteNumber(failing);
        const int saved = ConfigSaveIni(document_, name_.c_str(), 0);
        if (!faulty_fs::FaultMade()) {
            EXPECT_EQ(saved, 1);
            break;
        }
        EXPECT_EQ(saved, 0);
        ExpectOldFileAlone();
        if (HasFailure()) return;
    }
    EXPECT_GE(failing - 1, 4) << "the save should take several writes";
    EXPECT_EQ(Parsed(Contents(target_)), dump_);

    Store(target_, old_);
    faulty_fs::Reset();
    faulty_fs::FailCommit();
    EXPECT_EQ(ConfigSaveIni(document_, name_.c_str(), 0), 0);
    EXPECT_TRUE(faulty_fs::FaultMade());
    ExpectOldFileAlone();
    faulty_fs::Reset();
    EXPECT_EQ(ConfigSaveIni(document_, nullptr, 0), 1);
    EXPECT_EQ(Parsed(Contents(target_)), dump_);
}

// A folder that fails to sync once the new file is in place: the save stands
// (1), with the error kept for the host to tell.
TEST_F(FailedWrites, FolderThatFailsToSyncKeepsTheSaveAndTellsTheError) {
    CTamsel* document = DocumentFor(document_);
    faulty_fs::FailFolderSync();
    const tamsel::Outcome saved = document->SaveFile(name_.c_str(), 0);
    EXPECT_EQ(saved, tamsel::Reason::FolderNotSynced);
    EXPECT_TRUE(saved.InPlace());
    EXPECT_TRUE(faulty_fs::FaultMade());
    EXPECT_NE(saved.systemError, 0);
    EXPECT_EQ(Parsed(Contents(target_)), dump_);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    // The exported save gives 1 as well; a save without the fault, no error.
    Store(target_, old_);
    faulty_fs::Reset();
    faulty_fs::FailFolderSync();
    EXPECT_EQ(ConfigSaveIni(document_, nullptr, 0), 1);
    EXPECT_EQ(Parsed(Contents(target_)), dump_);
    faulty_fs::Reset();
    EXPECT_TRUE(document->SaveFile(nullptr, 0).ok());
}

#if !defined(_WIN32)

// The same sweep with the system's own fault: a file size limit that the
// first, the second, ... buffer handed to the system crosses.
TEST_F(FailedWrites, EachWriteInTurnCrossesTheFileSizeLimit) {
    const stdfs::path reference = folder_ / "reference.ini";
    ASSERT_EQ(ConfigSaveIni(document_, reference.wstring().c_str(), 0), 1);
    const uintmax_t size = stdfs::file_size(reference);
    stdfs::remove(reference);
    const uintmax_t kBufferBytes = uintmax_t{64} * 1024;
    int limits = 0;
    for (uintmax_t limit = 1; limit < size; limit += kBufferBytes, ++limits) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes past the limit fail with EFBIG, as on a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            // The exported save fails, and so does the member's to the path it stored.
            const bool failed = ConfigSaveIni(document_, name_.c_str(), 0) == 0 &&
                                !DocumentFor(document_)->SaveFile(nullptr, 0).InPlace();
            _exit(failed ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save did not fail";
        ExpectOldFileAlone();
    }
    EXPECT_GE(limits, 4);
}

#endif

}  // namespace
