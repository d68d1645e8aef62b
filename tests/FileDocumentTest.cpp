// Loading and saving documents through files: CTamsel::LoadFile and SaveFile,
// and the exported ConfigOpenIni(path, fileParam) and ConfigSaveIni.
//
// A save puts in the file exactly the bytes the writer gives; the round trips
// of tricky, generated and pseudo-random texts through those bytes are
// WriterTest.cpp's. Here: what a load refuses and keeps, where a save goes,
// and that a failed or interrupted save leaves the old file as it was.
//
// Faults come from the real system where it can make them (a missing or
// read-only folder, a size limit standing in for a full disk); running out of
// memory is injected in FailureInjectionTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Tamsel.h"
#include "src/api/Registry.h"
#include "src/document/TextSink.h"
#include "tests/DocumentDump.h"
#if !defined(_WIN32)
#include "tests/SystemCallFaults.h"
#endif
#include "tests/TemporaryFileNames.h"
#include "tests/TestFiles.h"
#include "tests/WritableText.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using namespace tamsel;

namespace {

namespace stdfs = std::filesystem;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

using testfiles::Contents;
using testfiles::Entries;
using testfiles::ProcessId;
using testfiles::Store;
#if !defined(_WIN32)
using testfiles::Attribute;
using testfiles::OpenDescriptors;
using testfiles::SetAttributes;
#endif

// A document of about `bytes` bytes of text, in sections of short keys whose
// values start with value.
std::string LargeText(size_t bytes, const std::string& value = "value") {
    std::string text;
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20 && text.size() < bytes; ++key)
            text += "key" + std::to_string(key) + " = " + value + " " + std::to_string(section * 20 + key) + "\r\n";
    }
    return text;
}

std::wstring Get(void* handle, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[256];
    return ConfigGetStringValue(handle, section, key, L"<none>", buffer, 256) ? buffer : L"<failed>";
}

// A folder of the test's own, removed after it.
class FileDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = MakeFolder(stdfs::temp_directory_path()); }
    void TearDown() override {
        for (const stdfs::path& folder : folders_) RemoveFolder(folder);
    }

    stdfs::path MakeFolder(const stdfs::path& base, const std::string& kind = "files") {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        stdfs::path folder =
            base / ("tamsel-" + kind + "-" + std::string(test->name()) + "-" + std::to_string(ProcessId()));
        RemoveFolder(folder);
        stdfs::create_directories(folder);
        folders_.push_back(folder);
        return folder;
    }

    // Makes everything writable again first, so that it can be removed.
    static void RemoveFolder(const stdfs::path& folder) {
        std::error_code ignored;
        if (!stdfs::exists(folder, ignored)) return;
        stdfs::permissions(folder, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(folder, ignored))
            if (!entry.is_symlink(ignored))
                stdfs::permissions(entry.path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        stdfs::remove_all(folder, ignored);
    }

    stdfs::path folder_;
    std::vector<stdfs::path> folders_;
};

// ---------------------------------------------------------------------------
// Saving writes the written form
// ---------------------------------------------------------------------------

// The form itself is WriterTest.cpp's; a save puts exactly those bytes in the
// file, over an old one or as a new one, and loading them gives the document
// back.
TEST_F(FileDocumentTest, SaveWritesTheWrittenForm) {
    const std::string texts[] = {
        "",
        "[s] c\r\nk=v ;t\r\n; raw\r\n",
        "# a comment\n[s]\nk = \"q\" ;c\n",
        "\xEF\xBB\xBF[r\xC3\xA9seau]\r\nk=\xE2\x82\xAC",
        "k=\xE9\x80\xFF\r\nlong=" + std::string(100000, 'v'),
    };
    const stdfs::path target = folder_ / "saved.ini";
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        void* handle = OpenText(text);
        ASSERT_NE(handle, nullptr);
        const CTamsel& document = *DocumentFor(handle);
        std::string written;
        tamsel::StringSink sink(written);
        ASSERT_TRUE(document.WriteText(sink));
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
            EXPECT_EQ(Contents(target), written);
        }
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"saved.ini"});
        CTamsel loaded;
        ASSERT_TRUE(loaded.LoadFile(target.wstring().c_str(), 0).ok());
        EXPECT_EQ(DumpDocument(loaded), DumpDocument(document));
        EXPECT_EQ(ConfigCloseIni(handle), 1);
    }
}

// A text of exactly size units (bytes, or UTF-16 code units) in the written
// form, after start: lines of lineUnits units (the last one shorter or
// longer) whose values are the character, ASCII where it would not fit whole.
template <typename Text>
Text WrittenTextOfSize(size_t size, const Text& start, const Text& character, const Text& lineBreak, size_t lineUnits) {
    Text text = start;
    for (int key = 0; text.size() < size; ++key) {
        const size_t room = size - text.size();
        const size_t units = room >= 2 * lineUnits ? lineUnits : room;
        const std::string name = "k" + std::to_string(key) + " = ";
        Text line(name.begin(), name.end());
        const size_t valueUnits = units - line.size() - lineBreak.size();
        for (size_t i = 0; i < valueUnits / character.size(); ++i) line += character;
        line += Text(valueUnits % character.size(), 'a') + lineBreak;
        text += line;
    }
    return text;
}

std::string Utf16Bytes(const std::u16string& units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A save hands the file its bytes a line at a time, and the file gathers
// them in a buffer of 64 KiB: documents that end just before, at and just
// after a multiple of it (the last piece then of one byte, or of one UTF-16
// unit), and single lines larger than it, are saved whole, in every
// encoding. UTF-16 is read from files only.
TEST_F(FileDocumentTest, SavesEverySizeAroundTheWriteBuffer) {
    const size_t kBuffer = size_t{64} * 1024;
    const struct {
        const char* name;
        std::string start;
        std::string character;
        std::string lineBreak;
    } kinds[] = {
        {"ASCII", "[s]\r\n", "x", "\r\n"},
        {"Windows-1252", "[s]\r\n", "\xE9", "\r\n"},
        {"UTF-8 with the mark", "\xEF\xBB\xBF[s]\r\n", "\xE2\x82\xAC", "\r\n"},
        {"UTF-8 without the mark, LF", "[s]\n", "\xF0\x9D\x84\x9E", "\n"},
    };
    const struct {
        const char* name;
        bool bigEndian;
        std::u16string character;
        std::u16string lineBreak;
    } utf16Kinds[] = {
        {"UTF-16 little-endian", false, u"\u20AC", u"\r\n"},
        {"UTF-16 big-endian", true, u"\U0001D11E", u"\n"},
    };
    const size_t sizes[] = {kBuffer - 1, kBuffer,         kBuffer + 1,    2 * kBuffer - 1,
                            2 * kBuffer, 2 * kBuffer + 1, 3 * kBuffer + 1};
    const stdfs::path source = folder_ / "source.ini";
    const stdfs::path target = folder_ / "saved.ini";
    // Saves what a handle holds and compares the file with text.
    const auto savesAs = [&](void* handle, const std::string& text) {
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
        EXPECT_EQ(ConfigCloseIni(handle), 1);
        const std::string saved = Contents(target);
        EXPECT_EQ(saved.size(), text.size());
        EXPECT_TRUE(saved == text);
    };
    for (const size_t size : sizes) {
        for (const size_t lineBytes : {size_t(100), size}) {
            for (const auto& kind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size) + " bytes in lines of " +
                             std::to_string(lineBytes));
                const std::string text = WrittenTextOfSize(size, kind.start, kind.character, kind.lineBreak, lineBytes);
                ASSERT_EQ(text.size(), size);
                savesAs(OpenText(text), text);
            }
        }
    }
    // Two bytes a unit: the last piece is one unit.
    for (const size_t size : {kBuffer - 2, kBuffer, kBuffer + 2, 2 * kBuffer + 2, 3 * kBuffer + 2}) {
        for (const size_t lineBytes : {size_t(100), size}) {
            for (const auto& kind : utf16Kinds) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size) + " bytes in lines of " +
                             std::to_string(lineBytes));
                const std::string text = Utf16Bytes(WrittenTextOfSize(size / 2, u"\uFEFF[s]" + kind.lineBreak,
                                                                      kind.character, kind.lineBreak, lineBytes / 2),
                                                    kind.bigEndian);
                ASSERT_EQ(text.size(), size);
                Store(source, text);
                savesAs(ConfigOpenIni(source.wstring().c_str(), 0), text);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

TEST_F(FileDocumentTest, AbsentFileOpensNothing) {
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni((folder_ / "absent.ini").wstring().c_str(), 0), nullptr);
    EXPECT_EQ(ConfigOpenIni((folder_ / "missing" / "absent.ini").wstring().c_str(), 0), nullptr);
    EXPECT_EQ(ConfigOpenIni(folder_.wstring().c_str(), 0), nullptr);  // a folder
    EXPECT_EQ(ConfigOpenIni(L"", 0), nullptr);
    EXPECT_EQ(ConfigOpenIni(static_cast<const wchar_t*>(nullptr), 0), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);
    EXPECT_TRUE(Entries(folder_).empty());
}

