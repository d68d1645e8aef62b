#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Tamsel.h"
#include "tests/TemporaryFileNames.h"
#include "tests/TestFiles.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/SystemCallFaults.h"
#endif

namespace {

namespace stdfs = std::filesystem;
using testfiles::Contents;
using testfiles::Entries;
using testfiles::ProcessId;
using testfiles::Store;

// Bytes with a period (251) that is no power of two, so a piece that is
// misplaced, repeated or dropped changes what is read back.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i + seed) % 251);
    return bytes;
}

int OpenToWrite(CFileRW& file, const stdfs::path& path) {
    return file.CreateFileW(0, path.wstring().c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS);
}

int OpenToRead(CFileRW& file, const stdfs::path& path) {
    return file.CreateFileW(0, path.wstring().c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING);
}

// Writes bytes in one piece; returns what CloseFile returns.
int Save(const stdfs::path& path, const std::string& bytes) {
    CFileRW file;
    if (!OpenToWrite(file, path)) return 0;
    if (!file.WriteFile(bytes.data(), static_cast<TamselDword>(bytes.size()), nullptr)) return 0;
    return file.CloseFile();
}

class FileRWTest : public ::testing::Test {
protected:
    FileRWTest()
        : scratch_("tamsel-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          folder_(scratch_.path()) {}

    testfiles::ScratchFolder scratch_;
    const stdfs::path folder_;
};

TEST_F(FileRWTest, WrittenPiecesReadBackWhole) {
    struct Case {
        const char* name;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {"zero-length file", {}},
        {"an empty piece", {0}},
        {"several small pieces", {1, 7, 300, 4096}},
        {"pieces that cross the buffer's end", {40000, 40000, 40000}},
        {"one piece larger than the buffer", {1u << 20}},
        {"a big piece after buffered bytes", {10, 200000, 3}},
    };
    // One writer and one reader serve every case: a closed object opens again.
    CFileRW writer;
    CFileRW reader;
    TamselU64 totalWritten = 0;
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Case& test = cases[index];
        SCOPED_TRACE(test.name);
        const stdfs::path path = folder_ / ("case" + std::to_string(index) + ".ini");

        ASSERT_EQ(OpenToWrite(writer, path), 1);
        std::string expected;
        for (size_t size : test.pieces) {
            const std::string piece = Pattern(size, static_cast<unsigned>(expected.size()));
            TamselDword written = 12345;
            ASSERT_EQ(writer.WriteFile(piece.data(), static_cast<TamselDword>(size), &written), 1);
            EXPECT_EQ(written, size);
            expected += piece;
        }
        TamselDword high = 1;
        EXPECT_EQ(writer.GetFileSize(&high), expected.size());
        EXPECT_EQ(high, 0u);
        ASSERT_EQ(writer.CloseFile(), 1);
        EXPECT_EQ(writer.IsOpened(), 0);
        totalWritten += expected.size();
        EXPECT_EQ(writer.GetTotalBytesWrote(), totalWritten);
        EXPECT_TRUE(Contents(path) == expected);

        ASSERT_EQ(OpenToRead(reader, path), 1);
        EXPECT_EQ(reader.GetFileSize(nullptr), expected.size());
        std::string read(expected.size() + 1, '\0');
        TamselDword got = 0;
        ASSERT_EQ(reader.ReadFile(&read[0], static_cast<TamselDword>(read.size()), &got), 1);
        ASSERT_EQ(got, expected.size());
        read.resize(got);
        EXPECT_TRUE(read == expected);
        EXPECT_EQ(reader.CloseFile(), 1);
    }
    // Nothing but the files themselves is left in the folder.
    EXPECT_EQ(Entries(folder_).size(), std::size(cases));
}

TEST_F(FileRWTest, ReadsInPiecesUntilTheEnd) {
    const stdfs::path path = folder_ / "ten.ini";
    Store(path, "0123456789");
    CFileRW file;
    ASSERT_EQ(OpenToRead(file, path), 1);
    char buffer[4];
    TamselDword got = 0;
    ASSERT_EQ(file.ReadFile(buffer, 0, &got), 1);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(file.ReadFile(buffer, 4, nullptr), 1);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_EQ(file.ReadFile(buffer, 4, &got), 1);
    EXPECT_EQ(std::string(buffer, got), "4567");
    ASSERT_EQ(file.ReadFile(buffer, 4, &got), 1);
    EXPECT_EQ(std::string(buffer, got), "89");
    ASSERT_EQ(file.ReadFile(buffer, 4, &got), 1);
    EXPECT_EQ(got, 0u);
}

