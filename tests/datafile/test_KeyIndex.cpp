#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datafile/KeyIndex.h"

namespace {

using ydf::KeyIndex;

// The index against a sorted map after every step: each key found with its
// slot, none found that was erased, and the key order complete.
void ExpectSame(KeyIndex& index, const std::map<std::string, int32_t>& model)
{
    ASSERT_EQ(index.Count(), int32_t(model.size()));
    const auto& ordered = index.Ordered();
    ASSERT_EQ(ordered.size(), model.size());
    size_t p = 0;
    for (const auto& [key, offset] : model) {
        EXPECT_EQ(ordered[p]->Order(), key);
        EXPECT_EQ(ordered[p]->slot.offset, offset);
        EXPECT_EQ(index.InKeyOrder(p).Order(), key);
        const ydf::Slot* slot = index.Find(key);
        ASSERT_NE(slot, nullptr) << key;
        EXPECT_EQ(slot->offset, offset);
        ++p;
    }
}

// Mixed inserts, rewrites and erases of a small key set, so that keys share
// cells and runs of the table, and erasing moves later keys up and the last
// slot into the gap.
TEST(KeyIndex, MixedInsertsAndErasesMatchASortedMap)
{
    std::mt19937 random(7);
    KeyIndex index;
    std::map<std::string, int32_t> model;
    for (int step = 0; step < 20000; ++step) {
        const std::string key = "k" + std::to_string(random() % 300);
        const int what = int(random() % 3);
        if (what < 2) {
            bool inserted = false;
            index.Insert(key, &inserted).offset = step;
            EXPECT_EQ(inserted, model.count(key) == 0);
            model[key] = step;
        } else {
            EXPECT_EQ(index.Erase(key), model.erase(key) == 1);
            EXPECT_EQ(index.Find(key), nullptr);
        }
        if (step % 997 == 0)
            ExpectSame(index, model);
    }
    ExpectSame(index, model);
    for (auto it = model.begin(); it != model.end();) {
        EXPECT_TRUE(index.Erase(it->first));
        it = model.erase(it);
    }
    ExpectSame(index, model);
}

// An index read from a file: keys appended in order (found before any change
// by halving), a repeat left as it is, then an erase and keys inserted before,
// between and after them.
TEST(KeyIndex, AppendedKeysStayInOrderWithLaterInserts)
{
    KeyIndex index;
    index.Reserve(3);
    std::map<std::string, int32_t> model;
    for (const char* key : {"b", "d", "f", "h"}) {
        bool inserted = false;
        index.Append(key, &inserted).offset = key[0];
        EXPECT_TRUE(inserted);
        model[key] = key[0];
    }
    bool inserted = true;
    index.Append("h", &inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(index.Find("c"), nullptr);
    EXPECT_EQ(index.Find("i"), nullptr);
    ExpectSame(index, model);
    EXPECT_TRUE(index.Erase("d"));
    model.erase("d");
    ExpectSame(index, model);
    for (const char* key : {"a", "z", "e"}) {
        index.Insert(key, &inserted).offset = key[0];
        model[key] = key[0];
    }
    ExpectSame(index, model);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Find("a"), nullptr);
    EXPECT_FALSE(index.Erase("a"));
}

// Keys written in key order, then most of them erased and some written
// again: erased items keep their places until they outnumber the live ones,
// and then go, the rest keeping their order and staying findable.
TEST(KeyIndex, ErasuresOfKeysWrittenInOrder)
{
    KeyIndex index;
    std::map<std::string, int32_t> model;
    auto key = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "k%06d", i);
        return std::string(text);
    };
    for (int i = 0; i < 5000; ++i) {
        bool inserted = false;
        index.Insert(key(i), &inserted).offset = i;
        model[key(i)] = i;
    }
    for (int i = 0; i < 5000; i += 2) {
        EXPECT_TRUE(index.Erase(key(i)));
        model.erase(key(i));
    }
    ExpectSame(index, model);
    for (int i = 1; i < 4500; i += 2) {  // past half of them erased
        EXPECT_TRUE(index.Erase(key(i)));
        model.erase(key(i));
    }
    ExpectSame(index, model);
    for (int i = 0; i < 100; ++i) {
        bool inserted = false;
        index.Insert(key(i * 7), &inserted).offset = -i;
        model[key(i * 7)] = -i;
    }
    ExpectSame(index, model);
    // Asked for in no order, often enough that the index builds its table.
    std::vector<int> asked(5000);
    for (int i = 0; i < 5000; ++i)
        asked[size_t(i)] = i;
    std::shuffle(asked.begin(), asked.end(), std::mt19937(3));
    for (int i : asked) {
        const ydf::Slot* slot = index.Find(key(i));
        ASSERT_EQ(slot != nullptr, model.count(key(i)) == 1) << i;
        if (slot)
            EXPECT_EQ(slot->offset, model[key(i)]);
    }
    EXPECT_TRUE(index.Erase(key(4999)));
    model.erase(key(4999));
    ExpectSame(index, model);
}

// Keys written in order, then rewritten and erased in no order: once halving
// has served many of those, the index builds its table, and nothing is lost.
TEST(KeyIndex, KeysWrittenInOrderThenChangedInNoOrder)
{
    KeyIndex index;
    std::map<std::string, int32_t> model;
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        keys.push_back("k" + std::to_string(100000 + i));
        bool inserted = false;
        index.Insert(keys.back(), &inserted).offset = i;
        model[keys.back()] = i;
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 2 == 0) {
            bool inserted = true;
            index.Insert(keys[i], &inserted).offset = -int32_t(i);
            EXPECT_FALSE(inserted) << keys[i];
            model[keys[i]] = -int32_t(i);
        } else {
            EXPECT_TRUE(index.Erase(keys[i])) << keys[i];
            model.erase(keys[i]);
        }
    }
    ExpectSame(index, model);
}

}  // namespace