TEST_F(FileDocumentTest, RefusedTextOpensNothingButTheLoadKeepsThePath) {
    const stdfs::path target = folder_ / "refused.ini";
    Store(target, "[s]\r\nk=1\r\n[no end\r\n");
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni(target.wstring().c_str(), 5), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);

    CTamsel document;
    EXPECT_FALSE(document.LoadFile(target.wstring().c_str(), 5).ok());
    EXPECT_EQ(document.Refusal().reason, tamsel::Reason::HeaderNotClosed);
    EXPECT_EQ(document.Refusal().line, 3u);
    EXPECT_EQ(document.FilePath(), target.wstring());
    EXPECT_EQ(document.FileParam(), 5u);
    EXPECT_EQ(Contents(target), "[s]\r\nk=1\r\n[no end\r\n");
}

TEST_F(FileDocumentTest, EmptyFileOpensADocumentWithoutSections) {
    const stdfs::path target = folder_ / "empty.ini";
    Store(target, "");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->SectionCount(), 0);
    EXPECT_EQ(Get(handle, L"", L"k"), L"<none>");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, NulInsideTheFileEndsTheText) {
    // Not "nul.ini": NUL names a device on Windows.
    const stdfs::path target = folder_ / "zero-byte.ini";
    const char bytes[] = "[s]\r\na=1\r\n\0b=2\r\n[t]\r\nc=3\r\n";
    Store(target, std::string(bytes, sizeof bytes - 1));
    void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DumpDocument(*DocumentFor(handle)), "S(s,~) K(a,1,~)");
    EXPECT_EQ(Get(handle, L"s", L"b"), L"<none>");
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\na = 1\r\n");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, SameFileOpenedTwiceGivesTwoDocuments) {
    const stdfs::path target = folder_ / "twice.ini";
    Store(target, "[s]\r\nk=v\r\n");
    void* first = ConfigOpenIni(target.wstring().c_str(), 1);
    void* second = ConfigOpenIni(target.wstring().c_str(), 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(ConfigSetStringValue(first, L"s", L"k", L"first"), 1);
    EXPECT_EQ(Get(second, L"s", L"k"), L"v");
    EXPECT_EQ(ConfigSetStringValue(second, L"s", L"other", L"second"), 1);
    EXPECT_EQ(Get(first, L"s", L"other"), L"<none>");

    ASSERT_EQ(ConfigSaveIni(first, nullptr, 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\nk = first\r\n");
    EXPECT_EQ(ConfigCloseIni(first), 1);
    // The second saves what it holds, over what the first wrote.
    EXPECT_EQ(Get(second, L"s", L"k"), L"v");
    ASSERT_EQ(ConfigSaveIni(second, nullptr, 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\nother = second\r\n");
    EXPECT_EQ(ConfigCloseIni(second), 1);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"twice.ini"});
}

// A file of 4 GiB or more is refused, not read as the part its size's low
// 32 bits tell. Sparse, where the file system allows it.
TEST_F(FileDocumentTest, FileOf4GiBOrMoreIsRefused) {
    const stdfs::path target = folder_ / "large.ini";
    for (unsigned long long size : {4ull << 30, (4ull << 30) + 10, (5ull << 30) + 3}) {
        SCOPED_TRACE(size);
        // Valid text in front: read as a file of 0, 10 or 1 GiB + 3 bytes, it would load.
        Store(target, "[s]\r\nk=v\r\n");
        std::error_code error;
        stdfs::resize_file(target, size, error);
        if (error || stdfs::file_size(target) != size) GTEST_SKIP() << "no file of " << size << " bytes here";
        const TamselLong open = OpenDocumentCount();
        EXPECT_EQ(ConfigOpenIni(target.wstring().c_str(), 0), nullptr);
        EXPECT_EQ(ConfigGetLastError(nullptr), TAMSEL_ERROR_FILE_TOO_LARGE);
        EXPECT_EQ(OpenDocumentCount(), open);
        CTamsel document;
        EXPECT_FALSE(document.LoadFile(target.wstring().c_str(), 0).ok());
        EXPECT_EQ(document.SectionCount(), 0);
        stdfs::remove(target);
    }
}

// What is no file on a disk opens nothing, as a folder does not: a device
// (which Windows finds under its name in any folder) or a FIFO.
TEST_F(FileDocumentTest, WhatIsNoRegularFileOpensNothing) {
#if defined(_WIN32)
    const std::wstring paths[] = {L"NUL", L"COM1", (folder_ / "NUL").wstring()};
#else
    const stdfs::path fifo = folder_ / "pipe.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::wstring paths[] = {L"/dev/null", fifo.wstring()};
#endif
    const TamselLong open = OpenDocumentCount();
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ConfigOpenIni(path.c_str(), 0), nullptr);
        CTamsel document;
        const tamsel::Outcome loaded = document.LoadFile(path.c_str(), 0);
        EXPECT_FALSE(loaded.ok());
        EXPECT_NE(loaded.systemError, 0);
    }
    EXPECT_EQ(OpenDocumentCount(), open);
}

#if !defined(_WIN32)

// A read that fails midway (/proc/self/mem at address 0 gives EIO) ends
// the load with the system's error at once; it is neither retried for ever
// nor taken for the end of the file.
TEST_F(FileDocumentTest, ReadErrorEndsTheLoadWithTheSystemsError) {
    CTamsel document;
    const tamsel::Outcome loaded = document.LoadFile(L"/proc/self/mem", 0);
    EXPECT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.systemError, EIO);
    EXPECT_EQ(document.SectionCount(), 0);
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni(L"/proc/self/mem", 0), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);
}

// No load or save leaves a file or folder open, whether it succeeds, is
// refused, fails midway or is abandoned.
TEST_F(FileDocumentTest, NoDescriptorStaysOpenAfterALoadOrSave) {
    const stdfs::path target = folder_ / "settings.ini";
    const std::wstring path = target.wstring();
    const stdfs::path fifo = folder_ / "pipe.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    stdfs::create_symlink("loop.ini", folder_ / "loop.ini");
    stdfs::create_symlink("settings.ini", folder_ / "link.ini");
    const auto load = [](const stdfs::path& file) {
        CTamsel document;
        document.LoadFile(file.wstring().c_str(), 0);
    };
    const auto save = [](const stdfs::path& file) {
        CTamsel document;
        document.ParseText(WritableText("[s]\r\nk=v\r\n").data());
        document.SaveFile(file.wstring().c_str(), 0);
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a save of a new file", [&] { save(target); }},
        {"a save over it", [&] { save(target); }},
        {"a save through a link", [&] { save(folder_ / "link.ini"); }},
        {"a load", [&] { load(target); }},
        {"a load of a refused text",
         [&] {
             Store(folder_ / "bad.ini", "[s\r\n");
             load(folder_ / "bad.ini");
         }},
        {"a load of a missing file", [&] { load(folder_ / "missing.ini"); }},
        {"a load of a folder", [&] { load(folder_); }},
        {"a load of a FIFO", [&] { load(fifo); }},
        {"a load that fails to read", [&] { load("/proc/self/mem"); }},
        {"a load through a link loop", [&] { load(folder_ / "loop.ini"); }},
        {"a save into a missing folder", [&] { save(folder_ / "missing" / "x.ini"); }},
        {"a save over a folder", [&] { save(folder_); }},
        {"a save over a FIFO", [&] { save(fifo); }},
        {"a save through a link loop", [&] { save(folder_ / "loop.ini"); }},
        {"a save whose new file cannot be put in place",
         [&] {
             CFileRW file;
             file.CreateFileW(0, (folder_ / "late.ini").wstring().c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS);
             file.WriteFile("x", 1, nullptr);
             stdfs::create_directory(folder_ / "late.ini");
             file.CloseFile();
         }},
        {"a save abandoned before it closes",
         [&] {
             CFileRW file;
             file.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS);
             file.WriteFile("x", 1, nullptr);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const size_t before = OpenDescriptors();
        test.run();
        EXPECT_EQ(OpenDescriptors(), before);
    }
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
}

// Files of /proc report a size of 0, and are read whole all the same.
TEST_F(FileDocumentTest, FileThatReportsSize0IsReadWhole) {
    // Its bytes read as they would from any file.
    CTamsel fromFile;
    CTamsel fromBytes;
    const bool loaded = fromFile.LoadFile(L"/proc/self/environ", 0).ok();
    EXPECT_EQ(loaded, fromBytes.ParseText(WritableText(Contents("/proc/self/environ")).data()).ok());
    EXPECT_EQ(DumpDocument(fromFile), DumpDocument(fromBytes));
    // Its lines, "Name: ...", are no key lines: kept as text, not empty.
    CTamsel status;
    EXPECT_TRUE(status.LoadFile(L"/proc/self/status", 0).ok());
    ASSERT_FALSE(status.LinesWithoutEquals().empty());
    EXPECT_EQ(status.LinesWithoutEquals()[0], 1u);
}

#endif

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// A path of exactly `length` characters in folder: the file name is sized to fit.
std::wstring PathOfLength(const stdfs::path& folder, size_t length) {
    const std::wstring prefix = folder.wstring() + static_cast<wchar_t>(stdfs::path::preferred_separator);
    const std::wstring suffix = L".ini";
    if (prefix.size() + suffix.size() + 1 > length) return L"";
    return prefix + std::wstring(length - prefix.size() - suffix.size(), L'p') + suffix;
}

TEST_F(FileDocumentTest, PathOf260CharactersOrMoreIsRefusedNeverCut) {
    const std::wstring longest = PathOfLength(folder_, TAMSEL_PATH_CHARS - 1);
    const std::wstring tooLong = PathOfLength(folder_, TAMSEL_PATH_CHARS);
    ASSERT_EQ(longest.size(), 259u);
    ASSERT_EQ(tooLong.size(), 260u);
    if (stdfs::path(tooLong).filename().wstring().size() > 255) GTEST_SKIP() << "temporary folder too short";
    const std::wstring muchTooLong = tooLong + std::wstring(600, L'x');

    // 259 characters: saved and loaded.
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ConfigSaveIni(handle, longest.c_str(), 3), 1);
    EXPECT_EQ(Contents(longest), "[s]\r\nk = v\r\n");
    void* loaded = ConfigOpenIni(longest.c_str(), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ConfigCloseIni(loaded), 1);

    // 260: refused though the file is there, and not stored by the save.
    Store(tooLong, "[s]\r\nk=other\r\n");
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni(tooLong.c_str(), 0), nullptr);
    EXPECT_EQ(ConfigOpenIni(muchTooLong.c_str(), 0), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"changed"), 1);
    EXPECT_EQ(ConfigSaveIni(handle, tooLong.c_str(), 4), 0);
    EXPECT_EQ(ConfigSaveIni(handle, muchTooLong.c_str(), 4), 0);
    EXPECT_EQ(Contents(tooLong), "[s]\r\nk=other\r\n");
    EXPECT_EQ(DocumentFor(handle)->FilePath(), longest);
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 3u);
    // A save with a null path still goes to the path stored before.
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(longest), "[s]\r\nk = changed\r\n");
    EXPECT_EQ(Entries(folder_).size(), 2u);
    EXPECT_EQ(ConfigCloseIni(handle), 1);

    CTamsel document;
    EXPECT_FALSE(document.LoadFile(tooLong.c_str(), 9).ok());
    EXPECT_STREQ(document.FilePath(), L"");
    EXPECT_EQ(document.FileParam(), 0u);
}