TEST_F(FileRWTest, RefusedOpenLeavesTheFolderAsItWas) {
    const stdfs::path existing = folder_ / "existing.ini";
    Store(existing, "old");
    stdfs::create_directory(folder_ / "sub");
    const std::wstring absent = (folder_ / "absent.ini").wstring();
    const std::wstring sub = (folder_ / "sub").wstring();
    const std::wstring inMissingFolder = (folder_ / "missing" / "new.ini").wstring();
    const std::wstring existingPath = existing.wstring();
    struct Case {
        const char* name;
        const wchar_t* path;
        TamselDword access;
        TamselDword disposition;
    };
    const Case cases[] = {
        {"read of an absent file", absent.c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING},
        {"read of a folder", sub.c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING},
        {"write over a folder", sub.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS},
        {"write into a missing folder", inMissingFolder.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS},
        {"read access with CREATE_ALWAYS", existingPath.c_str(), TAMSEL_GENERIC_READ, TAMSEL_CREATE_ALWAYS},
        {"write access with OPEN_EXISTING", existingPath.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_OPEN_EXISTING},
        {"empty path", L"", TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING},
        {"null path", nullptr, TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS},
    };
    const std::vector<std::string> before = Entries(folder_);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CFileRW file;
        EXPECT_EQ(file.CreateFileW(7, test.path, test.access, test.disposition), 0);
        EXPECT_EQ(file.IsOpened(), 0);
        EXPECT_EQ(file.CloseFile(), 0);
        EXPECT_EQ(Entries(folder_), before);
        EXPECT_EQ(Contents(existing), "old");
    }
}

TEST_F(FileRWTest, OperationsNeedTheMatchingOpenMode) {
    const stdfs::path path = folder_ / "file.ini";
    Store(path, "abc");
    char byte = 'x';
    TamselDword count = 9;

    CFileRW idle;
    TamselDword high = 9;
    EXPECT_EQ(idle.GetFileSize(&high), 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(idle.ReadFile(&byte, 1, &count), 0);
    EXPECT_EQ(idle.WriteFile(&byte, 1, &count), 0);
    EXPECT_EQ(count, 0u);

    CFileRW reader;
    ASSERT_EQ(OpenToRead(reader, path), 1);
    EXPECT_EQ(reader.WriteFile(&byte, 1, &count), 0);
    // An open object refuses a second file and keeps the first.
    EXPECT_EQ(OpenToWrite(reader, folder_ / "other.ini"), 0);
    ASSERT_EQ(reader.ReadFile(&byte, 1, &count), 1);
    EXPECT_EQ(byte, 'a');
    EXPECT_EQ(reader.CloseFile(), 1);
    EXPECT_EQ(reader.CloseFile(), 0);

    CFileRW writer;
    ASSERT_EQ(OpenToWrite(writer, path), 1);
    EXPECT_EQ(writer.ReadFile(&byte, 1, &count), 0);
    EXPECT_EQ(writer.CloseFile(), 1);
    EXPECT_EQ(Contents(path), "");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"file.ini"});
}

TEST_F(FileRWTest, TargetIsReplacedOnlyByCloseFile) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "old");
    CFileRW file;
    ASSERT_EQ(OpenToWrite(file, target), 1);
    ASSERT_EQ(file.WriteFile("new", 3, nullptr), 1);
    // The bytes go to a new file beside the target, which has a temporary
    // name, or on Linux none yet.
    EXPECT_EQ(Contents(target), "old");
    std::vector<std::string> others = Entries(folder_);
    others.erase(std::remove(others.begin(), others.end(), "settings.ini"), others.end());
    EXPECT_LE(others.size(), 1u);
#if !defined(_WIN32)
    if (syscall_faults::g_namelessFilesRefused) {
        EXPECT_EQ(others.size(), 1u) << "O_TMPFILE was not refused";
    }
