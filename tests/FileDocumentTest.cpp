// Loading and saving documents through files: CTamsel::LoadFile and SaveFile,
// and the exported ConfigOpenIni(path, fileParam) and ConfigSaveIni.
//
// The central property, checked over a table of tricky texts and over
// generated and pseudo-random ones: a text that ParseText accepts, once saved
// and loaded again, gives the same sections and records in the same order,
// and saving that writes exactly the bytes of the first save.
//
// Faults come from the real system where it can make them (a missing or
// read-only folder, a size limit standing in for a full disk); running out of
// memory comes from the allocation functions below, which this program alone
// replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Tamsel.h"
#include "src/api/Registry.h"
#include "tests/DocumentDump.h"
#include "tests/TestFiles.h"

#if !defined(_WIN32)
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------------------
// Allocation failure on demand: once armed with n, the allocation functions
// succeed n more times and then throw std::bad_alloc, once.
// ---------------------------------------------------------------------------

namespace {
std::atomic<long> g_allocationsBeforeFailure{-1};
std::atomic<bool> g_allocationFailed{false};
}  // namespace

// Not inlined: a caller that saw both malloc and free inside them would take
// a delete of a new for a mismatched pair.
__attribute__((noinline)) void* operator new(size_t size) {
    long left = g_allocationsBeforeFailure.load();
    while (left >= 0 && !g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        g_allocationFailed = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete[](void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, size_t) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {

void ArmAllocationFailure(long allocationsBefore) {
    g_allocationFailed = false;
    g_allocationsBeforeFailure = allocationsBefore;
}

// Disarms; true when the failure was made.
bool DisarmAllocationFailure() {
    g_allocationsBeforeFailure = -1;
    return g_allocationFailed.exchange(false);
}

namespace stdfs = std::filesystem;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

const char kBom[] = "\xEF\xBB\xBF";

using testfiles::Contents;
using testfiles::Entries;
using testfiles::ProcessId;
using testfiles::Store;

// Bytes written so that a failure message shows them: \r, \n, \t, \xNN.
std::string Escape(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
    }
    return out;
}

int Parse(CTamsel& document, const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return document.ParseText(buffer.data());
}

// A handle from text, for the exported functions.
void* OpenText(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return ConfigOpenIni(buffer.data());
}

std::wstring Get(void* handle, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[256];
    return ConfigGetStringValue(handle, section, key, L"<none>", buffer, 256) ? buffer : L"<failed>";
}

// The lines a save writes for the document, each ending with CR LF: a header
// per section (but for a first nameless section with lines and no trailing
// text) and a line per record.
size_t WrittenLines(const CTamsel& document) {
    size_t lines = 0;
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
        const tag_IniSection section = document.m_Sections.GetAt(i);
        const TamselLong keys = section.pKeys->GetCount();
        const bool headerless =
            i == 0 && !section.szName[0] && !(section.pszComment && *section.pszComment) && keys > 0;
        lines += headerless ? 0 : 1;
        lines += static_cast<size_t>(keys);
    }
    return lines;
}

// Checks the text's form after a save: CR and LF come only as CR LF, once at
// the end of each line and nowhere else; the byte order mark first when the
// document has it. "" when it holds.
std::string CheckSavedForm(const CTamsel& document, const std::string& saved) {
    std::string body = saved;
    if (document.m_bByteOrderMark) {
        if (saved.compare(0, 3, kBom) != 0) return "byte order mark missing";
        body = saved.substr(3);
    }
    size_t lineEnds = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') {
            if (i + 1 >= body.size() || body[i + 1] != '\n') return "a CR without LF";
            ++lineEnds;
            ++i;
        } else if (body[i] == '\n') {
            return "an LF without CR";
        }
    }
    if (!body.empty() && body.compare(body.size() - 2, 2, "\r\n") != 0) return "the last line has no CR LF";
    if (lineEnds != WrittenLines(document))
        return std::to_string(lineEnds) + " CR LF written for " + std::to_string(WrittenLines(document)) + " lines";
    return "";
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
        const stdfs::path folder =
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
// The round trip
// ---------------------------------------------------------------------------

// A place for the many small saves of the round trips: memory-backed where
// the system has one, so that the flushes cost nothing.
stdfs::path BulkBase() {
#if !defined(_WIN32)
    std::error_code ignored;
    if (stdfs::is_directory("/dev/shm", ignored)) return "/dev/shm";
#endif
    return stdfs::temp_directory_path();
}

// The share of the generated and random texts checked. Under wine every file
// operation costs a millisecond or more, so the Windows build checks a third
// of them; the writer is the same code on both.
#if defined(_WIN32)
const size_t kBulkShare = 3;
#else
const size_t kBulkShare = 1;
#endif

class RoundTrip : public FileDocumentTest {
protected:
    void SetUp() override {
        FileDocumentTest::SetUp();
        bulk_ = MakeFolder(BulkBase(), "round-trip");
        first_ = (bulk_ / "first.ini").wstring();
        second_ = (bulk_ / "second.ini").wstring();
    }

