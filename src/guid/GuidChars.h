#pragma once
// Character rules shared by the GUID readers and writers: blanks, trimming,
// and hex digits, read and written: the one conversion between bytes and hex
// text, which the escapes of other layers (JSON, paths, diagnostics) use too.
#include <array>
#include <cstddef>
#include <string>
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

// Whether the text is the dashed form: 8-4-4-4-12 hex digits of either case.
constexpr bool IsDashedForm(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i]))
            return false;
    }
    return true;
}

// The 32 hex digits of the dashed form, in their letter case; empty for any
// other text.
inline std::string DashedFormDigits(std::string_view text)
{
    if (!IsDashedForm(text))
        return {};
    std::string digits;
    digits.reserve(32);
    for (char c : text)
        if (c != '-')
            digits += c;
    return digits;
}

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The hex digit of the low four bits of `value`.
constexpr char HexDigit(unsigned value, bool upper = false)
{
    return (upper ? kUpperHexDigits : kLowerHexDigits)[value & 15];
}

// Writes the two hex digits of each of the `n` bytes to `out` (2n characters).
inline void WriteHex(const unsigned char* bytes, std::size_t n, char* out, bool upper = false)
{
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = HexDigit(bytes[i] >> 4, upper);
        out[2 * i + 1] = HexDigit(bytes[i], upper);
    }
}

inline void AppendHex(std::string& out, unsigned char byte, bool upper = false)
{
    out += HexDigit(byte >> 4, upper);
    out += HexDigit(byte, upper);
}

// The 2n hex digits of `n` bytes.
inline std::string HexOf(const unsigned char* bytes, std::size_t n, bool upper = false)
{
    std::string out(2 * n, '0');
    WriteHex(bytes, n, out.data(), upper);
    return out;
}

// The `n` bytes that 2n hex digits of either case stand for, written to
// `bytes`; false for a text of another length or with a character that is
// no hex digit (the bytes then say nothing).
inline bool HexToBytes(std::string_view digits, unsigned char* bytes, std::size_t n)
{
    if (digits.size() != 2 * n)
        return false;
    // A digit's value is below 16 and a refusal 0xFF: one test at the end.
    unsigned char seen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char high = kHexValues[static_cast<unsigned char>(digits[2 * i])];
        const unsigned char low = kHexValues[static_cast<unsigned char>(digits[2 * i + 1])];
        seen |= high | low;
        bytes[i] = static_cast<unsigned char>(high << 4 | (low & 15));
    }
    return seen < 16;
}

// The 16 bytes of the first 32 hex digits of a text (all zero for a shorter one).
inline std::array<unsigned char, 16> OctetsOf(std::string_view digits)
{
    std::array<unsigned char, 16> b{};
    if (digits.size() >= 32)
        HexToBytes(digits.substr(0, 32), b.data(), 16);
    return b;
}

} // namespace guidchars
