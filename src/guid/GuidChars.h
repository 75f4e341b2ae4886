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

// The value of a hex digit of either case, -1 for any other character.
constexpr int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr bool IsHex(char c)
{
    return HexValue(c) >= 0;
}

// The 16 bytes of 32 hex digits (all zero for a shorter text). A table, not
// a chain of comparisons: every GUID a bulk conversion writes goes through it.
inline std::array<unsigned char, 16> OctetsOf(std::string_view digits)
{
    static constexpr std::array<unsigned char, 256> kValues = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[c] = static_cast<unsigned char>(IsHex(static_cast<char>(c)) ? HexValue(static_cast<char>(c)) : 0);
        return t;
    }();
    std::array<unsigned char, 16> b{};
    if (digits.size() < 32)
        return b;
    for (std::size_t i = 0; i < 16; ++i)
        b[i] = static_cast<unsigned char>(kValues[static_cast<unsigned char>(digits[2 * i])] << 4 |
                                          kValues[static_cast<unsigned char>(digits[2 * i + 1])]);
    return b;
}

} // namespace guidchars