#endif
    for (const std::string& name : others) EXPECT_TRUE(IsTemporaryName(name)) << name;
    ASSERT_EQ(file.CloseFile(), 1);
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_STREQ(file.GetFilePath(), target.wstring().c_str());
}

TEST_F(FileRWTest, SaveEndedByAnExceptionLeavesTheTargetAsItWas) {
    const stdfs::path target = folder_ / "settings.ini";
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "new target");
        if (targetExists) Store(target, "old");
        EXPECT_THROW(
            {
                CFileRW file;
                ASSERT_EQ(OpenToWrite(file, target), 1);
                // More than the buffer, so that bytes did reach the new file.
                const std::string bytes = Pattern(200000, 0);
                ASSERT_EQ(file.WriteFile(bytes.data(), static_cast<TamselDword>(bytes.size()), nullptr), 1);
                throw std::runtime_error("save interrupted");
            },
            std::runtime_error);
        if (targetExists) {
            EXPECT_EQ(Contents(target), "old");
            EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
            stdfs::remove(target);
        } else {
            EXPECT_TRUE(Entries(folder_).empty());
        }
    }
}

TEST_F(FileRWTest, FailedMoveIntoPlaceRemovesTheNewFile) {
    const stdfs::path target = folder_ / "settings.ini";
    CFileRW file;
    ASSERT_EQ(OpenToWrite(file, target), 1);
    ASSERT_EQ(file.WriteFile("new", 3, nullptr), 1);
    // A folder that appears in the target's place cannot be replaced by a file.
    stdfs::create_directory(target);
    Store(target / "inside.ini", "kept");
    EXPECT_EQ(file.CloseFile(), 0);
    EXPECT_EQ(file.IsOpened(), 0);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(Contents(target / "inside.ini"), "kept");
}

TEST_F(FileRWTest, ReportsTheHighPartOfALargeSize) {
    const stdfs::path path = folder_ / "large.bin";
    Store(path, "");
    // Sparse where the file system allows it, so no 5 GiB are written.
    stdfs::resize_file(path, (5ull << 30) + 3);
    CFileRW file;
    ASSERT_EQ(OpenToRead(file, path), 1);
    TamselDword high = 0;
    EXPECT_EQ(file.GetFileSize(&high), 0x40000003u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(file.CloseFile(), 1);
}

TEST_F(FileRWTest, NonAsciiNameIsKept) {
    // U+1F600 is one wchar_t on Linux and a surrogate pair on Windows.
    const std::wstring name = L"\u00e9t\u00e9-\U0001F600.ini";
    const std::wstring path = folder_.wstring() + static_cast<wchar_t>(stdfs::path::preferred_separator) + name;
    CFileRW file;
    ASSERT_EQ(file.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS), 1);
    ASSERT_EQ(file.WriteFile("x", 1, nullptr), 1);
    ASSERT_EQ(file.CloseFile(), 1);
#if defined(_WIN32)
    EXPECT_TRUE(stdfs::exists(folder_ / name));
#else
    // The name on disk is the UTF-8 form.
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"\xC3\xA9t\xC3\xA9-\xF0\x9F\x98\x80.ini"});
    // A lone surrogate has no UTF-8 form.
    const std::wstring lone = folder_.wstring() + L"/\xD800.ini";
    EXPECT_EQ(file.CreateFileW(0, lone.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS), 0);
    EXPECT_EQ(Entries(folder_).size(), 1u);
#endif
}

// The temporary name is as long whatever the target's: a target whose name
// is as long as the system allows is saved, here in a path longer than
// Windows takes without its \\?\ form.
TEST_F(FileRWTest, NameAsLongAsTheSystemAllowsIsSaved) {
    for (size_t length : {235, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".ini";
        const stdfs::path target = folder_ / name;
        for (const char* text : {"first", "second"}) {
            ASSERT_EQ(Save(target, text), 1);
            EXPECT_EQ(Contents(target), text);
        }
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{name});
        stdfs::remove(target);
    }
}

// No system hands out this process id: Linux stops below 2^22, Windows far
// below too.
const uint32_t kEndedProcess = 0x7FFFFFF0u;

