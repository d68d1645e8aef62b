#include <gtest/gtest.h>

#include "platform/Charset.h"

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

TEST(Charset, MapsWindows1252) {
    const struct {
        unsigned char byte;
        wchar_t unit;
    } cases[] = {{0x41, L'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
                 {0x9D, 0x009D}, {0x92, 0x2019}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto& c : cases) {
        const char text[2] = {static_cast<char>(c.byte), '\0'};
        wchar_t unit[2];
        Char2Unicode(unit, text);
        EXPECT_EQ(unit[0], c.unit) << int(c.byte);
        char back[2];
        Unicode2Char(back, unit);
        EXPECT_EQ(static_cast<unsigned char>(back[0]), c.byte) << int(c.byte);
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

}  // namespace
