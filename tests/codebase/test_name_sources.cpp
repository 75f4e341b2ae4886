// The names headers, IDL files, EDK2 declarations and CSV lists give GUIDs.
#include "codebase/NameSources.h"

#include <gtest/gtest.h>

using namespace tbcode;

TEST(NameSources, ReadsTheNamesOfDeclarationsAndAttributes)
{
    const std::string header =
        "DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);\n"
        "MIDL_DEFINE_GUID(IID, IID_IWidget,0x5e1f2a3b,0x7c4d,0x4e5f,0x96,0x07,0x18,0x29,0x3a,0x4b,0x5c,0x6d);\n"
        "MIDL_INTERFACE(\"A1B2C3D4-E5F6-4718-9A0B-1C2D3E4F5A6B\")\nIGadget : public IUnknown\n"
        "struct __declspec(uuid(\"b1b2c3d4-e5f6-4718-9a0b-1c2d3e4f5a6b\")) ISprocket;\n"
        "class DECLSPEC_UUID(\"C1B2C3D4-E5F6-4718-9A0B-1C2D3E4F5A6B\") Cog;\n"
        "static const GUID CLSID_Thing = { 0xd1b2c3d4, 0xe5f6, 0x4718, { 0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, "
        "0x6b } };\n"
        "[\n  object,\n  uuid(e1b2c3d4-e5f6-4718-9a0b-1c2d3e4f5a6b),\n  helpstring(\"a (b) [c]\")\n]\n"
        "interface IWobble : IUnknown {}\n"
        "  gEfiWidgetGuid = { 0x0b1b2c3d, 0xe5f6, 0x4718, { 0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x6b }}\n"
        "[Guid(\"2b1b2c3d-e5f6-4718-9a0b-1c2d3e4f5a6b\")] public sealed class Managed {}\n"
        "const char* text = \"3b1b2c3d-e5f6-4718-9a0b-1c2d3e4f5a6b\";\n";
    const std::vector<FoundName> found = NamesInSource(header);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"IID_IUnknown", 1}, {"IID_IWidget", 2}, {"IGadget", 3},  {"ISprocket", 5}, {"Cog", 6},
        {"CLSID_Thing", 7},  {"IWobble", 10},    {"gEfiWidgetGuid", 14}, {"Managed", 15},
    };
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].first);
        EXPECT_EQ(found[i].line, expected[i].second) << found[i].name;
    }
    EXPECT_EQ(found[0].digits, "0000000000000000c000000000000046");
}

TEST(NameSources, ReadsCsvLinesAndSkipsTheHeading)
{
    const auto found = NamesInCsv("\xEF\xBB\xBFguid,name\r\n1b1b2c3d-e5f6-4718-9a0b-1c2d3e4f5a6b,From CSV\r\n"
                                  "\"{2B1B2C3D-E5F6-4718-9A0B-1C2D3E4F5A6B}\",\"Quoted, \"\"name\"\"\"\nnot,a guid\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "From CSV");
    EXPECT_EQ(found[0].line, 2u);
    EXPECT_EQ(found[1].name, "Quoted, \"name\"");
    EXPECT_EQ(found[1].digits, "2b1b2c3de5f647189a0b1c2d3e4f5a6b");
}
