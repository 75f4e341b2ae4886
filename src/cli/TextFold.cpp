#include "cli/TextFold.h"

namespace tbcli {

namespace {

unsigned long Lower(unsigned long cp)
{
    if (cp >= 'A' && cp <= 'Z')
        return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32;
    switch (cp) {
    case 0x160: return 0x161; // S caron
    case 0x152: return 0x153; // OE
    case 0x17D: return 0x17E; // Z caron
    case 0x178: return 0xFF;  // Y diaeresis
    }
    return cp;
}

void Append(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string FoldCase(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += char(Lower(c));
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            Append(out, Lower(((c & 0x1Ful) << 6) | (utf8[i + 1] & 0x3F)));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            Append(out, Lower(((c & 0x0Ful) << 12) | ((utf8[i + 1] & 0x3Ful) << 6) | (utf8[i + 2] & 0x3F)));
            i += 3;
        } else {
            out += char(c); // anything else is kept byte for byte
            ++i;
        }
    }
    return out;
}

} // namespace tbcli
