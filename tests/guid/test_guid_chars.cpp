// The one conversion between bytes and hex text: every layer's GUIDs and
// escapes go through it, so a fault here shows everywhere at once.
#include "guid/GuidChars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace guidchars;

TEST(GuidChars, HexReadsEitherCaseAndRefusesAnythingElse)
{
    struct Case {
        const char* digits;
        bool read;
    };
    const Case cases[] = {
        {"00ff7Fa0", true},  {"00FF7FA0", true},
        {"00ff7fa", false},  // too short
        {"00ff7fa00", false}, // too long
        {"00ff7fg0", false}, {"00ff7f 0", false}, {"-0ff7fa0", false},
        {"00ff7f\xff" "0", false}, // a byte whose table entry is the refusal mark
    };
    for (const Case& c : cases) {
        unsigned char b[4];
        EXPECT_EQ(HexToBytes(c.digits, b, 4), c.read) << c.digits;
        if (c.read) {
            EXPECT_EQ(b[0], 0x00);
            EXPECT_EQ(b[1], 0xFF);
            EXPECT_EQ(b[2], 0x7F);
            EXPECT_EQ(b[3], 0xA0);
        }
    }
}

TEST(GuidChars, HexWrittenReadsBack)
{
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    for (bool upper : {false, true}) {
        const std::string text = HexOf(all, 256, upper);
        EXPECT_EQ(text.substr(0, 6), "000102");
        EXPECT_EQ(text.substr(2 * 0xAB, 2), upper ? "AB" : "ab");
        unsigned char back[256];
        ASSERT_TRUE(HexToBytes(text, back, 256));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 256), std::string(reinterpret_cast<char*>(all), 256));
    }
    std::string escaped = "\\x";
    AppendHex(escaped, 0x1B);
    EXPECT_EQ(escaped, "\\x1b");
}

} // namespace
