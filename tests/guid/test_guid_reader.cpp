// Reading a GUID back from every form that is written, and splitting a
// stream into GUID texts.
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

const char* const kGuids[] = {
    "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "00000000-0000-0000-0000-000000000000",
    "ffffffff-ffff-ffff-ffff-ffffffffffff", "00000000-0000-0000-C000-000000000046",
    "017f22e2-79b0-7cc3-98c4-dc0c0c07398f",
};

// Every rendering, with and without the comment line of the source forms,
// with CR LF or LF between the lines, reads back as the GUID it was made of.
TEST(GuidReader, ReadsBackEveryRendering)
{
    for (const char* guid : kGuids) {
        const std::string digits = GuidToHex(guid);
        for (int index = 0; index < GuidFormatCount; ++index) {
            const std::string rendering = GuidToFormat(index, guid);
            const GuidReading whole = ReadGuidText(rendering);
            ASSERT_TRUE(whole.accepted) << rendering << "\n" << whole.why;
            EXPECT_EQ(whole.digits, digits) << rendering; // the comment line gives the case
            std::string withLf = rendering;
            if (const auto cr = withLf.find('\r'); cr != std::string::npos) {
                withLf.erase(cr, 1);
                EXPECT_EQ(ReadGuidText(withLf).digits, digits) << withLf;
                const GuidReading bare = ReadGuidText(withLf.substr(withLf.find('\n') + 1));
                ASSERT_TRUE(bare.accepted) << withLf << "\n" << bare.why;
                std::string lower = digits;
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_EQ(bare.digits, lower); // the values are lower case
            }
        }
    }
}

TEST(GuidReader, AcceptsOtherWrittenForms)
{
    const std::string digits = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
    const char* const accepted[] = {
        "urn:uuid:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
        "  URN:UUID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\r\n",
        "(0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9)",
        // Names of the user's own, a string as the external name, values
        // without leading zeros or with an integer suffix, no semicolon.
        "DEFINE_GUID(IID_IThing, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9)",
        "IMPLEMENT_OLECREATE(CThing, \"Thing.Document\", 0xa1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, 0xb5, 0xc6, "
        "0xd7, 0xe8, 0xf9);",
        "static const GUID ns::name = {0x0a1b2c3dL,0x4e5f,0x6071,{0x82,0x93,0xa4,0xb5,0xc6,0xd7,0xe8,0xf9}};",
        // Broken over lines as a formatter leaves it, under a comment of the user's own.
        "// The thing's interface\nDEFINE_GUID(IID_IThing,\n    0x0a1b2c3d, 0x4e5f, 0x6071,\n"
        "    0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9);",
    };
    for (const char* text : accepted) {
        const GuidReading r = ReadGuidText(text);
        EXPECT_TRUE(r.accepted) << text << "\n" << r.why;
        EXPECT_EQ(r.digits, digits) << text;
    }
}

TEST(GuidReader, RefusesWithAReason)
{
    const struct {
        std::string text;
        const char* why;
    } refused[] = {
        {"", "empty"},
        {" \r\n", "empty"},
        {"garbage", "no GUID in any form"},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8XY", "holds 30 hex digits"},
        {"urn:uuid:0a1b2c3d4e5f60718293a4b5c6d7e8f9", "urn:uuid: must be followed"},
        {"// 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "declaration below it is missing"},
        {"DEFINE_GUID(<name>, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8);",
         "\",\" was expected"},
        {"DEFINE_GUID(<name>, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0x1f9);",
         "at most 2 digits"},
        {"DEFINE_GUID(<name>, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9); x",
         "nothing more"},
        {"// 11111111-4E5F-6071-8293-A4B5C6D7E8F9\r\nDEFINE_GUID(<name>, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, "
         "0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9);",
         "the comment line names 11111111-"},
        {"static const GUID <name> = { 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82 };", "\"{\" was expected"},
    };
    for (const auto& c : refused) {
        const GuidReading r = ReadGuidText(c.text);
        EXPECT_FALSE(r.accepted) << c.text;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.text << "\n" << r.why;
    }
}

TEST(GuidReader, PasteRuleItselfIsUnchanged)
{
    // Wider reading is the tool's; the window's rule still refuses these.
    for (std::string text : {std::string("urn:uuid:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"),
                             GuidToDefineGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")})
        EXPECT_FALSE(AcceptGuidText(text));
}

TEST(SplitGuidTexts, KeepsSourceFormsTogetherAndSkipsBlankLines)
{
    const std::string define = GuidToDefineGuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    const std::string stream = "\n  {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\r\n\r\n" + define + "\r\n" +
                               "DEFINE_GUID(x,\n 0x0a1b2c3d, 0x4e5f, 0x6071,\n 0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, "
                               "0xf9);\n// a comment alone\n\nnot a guid\nDEFINE_GUID(x, 0x1,\n\nlast";
    const std::vector<std::string> expected = {
        "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
        "// 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\nDEFINE_GUID(<name>, 0x0a1b2c3d, 0x4e5f, 0x6071, 0x82, 0x93, 0xa4, "
        "0xb5, 0xc6, 0xd7, 0xe8, 0xf9);",
        "DEFINE_GUID(x,\n0x0a1b2c3d, 0x4e5f, 0x6071,\n0x82, 0x93, 0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9);",
        "// a comment alone",
        "not a guid",
        "DEFINE_GUID(x, 0x1,", // never closed: not joined over the blank line
        "last",
    };
    EXPECT_EQ(SplitGuidTexts(stream), expected);
}

} // namespace
