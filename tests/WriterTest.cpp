// Writing a document as INI text, in memory: CTamsel::WriteText into a
// string. Saving to a file writes the same bytes (FileDocumentTest.cpp).
//
// The central property, checked over a table of tricky texts and over
// generated and pseudo-random ones: a text that ParseText accepts, once
// written and read again, gives the same sections and records in the same
// order, and writing that gives exactly the bytes written first.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "src/api/Registry.h"
#include "tests/CodePoints.h"
#include "tests/DocumentDump.h"
#include "tests/WritableText.h"
#include "tests/WrittenText.h"

using namespace tamsel;

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

const char kBom[] = "\xEF\xBB\xBF";

// Bytes written so that a failure message shows them: \r, \n, \t, \xNN.
std::string Escape(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += std::string("\\x") + kDigits[c >> 4] + kDigits[c & 15];
    }
    return out;
}

int Parse(CTamsel& document, const std::string& text) {
    return document.ParseText(WritableText(text).data()).ok() ? 1 : 0;
}

// A document parsed from text, which must be accepted.
struct Parsed {
    explicit Parsed(const std::string& text) { EXPECT_EQ(Parse(document, text), 1) << text; }
    CTamsel document;
};

std::wstring Get(const CTamsel& document, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[256];
    return document.GetString(section, key, L"<none>", buffer, 256) ? buffer : L"<failed>";
}

// The lines a save writes for the document, each ending with a line break: a header
// per section (but for a first nameless section with lines and no trailing
// text) and a line per record.
size_t WrittenLines(const CTamsel& document) {
    size_t lines = 0;
    const tamsel::LineStore& store = document.Lines();
    for (size_t i = 0; i < store.SectionCount(); ++i) {
        const tamsel::HeaderView section = store.HeaderOf(i);
        const size_t keys = store.LineCount(i);
        const bool headerless = i == 0 && section.name.empty() && section.trailing.empty() && keys > 0;
        lines += headerless ? 0 : 1;
        lines += keys;
    }
    return lines;
}

// Checks the text's form after a save: CR and LF come only as the
// document's line break (CR LF, or LF alone), once at the end of each line
// and nowhere else; the byte order mark first when the document has it. ""
// when it holds.
std::string CheckSavedForm(const CTamsel& document, const std::string& saved) {
    std::string body = saved;
    if (document.Form().byteOrderMark) {
        if (saved.compare(0, 3, kBom) != 0) return "byte order mark missing";
        body = saved.substr(3);
    }
    const std::string lineBreak = document.Form().lineFeedBreaks ? "\n" : "\r\n";
    size_t lineEnds = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\r' && body[i] != '\n') continue;
        if (body.compare(i, lineBreak.size(), lineBreak) != 0) return "a stray CR or LF";
        ++lineEnds;
        i += lineBreak.size() - 1;
    }
    if (!body.empty() && body.compare(body.size() - lineBreak.size(), lineBreak.size(), lineBreak) != 0)
        return "the last line has no line break";
    if (lineEnds != WrittenLines(document))
        return std::to_string(lineEnds) + " line breaks written for " + std::to_string(WrittenLines(document)) +
               " lines";
    return "";
}

// ---------------------------------------------------------------------------
// The round trip
// ---------------------------------------------------------------------------

class RoundTrip : public ::testing::Test {
protected:
    // Parses text, writes it, parses what was written, writes again. "" when
    // the second document has the first one's records and was written as the
    // same bytes; "refused" when ParseText refuses the text; otherwise what
    // went wrong.
    std::string Check(const std::string& text) {
        CTamsel parsed;
        if (!Parse(parsed, text)) return "refused";
        // With the layout kept, exactly the text read, up to its first NUL.
        CTamsel kept;
        Parse(kept, text);
        kept.KeepLayout(true);
        const std::string keptBytes = Written(kept);
        if (keptBytes != text.substr(0, text.find('\0')))
            return "with the layout kept, written as " + Escape(keptBytes);
        return CheckDocument(parsed);
    }

