// The rules of stored entries: next free ID, description and ID checks, and
// the two orders (list order and the store file's key comparison).
#include "EntryRuleCases.h"
#include "store/EntryRules.h"
#include "store/StoredEntry.h"

#include <gtest/gtest.h>

using namespace tbstore;

TEST(EntryRules, NextFreeIdFillsTheFirstGapAndNeverRepeatsAHeldId)
{
    for (const auto& c : entrycases::NextIdCases()) {
        EXPECT_EQ(NextFreeId(c.ids), c.expected) << ::testing::PrintToString(c.ids).substr(0, 60);
        // The order the IDs come in does not matter.
        std::vector<std::string> reversed(c.ids.rbegin(), c.ids.rend());
        EXPECT_EQ(NextFreeId(reversed), c.expected);
    }
}

TEST(EntryRules, DescriptionsTheStoreFileCanHold)
{
    for (const auto& c : entrycases::DescriptionCases())
        EXPECT_EQ(!CheckDescription(c.text), c.accepted) << ::testing::PrintToString(c.text);
}

TEST(EntryRules, IdsTheStoreFileCanHold)
{
    const struct {
        std::string id;
        bool accepted;
    } cases[] = {
        {"001", true}, {"k9", true}, {"1234567", true}, {"\xC3\xA6", true},
        {"", false}, {"12345678", false}, {"~cbxndx", false}, {"a\tb", false}, {"\xCE\xA9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!CheckId(c.id), c.accepted) << ::testing::PrintToString(c.id);
}

TEST(EntryRules, KeysThatTheStoreFileTakesForOne)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"ae", "\xC3\xA6", true}, {"ss", "\xC3\x9F", true}, {"ab", "a\xC2\xAD" "b", true}, {"K9", "k9", true},
        {"001", "002", false},    {"a-b", "a_b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameKey(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(!KeyLess()(c.a, c.b) && !KeyLess()(c.b, c.a), c.same) << c.a << " " << c.b;
    }
}

TEST(EntryRules, StoreTextsConvertBothWays)
{
    const char field[8] = {'C', 'a', 'f', '\xE9', ' ', '\x80', 0, 'x'};
    EXPECT_EQ(FromStoreText(field, sizeof field), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(FromStoreText("abc", 2), "ab"); // no zero byte: cut at the field's end
    EXPECT_EQ(ToStoreText("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    EXPECT_EQ(ToStoreText("\xCE\xA9-\xC3\xA9"), "?-\xE9"); // what cannot be held becomes '?'
}
