#pragma once
// One table of cases for the rules of stored entries, run against the store
// core and through the window and the command line tool, which must agree.
#include <string>
#include <vector>

namespace entrycases {

inline std::vector<std::string> Range(int from, int to)
{
    std::vector<std::string> ids;
    char buf[16];
    for (int i = from; i <= to; ++i) {
        std::snprintf(buf, sizeof buf, "%03d", i);
        ids.push_back(buf);
    }
    return ids;
}

inline std::vector<std::string> With(std::vector<std::string> ids, const std::vector<std::string>& more)
{
    ids.insert(ids.end(), more.begin(), more.end());
    return ids;
}

struct NextIdCase {
    std::vector<std::string> ids; // in any order
    std::string expected;
};

inline const std::vector<NextIdCase>& NextIdCases()
{
    static const std::vector<NextIdCase> cases = {
        {{}, "001"},
        {{"001", "002", "003"}, "004"},
        {{"001", "003"}, "002"},
        {{"002"}, "001"},
        {{"002", "003"}, "001"},
        {{"001", "002", "004"}, "003"},
        {{"005", "001", "003", "002", "004"}, "006"},
        {{"001", "x7"}, "002"},            // not a number: the walk stops there
        {{"001", "abc", "002"}, "003"},     // "abc" sorts after the numbers
        {{"001", "001x", "003"}, "002"},    // a non-number ends the walk
        {{"1", "2"}, "003"},                // the walk reads values, not texts
        {Range(1, 999), "1000"},
        {With(Range(1, 999), {"1000"}), "1001"},
        // "1000" sorts between "100" and "101": the walk stops on it at 101, which is held.
        {With(Range(1, 101), {"1000"}), "102"},
        {With(Range(1, 105), {"1000"}), "106"},
    };
    return cases;
}

struct DescriptionCase {
    std::string text; // UTF-8
    bool accepted;
};

inline const std::vector<DescriptionCase>& DescriptionCases()
{
    static const std::vector<DescriptionCase> cases = {
        {"", true},
        {std::string(47, 'x'), true},
        {std::string(48, 'x'), false},
        {"Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC", true},         // Windows-1252 beyond ASCII
        {"Gr\xC3\xBC\xC3\x9F" "e", true},
        {std::string(46, 'e') + "\xE2\x82\xAC", true},             // 47 characters, 49 UTF-8 bytes
        {"\xCE\xA9mega", false},                                   // Greek: not in Windows-1252
        {"two\nlines", false},
        {"tab\there", false},
        {"del\x7F", false},
        {"\xF0\x9F\x98\x80", false},                               // beyond the Basic Multilingual Plane
    };
    return cases;
}

} // namespace entrycases
