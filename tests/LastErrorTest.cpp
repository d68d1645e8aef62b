// Why the calling thread's last open, store or save failed, through the
// exported functions: the parser's reason and line, the file's trouble with
// the system's error, the store rule broken, and 0 after a success.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "ApiDocument.h"
#include "StoreCases.h"
#include "TestFiles.h"

#if defined(_WIN32)
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
const int kNoSuchFile = 2;
const int kNoSuchFolder = 3;
const int kIsAFolder = 5;
#else
// A missing file and a missing folder on the way to it both give ENOENT here, so these two
// constants share one value, while Windows tells the two apart.
const int kNoSuchFile = ENOENT;
const int kNoSuchFolder = ENOENT;
const int kIsAFolder = EISDIR;
#endif

namespace {

// Code and line are taken in one call, so a pair belongs to the same failure.
struct Reason {
    TamselLong code;
    // Counted from 1; 0 stands for a failure, or a success, that has no line of text to point at.
    TamselU64 line;
};

Reason LastReason() {
    Reason reason = {0, 99};
    reason.code = ConfigGetLastError(&reason.line);
    return reason;
}

// A mismatch is reported at a line of this helper, so the caller's text is what identifies the
// case.
void ExpectReason(TamselLong code, TamselU64 line, const std::string& what) {
    const Reason reason = LastReason();
    EXPECT_EQ(reason.code, code) << what;
    EXPECT_EQ(reason.line, line) << what;
}

TEST(LastError, ARefusedTextGivesTheParsersReasonAndLine) {
    const std::wstring longName(256, L'n');
    const struct {
        std::string text;
        TamselLong code;
        TamselU64 line;
    } cases[] = {
        {"[s]\r\nk=v\r\n", TAMSEL_ERROR_NONE, 0},
        {"", TAMSEL_ERROR_NONE, 0},
        {"[s\r\n", TAMSEL_ERROR_HEADER_NOT_CLOSED, 1},
        {"; c\n\n[a]\n[b\n", TAMSEL_ERROR_HEADER_NOT_CLOSED, 4},
        {"[" + std::string(256, 's') + "]\n", TAMSEL_ERROR_SECTION_NAME_TOO_LONG, 1},
        {"[s]\r\n" + std::string(256, 'k') + "=1\r\n", TAMSEL_ERROR_KEY_NAME_TOO_LONG, 2},
        {"a=1\r\nb=2\r\n\r[no end", TAMSEL_ERROR_HEADER_NOT_CLOSED, 4},
        // The byte order mark is no line.
        {"\xEF\xBB\xBF; c\n[x\n", TAMSEL_ERROR_HEADER_NOT_CLOSED, 2},
    };
    for (const auto& c : cases) {
        Document document(c.text);
        EXPECT_EQ(document.handle() != nullptr, c.code == TAMSEL_ERROR_NONE) << c.text;
        ExpectReason(c.code, c.line, c.text);
    }
    // The line may be left out with a null pointer. Reading the reason does not clear it: the last
    // case's failure is still there after ExpectReason has fetched it.
    EXPECT_EQ(ConfigGetLastError(nullptr), TAMSEL_ERROR_HEADER_NOT_CLOSED);
}

TEST(LastError, AFileThatCannotBeOpenedSaysWhy) {
    testfiles::ScratchFolder scratch("tamsel-last-error");
    testfiles::Store(scratch.path() / "refused.ini", "[s]\nk=1\n[no end\n");
    const std::wstring folder = scratch.path().wstring();
    // The last part alone has TAMSEL_PATH_CHARS characters, so the path is too long wherever the
    // scratch folder lies.
    const std::wstring tooLong = folder + L"/" + std::wstring(TAMSEL_PATH_CHARS, L'p');
    // A code holds the reason in its low bits and the system's error shifted up by 8: an error 2
    // adds 2 << 8 = 512. The shift binds tighter than the "|", so no parentheses are needed.
    const struct {
        std::wstring path;
        TamselLong code;
        TamselU64 line;
    } cases[] = {
        {folder + L"/missing.ini", TAMSEL_ERROR_FILE_NOT_READABLE | kNoSuchFile << 8, 0},
        {folder + L"/missing/file.ini", TAMSEL_ERROR_FILE_NOT_READABLE | kNoSuchFolder << 8, 0},
        {folder, TAMSEL_ERROR_FILE_NOT_READABLE | kIsAFolder << 8, 0},
        {tooLong, TAMSEL_ERROR_PATH_TOO_LONG, 0},
        {folder + L"/refused.ini", TAMSEL_ERROR_HEADER_NOT_CLOSED, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigOpenIni(c.path.c_str(), 0), nullptr);
        ExpectReason(c.code, c.line, std::string(c.path.begin(), c.path.end()));
    }
    // The two macros take a packed code apart again into the reason and the system's number.
    EXPECT_EQ(TAMSEL_ERROR_REASON(cases[0].code), TAMSEL_ERROR_FILE_NOT_READABLE);
    EXPECT_EQ(TAMSEL_ERROR_SYSTEM(cases[0].code), kNoSuchFile);
}

// Each save tells its own outcome, whatever the one before met: a save
// refused before it reaches the system (a path too long, an empty one) tells
// no system's error, and one that succeeds no error at all.
TEST(LastError, ASaveSaysWhyItFailedAndNothingOfAnEarlierOne) {
    testfiles::ScratchFolder scratch("tamsel-last-error-save");
    const std::wstring folder = scratch.path().wstring();
    const std::wstring missing = folder + L"/missing/file.ini";
    const TamselLong kMissing = TAMSEL_ERROR_FILE_NOT_WRITTEN | kNoSuchFolder << 8;
    // The order matters: the long path and the empty one each follow a missing folder, whose
    // system error would show in their codes if it were carried over. The success comes last,
    // right after a failure.
    const struct {
        const char* what;
        std::wstring path;
        TamselLong code;
    } cases[] = {
        {"a missing folder", missing, kMissing},
        {"a path too long", folder + L"/" + std::wstring(TAMSEL_PATH_CHARS, L'p'), TAMSEL_ERROR_FILE_NOT_WRITTEN},
        {"a missing folder again", missing, kMissing},
        {"an empty path", L"", TAMSEL_ERROR_FILE_NOT_WRITTEN},
        {"a folder", folder, TAMSEL_ERROR_FILE_NOT_WRITTEN | kIsAFolder << 8},
        {"a file that can be written", folder + L"/saved.ini", TAMSEL_ERROR_NONE},
    };
    // One document serves all the saves, so the last case also shows that the refused ones leave
    // its handle usable.
    Document document("[s]\r\nk=v\r\n");
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigSaveIni(document.handle(), c.path.c_str(), 0), c.code == TAMSEL_ERROR_NONE ? 1 : 0) << c.what;
        ExpectReason(c.code, 0, c.what);
    }
}