    std::string CheckDocument(const CTamsel& document) {
        const std::string firstBytes = Written(document);
        const std::string form = CheckSavedForm(document, firstBytes);
        if (!form.empty()) return form + " in " + Escape(firstBytes);
        CTamsel loaded;
        if (Parse(loaded, firstBytes) != 1) return "the written text is refused: " + Escape(firstBytes);
        if (DumpDocument(loaded) != DumpDocument(document))
            return "read back as " + DumpDocument(loaded) + "\n   instead of " + DumpDocument(document) + "\n   from " +
                   Escape(firstBytes);
        if (loaded.Form().byteOrderMark != document.Form().byteOrderMark) return "the byte order mark changed";
        if (loaded.Form().lineFeedBreaks != document.Form().lineFeedBreaks) return "the line break changed";
        const std::string secondBytes = Written(loaded);
        if (secondBytes != firstBytes)
            return "written again as " + Escape(secondBytes) + " after " + Escape(firstBytes);
        return "";
    }

    // Checks every text; gives how many ParseText accepted.
    size_t CheckAll(const std::vector<std::string>& texts) {
        size_t accepted = 0;
        for (const std::string& text : texts) {
            const std::string outcome = Check(text);
            if (outcome == "refused") continue;
            ++accepted;
            if (!outcome.empty()) ADD_FAILURE() << "text: " << Escape(text) << "\n   " << outcome;
        }
        return accepted;
    }
};

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(RoundTrip, TrickyTexts) {
    const std::vector<std::string> texts = {
        // line ends of every kind, and none at the end
        "",
        "\r\n",
        "\n",
        "\r",
        "\n\r",
        "\r\r",
        "\n\n",
        "\r\n\r\n",
        "\n\r\n\r",
        "a=1",
        "a=1\r\n",
        "a=1\nb=2",
        "a=1\rb=2\r",
        "a=1\n\rb=2",
        "a=1\r\rb=2",
        "a=1\r\n\n\rb=2",
        "a=1\r\n   ",
        "   ",
        "\t",
        // headers
        "[s]",
        "[]",
        "[] t",
        "[]\r\n[]",
        "\r\n[s]",
        "  [s]  ",
        "[ s ]",
        "[s] ; c",
        "[s]x]y",
        "[[s]]",
        "[s]\r\n[s]",
        "a=1\r\n[]\r\nb=2",
        "[]\r\na=1",
        "[] \r\na=1",
        "[]\r\n[s]\r\nk=v",
        "[" + std::string(255, 'x') + "]",
        "[\xE9\x80\xFF] \xA0",
        // raw lines
        "; c",
        "  ; c",
        "=x",
        "  =x",
        "  \t  \r\n",
        "[s]\r\n; c\r\n\r\nk = v ; n\r\n",
        ";",
        "=",
        "==",
        " = x",
        // key lines
        "  a = 1  ; c",
        "a = 1 ",
        "k=v\t",
        "a = 1 ; c ; d",
        "a b=1",
        "a\t=1",
        "k\t \t= v",
        "x]=1",
        "a=",
        "a=;",
        "a= ;c",
        "a==b",
        "a = = b",
        "a=b=c",
        "A=1\r\na=2",
        std::string(255, 'x') + "=1",
        std::string(255, 'x') + "   =1",
        "\va=1",
        "k=v\v",
        "\"=1",
        "\" \"=1",
        "k=[x]",
        "k=;;",
        "k= \t ;",
        // quoted values
        "a=b\"c\"",
        "a=\"b c\" ;d",
        "a = \"x\"",
        "a=\"\"",
        "a=\"\"x",
        "a=\"b;c\"",
        "a \"=1",
        "a\t\"=1",
        "k = \"x  \" z",
        "k = \"x\"   ",
        "k=\"open",
        "k = \"\" ;c",
        "k=\"a\"\"b\"",
        "k = \"\t\" x",
        "k=\"\"\"",
        "k= \" v \" ",
        "k=v\"",
        "k=\" ;\"",
        // bytes above ASCII, the byte order mark
        "k=\x80\x81\x8D\x8F\x90\x9D\xFF",
        "\xC9t\xE9=latin",
        "k=\xEF\xBB\xBF",
        std::string(kBom),
        std::string(kBom) + "[s]\r\nk=v\r\n",
        std::string(kBom) + "k=v",
        std::string(kBom) + "\r\n",
        std::string(kBom) + kBom + "=x",
        std::string(kBom) + "; c",
        " " + std::string(kBom) + "k=1\r\n",
        "\t" + std::string(kBom) + "\r\n",
        std::string(kBom) + kBom + "k=1",
        " " + std::string(kBom) + "[s]=1",
        "  \xEF\xBB=1",
        "\r\n " + std::string(kBom) + "k=1",
        // a NUL ends the text
        std::string("a=1\0b=2", 7),
        std::string("\0[s]", 4),
        // a long line, many sections
        "k=" + std::string(100000, 'v') + " ;c",
        Repeat("[s]\r\nk=v\r\n", 500),
    };
    const size_t accepted = CheckAll(texts);
    EXPECT_GE(accepted, texts.size() - 2);
}