// A save removes what saves that were killed left in the target's folder:
// the temporary files whose writer, a process of this one's process space,
// no longer runs, and those that no one changed for a day; never a file
// that a writer elsewhere may still be writing, nor one that only looks like
// a temporary file.
TEST_F(FileRWTest, SaveRemovesTemporaryFilesOfKilledSavesOnly) {
    namespace fs = tamsel::fs;
    const uint64_t space = fs::ProcessSpaceMark();
    const uint32_t running = static_cast<uint32_t>(ProcessId());
    enum Kind { kFile, kFolder, kLink, kHardLinked, kOtherUsers };
    const struct {
        const char* what;
        fs::TemporaryNameParts parts;
        Kind kind;
        bool old;  // unchanged for two days
        bool removed;
    } cases[] = {
        {"a file whose writer no longer runs", {space, kEndedProcess, 1}, kFile, false, true},
        {"a file whose writer runs", {space, running, 2}, kFile, false, false},
        {"a file of another process space's writer", {space ^ 1u, kEndedProcess, 3}, kFile, false, false},
        {"the same, unchanged for two days", {space ^ 1u, kEndedProcess, 4}, kFile, true, true},
        {"a file of a running writer, unchanged for two days", {space, running, 5}, kFile, true, true},
        {"a folder named as a temporary file", {space, kEndedProcess, 6}, kFolder, true, false},
#if !defined(_WIN32)
        {"a link named as a temporary file", {space, kEndedProcess, 7}, kLink, true, false},
        {"a file of two links", {space, kEndedProcess, 8}, kHardLinked, true, false},
        {"another user's file", {space, kEndedProcess, 9}, kOtherUsers, true, false},
        // kill(2) takes 0 and the negative values that ids beyond a pid_t
        // become for process groups, which tell nothing of one writer.
        {"a file whose writer's id is 0", {space, 0, 10}, kFile, false, false},
        {"a file whose writer's id is beyond a pid_t", {space, 0x80000000u, 11}, kFile, false, false},
        {"a file whose writer's id is the largest there is", {space, 0xFFFFFFFFu, 12}, kFile, false, false},
        {"a file whose writer's id is the largest pid_t", {space, 0x7FFFFFFFu, 13}, kFile, false, true},
#endif
    };
    const stdfs::path target = folder_ / "settings.ini";
    const auto twoDaysAgo = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const stdfs::path planted = folder_ / TemporaryName(test.parts);
        if (test.kind == kFolder) {
            stdfs::create_directory(planted);
        } else if (test.kind == kLink) {
            Store(folder_ / "linked.ini", "linked");
            stdfs::create_symlink("linked.ini", planted);
        } else {
            Store(planted, "left");
        }
#if !defined(_WIN32)
        if (test.kind == kHardLinked) stdfs::create_hard_link(planted, folder_ / "linked.ini");
        if (test.kind == kOtherUsers && (geteuid() != 0 || chown(planted.c_str(), 65534, 65534) != 0)) {
            stdfs::remove(planted);
            continue;
        }
#endif
        // Not for a folder under wine, which cannot open one to set its time.
        std::error_code ignored;
        if (test.old) stdfs::last_write_time(planted, twoDaysAgo, ignored);
        ASSERT_EQ(Save(target, "new"), 1);
        EXPECT_EQ(stdfs::exists(stdfs::symlink_status(planted)), !test.removed);
        stdfs::remove(planted);
        stdfs::remove(folder_ / "linked.ini");
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }
}

