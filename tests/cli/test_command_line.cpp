#include "cli/CommandLine.h"

#include <gtest/gtest.h>

using namespace tbcli;

namespace {
const std::vector<OptionSpec> kSpecs = {{"count", true, 'n'}, {"form", true}, {"v7", false}};
}

TEST(CommandLine, OptionsAndOperandsInAnyOrder)
{
    const auto p = ParsedArgs::Parse({"a", "-n", "5", "--form=registry", "-", "--v7", "--", "--x"}, kSpecs);
    EXPECT_EQ(p.Value("count"), "5");
    EXPECT_EQ(ParsedArgs::Parse({"-n3"}, kSpecs).Value("count"), "3"); // a short option's value right after it
    EXPECT_EQ(p.Value("form"), "registry");
    EXPECT_TRUE(p.Has("v7"));
    EXPECT_EQ(p.Operands(), (std::vector<std::string>{"a", "-", "--x"}));
}

TEST(CommandLine, UsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"}, {"-x"}, {"--count"}, {"--v7=1"}, {"-n", "1", "--count", "2"}, {"-qx"},
    };
    for (const auto& args : bad)
        EXPECT_THROW(ParsedArgs::Parse(args, kSpecs), UsageError) << ::testing::PrintToString(args);
}