// Lines of every kind, two at a time, joined by every kind of line end.
TEST_F(RoundTrip, GeneratedTexts) {
    const std::vector<std::string> lines = {
        "",
        "   ",
        "\t",
        "; c",
        "  ; c",
        "=x",
        "  =x",
        "[s]",
        "[]",
        "  [s]  ",
        "[s] ; t",
        "[s]x]y",
        "[ s ]",
        "[S]",
        "k=v",
        "k = v ; c",
        "  k = v  ",
        "k=",
        "k=;",
        "k= ;c",
        "k==v",
        "a=b=c",
        "k\t=\tv\t",
        "k = \"q v\" ; c",
        "k=\"q\"",
        "k=\"\"",
        "k = \"x  \" z",
        "k=\"open",
        "k=\"b;c\"",
        "a \"=1",
        "\"=1",
        "k=\xE9\x80\xFF",
        "\vk=1",
        "hello",
        "[open",
        "k: v",
        "  cont",
        "!include x",
        "n;c",
        std::string(300, 'x'),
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
    const size_t accepted = CheckAll(texts);
    EXPECT_GT(accepted, texts.size() / 2);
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
    const size_t accepted = CheckAll(texts);
    EXPECT_GT(accepted, 40u);
}

// Texts of lines built as the parser reads them: headers, key lines and raw
// lines with random parts.
std::string RandomLine(Random& random) {
    const std::string nameCharacters = "abcXYZ _.\"]\xE9\x80\v";
    const std::string anyText = "ab ;=\"[]\t\xE9\x9D\xFF";
    const std::string blanks = " \t";
    switch (random.Below(4)) {
        case 0:
            return random.Run(blanks, 2) + "[" + random.Run(nameCharacters + "[;= ", 8) + "]" + random.Run(anyText, 8);
        case 1: {
            std::string separator = random.Run(" \t\"", 2) + "=" + random.Run(" \t=\"", 3);
            return random.Run(blanks, 2) + random.From("abcXYZ_.\"]\xE9") + random.Run(nameCharacters, 6) + separator +
                   random.Run("ab c=[]\xE9\x80\v", 8) + random.Run(" \t\"", 2) + random.Run(anyText, 8);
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
    const size_t accepted = CheckAll(texts);
    EXPECT_GT(accepted, 300u);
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
        const tamsel::LineStore& store = document.Lines();
        for (size_t i = 0; i < store.SectionCount(); ++i) {
            sections.push_back(Wide(document, store.SectionName(i)));
            for (size_t j = 0; j < store.LineCount(i); ++j)
                if (!store.LineName(i, j).empty()) keys.push_back(Wide(document, store.LineName(i, j)));
        }
        for (int change = 0; change < 8; ++change) {
            const std::wstring section = random.OneIn(4) ? run(sectionCharacters, 6) : pick(sections);
            const std::wstring key = random.OneIn(4) ? L"k" + run(keyCharacters, 4) : pick(keys);
            std::wstring value = L"v" + run(valueCharacters, 10);
            while (value.back() == L' ' || value.back() == L'\t' || value.back() == L'"') value.pop_back();
            ASSERT_EQ(document.SetString(section.c_str(), key.c_str(), value.c_str()), tamsel::Reason::None);
        }
        // Where a value went to a quoted key, its quotation marks become
        // letters: the text cannot carry them there. Such a value was
        // stored (a value read there holds none), so its line is the first
        // of its section and key names, which a store reaches.
        for (size_t i = 0; i < store.SectionCount(); ++i) {
            for (size_t j = 0; j < store.LineCount(i); ++j) {
                const tamsel::LineView key = store.LineAt(i, j);
                if (key.name.empty()) continue;
                const std::wstring trailing = Wide(document, key.trailing);
                const size_t first = trailing.find_first_not_of(L" \t");
                if (first == std::wstring::npos || trailing[first] != L'"') continue;
                std::wstring value = Wide(document, key.value);
                if (value.find(L'"') == std::wstring::npos) continue;
                for (wchar_t& c : value)
                    if (c == L'"') c = L'q';
                ASSERT_EQ(document.SetString(Wide(document, store.SectionName(i)).c_str(),
                                             Wide(document, key.name).c_str(), value.c_str()),
                          tamsel::Reason::None);
            }
        }
        const std::string outcome = CheckDocument(document);
        EXPECT_EQ(outcome, "") << "from text " << Escape(text) << ": " << DumpDocument(document);
    }
}

// ---------------------------------------------------------------------------
// The written form
// ---------------------------------------------------------------------------

TEST(Writer, WritesTheDocumentInItsOwnForm) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"", ""},
        {"[s] c\r\nk=v ;t\r\n; raw\r\n", "[s] c\r\nk = v ;t\r\n; raw\r\n"},
        {"k=v", "k = v\r\n"},
        {"a=1\r\n\r\n", "a = 1\r\n\r\n"},
        {"a=1\r\n   ", "a = 1\r\n   \r\n"},
        {"a=1\rb=2\n\rc=3\r\r", "a = 1\r\nb = 2\r\nc = 3\r\n\r\n"},
        // The first line break decides: LF alone stays LF; CR LF, LF CR and
        // a lone CR are written as CR LF.
        {"\n\nk=v\n", "\n\nk = v\n"},
        {"a=1\nb=2\r\nc=3\rd=4", "a = 1\nb = 2\nc = 3\nd = 4\n"},
        {"a=1\n\rb=2\nc=3", "a = 1\r\nb = 2\r\nc = 3\r\n"},
        {"a=1\rb=2\n", "a = 1\r\nb = 2\r\n"},
        {"[s]\n", "[s]\n"},
        {"[]", "[]\r\n"},
        {"[] t\r\nk=v", "[] t\r\nk = v\r\n"},
        {"[]\r\n[s]\r\nk=v", "[]\r\n[s]\r\nk = v\r\n"},
        {"a=1\r\n[]\r\nb=2", "a = 1\r\n[]\r\nb = 2\r\n"},
        {"  [s]  \r\n", "[s]  \r\n"},
        {"k\t=\tv", "k = v\r\n"},
        {"  k  ==  v  ;c", "k = v  ;c\r\n"},
        {"k = \"x y\" ;c", "k = \"x y\" ;c\r\n"},
        {"k = \"x  \" z", "k = \"x  \" z\r\n"},
        // A quoted value keeps its opening mark, also one cut by a ";" or
        // the line's end; an empty one is written as it always was.
        {"k=\"unclosed", "k = \"unclosed\r\n"},
        {"k=\"\"", "k = \r\n"},
        {"k=\"b;c\"", "k = \"b;c\"\r\n"},
        {"ch = \"!f() { git log; }; f\"", "ch = \"!f() { git log; }; f\"\r\n"},
        {"k=\" Muted\"", "k = \"Muted\"\r\n"},
        {"[s]\r\n  ; indented\r\n\t=raw", "[s]\r\n  ; indented\r\n\t=raw\r\n"},
        {"# comment\n  #another; one\n#k=v\n", "# comment\n  #another; one\n#k = v\n"},
        {"k=\xE9\x80\x81\xFF", "k = \xE9\x80\x81\xFF\r\n"},
        {"k=\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", "k = \xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\r\n"},
        {std::string(kBom) + "[s]\r\n", std::string(kBom) + "[s]\r\n"},
        {std::string(kBom) + "k=v", std::string(kBom) + "k = v\r\n"},
        // A first key named with the mark's bytes keeps a blank before it,
        // or the bytes would be read as the mark.
        {" " + std::string(kBom) + "k=1", " " + std::string(kBom) + "k = 1\r\n"},
        {std::string(kBom) + " " + kBom + "k=1", std::string(kBom) + kBom + "k = 1\r\n"},
        {"\r\n " + std::string(kBom) + "k=1", "\r\n" + std::string(kBom) + "k = 1\r\n"},
        {"[s]\r\n " + std::string(kBom) + "k=1", "[s]\r\n" + std::string(kBom) + "k = 1\r\n"},
        // A raw line that would begin the text so keeps them behind a "[]".
        {"[]\n" + std::string(kBom) + "x\n", "[]\n" + std::string(kBom) + "x\n"},
        {"[]\n\xFF\xFEx\n", "[]\n\xFF\xFEx\n"},
        // So do those of the UTF-16 marks, which would make the file UTF-16.
        {" \xFF\xFEk=1\r\n", " \xFF\xFEk = 1\r\n"},
        {"\r\n \xFE\xFFk=1", "\r\n\xFE\xFFk = 1\r\n"},
        // Without sections nothing is written, but for the byte order mark
        // the text began with, which is kept.
        {std::string(kBom), std::string(kBom)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.text));
        const Parsed parsed(c.text);
        EXPECT_EQ(Escape(Written(parsed.document)), Escape(c.written));
    }
}