// Names that come near a temporary file's but are not of its form stay,
// though all else about them (an ended writer of this space, two days
// unchanged) would have them removed.
TEST_F(FileRWTest, FilesNamedNearlyAsTemporaryFilesSurvive) {
    const std::string name = TemporaryName({tamsel::fs::ProcessSpaceMark(), kEndedProcess, 0xabcdef01u});
    ASSERT_EQ(name.size(), tamsel::fs::kTemporaryNameChars);
    const auto replaced = [&](size_t at, size_t count, const std::string& by) {
        return std::string(name).replace(at, count, by);
    };
    const size_t serialAt = name.size() - 12;
    const std::string nearNames[] = {
        replaced(name.find('-', 8), 1, "_"),    // another separator
        replaced(serialAt, 8, "ABCDEF01"),      // upper-case digits
        replaced(serialAt, 1, "g"),             // a digit that is no hexadecimal one
        replaced(name.size() - 4, 4, ".tmp~"),  // another suffix
        name + ".bak",                          //
        replaced(name.size() - 4, 4, ""),       // none
        replaced(0, 1, ""),                     // another prefix
        replaced(8, 16, "0123abcd"),            // a mark of the old, shorter form
        replaced(serialAt, 1, ""),              // a part one digit short
        replaced(serialAt, 0, "0"),             // or long
        ".tamsel-" + name.substr(8, 16) + "--" + name.substr(25),
#if !defined(_WIN32)
        // Where case tells names apart: on Windows these are the name above.
        replaced(name.size() - 4, 4, ".TMP"),
        replaced(0, 8, ".Tamsel-"),
#endif
    };
    const stdfs::path target = folder_ / "settings.ini";
    const auto twoDaysAgo = stdfs::file_time_type::clock::now() - std::chrono::hours(48);
    std::vector<std::string> expected = {"settings.ini"};
    for (const std::string& nearName : nearNames) {
        ASSERT_FALSE(IsTemporaryName(nearName)) << nearName;
        Store(folder_ / nearName, "kept");
        stdfs::last_write_time(folder_ / nearName, twoDaysAgo);
        expected.push_back(nearName);
    }
    std::sort(expected.begin(), expected.end());
    for (int save = 0; save < 2; ++save) {
        ASSERT_EQ(Save(target, "new"), 1);
        EXPECT_EQ(Entries(folder_), expected);
    }
    for (const std::string& nearName : nearNames) EXPECT_EQ(Contents(folder_ / nearName), "kept") << nearName;
}

#if defined(_WIN32)

// Hidden and system stay; a file changed is one to back up (archive).
TEST_F(FileRWTest, ReplacementKeepsTheAttributes) {
    const stdfs::path target = folder_ / "settings.ini";
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (DWORD attributes : {DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                             DWORD(FILE_ATTRIBUTE_NORMAL)}) {
        SCOPED_TRACE(attributes);
        Store(target, "old");
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
        ASSERT_EQ(Save(target, "new"), 1);
        EXPECT_EQ(Contents(target), "new");
        const DWORD saved = GetFileAttributesW(target.c_str());
        EXPECT_EQ(saved & kept, attributes & kept);
        EXPECT_TRUE(saved & FILE_ATTRIBUTE_ARCHIVE);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }
}

// A save through a symbolic link writes the file the link points to, and the
// link stays. Wine's CreateSymbolicLinkW reports success and makes nothing,
// and Windows makes links only with a privilege or in developer mode: the
// test is skipped where no link is made (the tool's tests save through a
// link the host made under wine).
TEST_F(FileRWTest, SaveThroughASymbolicLinkKeepsTheLink) {
    stdfs::create_directory(folder_ / "data");
    Store(folder_ / "data" / "cfg.ini", "old");
    const stdfs::path link = folder_ / "cfg.ini";
    std::error_code error;
    stdfs::create_symlink("data\\cfg.ini", link, error);
    if (error || !stdfs::is_symlink(link)) GTEST_SKIP() << "no symbolic link can be made here";
    ASSERT_EQ(Save(link, "new"), 1);
    EXPECT_TRUE(stdfs::is_symlink(link));
    EXPECT_EQ(Contents(folder_ / "data" / "cfg.ini"), "new");
    EXPECT_EQ(Entries(folder_ / "data"), std::vector<std::string>{"cfg.ini"});
}

// The DACL of a file's security descriptor, in SDDL.
std::wstring AccessControlOf(const stdfs::path& path) {
    char descriptor[4096];
    DWORD size = 0;
    wchar_t* text = nullptr;
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor, sizeof descriptor, &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return L"<none>";
    const std::wstring result = text;
    LocalFree(text);
    return result;
}

// A file only the system and its owner may open (under wine, which keeps a
// DACL in the file's mode bits: a file of mode 0600) is saved as one.
TEST_F(FileRWTest, ReplacementKeepsTheAccessControlList) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "old");
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD size = 0;
    wchar_t* sid = nullptr;
    const bool known = GetTokenInformation(token, TokenUser, user, sizeof user, &size) &&
                       ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid);
    CloseHandle(token);
    ASSERT_TRUE(known);
    const std::wstring owned = L"D:P(A;;FA;;;SY)(A;;FA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(owned.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    const bool set = SetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    ASSERT_TRUE(set);
    const std::wstring before = AccessControlOf(target);
    ASSERT_NE(before, AccessControlOf(folder_));

    ASSERT_EQ(Save(target, "new"), 1);
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(AccessControlOf(target), before);
}

