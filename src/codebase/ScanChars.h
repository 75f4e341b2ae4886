#pragma once
// The character classes of the GUID scanner, by table: the characters of C
// names; hex digits and blanks as the GUID readers take them.
#include "guid/GuidChars.h"

#include <array>

namespace tbcode::scan {

inline constexpr std::array<bool, 256> kWord = [] {
    std::array<bool, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = true;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = t[c - 32] = true;
    t['_'] = true;
    return t;
}();

using guidchars::IsBlank;
using guidchars::IsHex;

inline bool IsWord(char c)
{
    return kWord[static_cast<unsigned char>(c)];
}
inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace tbcode::scan