TEST(Writer, TextDoesNotGrowFromWriteToWrite) {
    std::string text = "; head\r\nk=v\r\n[s] t\r\na = \"q\" ;c\r\n\r\n[t]\r\nx=1";
    for (int round = 0; round < 5; ++round) {
        const Parsed parsed(text);
        text = Written(parsed.document);
        EXPECT_EQ(Escape(text), Escape("; head\r\nk = v\r\n[s] t\r\na = \"q\" ;c\r\n\r\n[t]\r\nx = 1\r\n"));
    }
}

TEST(Writer, QuotedValueKeepsItsQuotesWhenChanged) {
    Parsed parsed("[s]\r\na = \"old value\" ; note\r\nb=\"x\"\r\nc = \"y  \"  z\r\nd=plain ;\"not quoted\"\r\n");
    CTamsel& document = parsed.document;
    EXPECT_EQ(Get(document, L"s", L"a"), L"old value");
    EXPECT_EQ(document.SetString(L"s", L"a", L"new value"), tamsel::Reason::None);
    EXPECT_EQ(document.SetString(L"s", L"b", L"two words"), tamsel::Reason::None);
    EXPECT_EQ(document.SetString(L"s", L"c", L"w"), tamsel::Reason::None);
    EXPECT_EQ(document.SetString(L"s", L"d", L"other"), tamsel::Reason::None);
    const std::string text = Written(document);
    EXPECT_EQ(
        text,
        "[s]\r\na = \"new value\" ; note\r\nb = \"two words\"\r\nc = \"w  \"  z\r\nd = other ;\"not quoted\"\r\n");

    const Parsed reread(text);
    EXPECT_EQ(Get(reread.document, L"s", L"a"), L"new value");
    EXPECT_EQ(Get(reread.document, L"s", L"b"), L"two words");
    EXPECT_EQ(Get(reread.document, L"s", L"c"), L"w");
    EXPECT_EQ(Get(reread.document, L"s", L"d"), L"other");
}