    // Parses text, saves, loads the file, saves again. "" when the loaded
    // document has the parsed one's records and the second save wrote the
    // first save's bytes; "refused" when ParseText refuses the text;
    // otherwise what went wrong.
    std::string Check(const std::string& text) {
        CTamsel parsed;
        if (!Parse(parsed, text)) return "refused";
        return CheckDocument(parsed);
    }

    std::string CheckDocument(CTamsel& document) {
        if (document.SaveFile(first_.c_str(), 0) != 1) return "the first save failed";
        const std::string firstBytes = Contents(first_);
        const std::string form = CheckSavedForm(document, firstBytes);
        if (!form.empty()) return form + " in " + Escape(firstBytes);
        CTamsel loaded;
        if (loaded.LoadFile(first_.c_str(), 0) != 1) return "the saved text is refused: " + Escape(firstBytes);
        if (DumpDocument(loaded) != DumpDocument(document))
            return "read back as " + DumpDocument(loaded) + "\n   instead of " + DumpDocument(document) +
                   "\n   from " + Escape(firstBytes);
        if (loaded.m_bByteOrderMark != document.m_bByteOrderMark) return "the byte order mark changed";
        if (loaded.SaveFile(second_.c_str(), 0) != 1) return "the second save failed";
        const std::string secondBytes = Contents(second_);
        if (secondBytes != firstBytes) return "saved again as " + Escape(secondBytes) + " after " + Escape(firstBytes);
        return "";
    }

    // Checks every text, or every share-th; gives how many ParseText accepted.
    size_t CheckAll(const std::vector<std::string>& texts, size_t share = 1) {
        size_t accepted = 0;
        for (size_t i = 0; i < texts.size(); i += share) {
            const std::string& text = texts[i];
            const std::string outcome = Check(text);
            if (outcome == "refused") continue;
            ++accepted;
            if (!outcome.empty()) ADD_FAILURE() << "text: " << Escape(text) << "\n   " << outcome;
        }
        return accepted;
    }

    stdfs::path bulk_;
    std::wstring first_;
    std::wstring second_;
};

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(RoundTrip, TrickyTexts) {
    const std::vector<std::string> texts = {
        // line ends of every kind, and none at the end
        "", "\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n", "\r\n\r\n", "\n\r\n\r", "a=1", "a=1\r\n", "a=1\nb=2",
        "a=1\rb=2\r", "a=1\n\rb=2", "a=1\r\rb=2", "a=1\r\n\n\rb=2", "a=1\r\n   ", "   ", "\t",
        // headers
        "[s]", "[]", "[] t", "[]\r\n[]", "\r\n[s]", "  [s]  ", "[ s ]", "[s] ; c", "[s]x]y", "[[s]]", "[s]\r\n[s]",
        "a=1\r\n[]\r\nb=2", "[]\r\na=1", "[] \r\na=1", "[]\r\n[s]\r\nk=v", "[" + std::string(255, 'x') + "]",
        "[\xE9\x80\xFF] \xA0",
        // raw lines
        "; c", "  ; c", "=x", "  =x", "  \t  \r\n", "[s]\r\n; c\r\n\r\nk = v ; n\r\n", ";", "=", "==", " = x",
        // key lines
        "  a = 1  ; c", "a = 1 ", "k=v\t", "a = 1 ; c ; d", "a b=1", "a\t=1", "k\t \t= v", "x]=1", "a=", "a=;",
        "a= ;c", "a==b", "a = = b", "a=b=c", "A=1\r\na=2", std::string(255, 'x') + "=1",
        std::string(255, 'x') + "   =1", "\va=1", "k=v\v", "\"=1", "\" \"=1", "k=[x]", "k=;;", "k= \t ;",
        // quoted values
        "a=b\"c\"", "a=\"b c\" ;d", "a = \"x\"", "a=\"\"", "a=\"\"x", "a=\"b;c\"", "a \"=1", "a\t\"=1",
        "k = \"x  \" z", "k = \"x\"   ", "k=\"open", "k = \"\" ;c", "k=\"a\"\"b\"", "k = \"\t\" x", "k=\"\"\"",
        "k= \" v \" ", "k=v\"", "k=\" ;\"",
        // bytes above ASCII, the byte order mark
        "k=\x80\x81\x8D\x8F\x90\x9D\xFF", "\xC9t\xE9=latin", "k=\xEF\xBB\xBF", std::string(kBom),
        std::string(kBom) + "[s]\r\nk=v\r\n", std::string(kBom) + "k=v", std::string(kBom) + "\r\n",
        std::string(kBom) + kBom + "=x", std::string(kBom) + "; c", " " + std::string(kBom) + "k=1\r\n",
        "\t" + std::string(kBom) + "\r\n", std::string(kBom) + kBom + "k=1", " " + std::string(kBom) + "[s]=1",
        "  \xEF\xBB=1", "\r\n " + std::string(kBom) + "k=1",
        // a NUL ends the text
        std::string("a=1\0b=2", 7), std::string("\0[s]", 4),
        // a long line, many sections
        "k=" + std::string(100000, 'v') + " ;c", Repeat("[s]\r\nk=v\r\n", 500),
    };
    const size_t accepted = CheckAll(texts);
    EXPECT_GE(accepted, texts.size() - 2);
}