#endif

TEST(FileRWCopy, CopiesEveryMemberOfAClosedFile) {
    const stdfs::path path = stdfs::temp_directory_path() / ("tamsel-copy-" + std::to_string(ProcessId()) + ".ini");
    CFileRW original;
    ASSERT_EQ(OpenToWrite(original, path), 1);
    ASSERT_EQ(original.WriteFile("12345", 5, nullptr), 1);
    ASSERT_EQ(original.CloseFile(), 1);
    stdfs::remove(path);
    original.SetFileSeq(42);

    // A closed file holds no heap memory, so each copy may be destroyed.
    CFileRW constructed(original);
    CFileRW assigned;
    assigned = original;
    for (CFileRW* copy : {&constructed, &assigned}) {
        EXPECT_NE(copy->GetFilePath(), original.GetFilePath());
        EXPECT_STREQ(copy->GetFilePath(), path.wstring().c_str());
        EXPECT_EQ(copy->GetFileSeq(), 42u);
        EXPECT_EQ(copy->GetTotalBytesWrote(), 5u);
        EXPECT_EQ(copy->IsOpened(), 0);
    }
    original.SetFileSeq(1);
    EXPECT_EQ(assigned.GetFileSeq(), 42u);
}

#if !defined(_WIN32)

stdfs::perms Permissions(const stdfs::path& path) { return stdfs::status(path).permissions() & stdfs::perms::mask; }

TEST_F(FileRWTest, PathOf519CharactersIsKeptAndALongerOneRefused) {
    const stdfs::path target = folder_ / "file.ini";
    Store(target, "abc");
    // "./" steps lengthen the path without changing the file it names.
    std::string prefix = folder_.string() + "/";
    const size_t wanted = 519 - std::string("file.ini").size();
    while (prefix.size() + 2 <= wanted) prefix += "./";
    if (prefix.size() < wanted) prefix += "/";
    const std::wstring longest = stdfs::path(prefix + "file.ini").wstring();
    ASSERT_EQ(longest.size(), 519u);

    CFileRW file;
    ASSERT_EQ(OpenToRead(file, longest), 1);
    EXPECT_STREQ(file.GetFilePath(), longest.c_str());
    EXPECT_EQ(file.CloseFile(), 1);
    EXPECT_EQ(OpenToRead(file, L"/" + longest), 0);
    EXPECT_EQ(file.CreateFileW(0, (L"/" + longest).c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS), 0);
    EXPECT_EQ(Contents(target), "abc");
}