TEST(Writer, KeysStayInTheirSections) {
    const struct {
        const char* name;
        std::string text;  // before the values below are stored
        std::string written;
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
        Parsed parsed(c.text);
        ASSERT_EQ(parsed.document.SetString(L"", L"added", L"x"), tamsel::Reason::None);
        ASSERT_EQ(parsed.document.SetString(L"later", L"m", L"y"), tamsel::Reason::None);
        const std::string text = Written(parsed.document);
        EXPECT_EQ(Escape(text), Escape(c.written));

        const Parsed reread(text);
        EXPECT_EQ(DumpDocument(reread.document), DumpDocument(parsed.document));
        EXPECT_EQ(Get(reread.document, L"", L"added"), L"x");
        EXPECT_EQ(Get(reread.document, L"later", L"m"), L"y");
        EXPECT_EQ(Get(reread.document, L"later", L"added"), L"<none>");
    }
}

// The text cannot carry a value stored under an empty key name: it is not
// written, but its record still is a line, so that a nameless section that
// holds only it keeps its place and no key moves to it.
TEST(Writer, ValueUnderAnEmptyKeyNameLeavesALine) {
    Parsed first("[s]\r\nk=v\r\n[t]\r\n; c\r\n");
    // No raw line in [s]: a record of its own, written as a blank line.
    ASSERT_EQ(first.document.SetString(L"s", L"", L"lost"), tamsel::Reason::None);
    // [t] has one: the value takes its place, and the raw line is kept.
    ASSERT_EQ(first.document.SetString(L"t", L"", L"hidden"), tamsel::Reason::None);
    EXPECT_EQ(Written(first.document), "[s]\r\nk = v\r\n\r\n[t]\r\n; c\r\n");

    // A nameless section first that holds only such a value, and a later
    // nameless section whose key must not move to the first.
    Parsed second("[]\r\n[s]\r\nk=v\r\n[]\r\nmoved=no\r\n");
    ASSERT_EQ(second.document.SetString(L"", L"", L"lost"), tamsel::Reason::None);
    EXPECT_EQ(Get(second.document, L"", L"moved"), L"<none>");
    const std::string text = Written(second.document);
    EXPECT_EQ(text, "\r\n[s]\r\nk = v\r\n[]\r\nmoved = no\r\n");
    EXPECT_EQ(Get(Parsed(text).document, L"", L"moved"), L"<none>");
}