// Lines of every kind, two at a time, joined by every kind of line end.
TEST_F(RoundTrip, GeneratedTexts) {
    const std::vector<std::string> lines = {
        "", "   ", "\t", "; c", "  ; c", "=x", "  =x", "[s]", "[]", "  [s]  ", "[s] ; t", "[s]x]y", "[ s ]", "[S]",
        "k=v", "k = v ; c", "  k = v  ", "k=", "k=;", "k= ;c", "k==v", "a=b=c", "k\t=\tv\t", "k = \"q v\" ; c",
        "k=\"q\"", "k=\"\"", "k = \"x  \" z", "k=\"open", "k=\"b;c\"", "a \"=1", "\"=1", "k=\xE9\x80\xFF", "\vk=1",
        "hello", "[open",
    };
    const std::vector<std::string> ends = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n", ""};
    std::vector<std::string> texts;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t j = 0; j < lines.size(); ++j) {
            std::string text = (i + j) % 7 == 0 ? kBom : "";
            text += lines[i] + ends[(i + 2 * j) % ends.size()] + lines[j] + ends[(3 * i + j) % ends.size()];
            texts.push_back(text);
        }
    }
    const size_t accepted = CheckAll(texts, kBulkShare);
    EXPECT_GT(accepted, texts.size() / 2 / kBulkShare);
}

// A fixed seed, so that every run and both platforms check the same texts.
// std::mt19937's output is fixed by the standard; the distributions are not,
// so they are not used.
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    size_t Below(size_t n) { return static_cast<size_t>(engine_() % n); }
    bool OneIn(size_t n) { return Below(n) == 0; }
    char From(const std::string& alphabet) { return alphabet[Below(alphabet.size())]; }
    std::string Run(const std::string& alphabet, size_t maxLength) {
        std::string out;
        for (size_t n = Below(maxLength + 1); n > 0; --n) out += From(alphabet);
        return out;
    }

private:
    std::mt19937 engine_;
};

const std::string kAnyByte = [] {
    std::string bytes;
    for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
    return bytes;
}();

// Texts of characters that mean something to the parser, mostly.
TEST_F(RoundTrip, RandomCharacters) {
    Random random(20240611);
    const std::string alphabet = "kv k=v=;;\"\"[] []\t  \r\n\r\n=\xE9\x80\x9D\xEF\xBB\xBF\v";
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string text = random.OneIn(8) ? kBom : "";
        text += random.OneIn(20) ? random.Run(kAnyByte, 40) : random.Run(alphabet, 40);
        texts.push_back(text);
    }
    const size_t accepted = CheckAll(texts, kBulkShare);
    EXPECT_GT(accepted, 40u / kBulkShare);
}

// Texts of lines built as the parser reads them: headers, key lines and raw
// lines with random parts.
std::string RandomLine(Random& random) {
    const std::string nameCharacters = "abcXYZ _.\"]\xE9\x80\v";
    const std::string anyText = "ab ;=\"[]\t\xE9\x9D\xFF";
    const std::string blanks = " \t";
    switch (random.Below(4)) {
        case 0:
            return random.Run(blanks, 2) + "[" + random.Run(nameCharacters + "[;= ", 8) + "]" +
                   random.Run(anyText, 8);
        case 1: {
            std::string separator = random.Run(" \t\"", 2) + "=" + random.Run(" \t=\"", 3);
            return random.Run(blanks, 2) + random.From("abcXYZ_.\"]\xE9") + random.Run(nameCharacters, 6) +
                   separator + random.Run("ab c=[]\xE9\x80\v", 8) + random.Run(" \t\"", 2) +
                   random.Run(anyText, 8);
        }
        case 2:
            return random.Run(blanks, 2) + random.From(";=") + random.Run(anyText, 10);
        default:
            return random.Run(blanks, 3);
    }
}

TEST_F(RoundTrip, RandomLines) {
    Random random(7);
    const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r"};
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        std::string text = random.OneIn(8) ? kBom : "";
        for (size_t lines = random.Below(8); lines > 0; --lines) text += RandomLine(random) + ends[random.Below(6)];
        if (random.OneIn(3)) text += RandomLine(random);
        texts.push_back(text);
    }
    const size_t accepted = CheckAll(texts, kBulkShare);
    EXPECT_GT(accepted, 300u / kBulkShare);
}

