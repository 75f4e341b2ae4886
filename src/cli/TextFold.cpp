/*
 * Text helpers for the tool: case folding for comparisons, removal of a leading UTF-8 byte-order
 * mark, and a character count. FoldCase folds through Windows-1252 when the text fits that code
 * page, and otherwise folds only ASCII letters.
 */
#include "cli/TextFold.h"

#include "text/Cp1252.h"

namespace tbcli {

std::string FoldCase(const std::string& utf8)
{
    std::string bytes;
    if (!Utf8ToCp1252(utf8, bytes)) {
        // A text the store file cannot hold: only its ASCII letters fold.
        std::string out = utf8;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    }
    // Each Windows-1252 byte is lowered and the result converted back to UTF-8.
    for (char& c : bytes)
        c = char(Cp1252Lower(static_cast<unsigned char>(c)));
    return Cp1252ToUtf8(bytes);
}

void DropByteOrderMark(std::string& text)
{
    // Only a mark at the very start is dropped; a shorter text simply fails the comparison.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
}

std::size_t CharacterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace tbcli