// A key stored under a name that starts with "#" is written with its "=",
// and so reads back as that key, not as a comment.
TEST(Writer, KeyNamedWithAHashReadsBackAsAKey) {
    Parsed parsed("# settings\n[s]\n");
    ASSERT_EQ(parsed.document.SetString(L"s", L"#port", L"8080"), tamsel::Reason::None);
    ASSERT_EQ(parsed.document.SetString(L"s", L"#", L""), tamsel::Reason::None);
    const std::string text = Written(parsed.document);
    EXPECT_EQ(text, "# settings\n[s]\n#port = 8080\n# = \n");
    const Parsed reread(text);
    EXPECT_EQ(Get(reread.document, L"s", L"#port"), L"8080");
    EXPECT_EQ(Get(reread.document, L"s", L"#"), L"");
    EXPECT_EQ(DumpDocument(reread.document), DumpDocument(parsed.document));
}

// ---------------------------------------------------------------------------
// The byte order mark
// ---------------------------------------------------------------------------

TEST(Writer, ParserRemembersTheByteOrderMark) {
    const struct {
        std::string text;
        int mark;
    } cases[] = {
        {std::string(kBom), 1},
        {std::string(kBom) + "[s]", 1},
        {std::string(kBom) + kBom + "=x", 1},
        {"", 0},
        {"[s]", 0},
        {"\xEF\xBB=x", 0},
        {"; " + std::string(kBom), 0},
        {"k=" + std::string(kBom), 0},
    };
    CTamsel reused;
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.text));
        const Parsed parsed(c.text);
        EXPECT_EQ(parsed.document.Form().byteOrderMark, c.mark);
        ASSERT_EQ(Parse(reused, c.text), 1);
        EXPECT_EQ(reused.Form().byteOrderMark, c.mark);
    }
}