// Values stored with SetString read back after a save and a load when the
// text can carry them: no ";", no blanks at the ends, no leading "=" or
// quotation mark, no quotation mark inside the value of a quoted key,
// characters of Windows-1252 only, a non-empty key name. The values go to
// sections and keys of the text and to new ones.
TEST_F(RoundTrip, StoredValuesTheTextCanCarry) {
    Random random(99);
    // Code points bytes read as, those of Windows-1252 above U+00FF among them.
    const std::wstring valueCharacters = L"abc XYZ=[]\t\"\u00E9\u00FF\u20AC\u0081\u0178\u2122";
    const std::wstring keyCharacters = L"abkXY_.]\"\u00E9\u20AC";
    const std::wstring sectionCharacters = L"abSX [;=\"\t\u00E9\u20AC";
    const auto run = [&](const std::wstring& alphabet, size_t maxLength) {
        std::wstring out;
        for (size_t n = random.Below(maxLength + 1); n > 0; --n) out += alphabet[random.Below(alphabet.size())];
        return out;
    };
    const auto pick = [&](const std::vector<std::wstring>& names) { return names[random.Below(names.size())]; };
    for (int round = 0; round < 60; ++round) {
        CTamsel document;
        std::string text;
        for (size_t lines = random.Below(6); lines > 0; --lines) text += RandomLine(random) + "\r\n";
        ASSERT_EQ(Parse(document, text), 1) << Escape(text);
        std::vector<std::wstring> sections = {L"", L"s", L"S", L"[x", L" t "};
        std::vector<std::wstring> keys = {L"k", L"K", L"k\"", L"k]"};
        for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
            const tag_IniSection section = document.m_Sections.GetAt(i);
            sections.push_back(section.szName);
            for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j)
                if (section.pKeys->GetAt(j).szName[0]) keys.push_back(section.pKeys->GetAt(j).szName);
        }
        for (int change = 0; change < 8; ++change) {
            const std::wstring section = random.OneIn(4) ? run(sectionCharacters, 6) : pick(sections);
            const std::wstring key = random.OneIn(4) ? L"k" + run(keyCharacters, 4) : pick(keys);
            std::wstring value = L"v" + run(valueCharacters, 10);
            while (value.back() == L' ' || value.back() == L'\t' || value.back() == L'"') value.pop_back();
            ASSERT_EQ(document.SetString(section.c_str(), key.c_str(), value.c_str()), 1);
        }
        // Where a value went to a quoted key, its quotation marks become
        // letters: the text cannot carry them there.
        for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
            const tag_IniSection section = document.m_Sections.GetAt(i);
            for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j) {
                const tag_IniKey key = section.pKeys->GetAt(j);
                if (!key.szName[0] || !key.pszComment) continue;
                const wchar_t* trailing = key.pszComment;
                while (*trailing == L' ' || *trailing == L'\t') ++trailing;
                if (*trailing != L'"') continue;
                for (wchar_t* c = key.pszValue; *c; ++c)
                    if (*c == L'"') *c = L'q';
            }
        }
        const std::string outcome = CheckDocument(document);
        EXPECT_EQ(outcome, "") << "from text " << Escape(text) << ": " << DumpDocument(document);
    }
}

// ---------------------------------------------------------------------------
// The written form
// ---------------------------------------------------------------------------

TEST_F(FileDocumentTest, WritesTheDocumentInItsOwnForm) {
    const struct {
        std::string text;
        std::string saved;
    } cases[] = {
        {"", ""},
        {"[s] c\r\nk=v ;t\r\n; raw\r\n", "[s] c\r\nk = v ;t\r\n; raw\r\n"},
        {"k=v", "k = v\r\n"},
        {"\n\nk=v\n", "\r\n\r\nk = v\r\n"},
        {"a=1\r\n\r\n", "a = 1\r\n\r\n"},
        {"a=1\r\n   ", "a = 1\r\n   \r\n"},
        {"a=1\rb=2\n\rc=3\r\r", "a = 1\r\nb = 2\r\nc = 3\r\n\r\n"},
        {"[]", "[]\r\n"},
        {"[] t\r\nk=v", "[] t\r\nk = v\r\n"},
        {"[]\r\n[s]\r\nk=v", "[]\r\n[s]\r\nk = v\r\n"},
        {"a=1\r\n[]\r\nb=2", "a = 1\r\n[]\r\nb = 2\r\n"},
        {"  [s]  \r\n", "[s]  \r\n"},
        {"k\t=\tv", "k = v\r\n"},
        {"  k  ==  v  ;c", "k = v  ;c\r\n"},
        {"k = \"x y\" ;c", "k = \"x y\" ;c\r\n"},
        {"k = \"x  \" z", "k = \"x  \" z\r\n"},
        {"k=\"unclosed", "k = unclosed\r\n"},
        {"k=\"\"", "k = \r\n"},
        {"k=\"b;c\"", "k = b;c\"\r\n"},
        {"[s]\r\n  ; indented\r\n\t=raw", "[s]\r\n  ; indented\r\n\t=raw\r\n"},
        {"k=\xE9\x80\x81\xFF", "k = \xE9\x80\x81\xFF\r\n"},
        {std::string(kBom) + "[s]\r\n", std::string(kBom) + "[s]\r\n"},
        {std::string(kBom) + "k=v", std::string(kBom) + "k = v\r\n"},
        // A first key named with the mark's bytes keeps a blank before it,
        // or the bytes would be read as the mark.
        {" " + std::string(kBom) + "k=1", " " + std::string(kBom) + "k = 1\r\n"},
        {std::string(kBom) + " " + kBom + "k=1", std::string(kBom) + kBom + "k = 1\r\n"},
        {"\r\n " + std::string(kBom) + "k=1", "\r\n" + std::string(kBom) + "k = 1\r\n"},
        {"[s]\r\n " + std::string(kBom) + "k=1", "[s]\r\n" + std::string(kBom) + "k = 1\r\n"},
        // Without sections the file is empty, but for the byte order mark
        // the text began with, which is kept.
        {std::string(kBom), std::string(kBom)},
    };
    const stdfs::path target = folder_ / "form.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.text));
        Store(target, "old bytes\r\n");
        CTamsel document;
        ASSERT_EQ(Parse(document, c.text), 1);
        ASSERT_EQ(document.SaveFile(target.wstring().c_str(), 0), 1);
        EXPECT_EQ(Escape(Contents(target)), Escape(c.saved));
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"form.ini"});
    }
}

