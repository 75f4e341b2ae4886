#include "cli/NextFreeId.h"

#include <gtest/gtest.h>

using tbcli::NextFreeId;

TEST(NextFreeId, ProposesTheFirstGapAsTheWindowDoes)
{
    const struct {
        std::vector<std::string> ids;
        const char* expected;
    } cases[] = {
        {{}, "001"},
        {{"001", "002", "004"}, "003"},
        {{"002", "003"}, "001"},
        {{"005", "001", "003", "002", "004"}, "006"},
        {{"001", "abc", "002"}, "003"},   // "abc" sorts after the numbers
        {{"001", "001x", "003"}, "002"},  // a non-number ends the walk
        {{"1", "2"}, "003"},              // the walk reads values, not texts
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextFreeId(c.ids), c.expected) << ::testing::PrintToString(c.ids);
}

// A four-digit ID sorts in among the three-digit ones ("1000" before "101");
// the walk stops there at 101, which is taken: the proposal moves on.
TEST(NextFreeId, NeverProposesAnIdThatExists)
{
    std::vector<std::string> ids;
    char buf[8];
    for (int i = 1; i <= 105; ++i) {
        std::snprintf(buf, sizeof buf, "%03d", i);
        ids.push_back(buf);
    }
    ids.push_back("1000");
    EXPECT_EQ(NextFreeId(ids), "106");
}
