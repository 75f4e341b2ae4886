#include <gtest/gtest.h>

#include "text/Cp1252.h"

TEST(Cp1252, ConvertsEveryByteBothWays)
{
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, char(b));
        std::string utf8 = Cp1252ToUtf8(byte);
        std::string back;
        ASSERT_TRUE(Utf8ToCp1252(utf8, back)) << b;
        EXPECT_EQ(back, byte) << b;
    }
    EXPECT_EQ(Cp1252ToUtf8("\x80\x81\x9F\xE9"), "\u20AC\u0081\u0178\u00E9");
}

TEST(Cp1252, RefusesWhatTheCodePageCannotHold)
{
    std::string out;
    EXPECT_FALSE(Utf8ToCp1252("\u0100", out));          // A with macron
    EXPECT_FALSE(Utf8ToCp1252("\xF0\x9F\x98\x80", out));  // emoji
    EXPECT_FALSE(Utf8ToCp1252("\xC3", out));              // cut-off sequence
    EXPECT_FALSE(Utf8ToCp1252("\xC0\xAF", out));          // overlong form
    EXPECT_TRUE(IsCp1252Char(U'\u20AC'));
    EXPECT_TRUE(IsCp1252Char(U'\u0090'));
    EXPECT_FALSE(IsCp1252Char(U'\u0080'));  // byte 0x80 is the euro sign
    EXPECT_FALSE(IsCp1252Char(U'\u2600'));
}

TEST(Cp1252, UpperAndLowerCase)
{
    EXPECT_EQ(Cp1252Upper('a'), 'A');
    EXPECT_EQ(Cp1252Upper(0xE9), 0xC9);
    EXPECT_EQ(Cp1252Upper(0x9A), 0x8A);
    EXPECT_EQ(Cp1252Upper(0xFF), 0x9F);
    EXPECT_EQ(Cp1252Upper(0xF7), 0xF7);  // division sign
    EXPECT_EQ(Cp1252Upper(0xDF), 0xDF);  // sharp s has no single upper case
    EXPECT_EQ(Cp1252Lower(0x9F), 0xFF);
    EXPECT_EQ(Cp1252Lower(0xD7), 0xD7);  // multiplication sign
}