TEST_F(FileDocumentTest, DocumentWithoutSectionsIsAnEmptyFile) {
    const stdfs::path target = folder_ / "empty.ini";
    Store(target, "[old]\r\nk=v\r\n");
    void* handle = OpenText("");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
    EXPECT_EQ(stdfs::file_size(target), 0u);
    EXPECT_EQ(ConfigCloseIni(handle), 1);

    // And an empty file loads as a document without sections.
    handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->m_Sections.GetCount(), 0);
    EXPECT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(stdfs::file_size(target), 0u);
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, FileDoesNotGrowFromSaveToSave) {
    const stdfs::path target = folder_ / "stable.ini";
    Store(target, "; head\r\nk=v\r\n[s] t\r\na = \"q\" ;c\r\n\r\n[t]\r\nx=1");
    std::string previous;
    for (int round = 0; round < 5; ++round) {
        void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
        ASSERT_EQ(ConfigCloseIni(handle), 1);
        const std::string saved = Contents(target);
        EXPECT_EQ(Escape(saved), Escape("; head\r\nk = v\r\n[s] t\r\na = \"q\" ;c\r\n\r\n[t]\r\nx = 1\r\n"));
        if (round > 0) {
            EXPECT_EQ(saved, previous);
        }
        previous = saved;
    }
}