TEST_F(FileRWTest, ReplacementKeepsThePermissionBits) {
    for (stdfs::perms mode : {stdfs::perms(0600), stdfs::perms(0751)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const stdfs::path target = folder_ / "settings.ini";
        Store(target, "old");
        stdfs::permissions(target, mode);
        ASSERT_EQ(Save(target, "new"), 1);
        EXPECT_EQ(Permissions(target), mode);
    }
    // A new file gets what open(2) would give it.
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(Save(folder_ / "new.ini", "new"), 1);
    EXPECT_EQ(Permissions(folder_ / "new.ini"), stdfs::perms(0666 & ~mask));
}

TEST_F(FileRWTest, SymbolicLinkStaysALink) {
    struct Link {
        std::string name;
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Link> links;  // made in this order
        std::string saved;        // the path saved to, in links
        bool targetExists;
    };
    const std::string data = (folder_ / "data").string();
    const Case cases[] = {
        {"link to a file", {{"cfg.ini", "../data/cfg.ini"}}, "cfg.ini", true},
        {"link to a file not yet made", {{"cfg.ini", "../data/cfg.ini"}}, "cfg.ini", false},
        {"chain of links", {{"cfg.ini", "second.ini"}, {"second.ini", "../data/cfg.ini"}}, "cfg.ini", true},
        {"absolute link", {{"cfg.ini", data + "/cfg.ini"}}, "cfg.ini", true},
        {"absolute link to a file not yet made", {{"cfg.ini", data + "/cfg.ini"}}, "cfg.ini", false},
        {"link to the folder on the way", {{"dir", "../data"}}, "dir/cfg.ini", true},
        {"absolute link to the folder, then ..", {{"dir", data + "/sub"}}, "dir/../cfg.ini", true},
        {"links in the folder and the name",
         {{"dir", "../data"}, {"../data/alias.ini", "cfg.ini"}},
         "dir/alias.ini",
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const stdfs::path links = folder_ / "links";
        stdfs::remove_all(links);
        stdfs::remove_all(data);
        stdfs::create_directories(links);
        stdfs::create_directories(data + "/sub");
        for (const Link& link : test.links) stdfs::create_symlink(link.text, links / link.name);
        if (test.targetExists) Store(data + "/cfg.ini", "old");
        const std::vector<std::string> before = Entries(data);

        ASSERT_EQ(Save(links / test.saved, "new"), 1);
        for (const Link& link : test.links) {
            ASSERT_TRUE(stdfs::is_symlink(links / link.name)) << link.name;
            EXPECT_EQ(stdfs::read_symlink(links / link.name), link.text);
        }
        EXPECT_EQ(Contents(data + "/cfg.ini"), "new");
        if (test.targetExists) {
            EXPECT_EQ(Entries(data), before);
        }
        EXPECT_EQ(Entries(data + "/sub"), std::vector<std::string>{});
    }
}

// Ids from 2 up that name no process here, the first `count` of them at most.
std::vector<pid_t> UnusedProcessIds(size_t count) {
    std::vector<pid_t> ids;
    for (pid_t id = 2; id < 10000 && ids.size() < count; ++id)
        if (kill(id, 0) != 0 && errno == ESRCH) ids.push_back(id);
    return ids;
}

// Makes id the next one that the caller's PID namespace hands out, where the
// system lets it (root, a kernel with checkpoint and restore).
bool AimNextProcessId(pid_t id) {
    char text[16];
    const int length = snprintf(text, sizeof text, "%d", id - 1);
    const int file = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool aimed = write(file, text, static_cast<size_t>(length)) == length;
    close(file);
    return aimed;
}

// The status a child ended with, 2 if it did not exit by itself.
int ExitStatusOf(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// What the writer in the other namespace tells the test once its new file
// is written: whether it is, and the writer's id as that namespace numbers it.
struct WriterReport {
    char outcome;  // 'w' written, 'x' not
    pid_t process;
};

// The writer: writes a save, reports, waits for a byte on `go`, then
// ends the save and writes its result to `ready`.
[[noreturn]] void WriteTheirSave(const stdfs::path& target, int ready, int go) {
    alarm(60);
    CFileRW file;
    const WriterReport report = {OpenToWrite(file, target) && file.WriteFile("new", 3, nullptr) ? 'w' : 'x', getpid()};
    char byte = 0;
    if (write(ready, &report, sizeof report) != static_cast<ssize_t>(sizeof report) || read(go, &byte, 1) != 1)
        _exit(2);
    byte = file.CloseFile() ? '1' : '0';
    _exit(write(ready, &byte, 1) == 1 ? 0 : 2);
}

// The child's part in the test below: in a new PID namespace (as
// unshare --pid --fork makes), with O_TMPFILE refused so that its new file
// has a name, a writer saves (WriteTheirSave). Where the system lets it, the
// writer's id there is one of `unused`, which name no process here, so that
// only the process space in the file's name tells a save here that its
// writer still runs; elsewhere the writer keeps the id it gets, which names
// no process here or another one, and a save here must leave its file all
// the same. Every process sets its own alarm, which fork does not pass on,
// so that a broken step ends the child rather than hanging it.
[[noreturn]] void SaveInAnotherPidNamespace(const stdfs::path& target, const std::vector<pid_t>& unused, int ready,
                                            int go) {
    alarm(60);
    if (!syscall_faults::RefuseNamelessFiles() || unshare(CLONE_NEWPID) != 0) _exit(2);
    const pid_t first = fork();
    if (first != 0) _exit(ExitStatusOf(first));
    // This is process 1 of the namespace, which ignores every signal that it
    // has no handler for, its alarm's too.
    signal(SIGALRM, [](int) { _exit(2); });
    alarm(60);
    // A sanitizer's thread may take the aimed id before the writer does: that
    // writer ends at once, and the next attempt aims at the next unused id, a
    // few times round.
    const int kMissed = 3;
    for (size_t attempt = 0; attempt < 4 * unused.size(); ++attempt) {
        const pid_t aim = unused[attempt % unused.size()];
        if (!AimNextProcessId(aim)) break;
        const pid_t writer = fork();
        if (writer == 0) {
            if (getpid() != aim) _exit(kMissed);
            WriteTheirSave(target, ready, go);
        }
        const int status = ExitStatusOf(writer);
        if (status != kMissed) _exit(status);
    }
    const pid_t writer = fork();
    if (writer == 0) WriteTheirSave(target, ready, go);
    _exit(ExitStatusOf(writer));
}

// A save in another PID namespace (another container) under the same host
// name writes a named new file whose writer's id names no process, or
// another process, here: a save here in the same folder leaves it, and the
// other save ends well.
TEST_F(FileRWTest, SaveInAnotherPidNamespaceKeepsItsTemporaryFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes PID namespaces";
    const std::vector<pid_t> unused = UnusedProcessIds(4);
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveInAnotherPidNamespace(folder_ / "theirs.ini", unused, toParent[1], toChild[0]);
    close(toParent[1]);
    close(toChild[0]);
    WriterReport report = {};
    ASSERT_EQ(read(toParent[0], &report, sizeof report), static_cast<ssize_t>(sizeof report))
        << "the other namespace's writer did not start";
    EXPECT_EQ(report.outcome, 'w');
    const std::vector<std::string> writing = Entries(folder_);
    ASSERT_EQ(writing.size(), 1u);
    tamsel::fs::TemporaryNameParts parts;
    ASSERT_TRUE(tamsel::fs::ParseTemporaryName(writing[0].c_str(), &parts)) << writing[0];
    EXPECT_EQ(parts.process, static_cast<uint32_t>(report.process));
    EXPECT_NE(parts.space, tamsel::fs::ProcessSpaceMark());

    EXPECT_EQ(Save(folder_ / "ours.ini", "ours"), 1);
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{writing[0], "ours.ini"}));
    EXPECT_EQ(write(toChild[1], "g", 1), 1);
    char byte = 0;
    EXPECT_EQ(read(toParent[0], &byte, 1), 1);
    EXPECT_EQ(byte, '1') << "the other namespace's save failed";
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(toParent[0]);
    close(toChild[1]);
    EXPECT_EQ(Contents(folder_ / "theirs.ini"), "new");
    EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"ours.ini", "theirs.ini"}));
}

