// new and form, run as a user runs them.
#include "CliRunner.h"

#include "guid/Guidformat.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::regex kUpperPlain("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(NewCommand, MakesDistinctUpperCaseGuids)
{
    const CliResult one = RunCli({"new"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(std::regex_match(one.out, std::regex("[0-9A-F-]{36}\n")));

    const CliResult many = RunCli({"new", "-n", "50"});
    ASSERT_EQ(many.status, 0) << many.err;
    const auto lines = Lines(many.out);
    ASSERT_EQ(lines.size(), 50u);
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, kUpperPlain)) << line;
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 50u);
}

// Each form is the window's rendering of the GUID: the renderings are checked
// against the form functions applied to the GUID that the output carries.
TEST(NewCommand, RendersEachFormAsTheWindowDoes)
{
    for (const int index : {0, 2, 3, 4, 5}) {
        static const char* names[] = {"none", "plain", "registry", "static-const", "define-guid", "ole-create"};
        const CliResult r = RunCli({"new", "--form", names[index]});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(r.out.empty());
        const std::string shown = r.out.substr(0, r.out.size() - 1);
        const std::string plain = GuidToPlain(index >= 3 ? shown.substr(3, 36) : shown);
        ASSERT_EQ(plain.size(), 36u) << shown;
        EXPECT_EQ(shown, GuidToFormat(index, plain)) << names[index];
    }
}

TEST(NewCommand, TimeOrderedGuidsStrictlyIncrease)
{
    const CliResult r = RunCli({"new", "--v7", "-n", "100000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 100000u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 36u);
        ASSERT_EQ(lines[i][14], '7') << lines[i];
        if (i > 0) {
            ASSERT_LT(lines[i - 1], lines[i]) << "at line " << i;
        }
    }
}

TEST(NewCommand, UsageErrorsAndCopyWithoutDisplay)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"new", "-n", "0"}, {"new", "-n", "x"}, {"new", "-n", "-3"}, {"new", "--form", "braces"},
             {"new", "extra"}, {"new", "--v8"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
    const CliResult copy = RunCli({"new", "--copy"}, "", {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(copy.status, 1);
    EXPECT_NE(copy.err.find("DISPLAY"), std::string::npos) << copy.err;
}

TEST(FormCommand, AppliesThePasteAcceptanceRule)
{
    const std::string warning = "The clipboard data is not in an acceptalbe GUID format.   \n\n\"";
    const struct {
        const char* text;
        const char* form;
        const char* out; // nullptr: refused
        const char* excerpt;
    } cases[] = {
        {" \t0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\r\n", "plain", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", ""},
        {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}\n", "none", "0a1b2c3d4e5f60718293a4b5c6d7e8f9", ""},
        {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "registry", "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", ""},
        {"0A1B2C3D 4E5F 6071 8293 A4B5C6D7E8F9", "plain", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", ""},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9;", "plain", nullptr, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9;"},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9AB", "plain", nullptr, "0A1B2C3D4E5F60718293A4B5C6D7E8F9AB"},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8XY", "plain", nullptr, "0A1B2C3D4E5F60718293A4B5C6D7E8"},
        {"", "plain", nullptr, ""},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli({"form", c.text, "--form", c.form});
        if (c.out) {
            EXPECT_EQ(r.status, 0) << c.text << r.err;
            EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.text;
        } else {
            EXPECT_EQ(r.status, 1) << c.text;
            EXPECT_EQ(r.err, warning + c.excerpt + "\"\n") << c.text;
            EXPECT_TRUE(r.out.empty());
        }
    }
    const CliResult longText = RunCli({"form", std::string(100, 'x')});
    EXPECT_EQ(longText.err, warning + std::string(40, 'x') + " ...\"\n");
}

TEST(FormCommand, ReadsEachLineOfStandardInput)
{
    const CliResult r = RunCli({"form", "-", "--form", "define-guid"},
                               "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\nnot a guid\n{00000000-0000-0000-0000-00000000000A}\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, GuidToDefineGuid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9") + "\n" +
                         GuidToDefineGuid("00000000-0000-0000-0000-00000000000A") + "\n");
    EXPECT_NE(r.err.find("\"not a guid\""), std::string::npos) << r.err;
}

} // namespace