TEST_F(FileDocumentTest, QuotedValueKeepsItsQuotesWhenChanged) {
    const stdfs::path target = folder_ / "quoted.ini";
    Store(target, "[s]\r\na = \"old value\" ; note\r\nb=\"x\"\r\nc = \"y  \"  z\r\nd=plain ;\"not quoted\"\r\n");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Get(handle, L"s", L"a"), L"old value");
    EXPECT_EQ(ConfigSetStringValue(handle, L"s", L"a", L"new value"), 1);
    EXPECT_EQ(ConfigSetStringValue(handle, L"s", L"b", L"two words"), 1);
    EXPECT_EQ(ConfigSetStringValue(handle, L"s", L"c", L"w"), 1);
    EXPECT_EQ(ConfigSetStringValue(handle, L"s", L"d", L"other"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(ConfigCloseIni(handle), 1);
    EXPECT_EQ(Contents(target),
              "[s]\r\na = \"new value\" ; note\r\nb = \"two words\"\r\nc = \"w  \"  z\r\nd = other ;\"not quoted\"\r\n");

    handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Get(handle, L"s", L"a"), L"new value");
    EXPECT_EQ(Get(handle, L"s", L"b"), L"two words");
    EXPECT_EQ(Get(handle, L"s", L"c"), L"w");
    EXPECT_EQ(Get(handle, L"s", L"d"), L"other");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

TEST_F(FileDocumentTest, KeysStayInTheirSections) {
    const stdfs::path target = folder_ / "sections.ini";
    const struct {
        const char* name;
        std::string text;  // before the values below are stored
        std::string saved;
    } cases[] = {
        {"nameless section first, without header", "k=1", "k = 1\r\nadded = x\r\n[later]\r\nm = y\r\n"},
        {"nameless section with trailing text", "[] t\r\nk=1", "[] t\r\nk = 1\r\nadded = x\r\n[later]\r\nm = y\r\n"},
        // Once it holds a line, it needs no header either.
        {"nameless section without lines, then others", "[]\r\n[later]\r\n", "added = x\r\n[later]\r\nm = y\r\n"},
        {"nameless section not first", "[s]\r\nk=1\r\n[]\r\nn=2",
         "[s]\r\nk = 1\r\n[]\r\nn = 2\r\nadded = x\r\n[later]\r\nm = y\r\n"},
        {"nameless section added last", "[s]\r\nk=1", "[s]\r\nk = 1\r\n[]\r\nadded = x\r\n[later]\r\nm = y\r\n"},
        {"empty document", "", "added = x\r\n[later]\r\nm = y\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* handle = OpenText(c.text);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(ConfigSetStringValue(handle, L"", L"added", L"x"), 1);
        ASSERT_EQ(ConfigSetStringValue(handle, L"later", L"m", L"y"), 1);
        const std::string before = DumpDocument(*DocumentFor(handle));
        ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
        EXPECT_EQ(Escape(Contents(target)), Escape(c.saved));
        EXPECT_EQ(ConfigCloseIni(handle), 1);

        handle = ConfigOpenIni(target.wstring().c_str(), 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(DumpDocument(*DocumentFor(handle)), before);
        EXPECT_EQ(Get(handle, L"", L"added"), L"x");
        EXPECT_EQ(Get(handle, L"later", L"m"), L"y");
        EXPECT_EQ(Get(handle, L"later", L"added"), L"<none>");
        EXPECT_EQ(ConfigCloseIni(handle), 1);
    }
}

// The text cannot carry a value stored under an empty key name: it is not
// written, but its record still is a line, so that a nameless section that
// holds only it keeps its place and no key moves to it.
TEST_F(FileDocumentTest, ValueUnderAnEmptyKeyNameLeavesALine) {
    const stdfs::path target = folder_ / "empty-key.ini";
    void* handle = OpenText("[s]\r\nk=v\r\n[t]\r\n; c\r\n");
    ASSERT_NE(handle, nullptr);
    // No raw line in [s]: a record of its own, written as a blank line.
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"", L"lost"), 1);
    // [t] has one: the value takes its place, and the raw line is kept.
    ASSERT_EQ(ConfigSetStringValue(handle, L"t", L"", L"hidden"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\nk = v\r\n\r\n[t]\r\n; c\r\n");
    EXPECT_EQ(ConfigCloseIni(handle), 1);

    // A nameless section first that holds only such a value, and a later
    // nameless section whose key must not move to the first.
    handle = OpenText("[]\r\n[s]\r\nk=v\r\n[]\r\nmoved=no\r\n");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ConfigSetStringValue(handle, L"", L"", L"lost"), 1);
    EXPECT_EQ(Get(handle, L"", L"moved"), L"<none>");
    ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
    EXPECT_EQ(Contents(target), "\r\n[s]\r\nk = v\r\n[]\r\nmoved = no\r\n");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
    handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Get(handle, L"", L"moved"), L"<none>");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
}

// ---------------------------------------------------------------------------
// The byte order mark
// ---------------------------------------------------------------------------

TEST_F(FileDocumentTest, ParserRemembersTheByteOrderMark) {
    const struct {
        std::string text;
        int mark;
    } cases[] = {
        {std::string(kBom), 1},         {std::string(kBom) + "[s]", 1}, {std::string(kBom) + kBom + "=x", 1},
        {"", 0},                        {"[s]", 0},
        {"\xEF\xBB=x", 0},            {"; " + std::string(kBom), 0},  {"k=" + std::string(kBom), 0},
    };
    CTamsel reused;
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.text));
        CTamsel document;
        ASSERT_EQ(Parse(document, c.text), 1);
        EXPECT_EQ(document.m_bByteOrderMark, c.mark);
        ASSERT_EQ(Parse(reused, c.text), 1);
        EXPECT_EQ(reused.m_bByteOrderMark, c.mark);
    }
}

TEST_F(FileDocumentTest, StoredKeyNamedWithTheMarksBytesIsNotReadAsTheMark) {
    const stdfs::path target = folder_ / "named.ini";
    const std::wstring name = L"\u00EF\u00BB\u00BFkey";
    for (const char* text : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(Escape(text));
        void* handle = OpenText(text);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(ConfigSetStringValue(handle, L"", name.c_str(), L"v"), 1);
        ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
        EXPECT_EQ(Escape(Contents(target)), Escape(*text ? "\xEF\xBB\xBF\xEF\xBB\xBFkey = v\r\n" : " \xEF\xBB\xBFkey = v\r\n"));
        const std::string before = DumpDocument(*DocumentFor(handle));
        EXPECT_EQ(ConfigCloseIni(handle), 1);
        handle = ConfigOpenIni(target.wstring().c_str(), 0);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(DumpDocument(*DocumentFor(handle)), before);
        EXPECT_EQ(DocumentFor(handle)->m_bByteOrderMark, *text ? 1 : 0);
        EXPECT_EQ(Get(handle, L"", name.c_str()), L"v");
        EXPECT_EQ(ConfigCloseIni(handle), 1);
    }
}