TEST_F(FileDocumentTest, SaveWithNullPathGoesWhereTheDocumentWasLoadedFrom) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[s]\r\nk=v\r\n");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 42);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->FilePath(), target.wstring());
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 42u);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"w"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\nk = w\r\n");
    // A null path keeps the stored parameter too.
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 42u);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, SaveToANewPathMovesTheDocumentThere) {
    const stdfs::path original = folder_ / "original.ini";
    const stdfs::path copy = folder_ / "copy.ini";
    Store(original, "[s]\r\nk=v\r\n");
    void* handle = ConfigOpenIni(original.wstring().c_str(), 1);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ConfigSaveIni(handle, copy.wstring().c_str(), 2), 1);
    EXPECT_EQ(Contents(copy), "[s]\r\nk = v\r\n");
    EXPECT_EQ(DocumentFor(handle)->FilePath(), copy.wstring());
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 2u);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"w"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(copy), "[s]\r\nk = w\r\n");
    EXPECT_EQ(Contents(original), "[s]\r\nk=v\r\n");
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"copy.ini", "original.ini"}));
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, NewPathThatCannotBeCreatedIsStoredAnyway) {
    const stdfs::path original = folder_ / "original.ini";
    const stdfs::path missing = folder_ / "missing";
    const stdfs::path unreachable = missing / "new.ini";
    Store(original, "[s]\r\nk=v\r\n");
    void* handle = ConfigOpenIni(original.wstring().c_str(), 1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, unreachable.wstring().c_str(), 7), 0);
    EXPECT_EQ(DocumentFor(handle)->FilePath(), unreachable.wstring());
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 7u);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"original.ini"});
    // A null path now means the new one, which works once its folder exists.
    EXPECT_EQ(ConfigSaveIni(handle, nullptr, 0), 0);
    stdfs::create_directory(missing);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(unreachable), "[s]\r\nk = v\r\n");
    EXPECT_EQ(Contents(original), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, EmptyPathFailsAndForgetsTheStoredOne) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[s]\r\nk=v\r\n");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, L"", 6), 0);
    EXPECT_STREQ(DocumentFor(handle)->FilePath(), L"");
    EXPECT_EQ(DocumentFor(handle)->FileParam(), 6u);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"w"), 1);
    EXPECT_EQ(ConfigSaveIni(handle, nullptr, 0), 0);
    EXPECT_EQ(Contents(target), "[s]\r\nk=v\r\n");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, DocumentFromTextHasNoPathToSaveTo) {
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, nullptr, 0), 0);
    EXPECT_EQ(ConfigSaveIni(handle, nullptr, 5), 0);
    EXPECT_STREQ(DocumentFor(handle)->FilePath(), L"");
    EXPECT_TRUE(Entries(folder_).empty());
    EXPECT_EQ(ConfigCloseIni(handle), 1);
    // And a handle that is not open saves nothing.
    EXPECT_EQ(ConfigSaveIni(handle, (folder_ / "x.ini").wstring().c_str(), 0), 0);
    EXPECT_EQ(ConfigSaveIni(nullptr, (folder_ / "x.ini").wstring().c_str(), 0), 0);
    EXPECT_TRUE(Entries(folder_).empty());
}

// ---------------------------------------------------------------------------
// Faults
// ---------------------------------------------------------------------------

TEST_F(FileDocumentTest, SaveIntoAMissingFolderFails) {
    const stdfs::path target = folder_ / "missing" / "settings.ini";
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 0);
    EXPECT_TRUE(Entries(folder_).empty());
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, SaveOverAFolderFails) {
    const stdfs::path target = folder_ / "settings.ini";
    stdfs::create_directory(target);
    Store(target / "inside.ini", "kept");
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 0);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(Contents(target / "inside.ini"), "kept");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

// A save that is refused, or cannot start, keeps the system's error for the
// host (which tamsel prints); the next save that works clears it.
TEST_F(FileDocumentTest, RefusedSaveKeepsTheSystemsError) {
    Store(folder_ / "file.ini", "[s]\r\n");
    stdfs::create_directory(folder_ / "folder.ini");
#if defined(_WIN32)
    const int kMissing = ERROR_PATH_NOT_FOUND, kFolder = ERROR_ACCESS_DENIED, kUnderAFile = ERROR_PATH_NOT_FOUND;
#else
    const int kMissing = ENOENT, kFolder = EISDIR, kUnderAFile = ENOTDIR;
#endif
    const struct {
        const char* what;
        stdfs::path path;
        int error;
    } cases[] = {
        {"a missing folder", folder_ / "missing" / "x.ini", kMissing},
        {"a folder", folder_ / "folder.ini", kFolder},
        {"a path through a file", folder_ / "file.ini" / "x.ini", kUnderAFile},
    };
    CTamsel document;
    ASSERT_TRUE(document.ParseText(WritableText("[s]\r\nk=v\r\n").data()).ok());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const tamsel::Outcome failed = document.SaveFile(test.path.wstring().c_str(), 0);
        EXPECT_FALSE(failed.InPlace());
        EXPECT_EQ(failed.systemError, test.error);
        const tamsel::Outcome saved = document.SaveFile((folder_ / "saved.ini").wstring().c_str(), 0);
        ASSERT_TRUE(saved.InPlace());
        EXPECT_EQ(saved.systemError, 0);
    }
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"file.ini", "folder.ini", "saved.ini"}));
}

// A path of one character names a file in the current folder, whose folder
// part is empty.
TEST_F(FileDocumentTest, OneCharacterPathIsSavedAndLoaded) {
    const stdfs::path before = stdfs::current_path();
    stdfs::current_path(folder_);
    CTamsel document;
    ASSERT_TRUE(document.ParseText(WritableText("[s]\r\nk=v\r\n").data()).ok());
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(document.SaveFile(L"a", 0).ok());
    }
    CTamsel loaded;
    EXPECT_TRUE(loaded.LoadFile(L"a", 0).ok());
    stdfs::current_path(before);
    EXPECT_EQ(Contents(folder_ / "a"), "[s]\r\nk = v\r\n");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"a"});
    EXPECT_EQ(DumpDocument(loaded), DumpDocument(document));
}

#if defined(_WIN32)

