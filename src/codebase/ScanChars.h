#pragma once
// The character classes of the GUID scanner, by table: hex digits, the
// characters of C names, blanks.
#include <array>

namespace tbcode::scan {

inline constexpr std::array<bool, 256> MakeTable(bool words)
{
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = true;
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = t[c - 32] = true;
    if (words) {
        for (int c = 'g'; c <= 'z'; ++c)
            t[c] = t[c - 32] = true;
        t['_'] = true;
    }
    return t;
}
inline constexpr std::array<bool, 256> kHex = MakeTable(false);
inline constexpr std::array<bool, 256> kWord = MakeTable(true);

inline bool IsHex(char c)
{
    return kHex[static_cast<unsigned char>(c)];
}
inline bool IsWord(char c)
{
    return kWord[static_cast<unsigned char>(c)];
}
inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace tbcode::scan