TEST_F(FileRWTest, ReadOnlyFolderFailsAtOpen) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const stdfs::path folder = folder_ / "read-only";
    stdfs::create_directory(folder);
    Store(folder / "settings.ini", "old");
    stdfs::permissions(folder, stdfs::perms(0555));
    CFileRW file;
    EXPECT_EQ(OpenToWrite(file, folder / "settings.ini"), 0);
    EXPECT_EQ(Contents(folder / "settings.ini"), "old");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
}

// Run in a child process: writes size bytes under an RLIMIT_FSIZE of 4 KiB,
// so that writes past it fail with EFBIG (SIGXFSZ ignored) as on a full disk,
// and reports what each call returned.
[[noreturn]] void SaveBeyondTheSizeLimit(const stdfs::path& target, size_t size) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    CFileRW file;
    if (!OpenToWrite(file, target)) _exit(1);
    const std::string bytes = Pattern(size, 0);
    const int write = file.WriteFile(bytes.data(), static_cast<TamselDword>(bytes.size()), nullptr);
    const int later = file.WriteFile("x", 1, nullptr);
    const int close = file.CloseFile();
    fprintf(stderr, "write=%d later=%d close=%d\n", write, later, close);
    _exit(0);
}

TEST_F(FileRWTest, FailedWriteKeepsTheOldFile) {
    struct Case {
        const char* name;
        size_t size;
        const char* outcome;
    };
    const Case cases[] = {
        {"failure when CloseFile hands over the buffer", 10000, "write=1 later=1 close=0"},
        {"failure during WriteFile", 200000, "write=0 later=0 close=0"},
    };
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "old");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EXIT(SaveBeyondTheSizeLimit(target, test.size), ::testing::ExitedWithCode(0), test.outcome);
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }
}

#endif

}  // namespace
