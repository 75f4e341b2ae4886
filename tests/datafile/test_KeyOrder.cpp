/*
 * Checks the two text orders used for keys and the byte keys derived from them. CompareTextKeys
 * ignores case and must give the same sign as Windows on fixed reference pairs and on a chain of
 * every listed one-byte text. CompareTextCase uses the same order but breaks ties by case, putting
 * lower case first. AppendTextSortKey turns a text into bytes that compare, as plain strings,
 * exactly as CompareTextKeys compares the texts, which the index relies on when it looks keys up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "datafile/KeyOrder.h"

namespace {

// The compare functions may return any magnitude, so results are reduced to -1, 0 or 1 before they
// are checked against the expected sign.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

struct Pair {
    std::string a, b;
    int expected;  // sign of the comparison of a with b
};

// Pairs observed on Windows (lstrcmpiA / case-insensitive CompareStringA) and
// the answers that the store file's own keys depend on.
const std::vector<Pair> kCaseInsensitive = {
    {"EndDialog", "_Property", 1},
    {"osp_vba.sreg0070", "_IEWWBrowserComp", 1},
    {"r", "\\", 1},
    {"osp_vba.sreg0031", "OriginalDatabase", 1},
    {"AAA", "aaa", 0},
    {"AAA", "aab", -1},
    {".AAA", "Aab", -1},
    {".AAA", "A.ab", -1},
    {"aa", "AB", -1},
    {"aB", "Aab", 1},
    {"Ba", "bab", -1},
    {"{100}{83}{71}{71}{71}", "Global_DataAccess_JRO", -1},
    {"a", "{", 1},
    {"3.520.4403.2", "4.0.2927.10", -1},
    {"-o", "/m", 1},
    {"'o", "/m", 1},
    {"'o", "-o", -1},
    {"'", "-", -1},
    {"`o", "/m", 1},
    {"`o", "-m", -1},
    {"a-", "a", 1},
    {"a'", "a", 1},
    {"Salut", "Salute", -1},
    {"Salut", "SaLuT", 0},
    {"Salut", "hola", 1},
    {"haha", "hoho", -1},
    {"#", ".", -1},
    {"_", ".", 1},
    {"\x05", "\x06", -1},
    {"\x1B", "\x1C", -1},
    {"\x04", "\x11", -1},
    {"'", "\x7F", 1},
    {"A", "a", 0},
    {"z", "Z", 0},
    {"\xC6", "AE", 0},
    {"\xE9\xE8", "\xE8\xE9", -1},
    {"1230", "321", -1},
    {"~", "0", -1},
    {"~WP_MW_", "001", -1},
    {"_", "A", -1},
    {"a", "B", -1},
    {"10", "9", -1},
    {"ab", "a-b", -1},
    {"a-b", "a-c", -1},
    {"ab", "a-c", -1},
    {"co-op", "coop", 1},
    {"", "-", -1},
    {"-", "a", -1},
    {"-", " ", -1},
    {"-ab", "a-b", 1},
    {"a-b", "ab-", 1},
    {"a'b", "a-b", -1},
    {"a-b", "a--b", -1},
    {"a_b", "ab", -1},
    {"a b", "ab", -1},
    {"e", "\xE9", -1},
    {"\xE9", "f", -1},
    {"\xE6", "ae", 0},
    {"\xDF", "ss", 0},
    {"^", "\x88", 0},
    {"a\xAD" "b", "ab", 0},
    {"2", "\xB2", -1},
    {"~", "+", -1},
    {"\x01", "", 1},
    {"\x9A", "\x8A", 0},
    {"\xFF", "\x9F", 0},
    {"\x9C", "OE", 0},
};

// Each pair is checked in both directions, so an order that is not antisymmetric, such as one that
// says "A" is below "a" and also "a" below "A", fails.
TEST(KeyOrder, MatchesWindowsOnEveryReferencePair)
{
    for (const Pair& p : kCaseInsensitive) {
        SCOPED_TRACE("'" + p.a + "' vs '" + p.b + "'");
        EXPECT_EQ(Sign(CompareTextKeys(p.a.c_str(), p.b.c_str())), p.expected);
        EXPECT_EQ(Sign(CompareTextKeys(p.b.c_str(), p.a.c_str())), -p.expected);
    }
}

// One-byte texts in strictly ascending order, as Windows ranks them.
TEST(KeyOrder, OrdersSingleBytesAsWindows)
{
    // Only neighbours in the chain are compared, so the chain asserts a strict ascending order of
    // the listed one-byte texts. The texts are grouped in the runs in which they rank.
    std::vector<int> chain = {0xAD};
    for (int b = 0x01; b <= 0x08; ++b)
        chain.push_back(b);
    for (int b = 0x0E; b <= 0x1F; ++b)
        chain.push_back(b);
    for (int b : {0x7F, 0x27, 0x2D, 0x96, 0x97, 0x20, 0xA0})
        chain.push_back(b);
    for (int b = 0x09; b <= 0x0D; ++b)
        chain.push_back(b);
    for (char c : std::string("!\"#$%&()*,./:;?@[\\]^_`{|}~"))
        chain.push_back(static_cast<unsigned char>(c));
    for (int b : std::initializer_list<int>{0xA1, 0xA6, 0xA8, 0xAF, 0xB4, 0xB8, 0xBF, 0x98, 0x91, 0x92, 0x82, 0x93, 0x94, 0x84, 0x8B,
                  0x9B, 0xA2, 0xA3, 0xA4, 0xA5, 0x80, '+', '<', '=', '>', 0xB1, 0xAB, 0xBB, 0xD7, 0xF7,
                  0xA7, 0xA9, 0xAC, 0xAE, 0xB0, 0xB5, 0xB6, 0xB7, 0x85, 0x86, 0x87, 0x95, 0x89, 0x81,
                  0x8D, 0x8F, 0x90, 0x9D, '0', 0xBC, 0xBD, 0xBE, '1', 0xB9, '2', 0xB2, '3', 0xB3, '4',
                  '5', '6', '7', '8', '9', 'a', 0xAA, 0xC1, 0xC0, 0xC2, 0xC4, 0xC3, 0xC5, 0xC6, 'b', 'c',
                  0xC7, 'd', 0xD0, 'e', 0xC9, 0xC8, 0xCA, 0xCB, 'f', 0x83, 'g', 'h', 'i', 0xCD, 0xCC,
                  0xCE, 0xCF, 'j', 'k', 'l', 'm', 'n', 0xD1, 'o', 0xBA, 0xD3, 0xD2, 0xD4, 0xD6, 0xD5,
                  0xD8, 0x8C, 'p', 'q', 'r', 's', 0x8A, 0xDF, 't', 0xDE, 0x99, 'u', 0xDA, 0xD9, 0xDB,
                  0xDC, 'v', 'w', 'x', 'y', 0xDD, 0xFF, 'z', 0x8E})
        chain.push_back(b);
    // Each neighbour pair is checked both ways: the earlier byte below the later one, and the
    // later one above the earlier one.
    for (size_t i = 1; i < chain.size(); ++i) {
        std::string a(1, char(chain[i - 1])), b(1, char(chain[i]));
        SCOPED_TRACE(testing::Message() << std::hex << chain[i - 1] << " < " << chain[i]);
        EXPECT_LT(CompareTextKeys(a.c_str(), b.c_str()), 0);
        EXPECT_GT(CompareTextKeys(b.c_str(), a.c_str()), 0);
    }
    // The first byte of the chain compares equal to the empty text, which is how it can rank below
    // every other one-byte text.
    EXPECT_EQ(CompareTextKeys("\xAD", ""), 0);
}

// Ties between letters that differ only in case are broken with lower case first: "a" sorts before
// "A", and "AAA" sorts after "aaa". Apart from that tie-break, letters keep their case-insensitive
// order, as "aa" before "AB" shows.
TEST(KeyOrder, CaseSensitiveOrderPutsLowerCaseFirst)
{
    std::vector<std::string> sorted = {"'", "-", "!", "\"", ".", ":", "\\", "_", "`", "{", "}", "+",
                                       "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                       "a", "A", "b", "B", "c", "C"};
    // The input is the sorted list reversed, so the sort has to move every element and any wrong
    // comparison shows in the result.
    std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& x, const std::string& y) { return CompareTextCase(x.c_str(), y.c_str()) < 0; });
    EXPECT_EQ(shuffled, sorted);
    EXPECT_GT(CompareTextCase("AAA", "aaa"), 0);
    EXPECT_LT(CompareTextCase("aa", "AB"), 0);
    EXPECT_GT(CompareTextCase("aB", "Aab"), 0);
    EXPECT_LT(CompareTextCase("Ba", "bab"), 0);
    EXPECT_EQ(CompareTextCase("abc", "abc"), 0);
    // A null text compares equal to the empty text.
    EXPECT_EQ(CompareTextKeys(nullptr, ""), 0);
}

}  // namespace

namespace {

// The index of an open file finds keys by their order bytes: those must
// compare exactly as the keys do, and be equal exactly for keys that are one.
TEST(KeyOrder, OrderBytesCompareAsTheKeysDo)
{
    // A fixed seed makes every failure repeat with the same texts.
    std::mt19937 rng(20261214);
    // Bytes that matter to the order: letters of both cases, ligatures and
    // letters that expand, ignored and tie-breaking characters, symbols.
    const std::string alphabet = std::string("aAbBsSeEzZ019-'_~ .") + "\xE6\xC6\xDF\xAD\x8C\x9C\xFE\xDE\xE9\xC9\xAA\xB2\x96";
    auto randomText = [&] {
        // Lengths run from 0 to 6, so empty texts are generated as well.
        std::string s(rng() % 7, 'a');
        for (char& c : s)
            c = alphabet[rng() % alphabet.size()];
        return s;
    };
    // Hand-picked texts come first, so that within the comparison window they meet the partners
    // that compare equal to them or only differ by a tie-break.
    std::vector<std::string> texts = {"ae", "\xE6", "ss", "\xDF", "ab", "a\xAD" "b", "co-op", "coop", "", "-"};
    for (int i = 0; i < 3000; ++i)
        texts.push_back(randomText());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string ka;
        AppendTextSortKey(ka, texts[i].c_str(), 4096);
        // Each text is compared with itself and the next 39 texts rather than with all of them,
        // which keeps the run to about 120000 comparisons.
        for (size_t j = i; j < texts.size() && j < i + 40; ++j) {
            std::string kb;
            AppendTextSortKey(kb, texts[j].c_str(), 4096);
            // std::string::compare ranks bytes as unsigned values, as memcmp does, so its sign is
            // the order an index of order bytes would see.
            int bytes = Sign(ka.compare(kb));
            ASSERT_EQ(bytes, Sign(CompareTextKeys(texts[i].c_str(), texts[j].c_str())))
                << "'" << texts[i] << "' and '" << texts[j] << "'";
        }
    }
}

}  // namespace