// A file with the read-only attribute is not replaced, as opening it for
// writing would be refused.
TEST_F(FileDocumentTest, ReadOnlyFileIsNotReplaced) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[old]\r\n");
    stdfs::permissions(target, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                       stdfs::perm_options::remove);
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 0);
    EXPECT_EQ(Contents(target), "[old]\r\n");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

#else

const uid_t kNobody = 65534;

// Who saves in a child process of root's: the user, group and supplementary
// groups it takes on (as setpriv --reuid --regid --groups would; no account
// needs to exist), and the system calls that fail for it with failure, if
// any.
struct Saver {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
    std::vector<unsigned> failingCalls = {};
    int failure = 0;
};

// Runs in a child process, as saver, and reports the save's result and the
// document's error on standard error as "save=<result> error=<error>".
[[noreturn]] void SaveAs(const Saver& saver, const std::string& text, const std::wstring& path) {
    if (geteuid() == 0 && saver.user != 0 &&
        (setgroups(saver.groups.size(), saver.groups.data()) != 0 || setgid(saver.group) != 0 ||
         setuid(saver.user) != 0))
        _exit(2);
    void* handle = OpenText(text);
    if (!saver.failingCalls.empty() && !syscall_faults::FailSystemCalls(saver.failingCalls, saver.failure)) _exit(3);
    const int result = ConfigSaveIni(handle, path.c_str(), 0);
    fprintf(stderr, "save=%d error=%d\n", result, static_cast<int>(ConfigGetLastError(nullptr) >> 8));
    _exit(0);
}

// As the user nobody when this process is root (root writes where permission
// bits forbid it).
[[noreturn]] void SaveAsAnotherUser(const std::string& text, const std::wstring& path) {
    SaveAs({kNobody, kNobody, {}}, text, path);
}

// Makes the child of SaveAsAnotherUser the owner of a folder or file.
void GiveToAnotherUser(const stdfs::path& path) {
    if (geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << path;
}

// Lets the child of SaveAsAnotherUser reach what the test folder holds.
void LetAnotherUserIn(const stdfs::path& folder) { stdfs::permissions(folder, stdfs::perms(0755)); }

// A folder "shared" in base that every user may reach and write to.
stdfs::path FolderAllMayWrite(const stdfs::path& base) {
    LetAnotherUserIn(base);
    stdfs::path folder = base / "shared";
    stdfs::create_directory(folder);
    stdfs::permissions(folder, stdfs::perms(0777));
    return folder;
}

// A file "[old]\r\n" of the child of SaveAsAnotherUser, in a folder of
// theirs in base; gives the file's path.
stdfs::path OldFileOfAnotherUser(const stdfs::path& base, const std::string& folderName) {
    LetAnotherUserIn(base);
    const stdfs::path folder = base / folderName;
    stdfs::create_directory(folder);
    GiveToAnotherUser(folder);
    stdfs::path target = folder / "settings.ini";
    Store(target, "[old]\r\n");
    GiveToAnotherUser(target);
    return target;
}

TEST_F(FileDocumentTest, ReadOnlyFolderKeepsTheOldFile) {
    LetAnotherUserIn(folder_);
    const stdfs::path folder = folder_ / "read-only";
    stdfs::create_directory(folder);
    GiveToAnotherUser(folder);
    const stdfs::path target = folder / "settings.ini";
    // While the folder may be written, the same save succeeds.
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=1");
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
    Store(target, "[old]\r\n");
    GiveToAnotherUser(target);
    stdfs::permissions(folder, stdfs::perms(0555));
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0),
                "save=0 error=" + std::to_string(EACCES) + "\n");
    EXPECT_EQ(Contents(target), "[old]\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
}

// A file its owner made read-only (0444), in a folder they may write, is not
// replaced: the rename would allow it, but opening the file for writing would
// not.
TEST_F(FileDocumentTest, ReadOnlyFileIsNotReplaced) {
    const stdfs::path target = OldFileOfAnotherUser(folder_, "writable");
    stdfs::permissions(target, stdfs::perms(0444));
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=0");
    EXPECT_EQ(Contents(target), "[old]\r\n");
    EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{"settings.ini"});
}

// A FIFO (or, for root, a device such as /dev/null) is not renamed away and
// replaced by a regular file.
TEST_F(FileDocumentTest, TargetThatIsNoRegularFileIsNotReplaced) {
    const stdfs::path target = folder_ / "pipe.ini";
    ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
    void* handle = OpenText("[s]\r\nk=v\r\n");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 0);
    EXPECT_TRUE(stdfs::is_fifo(target));
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pipe.ini"});
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

// Run in a child process: writes beyond RLIMIT_FSIZE fail with EFBIG (SIGXFSZ
// ignored), as on a full disk.
[[noreturn]] void SaveBeyondTheSizeLimit(const std::string& text, const std::wstring& path) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    void* handle = OpenText(text);
    const int exported = ConfigSaveIni(handle, path.c_str(), 0);
    const int member = DocumentFor(handle)->SaveFile(nullptr, 0).InPlace() ? 1 : 0;
    fprintf(stderr, "save=%d,%d\n", exported, member);
    _exit(0);
}

// A save small enough to wait in the file component's buffer until the file
// is closed fails there, when the last bytes are handed over. A failure at
// each write of a larger save is swept in FailureInjectionTest.cpp.
TEST_F(FileDocumentTest, FullDiskKeepsTheOldFile) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[old]\r\nk=v\r\n");
    EXPECT_EXIT(SaveBeyondTheSizeLimit(LargeText(10000), target.wstring()), ::testing::ExitedWithCode(0), "save=0,0");
    EXPECT_EQ(Contents(target), "[old]\r\nk=v\r\n");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    // Below the limit the same save succeeds.
    EXPECT_EXIT(SaveBeyondTheSizeLimit("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=1,1");
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
}

