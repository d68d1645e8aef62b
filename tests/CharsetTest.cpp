#include <gtest/gtest.h>

#include <string>

#include "platform/Charset.h"
#include "src/document/Document.h"
#include "tests/CodePoints.h"
#include "tests/WritableText.h"

using namespace tamsel;

namespace {

TEST(Charset, EveryByteRoundTrips) {
    char bytes[256];
    for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
    bytes[255] = '\0';
    wchar_t units[256];
    EXPECT_EQ(Char2Unicode(units, bytes), 255u);
    char back[256];
    EXPECT_EQ(Unicode2Char(back, units), 255u);
    EXPECT_STREQ(back, bytes);
}

// The whole range where Windows-1252 differs from Latin-1, and bytes around
// it. The five bytes it leaves undefined stand for the C1 control of their
// value, so that every byte of a file comes back.
TEST(Charset, MapsWindows1252) {
    const struct {
        unsigned char byte;
        wchar_t unit;
    } cases[] = {
        {0x41, L'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
        {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
        {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019},
        {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122},
        {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const char text[2] = {static_cast<char>(c.byte), '\0'};
        wchar_t unit[2];
        Char2Unicode(unit, text);
        EXPECT_EQ(unit[0], c.unit) << std::hex << int(c.byte);
        char back[2];
        Unicode2Char(back, unit);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte) << std::hex << int(c.byte);
    }
}

TEST(Charset, WritesAQuestionMarkForWhatItCannotHold) {
    const wchar_t text[] = {L'a', 0x0080, 0x0100, 0x4E2D, 0xFFFD, L'b', 0};
    char back[sizeof text / sizeof text[0]];
    EXPECT_EQ(Unicode2Char(back, text), 6u);
    EXPECT_STREQ(back, "a????b");
}

TEST(Charset, EmptyTextGivesEmptyText) {
    wchar_t unit[1] = {L'x'};
    EXPECT_EQ(Char2Unicode(unit, ""), 0u);
    EXPECT_EQ(unit[0], L'\0');
    char byte[1] = {'x'};
    EXPECT_EQ(Unicode2Char(byte, L""), 0u);
    EXPECT_EQ(byte[0], '\0');
}

// A text holding a value of these bytes, as a document reads it: in which
// encoding, and the value read back.
struct ReadBack {
    TextEncoding encoding;
    std::wstring value;
};

ReadBack ReadValue(const std::string& bytes) {
    CTamsel document;
    EXPECT_TRUE(document.ParseText(WritableText("k=" + bytes + "\r\n").data()).ok());
    wchar_t value[16] = L"";
    EXPECT_EQ(document.GetString(L"", L"k", nullptr, value, 16), 1);
    return ReadBack{document.Form().encoding, value};
}

// Both sides of every length boundary, and of the surrogates, in both
// directions, and every byte that begins a sequence with the ends of the
// range its second byte has (which E0, ED, F0 and F4 narrow); a document
// whose text holds one of them is read as UTF-8, the character as itself.
TEST(Charset, Utf8AtEveryLengthBoundary) {
    const struct {
        uint32_t code;
        std::string bytes;
    } cases[] = {
        {0x0001, "\x01"},
        {0x007F, "\x7F"},
        {0x0080, "\xC2\x80"},
        {0x00BF, "\xC2\xBF"},
        {0x00C0, "\xC3\x80"},
        {0x07C0, "\xDF\x80"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x0FFF, "\xE0\xBF\xBF"},
        {0x1000, "\xE1\x80\x80"},
        {0xCFFF, "\xEC\xBF\xBF"},
        {0xD000, "\xED\x80\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},
        {0xFEFF, "\xEF\xBB\xBF"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1D11E, "\xF0\x9D\x84\x9E"},
        {0x3FFFF, "\xF0\xBF\xBF\xBF"},
        {0x40000, "\xF1\x80\x80\x80"},
        {0x7FFFF, "\xF1\xBF\xBF\xBF"},
        {0x80000, "\xF2\x80\x80\x80"},
        {0xBFFFF, "\xF2\xBF\xBF\xBF"},
        {0xC0000, "\xF3\x80\x80\x80"},
        {0xFFFFF, "\xF3\xBF\xBF\xBF"},
        {0x100000, "\xF4\x80\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        uint32_t code = 0;
        EXPECT_EQ(Utf8Sequence(c.bytes.data(), c.bytes.data() + c.bytes.size(), &code), c.bytes.size());
        EXPECT_EQ(code, c.code);
        bool multiByte = true;
        EXPECT_TRUE(IsUtf8(c.bytes.data(), c.bytes.size(), &multiByte));
        EXPECT_EQ(multiByte, c.bytes.size() > 1);

        const std::wstring wide = CodePoint(c.code);
        wchar_t units[5];  // a unit a byte at the most, and the NUL
        EXPECT_EQ(Utf8ToWide(units, c.bytes.data(), c.bytes.size()), wide.size());
        EXPECT_EQ(std::wstring(units), wide);
        char bytes[kMaxBytesPerUnit * 2 + 1];
        bool exact = false;
        EXPECT_EQ(WideToUtf8(bytes, wide.c_str(), &exact), c.bytes.size());
        EXPECT_EQ(std::string(bytes), c.bytes);
        EXPECT_TRUE(exact);
        if (c.bytes.size() > 1) {
            const ReadBack read = ReadValue(c.bytes);
            EXPECT_EQ(read.encoding, TextEncoding::Utf8);
            EXPECT_EQ(read.value, wide);
        }
    }
}

// Byte sequences that are not UTF-8. Each is refused alone and within text;
// a document whose text holds one is read as Windows-1252, byte by byte.
TEST(Charset, RefusesWhatIsNotUtf8) {
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"overlong 2 bytes", "\xC0\x80"},
        {"overlong 2 bytes, lead C0 and the last continuation byte", "\xC0\xBF"},
        {"overlong 2 bytes, lead C1", "\xC1\x80"},
        {"overlong 2 bytes, the largest", "\xC1\xBF"},
        {"overlong 3 bytes", "\xE0\x80\x80"},
        {"overlong 3 bytes, the largest", "\xE0\x9F\xBF"},
        {"overlong 4 bytes", "\xF0\x80\x80\x80"},
        {"overlong 4 bytes, the largest", "\xF0\x8F\xBF\xBF"},
        {"first high surrogate", "\xED\xA0\x80"},
        {"last low surrogate", "\xED\xBF\xBF"},
        {"a pair of surrogates", "\xED\xA0\xBD\xED\xB8\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"past U+10FFFF, the last continuation bytes", "\xF4\xBF\xBF\xBF"},
        {"lead F5", "\xF5\x80\x80\x80"},
        {"lead F6", "\xF6\x80\x80\x80"},
        {"lead F7", "\xF7\xBF\xBF\xBF"},
        {"lead F8", "\xF8\x88\x80\x80\x80"},
        {"lead F8, three continuation bytes", "\xF8\x90\x80\x80"},
        {"lead F9, three continuation bytes", "\xF9\x80\x80\x80"},
        {"lead FA, three continuation bytes", "\xFA\x80\x80\x80"},
        {"lead FB, three continuation bytes", "\xFB\x80\x80\x80"},
        {"lead FC, five continuation bytes", "\xFC\x84\x80\x80\x80\x80"},
        {"lead FD, three continuation bytes", "\xFD\x80\x80\x80"},
        {"lead FE, three continuation bytes", "\xFE\x80\x80\x80"},
        {"lead FF, three continuation bytes", "\xFF\x80\x80\x80"},
        {"lead FF", "\xFF"},
        {"continuation byte alone", "\x80"},
        {"last continuation byte alone", "\xBF"},
        {"2 bytes, one missing", "\xC3"},
        {"3 bytes, one missing", "\xE2\x82"},
        {"4 bytes, one missing", "\xF0\x9D\x84"},
        {"2 bytes, ASCII in place of the second", "\xC3!"},
        {"3 bytes, ASCII in place of the third", "\xE2\x82!"},
        {"4 bytes, a lead in place of the fourth", "\xF0\x9D\x84\xF0"},
        {"too many continuation bytes", "\xC3\xA9\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        uint32_t code;
        EXPECT_EQ(Utf8Sequence(c.bytes.data(), c.bytes.data() + c.bytes.size(), &code) == c.bytes.size(), false);
        bool multiByte;
        EXPECT_FALSE(IsUtf8(c.bytes.data(), c.bytes.size(), &multiByte));
        // Past an ASCII run that is read eight bytes at a time.
        const std::string inText = "abcdefgh" + c.bytes + "ijklmnop";
        EXPECT_FALSE(IsUtf8(inText.data(), inText.size(), &multiByte));
        const ReadBack read = ReadValue(c.bytes);
        EXPECT_EQ(read.encoding, TextEncoding::Windows1252);
        std::wstring bytes(c.bytes.size() + 1, L'\0');
        bytes.resize(Char2Unicode(&bytes[0], c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(read.value, bytes);
    }
}

// A sequence cut by the end of the text is refused even when the bytes
// after the end would complete it.
TEST(Charset, SequenceEndsAtTheEndOfTheText) {
    const std::string whole = "\xF0\x9D\x84\x9E";
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        uint32_t code;
        EXPECT_EQ(Utf8Sequence(whole.data(), whole.data() + cut, &code), 0u) << cut;
        bool multiByte;
        EXPECT_FALSE(IsUtf8(whole.data(), cut, &multiByte)) << cut;
    }
}

}  // namespace