// Written first in a text without the mark, a key whose name begins with the
// mark's characters in the document's encoding would be read as the mark.
// (The value of the first case keeps the text from reading as UTF-8.)
TEST(Writer, StoredKeyNamedWithTheMarkIsNotReadAsTheMark) {
    const struct {
        std::string text;
        TextEncoding encoding;
        std::wstring name;
        std::wstring value;
        std::string written;
    } cases[] = {
        {"", TextEncoding::Windows1252, L"\u00EF\u00BB\u00BFkey", L"\u00FF", " \xEF\xBB\xBFkey = \xFF\r\n"},
        {"", TextEncoding::Utf8, L"\uFEFFkey", L"v", " \xEF\xBB\xBFkey = v\r\n"},
        {"\xEF\xBB\xBF", TextEncoding::Utf8, L"\uFEFFkey", L"v", "\xEF\xBB\xBF\xEF\xBB\xBFkey = v\r\n"},
        // In a UTF-8 document the Windows-1252 reading of the bytes is just
        // three characters.
        {"\xEF\xBB\xBF", TextEncoding::Utf8, L"\u00EF\u00BB\u00BFkey", L"v",
         "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFkey = v\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.written));
        Parsed parsed(c.text);
        ASSERT_TRUE(parsed.document.Form().encoding == c.encoding || parsed.document.ChooseEncoding(c.encoding));
        ASSERT_EQ(parsed.document.SetString(L"", c.name.c_str(), c.value.c_str()), tamsel::Reason::None);
        const std::string text = Written(parsed.document);
        EXPECT_EQ(Escape(text), Escape(c.written));
        const Parsed reread(text);
        EXPECT_EQ(DumpDocument(reread.document), DumpDocument(parsed.document));
        EXPECT_EQ(reread.document.Form().byteOrderMark, parsed.document.Form().byteOrderMark);
        EXPECT_EQ(Get(reread.document, L"", c.name.c_str()), c.value);
    }
}

TEST(Writer, ByteOrderMarkIsKept) {
    const std::string text =
        std::string(kBom) + "[r\xC3\xA9seau]\r\nh\xC3\xB4te = \xE2\x82\xAC ; \xC3\xA9t\xC3\xA9\r\n";
    Parsed parsed(text);
    EXPECT_EQ(Wide(parsed.document, parsed.document.Lines().SectionName(0)), L"r\u00E9seau");
    EXPECT_EQ(Escape(Written(parsed.document)), Escape(text));
    // A change keeps the mark first.
    ASSERT_EQ(parsed.document.SetString(L"r\u00E9seau", L"port", L"8080"), tamsel::Reason::None);
    EXPECT_EQ(Escape(Written(parsed.document)), Escape(text + "port = 8080\r\n"));
    // A text without the mark is written without it.
    EXPECT_EQ(Written(Parsed("[s]\r\n").document), "[s]\r\n");
}

// ---------------------------------------------------------------------------
// Encodings
// ---------------------------------------------------------------------------

// A text is read once as UTF-8 or as Windows-1252; what is stored in it is
// written in the same encoding, so every character a UTF-8 document can hold
// survives a write and a read, and a Windows-1252 document keeps every byte.
TEST(Writer, StoredTextIsWrittenInTheDocumentsEncoding) {
    // U+1D11E is a pair of code units where wchar_t has 16 bits.
    const std::wstring clef =
        sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xD834), wchar_t(0xDD1E)} : std::wstring(1, wchar_t(0x1D11E));
    const std::wstring zurich = L"Z\u00FCrich \u2603" + clef;
    const std::string zurichUtf8 = "Z\xC3\xBCrich \xE2\x98\x83\xF0\x9D\x84\x9E";
    // A "?" for each code unit Windows-1252 cannot hold.
    const std::string unheld(1 + clef.size(), '?');
    const struct {
        std::string text;
        TextEncoding encoding;
        std::string written;
    } cases[] = {
        {std::string(kBom) + "[s]\r\n", TextEncoding::Utf8, std::string(kBom) + "[s]\r\nk = " + zurichUtf8 + "\r\n"},
        {"[g\xC3\xA9n\xC3\xA9ral]\n[s]\n", TextEncoding::Utf8,
         "[g\xC3\xA9n\xC3\xA9ral]\n[s]\nk = " + zurichUtf8 + "\n"},
        // Not UTF-8 (a lone 0xE9), or UTF-8 but with no mark or character to
        // say so: Windows-1252, "?" for what it cannot hold.
        {"[\xE9]\r\n[s]\r\n", TextEncoding::Windows1252, "[\xE9]\r\n[s]\r\nk = Z\xFCrich " + unheld + "\r\n"},
        {std::string(kBom) + "[\xE9]\r\n[s]\r\n", TextEncoding::Windows1252,
         std::string(kBom) + "[\xE9]\r\n[s]\r\nk = Z\xFCrich " + unheld + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escape(c.text));
        Parsed parsed(c.text);
        EXPECT_EQ(parsed.document.Form().encoding, c.encoding);
        ASSERT_EQ(parsed.document.SetString(L"s", L"k", zurich.c_str()), tamsel::Reason::None);
        const std::string text = Written(parsed.document);
        EXPECT_EQ(Escape(text), Escape(c.written));
        if (c.encoding == TextEncoding::Utf8) {
            EXPECT_EQ(Get(Parsed(text).document, L"s", L"k"), zurich);
        }
    }
}

TEST(Writer, UnwritableCharactersOfAUtf8DocumentBecomeQuestionMarks) {
    Parsed parsed("k=\xC3\xA9\n");
    const wchar_t lone[] = {L'a', wchar_t(0xD800), L'b', wchar_t(0xDC00), 0};
    ASSERT_EQ(parsed.document.SetString(L"", L"k", lone), tamsel::Reason::None);
    EXPECT_EQ(Written(parsed.document), "k = a?b?\n");
}

