#include <gtest/gtest.h>

#include <algorithm>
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
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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

// A save removes what saves that were killed left in the target's folder:
// the temporary files of this host whose writer no longer runs.
TEST_F(FileRWTest, SaveRemovesTemporaryFilesOfKilledSavesOnly) {
    namespace fs = tamsel::fs;
    // No system hands out this process id: Linux stops below 2^22, Windows
    // far below too.
    const uint32_t ended = 0x7FFFFFF0u;
    const uint32_t host = fs::HostMark();
    const struct {
        const char* what;
        fs::TemporaryNameParts parts;
        bool folder;
        bool removed;
    } cases[] = {
        {"a file whose writer no longer runs", {host, ended, 1}, false, true},
        {"a file whose writer runs", {host, static_cast<uint32_t>(ProcessId()), 2}, false, false},
        {"a file of another host's writer", {host ^ 1u, ended, 3}, false, false},
        {"a folder named as a temporary file", {host, ended, 4}, true, false},
    };
    const stdfs::path target = folder_ / "settings.ini";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        fs::NativeChar name[fs::kTemporaryNameChars + 1];
        fs::MakeTemporaryName(test.parts, name);
        const stdfs::path planted = folder_ / name;
        if (test.folder)
            stdfs::create_directory(planted);
        else
            Store(planted, "left");
        ASSERT_EQ(Save(target, "new"), 1);
        EXPECT_EQ(stdfs::exists(planted), !test.removed);
        stdfs::remove(planted);
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }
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
