/*
 * Converts between Windows-1252 bytes and Unicode. Bytes 0x80 to 0x9F are looked up in kHigh, and
 * every other byte is taken as the code point of the same value. Decoding always succeeds.
 * Encoding parses UTF-8 strictly and stops with false at the first malformed, overlong or
 * unmappable character. Case mapping covers ASCII letters, the ranges 0xC0 to 0xFE apart from 0xD7
 * and 0xF7, and four pairs in the 0x80 range.
 */
#include "text/Cp1252.h"

namespace {
// Characters of bytes 0x80 to 0x9F.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool CharToByte(char32_t c, unsigned char* b)
{
    // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point; any other character needs a
    // linear scan of the 32-entry table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *b = static_cast<unsigned char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) {
            *b = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string& out, char32_t c)
{
    // Writes at most three bytes, so c must be below U+10000; for example U+00E9 gives 0xC0|3 =
    // C3, then 0x80|0x29 = A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

char32_t Cp1252ToChar(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : char32_t(byte);
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Each input byte gives at least one output byte, so this is a lower bound.
    out.reserve(bytes.size());
    for (char ch : bytes)
        AppendUtf8(out, Cp1252ToChar(static_cast<unsigned char>(ch)));
    return out;
}

bool IsCp1252Char(char32_t c)
{
    unsigned char b;
    return CharToByte(c, &b);
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t len;
        if (lead < 0x80) {
            c = lead;
            len = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            len = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            len = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            len = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is malformed, not partly converted.
        if (i + len > utf8.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            auto cont = static_cast<unsigned char>(utf8[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            // Example: E2 82 AC starts with 0x2, becomes 0x82 after the second byte and 0x20AC
            // after the third.
            c = (c << 6) | (cont & 0x3F);
        }
        // Reject overlong forms.
        if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000))
            return false;
        unsigned char b;
        if (!CharToByte(c, &b))
            return false;
        out += static_cast<char>(b);
        i += len;
    }
    return true;
}

unsigned char Cp1252Upper(unsigned char b)
{
    if (b >= 'a' && b <= 'z')
        return b - 32;
    // Small letters from 0xE0 to 0xFE sit 32 above their capitals; 0xF7 falls inside that range
    // but has no case pair and is left unchanged.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return b - 32;
    switch (b) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return b;
    }
}

unsigned char Cp1252Lower(unsigned char b)
{
    if (b >= 'A' && b <= 'Z')
        return b + 32;
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return b + 32;
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
    }
}