TEST_F(FileDocumentTest, SaveKeepsPermissionBitsAndSymbolicLinks) {
    const stdfs::path data = folder_ / "data";
    stdfs::create_directory(data);
    const stdfs::path target = data / "settings.ini";
    Store(target, "[s]\r\nk=v\r\n");
    stdfs::permissions(target, stdfs::perms(0640));
    const stdfs::path link = folder_ / "link.ini";
    stdfs::create_symlink("data/settings.ini", link);

    void* handle = ConfigOpenIni(link.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"w"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_TRUE(stdfs::is_symlink(link));
    EXPECT_EQ(stdfs::read_symlink(link), "data/settings.ini");
    EXPECT_EQ(Contents(target), "[s]\r\nk = w\r\n");
    EXPECT_EQ(stdfs::status(target).permissions() & stdfs::perms::mask, stdfs::perms(0640));
    EXPECT_EQ(Entries(data), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

// The new file gets the old one's owner and group, and its mode, unless the
// saving user cannot give them: then it is no set-ID file.
TEST_F(FileDocumentTest, ReplacedFileKeepsItsOwnerElseItsSetIdBitsGo) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes files of another user";
    const stdfs::path folder = FolderAllMayWrite(folder_);
    const stdfs::path target = folder / "settings.ini";
    const struct {
        const char* what;
        uid_t owner;  // and group
        mode_t mode;
        bool savedByRoot;
        uid_t savedOwner;
        mode_t savedMode;
    } cases[] = {
        {"root saves another user's set-user-ID file", kNobody, 04755, true, kNobody, 04755},
        {"root saves another user's file that only they may read", kNobody, 0640, true, kNobody, 0640},
        // Nor may the group, not theirs, gain what the old group had.
        {"another user saves root's set-ID file that all may write", 0, 06777, false, kNobody, 0707},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Store(target, "[old]\r\n");
        ASSERT_EQ(chown(target.c_str(), test.owner, test.owner), 0);
        ASSERT_EQ(chmod(target.c_str(), test.mode), 0);
        if (test.savedByRoot) {
            void* handle = OpenText("[s]\r\nk=v\r\n");
            EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
            EXPECT_EQ(ConfigCloseIni(handle), 1);
        } else {
            EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=1");
        }
        EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
        struct stat saved;
        ASSERT_EQ(stat(target.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_uid, test.savedOwner);
        EXPECT_EQ(saved.st_gid, test.savedOwner);
        EXPECT_EQ(saved.st_mode & 07777, test.savedMode);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
    }
}

struct SavedIds {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

SavedIds IdsOf(const stdfs::path& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {0, 0, 0};
    return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

std::string Ids(const SavedIds& ids) {
    char text[64];
    snprintf(text, sizeof text, "%u:%u %04o", static_cast<unsigned>(ids.owner), static_cast<unsigned>(ids.group),
             static_cast<unsigned>(ids.mode));
    return text;
}

const uid_t kAlice = 1000;
const uid_t kBob = 1001;
const gid_t kStaff = 2002;

// The group stays whenever the saver may give it (one of their groups),
// though the owner cannot; where it cannot stay, the saver's group gets
// nothing of what the old group could do.
TEST_F(FileDocumentTest, SaveKeepsTheGroupWhereTheSaverMaySetIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root acts as other users";
    const stdfs::path folder = FolderAllMayWrite(folder_);
    const stdfs::path target = folder / "settings.ini";
    const struct {
        const char* what;
        SavedIds before;
        std::vector<gid_t> saverGroups;
        SavedIds after;
    } cases[] = {
        {"a member of the file's group saves another user's file",
         {kBob, kStaff, 0664},
         {kStaff},
         {kAlice, kStaff, 0664}},
        {"a user outside the group", {kBob, kStaff, 0666}, {}, {kAlice, kAlice, 0606}},
        {"a member saves a set-group-ID file of another owner",
         {kBob, kStaff, 02666},
         {kStaff},
         {kAlice, kStaff, 0666}},
        {"the owner, no longer in the file's group", {kAlice, kStaff, 0664}, {}, {kAlice, kAlice, 0604}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Store(target, "[old]\r\n");
        ASSERT_EQ(chown(target.c_str(), test.before.owner, test.before.group), 0);
        ASSERT_EQ(chmod(target.c_str(), test.before.mode), 0);
        EXPECT_EXIT(SaveAs({kAlice, kAlice, test.saverGroups}, "[s]\r\nk=v\r\n", target.wstring()),
                    ::testing::ExitedWithCode(0), "save=1 error=0");
        EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
        EXPECT_EQ(Ids(IdsOf(target)), Ids(test.after));
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
    }
}

// An access control list in the kernel's form, as system.posix_acl_access
// holds it: a version, then a tag, permissions and id per entry, ordered by
// tag and id, all little-endian.
struct AclEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};
const uint16_t kAclUserObject = 0x01, kAclUser = 0x02, kAclGroupObject = 0x04, kAclMask = 0x10, kAclOther = 0x20;
const uint32_t kAclNoId = 0xFFFFFFFFu;

std::string AccessControlList(const std::vector<AclEntry>& entries) {
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

const uid_t kCarol = 1003;
const char kLabel[] = "system_u:object_r:etc_t:s0";

// A 0640 file that carol may also read and write through its access control
// list: a save keeps the list, so the group does not gain write (the mode's
// group bits are the list's mask) and carol keeps her access; the user's
// attributes and the SELinux label stay too. Carol's own save cannot keep
// the group, so the list's entry for the file's group grants nothing.
TEST_F(FileDocumentTest, SaveKeepsTheAccessControlListAndExtendedAttributes) {
    if (geteuid() != 0) GTEST_SKIP() << "only root acts as other users";
    const stdfs::path folder = FolderAllMayWrite(folder_);
    const stdfs::path target = folder / "settings.ini";
    const auto list = [](uint16_t groupPermissions) {
        return AccessControlList({{kAclUserObject, 6, kAclNoId},
                                  {kAclUser, 6, kCarol},
                                  {kAclGroupObject, groupPermissions, kAclNoId},
                                  {kAclMask, 6, kAclNoId},
                                  {kAclOther, 0, kAclNoId}});
    };
    const struct {
        const char* what;
        uid_t saver;  // and group
        SavedIds after;
        std::string list;
        const char* label;
    } cases[] = {
        {"root saves it", 0, {0, 0, 0660}, list(4), kLabel},
        // Whether she may set the label is the system's policy.
        {"carol saves it", kCarol, {kCarol, kCarol, 0660}, list(0), nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Store(target, "[old]\r\n");
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        const std::string refused = SetAttributes(
            target, {{"system.posix_acl_access", list(4)}, {"user.origin", "imported"}, {"security.selinux", kLabel}});
        if (!refused.empty()) GTEST_SKIP() << refused;
        ASSERT_EQ(Ids(IdsOf(target)), Ids({0, 0, 0660}));

        EXPECT_EXIT(SaveAs({test.saver, test.saver, {}}, "[s]\r\nk=v\r\n", target.wstring()),
                    ::testing::ExitedWithCode(0), "save=1 error=0");
        EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
        EXPECT_EQ(Ids(IdsOf(target)), Ids(test.after));
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), test.list);
        EXPECT_EQ(Attribute(target, "user.origin"), "imported");
        if (test.label) {
            EXPECT_EQ(Attribute(target, "security.selinux"), test.label);
        }
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
        stdfs::remove(target);
    }
}

// A folder's default access control list gives every new file one; the
// new text of a file that had none has none either.
TEST_F(FileDocumentTest, SaveAddsNoAccessControlListTheFileLacked) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[old]\r\n");
    stdfs::permissions(target, stdfs::perms(0640));
    const std::string refused =
        SetAttributes(folder_, {{"system.posix_acl_default", AccessControlList({{kAclUserObject, 7, kAclNoId},
                                                                                {kAclUser, 6, kCarol},
                                                                                {kAclGroupObject, 5, kAclNoId},
                                                                                {kAclMask, 7, kAclNoId},
                                                                                {kAclOther, 0, kAclNoId}})}});
    if (!refused.empty()) GTEST_SKIP() << refused;
    ASSERT_EQ(Attribute(target, "system.posix_acl_access"), "<none>");
    void* handle = OpenText("[s]\r\nk=v\r\n");
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
    EXPECT_EQ(ConfigCloseIni(handle), 1);
    EXPECT_EQ(Attribute(target, "system.posix_acl_access"), "<none>");
    EXPECT_EQ(Ids(IdsOf(target)), Ids({geteuid(), getegid(), 0640}));
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
}

// What the members of a file's group (its owner aside) and carol, whom its
// access control list may name, may do with it: 0 to 7, as in a mode.
struct Reach {
    unsigned group;
    unsigned carol;
};

Reach ReachOf(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0) return {7, 7};
    unsigned group = (status.st_mode >> 3) & 7;
    unsigned other = status.st_mode & 7;
    unsigned mask = 7;
    unsigned carol = 0;
    bool named = false;
    unsigned char list[1024];
    const ssize_t size = getxattr(path, "system.posix_acl_access", list, sizeof list);
    for (ssize_t at = 4; at + 8 <= size; at += 8) {
        const unsigned tag = list[at] | list[at + 1] << 8;
        const unsigned permissions = list[at + 2] | list[at + 3] << 8;
        const uint32_t id =
            list[at + 4] | list[at + 5] << 8 | list[at + 6] << 16 | static_cast<uint32_t>(list[at + 7]) << 24;
        if (tag == kAclGroupObject) group = permissions;
        if (tag == kAclMask) mask = permissions;
        if (tag == kAclOther) other = permissions;
        if (tag == kAclUser && id == kCarol) {
            carol = permissions;
            named = true;
        }
    }
    return {group & mask, named ? carol & mask : other};
}

// Run in a child process: root saves path and reports, as
// "save=<result> group=<reach> carol=<reach>", the most that the group and
// carol could do with the new file at any step until it was in place.
[[noreturn]] void SaveWatchingTheNewFile(const std::wstring& path) {
    void* handle = OpenText("[s]\r\nk=v\r\n");
    std::atomic<unsigned> group(0), carol(0);
    const bool watched = syscall_faults::WatchSystemCalls(
        {SYS_fchown, SYS_fchmod, SYS_fsetxattr, SYS_fremovexattr, SYS_fsync}, [&](const seccomp_data& call) {
            char self[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", static_cast<int>(call.args[0]));
            struct stat status;
            if (stat(self, &status) != 0 || !S_ISREG(status.st_mode)) return;
            const Reach reach = ReachOf(self);
            group |= reach.group;
            carol |= reach.carol;
        });
    if (!watched) _exit(3);
    const int result = ConfigSaveIni(handle, path.c_str(), 0);
    fprintf(stderr, "save=%d group=%u carol=%u\n", result, group.load(), carol.load());
    _exit(0);
}

// While the new file is made it may have a name (where there is no
// O_TMPFILE) that others may open, and keep open: at no step may it let
// anyone do more than the old file did. Not the group, whose mode bits are
// the mask of the old file's access control list; nor a user whom the
// folder's default list names and the old file did not.
TEST_F(FileDocumentTest, NewFileNeverGrantsMoreThanTheOldOneWhileItIsMade) {
    if (geteuid() != 0) GTEST_SKIP() << "only root watches its system calls here";
    const struct {
        const char* what;
        std::string fileList;    // the old file's
        std::string folderList;  // the folder's default
        const char* reach;
    } cases[] = {
        {"the old file has an access control list",
         AccessControlList({{kAclUserObject, 6, kAclNoId},
                            {kAclUser, 6, kCarol},
                            {kAclGroupObject, 4, kAclNoId},
                            {kAclMask, 6, kAclNoId},
                            {kAclOther, 0, kAclNoId}}),
         "", "group=4 carol=6"},
        {"the folder's default list names carol", "",
         AccessControlList({{kAclUserObject, 7, kAclNoId},
                            {kAclUser, 6, kCarol},
                            {kAclGroupObject, 5, kAclNoId},
                            {kAclMask, 7, kAclNoId},
                            {kAclOther, 0, kAclNoId}}),
         "group=6 carol=0"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const stdfs::path folder = MakeFolder(folder_, "watched");
        const stdfs::path target = folder / "settings.ini";
        Store(target, "[old]\r\n");
        ASSERT_EQ(chmod(target.c_str(), 0660), 0);
        std::string refused;
        if (!test.fileList.empty()) refused = SetAttributes(target, {{"system.posix_acl_access", test.fileList}});
        if (!test.folderList.empty()) refused = SetAttributes(folder, {{"system.posix_acl_default", test.folderList}});
        if (!refused.empty()) GTEST_SKIP() << refused;
        EXPECT_EXIT(SaveWatchingTheNewFile(target.wstring()), ::testing::ExitedWithCode(0),
                    std::string("save=1 ") + test.reach + "\n");
        EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), test.fileList.empty() ? "<none>" : test.fileList);
        stdfs::remove_all(folder);
    }
}

// Run in a child process: root saves path and reports "save=<result>".
// Meanwhile, at a call of one of the system calls `calls`, act does once
// what another user could do at that moment: it tells whether the call was
// the one it waits for, and ends the process with 4 where it fails.
[[noreturn]] void SaveWhile(const std::wstring& path, const std::vector<unsigned>& calls,
                            const std::function<bool(const seccomp_data&)>& act) {
    void* handle = OpenText("[s]\r\nk=v\r\n");
    std::atomic<bool> acted(false);
    const bool watched = syscall_faults::WatchSystemCalls(calls, [&](const seccomp_data& call) {
        if (!acted && act(call)) acted = true;
    });
    if (!watched) _exit(3);
    fprintf(stderr, "save=%d\n", ConfigSaveIni(handle, path.c_str(), 0));
    _exit(0);
}

// The owner, mode and attributes a save gives the new file are all of the
// one file it replaces: carol, who may write to the folder, swapping in a
// file of hers whose access control list lets her read it, gains nothing.
TEST_F(FileDocumentTest, FileSwappedDuringTheSaveLendsItNoAttributes) {
    if (geteuid() != 0) GTEST_SKIP() << "only root acts as other users";
    const stdfs::path target = folder_ / "settings.ini";
    const stdfs::path decoy = folder_ / "decoy.ini";
    Store(target, "[old]\r\n");
    ASSERT_EQ(chown(target.c_str(), kAlice, kAlice), 0);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    Store(decoy, "[decoy]\r\n");
    ASSERT_EQ(chown(decoy.c_str(), kCarol, kCarol), 0);
    const std::string refused =
        SetAttributes(decoy, {{"system.posix_acl_access", AccessControlList({{kAclUserObject, 6, kAclNoId},
                                                                             {kAclUser, 6, kCarol},
                                                                             {kAclGroupObject, 0, kAclNoId},
                                                                             {kAclMask, 6, kAclNoId},
                                                                             {kAclOther, 0, kAclNoId}})}});
    if (!refused.empty()) GTEST_SKIP() << refused;

    // As the save starts to read the old file's attributes, carol makes the
    // two files change places.
    const auto swap = [&](const seccomp_data&) {
        if (renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE) != 0) _exit(4);
        return true;
    };
    EXPECT_EXIT(SaveWhile(target.wstring(), {SYS_listxattr, SYS_llistxattr}, swap), ::testing::ExitedWithCode(0),
                "save=1\n");
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
    EXPECT_EQ(Ids(IdsOf(target)), Ids({kAlice, kAlice, 0600}));
    EXPECT_EQ(Attribute(target, "system.posix_acl_access"), "<none>");
    EXPECT_EQ(Contents(decoy), "[old]\r\n");
}

// Only EPERM from giving the new file its owner means the owner cannot be
// kept; any other error fails the save, and the old file stays as it was.
// So does an attribute that cannot be copied, but for a label the system
// refuses the saver. A file system that keeps no extended attributes, or no
// access control lists (ENOTSUP, which is EOPNOTSUPP, as FUSE file systems
// may answer), has none to copy, nor one to take off the new file.
TEST_F(FileDocumentTest, SaveThatCannotKeepOwnerOrAttributesFailsElseNarrowsAccess) {
    if (geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    const stdfs::path target = folder_ / "settings.ini";
    const std::vector<unsigned> listing = {SYS_listxattr, SYS_llistxattr, SYS_flistxattr};
    const std::vector<unsigned> removal = {SYS_removexattr, SYS_lremovexattr, SYS_fremovexattr};
    const struct {
        const char* what;
        std::vector<unsigned> failingCalls;
        int failure;
        std::vector<std::pair<const char*, std::string> > attributes;
        bool saved;
        SavedIds after;
    } cases[] = {
        {"the quota is full when the owner is given", {SYS_fchown}, EDQUOT, {}, false, {kAlice, kAlice, 0640}},
        {"the disk fails when the owner is given", {SYS_fchown}, EIO, {}, false, {kAlice, kAlice, 0640}},
        {"the owner may not be given", {SYS_fchown}, EPERM, {}, true, {0, 0, 0600}},
        {"a user attribute finds the quota full",
         {SYS_fsetxattr},
         EDQUOT,
         {{"user.origin", "x"}},
         false,
         {kAlice, kAlice, 0640}},
        {"an access control list cannot be written",
         {SYS_fsetxattr},
         EIO,
         {{"system.posix_acl_access", AccessControlList({{kAclUserObject, 6, kAclNoId},
                                                         {kAclUser, 6, kCarol},
                                                         {kAclGroupObject, 4, kAclNoId},
                                                         {kAclMask, 4, kAclNoId},
                                                         {kAclOther, 0, kAclNoId}})}},
         false,
         {kAlice, kAlice, 0640}},
        {"the label is refused", {SYS_fsetxattr}, EACCES, {{"security.selinux", kLabel}}, true, {kAlice, kAlice, 0640}},
        {"no attribute to copy", {SYS_fsetxattr}, EIO, {}, true, {kAlice, kAlice, 0640}},
        {"the file system keeps no extended attributes", listing, ENOTSUP, {}, true, {kAlice, kAlice, 0640}},
        {"the kernel has no extended attributes", listing, ENOSYS, {}, true, {kAlice, kAlice, 0640}},
        {"the attributes cannot be listed", listing, EIO, {}, false, {kAlice, kAlice, 0640}},
        // Some file systems answer so where there is no list to take off.
        {"the new file has no access control list", removal, ENODATA, {}, true, {kAlice, kAlice, 0640}},
        {"the file system keeps no access control lists", removal, ENOTSUP, {}, true, {kAlice, kAlice, 0640}},
        {"the new file's list, from the folder's default, cannot be taken off",
         removal,
         EIO,
         {},
         false,
         {kAlice, kAlice, 0640}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Store(target, "[old]\r\n");
        ASSERT_EQ(chown(target.c_str(), kAlice, kAlice), 0);
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        const std::string refused = SetAttributes(target, test.attributes);
        if (!refused.empty()) GTEST_SKIP() << refused;
        const std::string outcome =
            test.saved ? "save=1 error=0" : "save=0 error=" + std::to_string(test.failure) + "\n";
        EXPECT_EXIT(SaveAs({0, 0, {}, test.failingCalls, test.failure}, "[s]\r\nk=v\r\n", target.wstring()),
                    ::testing::ExitedWithCode(0), outcome);
        EXPECT_EQ(Contents(target), test.saved ? "[s]\r\nk = v\r\n" : "[old]\r\n");
        EXPECT_EQ(Ids(IdsOf(target)), Ids(test.after));
        // A failed save leaves the old file's attributes as they were.
        if (!test.saved) {
            for (const auto& attribute : test.attributes)
                EXPECT_EQ(Attribute(target, attribute.first), attribute.second) << attribute.first;
        }
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
        stdfs::remove(target);
    }
}

// In a sticky folder that all may write to (/tmp), anyone may plant a link
// to a file of root's, or to a folder of root's on the way to the file:
// such a link is followed only as the kernel would with
// fs.protected_symlinks, when it is the saving user's or the folder owner's,
// whether it is the path's last component or one before it.
TEST_F(FileDocumentTest, LinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes links of another user";
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder all may write to", 01777, 0, kNobody, false},
        {"the saving user's own link there", 01777, 0, 0, true},
        {"the folder owner's link there", 01777, kNobody, kNobody, true},
        {"another user's link in a folder without the sticky bit", 0777, 0, kNobody, true},
        {"another user's link in a sticky folder only its owner may write to", 01755, 0, kNobody, true},
    };
    const stdfs::path folder = folder_ / "shared";
    const stdfs::path victims = folder_ / "victims";
    const stdfs::path victim = victims / "app.ini";
    stdfs::create_directory(victims);
    for (const auto& test : cases) {
        for (bool toFolder : {false, true}) {
            SCOPED_TRACE(std::string(test.what) + (toFolder ? ", a link to a folder" : ", a link to a file"));
            stdfs::remove_all(folder);
            stdfs::create_directory(folder);
            ASSERT_EQ(chown(folder.c_str(), test.folderOwner, test.folderOwner), 0);
            ASSERT_EQ(chmod(folder.c_str(), test.folderMode), 0);
            Store(victim, "[victim]\r\n");
            const stdfs::path link = folder / (toFolder ? "dirlink" : "app.ini");
            stdfs::create_symlink(toFolder ? "../victims" : "../victims/app.ini", link);
            ASSERT_EQ(lchown(link.c_str(), test.linkOwner, test.linkOwner), 0);

            void* handle = OpenText("[s]\r\nk=v\r\n");
            const stdfs::path saved = toFolder ? link / "app.ini" : link;
            EXPECT_EQ(ConfigSaveIni(handle, saved.wstring().c_str(), 0), test.followed ? 1 : 0);
            EXPECT_EQ(ConfigGetLastError(nullptr) >> 8, test.followed ? 0 : EACCES);
            EXPECT_EQ(ConfigCloseIni(handle), 1);
            EXPECT_EQ(Contents(victim), test.followed ? "[s]\r\nk = v\r\n" : "[victim]\r\n");
            EXPECT_TRUE(stdfs::is_symlink(link));
            EXPECT_EQ(Entries(folder), std::vector<std::string>{link.filename().string()});
            EXPECT_EQ(Entries(victims), std::vector<std::string>{"app.ini"});
        }
    }
}

// Each folder on the path is checked as the save walks it; the folder that
// another user owns in a sticky folder may then be renamed and replaced by a
// link of theirs. The save still goes into the folder it checked, never to
// where the link leads.
TEST_F(FileDocumentTest, FolderReplacedByALinkDuringTheSaveDoesNotRedirectIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root acts as other users";
    const stdfs::path shared = folder_ / "shared";
    stdfs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const stdfs::path theirs = shared / "theirs";
    stdfs::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    Store(theirs / "app.ini", "[old]\r\n");
    ASSERT_EQ(chown((theirs / "app.ini").c_str(), kNobody, kNobody), 0);
    const stdfs::path victims = folder_ / "victims";
    stdfs::create_directory(victims);
    Store(victims / "app.ini", "[victim]\r\n");

    // As the new file is about to be made, the folder's owner renames it and
    // puts a link of theirs in its place.
    const auto replace = [&](const seccomp_data& call) {
        if (!(call.args[2] & (O_CREAT | (O_TMPFILE & ~O_DIRECTORY)))) return false;
        const stdfs::path moved = shared / "theirs-moved";
        if (rename(theirs.c_str(), moved.c_str()) != 0 || symlink("../victims", theirs.c_str()) != 0 ||
            lchown(theirs.c_str(), kNobody, kNobody) != 0)
            _exit(4);
        return true;
    };
    EXPECT_EXIT(SaveWhile((theirs / "app.ini").wstring(), {SYS_openat}, replace), ::testing::ExitedWithCode(0),
                "save=1\n");
    EXPECT_EQ(Contents(victims / "app.ini"), "[victim]\r\n");
    EXPECT_EQ(Entries(victims), std::vector<std::string>{"app.ini"});
    EXPECT_EQ(Contents(shared / "theirs-moved" / "app.ini"), "[s]\r\nk = v\r\n");
    EXPECT_EQ(Entries(shared / "theirs-moved"), std::vector<std::string>{"app.ini"});
    EXPECT_EQ(IdsOf(shared / "theirs-moved" / "app.ini").owner, kNobody);
}

// Links that lead nowhere fail a load and a save alike, with the system's
// error, and change nothing: a loop ends at once (ELOOP), as does a chain of
// more links than the kernel follows (40), and a path through a file is
// ENOTDIR.
TEST_F(FileDocumentTest, LinksThatLeadNowhereFailWithTheSystemsError) {
    const stdfs::path target = folder_ / "settings.ini";
    const struct {
        const char* what;
        std::vector<std::pair<const char*, std::string> > links;  // name, text
        const char* path;
        int error;
    } cases[] = {
        {"a link to itself", {{"self.ini", "self.ini"}}, "self.ini", ELOOP},
        {"a loop of two", {{"a.ini", "b.ini"}, {"b.ini", (folder_ / "a.ini").string()}}, "a.ini", ELOOP},
        {"a loop of folders on the way", {{"d1", "d2"}, {"d2", "d1"}}, "d1/settings.ini", ELOOP},
        {"a name under a file", {}, "settings.ini/x.ini", ENOTDIR},
        {"a path through a file and back", {}, "settings.ini/../other.ini", ENOTDIR},
        {"a link to a name under a file", {{"under.ini", "settings.ini/x.ini"}}, "under.ini", ENOTDIR},
        {"a link into a missing folder", {{"lost.ini", "missing/x.ini"}}, "lost.ini", ENOENT},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Store(target, "[s]\r\nk=v\r\n");
        for (const auto& link : test.links) stdfs::create_symlink(link.second, folder_ / link.first);
        const std::vector<std::string> before = Entries(folder_);
        const std::wstring path = (folder_ / test.path).wstring();
        CTamsel document;
        const tamsel::Outcome loaded = document.LoadFile(path.c_str(), 0);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.systemError, test.error);
        ASSERT_TRUE(document.ParseText(WritableText("[s]\r\nk=new\r\n").data()).ok());
        const tamsel::Outcome saved = document.SaveFile(path.c_str(), 0);
        EXPECT_FALSE(saved.InPlace());
        EXPECT_EQ(saved.systemError, test.error);
        EXPECT_EQ(Contents(target), "[s]\r\nk=v\r\n");
        EXPECT_EQ(Entries(folder_), before);
        for (const auto& link : test.links) stdfs::remove(folder_ / link.first);
    }
}

// The kernel follows 40 links in a path and no more: so do loads and saves,
// the chain's links staying links.
TEST_F(FileDocumentTest, ChainOf40LinksIsFollowedAndOf41Refused) {
    const int kLimit = 40;
    for (int length : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(length);
        const stdfs::path chain = MakeFolder(folder_, "chain-" + std::to_string(length));
        Store(chain / "settings.ini", "[s]\r\nk=v\r\n");
        for (int link = 0; link < length; ++link) {
            const std::string next = link + 1 == length ? "settings.ini" : "link" + std::to_string(link + 1);
            stdfs::create_symlink(next, chain / ("link" + std::to_string(link)));
        }
        const std::wstring path = (chain / "link0").wstring();
        const bool followed = length <= kLimit;
        CTamsel document;
        const tamsel::Outcome loaded = document.LoadFile(path.c_str(), 0);
        EXPECT_EQ(loaded.ok(), followed);
        EXPECT_EQ(loaded.systemError, followed ? 0 : ELOOP);
        ASSERT_TRUE(document.ParseText(WritableText("[s]\r\nk=new\r\n").data()).ok());
        const tamsel::Outcome saved = document.SaveFile(path.c_str(), 0);
        EXPECT_EQ(saved.InPlace(), followed);
        EXPECT_EQ(saved.systemError, followed ? 0 : ELOOP);
        EXPECT_EQ(Contents(chain / "settings.ini"), followed ? "[s]\r\nk = new\r\n" : "[s]\r\nk=v\r\n");
        EXPECT_TRUE(stdfs::is_symlink(chain / "link0"));
        EXPECT_EQ(Entries(chain).size(), static_cast<size_t>(length) + 1);
    }
}

// A folder its owner may write but not read (0333) cannot be opened to be
// synced: the save, whose new file is in place, still succeeds, and with no
// error to tell.
TEST_F(FileDocumentTest, FolderThatCannotBeReadGetsTheNewFile) {
    const stdfs::path target = OldFileOfAnotherUser(folder_, "write-only");
    const stdfs::path folder = target.parent_path();
    stdfs::permissions(folder, stdfs::perms(0333));
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=1 error=0");
    stdfs::permissions(folder, stdfs::perms(0755));
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
}

// Runs in a child process: with root as its root folder (a chroot, where no
// /proc is mounted) and from as its current folder, root saves path and
// reports "save=<result> error=<error> synced=<0 or 1>": whether the folder
// `folder` was synced.
[[noreturn]] void SaveInAChroot(const stdfs::path& root, const char* from, const std::string& path,
                                const std::string& folder) {
    struct stat synced;
    if (chroot(root.c_str()) != 0 || chdir(from) != 0 || access("/proc", F_OK) == 0 ||
        stat(folder.c_str(), &synced) != 0)
        _exit(2);
    void* handle = OpenText("[s]\r\nk=v\r\n");
    std::atomic<bool> seen(false);
    // The watching thread shares the saver's descriptors. It asks the system
    // directly: ThreadSanitizer would take the library call for a use of the
    // descriptor racing with the saver's, which is stopped in its call.
    const bool watched = syscall_faults::WatchSystemCalls({SYS_fsync, SYS_fdatasync}, [&](const seccomp_data& call) {
        struct stat status;
        if (syscall(SYS_fstat, static_cast<int>(call.args[0]), &status) == 0 && status.st_dev == synced.st_dev &&
            status.st_ino == synced.st_ino)
            seen = true;
    });
    if (!watched) _exit(3);
    const int result = ConfigSaveIni(handle, std::wstring(path.begin(), path.end()).c_str(), 0);
    fprintf(stderr, "save=%d error=%d synced=%d\n", result, static_cast<int>(ConfigGetLastError(nullptr) >> 8),
            seen ? 1 : 0);
    _exit(0);
}

// Where no /proc is mounted (a chroot, a container without it) the system
// names no open files, and a save walks the path by the names of its
// folders: it follows each link on the way, ".." steps back over a folder
// that is no link, and the file replaced is the one the system would open.
// It keeps the old file's mode and attributes, removes what killed saves
// left beside it and syncs its folder, which for a file in the root folder
// is the root folder.
TEST_F(FileDocumentTest, SaveWhereNoProcIsMountedWalksThePathByName) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes a chroot";
    const struct {
        const char* what;
        const char* from;    // the current folder
        const char* path;    // saved
        const char* target;  // the file it leads to, in the root folder
        bool old;            // which exists
    } cases[] = {
        {"a new file in the root folder", "/data", "/x.ini", "x.ini", false},
        {"a file in the root folder", "/data", "/x.ini", "x.ini", true},
        {"a file in the current folder", "/", "x.ini", "x.ini", true},
        {"a link to a file", "/links", "cfg.ini", "data/cfg.ini", true},
        {"an absolute link to a folder, then ..", "/", "/links/sub/../cfg.ini", "data/cfg.ini", true},
        {"a relative link to a folder, then ..", "/links", "data/../x.ini", "x.ini", true},
        {"up from the current folder", "/data/sub", "../cfg.ini", "data/cfg.ini", true},
        {"two folders up from the current folder", "/data/sub", "../../x.ini", "x.ini", true},
        {"up above the root folder", "/data", "/../../data/cfg.ini", "data/cfg.ini", true},
    };
    const mode_t mask = umask(0);
    umask(mask);
    const stdfs::path root = folder_ / "root";
    const auto twoDaysAgo = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
    const std::vector<std::pair<const char*, const char*> > links = {
        {"links/cfg.ini", "../data/cfg.ini"}, {"links/sub", "/data/sub"}, {"links/data", "../data"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        stdfs::remove_all(root);
        stdfs::create_directories(root / "data" / "sub");
        stdfs::create_directory(root / "links");
        for (const auto& link : links) stdfs::create_symlink(link.second, root / link.first);
        const stdfs::path target = root / test.target;
        if (test.old) {
            Store(target, "[old]\r\n");
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            const std::string refused = SetAttributes(target, {{"user.origin", "imported"}});
            if (!refused.empty()) GTEST_SKIP() << refused;
        }
        const stdfs::path left = target.parent_path() / TemporaryName({0, 1, 2});
        Store(left, "left");
        stdfs::last_write_time(left, twoDaysAgo);

        const std::string folder = "/" + stdfs::path(test.target).parent_path().string();
        EXPECT_EXIT(SaveInAChroot(root, test.from, test.path, folder), ::testing::ExitedWithCode(0),
                    "save=1 error=0 synced=1\n");
        EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n");
        EXPECT_EQ(IdsOf(target).mode, test.old ? 0640 : 0666 & ~mask);
        if (test.old) {
            EXPECT_EQ(Attribute(target, "user.origin"), "imported");
        }
        for (const std::string& name : Entries(target.parent_path())) EXPECT_FALSE(IsTemporaryName(name)) << name;
        for (const auto& link : links) EXPECT_TRUE(stdfs::is_symlink(root / link.first)) << link.first;
    }
}

#endif

// ---------------------------------------------------------------------------
// Killed saves
// ---------------------------------------------------------------------------

// Savers killed at random moments leave the target whole, the old text or
// the new, and what temporary files they leave go with the next save. The
// texts are large, so that most kills come in the middle of a save.
class KilledSaves : public FileDocumentTest {
protected:
    void SetUp() override {
        FileDocumentTest::SetUp();
        const stdfs::path sources = MakeFolder(stdfs::temp_directory_path(), "sources");
        const std::string texts[] = {LargeText(1 << 20), LargeText(1 << 20, "other")};
        for (int i = 0; i < 2; ++i) {
            sources_[i] = sources / (i == 0 ? "first.ini" : "second.ini");
            Store(sources_[i], texts[i]);
            ASSERT_TRUE(documents_[i].LoadFile(sources_[i].wstring().c_str(), 0).ok());
            tamsel::StringSink sink(forms_[i]);
            ASSERT_TRUE(documents_[i].WriteText(sink));
        }
        target_ = folder_ / "settings.ini";
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Save(0));
        saveTime_ = std::chrono::steady_clock::now() - start;
    }

    bool Save(int document) { return documents_[document].SaveFile(target_.wstring().c_str(), 0).InPlace(); }

    // Saves the two documents in turn, without end.
    [[noreturn]] void SaveForEver() {
        for (int i = 0;; i = 1 - i) Save(i);
    }

    // Runs rounds savers, each killed by killAfter(delay) after a random delay
    // of up to two saves, and checks the folder after each; gives how many
    // temporary files they left in all.
    template <class KillAfter>
    size_t KillSavers(int rounds, KillAfter killAfter) {
        std::mt19937 random(20240611);
        std::uniform_real_distribution<double> share(0.0, 2.0);
        size_t left = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            killAfter(std::chrono::duration_cast<std::chrono::microseconds>(saveTime_ * share(random)));
            const std::string text = Contents(target_);
            EXPECT_TRUE(text == forms_[0] || text == forms_[1]) << "the target holds " << text.size() << " bytes";
            for (const std::string& name : Entries(folder_)) {
                if (name == "settings.ini") continue;
                EXPECT_TRUE(IsTemporaryName(name)) << name;
                ++left;
            }
        }
        return left;
    }

    void ExpectTheNextSaveToLeaveTheTargetAlone() {
        ASSERT_TRUE(Save(0));
        EXPECT_EQ(Contents(target_), forms_[0]);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }

    stdfs::path sources_[2];
    CTamsel documents_[2];
    std::string forms_[2];
    stdfs::path target_;
    std::chrono::steady_clock::duration saveTime_;
};

