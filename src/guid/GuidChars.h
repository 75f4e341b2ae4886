#pragma once
// Character rules shared by the GUID readers and writers: blanks, trimming,
// hex digits and the 16 bytes that 32 hex digits stand for.
#include <array>
#include <string_view>

namespace guidchars {

// Codes up to 32 (blanks, tabs, line breaks, other controls), as the paste
// rule trims them.
constexpr bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of each character as a hex digit of either case, 0xFF for any
// other character. A table, not a chain of comparisons: the digits of
// random GUIDs defeat branch prediction, and bulk conversions read and write
// millions of them.
inline constexpr std::array<unsigned char, 256> kHexValues = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<unsigned char>(c >= '0' && c <= '9'   ? c - '0'
                                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                 : 0xFF);
    return t;
}();

// The value of a hex digit, -1 for any other character.
constexpr int HexValue(char c)
{
    const unsigned char v = kHexValues[static_cast<unsigned char>(c)];
    return v == 0xFF ? -1 : v;
}

constexpr bool IsHex(char c)
{
    return kHexValues[static_cast<unsigned char>(c)] != 0xFF;
}

// The 16 bytes of 32 hex digits (all zero for a shorter text).
inline std::array<unsigned char, 16> OctetsOf(std::string_view digits)
{
    std::array<unsigned char, 16> b{};
    if (digits.size() < 32)
        return b;
    for (std::size_t i = 0; i < 16; ++i)
        b[i] = static_cast<unsigned char>(kHexValues[static_cast<unsigned char>(digits[2 * i])] << 4 |
                                          kHexValues[static_cast<unsigned char>(digits[2 * i + 1])]);
    return b;
}

} // namespace guidchars