TEST_F(FileDocumentTest, ByteOrderMarkSurvivesLoadAndSave) {
    const stdfs::path target = folder_ / "utf8.ini";
    const std::string text = std::string(kBom) + "[r\xC3\xA9seau]\r\nh\xC3\xB4te = \xE2\x82\xAC ; \xC3\xA9t\xC3\xA9\r\n";
    Store(target, text);
    void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->m_Sections.GetAt(0).szName, std::wstring(L"r\u00C3\u00A9seau"));
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Escape(Contents(target)), Escape(text));

    // A change keeps the mark first.
    ASSERT_EQ(ConfigSetStringValue(handle, L"r\u00C3\u00A9seau", L"port", L"8080"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Escape(Contents(target)), Escape(text + "port = 8080\r\n"));
    EXPECT_EQ(ConfigCloseIni(handle), 1);

    // A text without the mark is saved without it.
    handle = OpenText("[s]\r\n");
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ConfigSaveIni(handle, target.wstring().c_str(), 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\n");
    EXPECT_EQ(ConfigCloseIni(handle), 1);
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
    Store(target, "[s]\r\nno equals here\r\n");
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni(target.wstring().c_str(), 5), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);

    CTamsel document;
    EXPECT_EQ(document.LoadFile(target.wstring().c_str(), 5), 0);
    EXPECT_EQ(document.m_Refusal.reason, ParseRefusal::KeyLineWithoutEquals);
    EXPECT_EQ(document.m_Refusal.line, 2u);
    EXPECT_EQ(document.m_szFilePath, target.wstring());
    EXPECT_EQ(document.m_ullFileParam, 5u);
    EXPECT_EQ(Contents(target), "[s]\r\nno equals here\r\n");
}

TEST_F(FileDocumentTest, EmptyFileOpensADocumentWithoutSections) {
    const stdfs::path target = folder_ / "empty.ini";
    Store(target, "");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->m_Sections.GetCount(), 0);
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
        EXPECT_EQ(OpenDocumentCount(), open);
        CTamsel document;
        EXPECT_EQ(document.LoadFile(target.wstring().c_str(), 0), 0);
        EXPECT_EQ(document.m_Sections.GetCount(), 0);
        stdfs::remove(target);
    }
}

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
    EXPECT_EQ(DocumentFor(handle)->m_szFilePath, longest);
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 3u);
    // A save with a null path still goes to the path stored before.
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(longest), "[s]\r\nk = changed\r\n");
    EXPECT_EQ(Entries(folder_).size(), 2u);
    EXPECT_EQ(ConfigCloseIni(handle), 1);

    CTamsel document;
    EXPECT_EQ(document.LoadFile(tooLong.c_str(), 9), 0);
    EXPECT_STREQ(document.m_szFilePath, L"");
    EXPECT_EQ(document.m_ullFileParam, 0u);
}

TEST_F(FileDocumentTest, SaveWithNullPathGoesWhereTheDocumentWasLoadedFrom) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[s]\r\nk=v\r\n");
    void* handle = ConfigOpenIni(target.wstring().c_str(), 42);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DocumentFor(handle)->m_szFilePath, target.wstring());
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 42u);
    ASSERT_EQ(ConfigSetStringValue(handle, L"s", L"k", L"w"), 1);
    ASSERT_EQ(ConfigSaveIni(handle, nullptr, 0), 1);
    EXPECT_EQ(Contents(target), "[s]\r\nk = w\r\n");
    // A null path keeps the stored parameter too.
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 42u);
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
    EXPECT_EQ(DocumentFor(handle)->m_szFilePath, copy.wstring());
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 2u);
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
    EXPECT_EQ(DocumentFor(handle)->m_szFilePath, unreachable.wstring());
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 7u);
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
    EXPECT_STREQ(DocumentFor(handle)->m_szFilePath, L"");
    EXPECT_EQ(DocumentFor(handle)->m_ullFileParam, 6u);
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
    EXPECT_STREQ(DocumentFor(handle)->m_szFilePath, L"");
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

// A document of about `bytes` bytes of text, in sections of short keys.
std::string LargeText(size_t bytes) {
    std::string text;
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20 && text.size() < bytes; ++key)
            text += "key" + std::to_string(key) + " = value " + std::to_string(section * 20 + key) + "\r\n";
    }
    return text;
}