#if defined(_WIN32)

// The saver is a program of its own, stopped with TerminateProcess.
TEST_F(KilledSaves, LeaveAWholeFileAndNoTemporaryFiles) {
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::wstring program = (stdfs::path(self).parent_path() / L"tamsel_save_loop.exe").wstring();
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE ready = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    ASSERT_NE(ready, nullptr);
    const size_t left = KillSavers(100, [&](std::chrono::microseconds delay) {
        ResetEvent(ready);
        std::wstring command = L"\"" + program + L"\" \"" + sources_[0].wstring() + L"\" \"" + sources_[1].wstring() +
                               L"\" \"" + target_.wstring() + L"\" " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(ready));
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION saver;
        ASSERT_TRUE(
            CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &saver))
            << "error " << GetLastError();
        const bool started = WaitForSingleObject(ready, 30000) == WAIT_OBJECT_0;
        if (started) std::this_thread::sleep_for(delay);
        TerminateProcess(saver.hProcess, 1);
        WaitForSingleObject(saver.hProcess, INFINITE);
        CloseHandle(saver.hThread);
        CloseHandle(saver.hProcess);
        EXPECT_TRUE(started) << "the saver did not start";
    });
    CloseHandle(ready);
    EXPECT_GT(left, 0u) << "no saver was killed while it wrote";
    ExpectTheNextSaveToLeaveTheTargetAlone();
}

#else

// The saver is a child process, killed with SIGKILL.
TEST_F(KilledSaves, LeaveAWholeFileAndNoTemporaryFiles) {
    for (bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "new files without a name" : "named new files: O_TMPFILE refused");
        const size_t left = KillSavers(100, [&](std::chrono::microseconds delay) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t saver = fork();
            ASSERT_GE(saver, 0);
            if (saver == 0) {
                // Ends should the test end first.
                alarm(60);
                if ((nameless || syscall_faults::RefuseNamelessFiles()) && write(ready[1], "r", 1) == 1) SaveForEver();
                _exit(2);
            }
            close(ready[1]);
            char byte;
            const bool started = read(ready[0], &byte, 1) == 1;
            close(ready[0]);
            if (started) std::this_thread::sleep_for(delay);
            kill(saver, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(started) << "the saver did not start";
        });
        if (!nameless) {
            EXPECT_GT(left, 0u) << "no saver was killed while it wrote";
        }
        ExpectTheNextSaveToLeaveTheTargetAlone();
    }
}

#endif

}  // namespace