// Each null argument sets its own reason, after a success that cleared it.
TEST(LastError, ANullPathOrTextSaysSoItself) {
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain pointer. The casts inside them choose the
        // overload, path or text, which a bare nullptr would leave open.
        void* (*open)();
    } cases[] = {
        {"null path", [] { return ConfigOpenIni(static_cast<const wchar_t*>(nullptr), 0); }},
        {"null text", [] { return ConfigOpenIni(static_cast<char*>(nullptr)); }},
    };
    for (const auto& c : cases) {
        // Both cases expect the same code, so without a fresh success in each round the second
        // could pass on what the first left behind.
        Document cleared("[s]\n");
        ASSERT_NE(cleared.handle(), nullptr);
        ExpectReason(TAMSEL_ERROR_NONE, 0, "an accepted text");
        EXPECT_EQ(c.open(), nullptr) << c.name;
        ExpectReason(TAMSEL_ERROR_NULL_ARGUMENT, 0, c.name);
    }
}

TEST(LastError, ARefusedStoreGivesTheRuleItBreaks) {
    Document document("[s]\r\nk=v\r\n");
    // All cases store into the same document, so what one accepted case stores is still there for
    // the next.
    for (const StoreCase& c : StoreCases()) {
        EXPECT_EQ(document.Set(c.Section(), c.Key(), c.Value()), c.code == TAMSEL_ERROR_NONE ? 1 : 0) << c.Shown();
        ExpectReason(c.code, 0, c.Shown());
    }
    // Numbers are stores too.
    EXPECT_EQ(ConfigSetLongValue(document.handle(), L"s", L"a]b", 1), 1);
    ExpectReason(TAMSEL_ERROR_NONE, 0, "a long value");
    // A "[" that begins the key name is refused, whereas the "]" inside "a]b" was accepted just
    // above.
    EXPECT_EQ(ConfigSetU64Value(document.handle(), L"s", L"[k", 1), 0);
    ExpectReason(TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET, 0, "a u64 value");
    EXPECT_EQ(ConfigSetDwordValue(document.handle(), L"s", L"k=", 1), 0);
    ExpectReason(TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR, 0, "a dword value");
}

TEST(LastError, AStoreIntoAHandleThatIsNotOpenSaysSo) {
    const char text[] = "k=v\r\n";
    // Never opened, so no document opened meanwhile can have it.
    int notADocument = 0;
    // The address of a live local variable is not null, so this tests an unknown handle and not a
    // missing one.
    void* closed = &notADocument;
    EXPECT_EQ(ConfigSetStringValue(closed, L"", L"k", L"v"), 0);
    ExpectReason(TAMSEL_ERROR_NO_SUCH_HANDLE, 0, "a text value");
    // Each successful open resets the reason, so the next NO_SUCH_HANDLE must come from its own
    // store. The documents also stay open, which shows that the bad handle is refused while valid
    // ones exist.
    Document document(text);
    ExpectReason(TAMSEL_ERROR_NONE, 0, "an open");
    EXPECT_EQ(ConfigSetLongValue(closed, L"", L"k", 1), 0);
    ExpectReason(TAMSEL_ERROR_NO_SUCH_HANDLE, 0, "a long value");
    Document another(text);
    EXPECT_EQ(ConfigSetDwordValue(closed, L"", L"k", 1), 0);
    ExpectReason(TAMSEL_ERROR_NO_SUCH_HANDLE, 0, "a dword value");
}

TEST(LastError, EachThreadHasItsOwn) {
    Document refused("[s\r\n");
    ExpectReason(TAMSEL_ERROR_HEADER_NOT_CLOSED, 1, "this thread");
    Reason other = {};
    // Joining at once makes it certain that the other thread has finished before its results are
    // read here.
    std::thread([&] {
        // This must come before the thread opens anything, since the open would set a reason of
        // its own.
        other.code = ConfigGetLastError(&other.line);
        Document document("a=1\r\n[b\r\n");
        ExpectReason(TAMSEL_ERROR_HEADER_NOT_CLOSED, 2, "the other thread");
    }).join();
    EXPECT_EQ(other.code, TAMSEL_ERROR_NONE) << "a new thread starts without a failure";
    EXPECT_EQ(other.line, 0u);
    ExpectReason(TAMSEL_ERROR_HEADER_NOT_CLOSED, 1, "this thread after the other");
}

}  // namespace
