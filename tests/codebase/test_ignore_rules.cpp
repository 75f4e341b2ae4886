// .gitignore rules read without git.
#include "codebase/IgnoreRules.h"

#include <gtest/gtest.h>

using namespace tbcode;

TEST(IgnoreRules, GlobsMatchAsGitDoes)
{
    const struct {
        const char* pattern;
        const char* path;
        bool match;
    } cases[] = {
        {"*.o", "main.o", true},        {"*.o", "dir/main.o", false}, {"a?c", "abc", true},
        {"a?c", "a/c", false},          {"[a-c]x", "bx", true},       {"[!a-c]x", "bx", false},
        {"**/build", "build", true},    {"**/build", "a/b/build", true}, {"doc/**", "doc/a/b.txt", true},
        {"a/**/b", "a/b", true},        {"a/**/b", "a/x/y/b", true},  {"a/**/b", "a/x/c", false},
        {"foo*bar", "foobazbar", true}, {"foo*bar", "foo/bar", false}, {"\\#x", "#x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobMatch(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

TEST(IgnoreRules, LastMatchingRuleDecides)
{
    IgnoreRules rules;
    rules.Add("", "# comment\n*.log\n!keep.log\nbuild/\n/top.txt\ndocs/*.tmp\n");
    rules.Add("sub/", "*.txt\n!/sub.txt\n");
    const struct {
        const char* path;
        bool folder;
        bool ignored;
    } cases[] = {
        {"a.log", false, true},         {"x/keep.log", false, false}, {"build", true, true},
        {"build", false, false},        {"x/build", true, true},      {"top.txt", false, true},
        {"x/top.txt", false, false},    {"docs/a.tmp", false, true},  {"x/docs/a.tmp", false, false},
        {"sub/a.txt", false, true},     {"sub/sub.txt", false, false}, {"other/a.txt", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Ignored(c.path, c.folder), c.ignored) << c.path;
    rules.DropTo(5);
    EXPECT_FALSE(rules.Ignored("sub/a.txt", false));
}