// Running out of memory at any allocation of a save: std::bad_alloc reaches
// the caller (of CTamsel::SaveFile and of ConfigSaveIni alike, as every
// exported function lets it pass), and the old file keeps its bytes, with no
// new file left beside it.
TEST_F(FileDocumentTest, SaveThatRunsOutOfMemoryKeepsTheOldFile) {
    const stdfs::path target = folder_ / "settings.ini";
    const std::wstring path = target.wstring();
    const std::string old = "[old]\r\nk=v\r\n";
    // More than the file component's buffer, and then a line longer than it:
    // some failures come after bytes reached the new file.
    const std::string text = LargeText(100000) + "[big]\r\nk=" + std::string(300000, 'x') + "\r\n";
    for (bool exported : {false, true}) {
        SCOPED_TRACE(exported ? "ConfigSaveIni" : "CTamsel::SaveFile");
        void* handle = OpenText(text);
        ASSERT_NE(handle, nullptr);
        long failures = 0;
        for (long allocation = 0;; ++allocation) {
            Store(target, old);
            int result = -1;
            bool threw = false;
            ArmAllocationFailure(allocation);
            try {
                result = exported ? ConfigSaveIni(handle, path.c_str(), 0) : DocumentFor(handle)->SaveFile(path.c_str(), 0);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            if (!DisarmAllocationFailure()) {
                EXPECT_EQ(result, 1);
                EXPECT_FALSE(threw);
                break;
            }
            ++failures;
            SCOPED_TRACE(allocation);
            EXPECT_TRUE(threw);
            ASSERT_EQ(Contents(target), old);
            ASSERT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
        }
        // The file component's buffer, the paths, the line buffer and its growth.
        EXPECT_GE(failures, 4);
        CTamsel reread;
        ASSERT_EQ(reread.LoadFile(path.c_str(), 0), 1);
        EXPECT_EQ(DumpDocument(reread), DumpDocument(*DocumentFor(handle)));
        EXPECT_EQ(ConfigCloseIni(handle), 1);
    }
}

TEST_F(FileDocumentTest, LoadThatRunsOutOfMemoryOpensNothing) {
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, LargeText(20000));
    const std::wstring path = target.wstring();
    const TamselLong open = OpenDocumentCount();
    long failures = 0;
    for (long allocation = 0;; ++allocation) {
        ArmAllocationFailure(allocation);
        void* handle = nullptr;
        bool threw = false;
        try {
            handle = ConfigOpenIni(path.c_str(), 0);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        if (!DisarmAllocationFailure()) {
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(ConfigCloseIni(handle), 1);
            break;
        }
        ++failures;
        ASSERT_TRUE(threw) << allocation;
        ASSERT_EQ(OpenDocumentCount(), open);
        // Skip ahead through the document's many allocations.
        if (allocation > 50) allocation += 97;
    }
    EXPECT_GE(failures, 10);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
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

// Runs in a child process, as the user nobody when this one is root (root
// writes where permission bits forbid it), and reports the save's result on
// standard error as "save=<result>".
[[noreturn]] void SaveAsAnotherUser(const std::string& text, const std::wstring& path) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    void* handle = OpenText(text);
    const int result = ConfigSaveIni(handle, path.c_str(), 0);
    fprintf(stderr, "save=%d\n", result);
    _exit(0);
}

// Makes the child of SaveAsAnotherUser the owner of a folder or file.
void GiveToAnotherUser(const stdfs::path& path) {
    if (geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << path;
}

// Lets the child of SaveAsAnotherUser reach what the test folder holds.
void LetAnotherUserIn(const stdfs::path& folder) { stdfs::permissions(folder, stdfs::perms(0755)); }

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
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=0");
    EXPECT_EQ(Contents(target), "[old]\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
}

// A file its owner made read-only (0444), in a folder they may write, is not
// replaced: the rename would allow it, but opening the file for writing would
// not.
TEST_F(FileDocumentTest, ReadOnlyFileIsNotReplaced) {
    LetAnotherUserIn(folder_);
    const stdfs::path folder = folder_ / "writable";
    stdfs::create_directory(folder);
    GiveToAnotherUser(folder);
    const stdfs::path target = folder / "settings.ini";
    Store(target, "[old]\r\n");
    GiveToAnotherUser(target);
    stdfs::permissions(target, stdfs::perms(0444));
    EXPECT_EXIT(SaveAsAnotherUser("[s]\r\nk=v\r\n", target.wstring()), ::testing::ExitedWithCode(0), "save=0");
    EXPECT_EQ(Contents(target), "[old]\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"settings.ini"});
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

TEST_F(FileDocumentTest, FifoIsNotLoaded) {
    const stdfs::path target = folder_ / "pipe.ini";
    ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
    const TamselLong open = OpenDocumentCount();
    EXPECT_EQ(ConfigOpenIni(target.wstring().c_str(), 0), nullptr);
    EXPECT_EQ(OpenDocumentCount(), open);
}

// Run in a child process: writes beyond RLIMIT_FSIZE fail with EFBIG (SIGXFSZ
// ignored), as on a full disk.
[[noreturn]] void SaveBeyondTheSizeLimit(const std::string& text, const std::wstring& path) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    void* handle = OpenText(text);
    const int exported = ConfigSaveIni(handle, path.c_str(), 0);
    const int member = DocumentFor(handle)->SaveFile(nullptr, 0);
    fprintf(stderr, "save=%d,%d\n", exported, member);
    _exit(0);
}

TEST_F(FileDocumentTest, FullDiskKeepsTheOldFile) {
    const struct {
        const char* name;
        size_t bytes;
    } cases[] = {
        {"failure when the last bytes are handed over at close", 10000},
        {"failure while writing", 300000},
    };
    const stdfs::path target = folder_ / "settings.ini";
    Store(target, "[old]\r\nk=v\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(SaveBeyondTheSizeLimit(LargeText(c.bytes), target.wstring()), ::testing::ExitedWithCode(0),
                    "save=0,0");
        EXPECT_EQ(Contents(target), "[old]\r\nk=v\r\n");
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"settings.ini"});
    }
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

#endif

}  // namespace