// The writer gathers each line in a buffer of 256 bytes that grows to the
// longest line. Lines just under, at and over the sizes where it grows, of
// characters of every length each encoding has: lines read from the text,
// one document of them, so that the buffer grows from line to line; and
// key lines of stored values, each in a document of its own, so that a line
// can fill the buffer exactly (its text before the line break 256 bytes).
TEST(Writer, LinesAroundTheLineBufferInEveryEncoding) {
    const std::wstring clef = CodePoint(0x1D11E);
    const struct {
        const char* name;
        std::string start;  // the text the document is read from, which sets its encoding
        TextEncoding encoding;
        std::wstring character;
        std::string bytes;  // the character in the document's encoding
    } kinds[] = {
        {"ASCII", "[s]\r\n", tamsel::kNewDocumentEncoding, L"x", "x"},
        {"Windows-1252 above ASCII", "[\xE9]\r\n[s]\r\n", TextEncoding::Windows1252, L"\u00E9", "\xE9"},
        {"Windows-1252 of 0x80 to 0x9F", "[\xE9]\r\n[s]\r\n", TextEncoding::Windows1252, L"\u20AC", "\x80"},
        {"UTF-8 of 2 bytes", std::string(kBom) + "[s]\r\n", TextEncoding::Utf8, L"\u00E9", "\xC3\xA9"},
        {"UTF-8 of 3 bytes", std::string(kBom) + "[s]\r\n", TextEncoding::Utf8, L"\u20AC", "\xE2\x82\xAC"},
        {"UTF-8 of 4 bytes", std::string(kBom) + "[s]\r\n", TextEncoding::Utf8, clef, "\xF0\x9D\x84\x9E"},
        {"UTF-8 of 3 bytes, no mark", "[\xE2\x82\xAC]\r\n[s]\r\n", TextEncoding::Utf8, L"\u20AC", "\xE2\x82\xAC"},
    };
    // Bytes of a line's text, before its line break.
    const size_t textBytes[] = {253, 254, 255, 256, 257, 258, 511, 512, 513, 1024, 1025, 4097};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string text = kind.start;
        for (size_t bytes : textBytes) {
            const size_t characters = (bytes - 1) / kind.bytes.size();
            text += ";" + std::string(bytes - 1 - characters * kind.bytes.size(), 'a') +
                    Repeat(kind.bytes, characters) + "\r\n";
        }
        const Parsed parsed(text);
        ASSERT_EQ(parsed.document.Form().encoding, kind.encoding);
        EXPECT_EQ(Escape(Written(parsed.document)), Escape(text));

        // "k = " and the value, padded with ASCII before the characters in
        // one line, after them in the next, where they do not fill it.
        bool paddingFirst = true;
        for (size_t bytes : textBytes) {
            SCOPED_TRACE(bytes);
            const size_t valueBytes = bytes - 4;
            const size_t characters = valueBytes / kind.bytes.size();
            const size_t padding = valueBytes - characters * kind.bytes.size();
            std::wstring value;
            for (size_t i = 0; i < characters; ++i) value += kind.character;
            value.insert(paddingFirst ? 0 : value.size(), padding, L'a');
            std::string valueText = Repeat(kind.bytes, characters);
            valueText.insert(paddingFirst ? 0 : valueText.size(), padding, 'a');
            paddingFirst = !paddingFirst;
            Parsed stored(kind.start);
            ASSERT_EQ(stored.document.SetString(L"s", L"k", value.c_str()), tamsel::Reason::None);
            const std::string written = Written(stored.document);
            EXPECT_EQ(Escape(written), Escape(kind.start + "k = " + valueText + "\r\n"));
            EXPECT_EQ(DumpDocument(Parsed(written).document), DumpDocument(stored.document));
        }
    }
}

// A name is refused when the parser would refuse it in the file: 256 bytes
// or more, which in UTF-8 are fewer characters.
TEST(Writer, NamesAreMeasuredInTheFilesBytes) {
    const std::wstring e128(128, wchar_t(0xE9));  // 256 bytes in UTF-8
    const std::wstring e127(127, wchar_t(0xE9));
    Parsed utf8("k=\xC3\xA9");
    EXPECT_NE(utf8.document.SetString(e128.c_str(), L"k", L"v"), tamsel::Reason::None);
    EXPECT_NE(utf8.document.SetString(L"s", e128.c_str(), L"v"), tamsel::Reason::None);
    EXPECT_EQ(utf8.document.SetString(e127.c_str(), e127.c_str(), L"v"), tamsel::Reason::None);
    Parsed windows1252("k=\xE9");
    EXPECT_EQ(windows1252.document.SetString(e128.c_str(), e128.c_str(), L"v"), tamsel::Reason::None);
    EXPECT_EQ(Parse(windows1252.document, Written(windows1252.document)), 1);
    EXPECT_EQ(Parse(utf8.document, Written(utf8.document)), 1);
}

}  // namespace
