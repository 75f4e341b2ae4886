#pragma once
#include <cstddef>
#include <string>

namespace tbcli {

// Lower case for comparing texts with letter case ignored: ASCII and the
// letters of Windows-1252 (UTF-8 in, UTF-8 out; other characters unchanged).
std::string FoldCase(const std::string& utf8);

// Drops the UTF-8 byte-order mark that some editors put before a text.
void DropByteOrderMark(std::string& text);

// The number of characters of a UTF-8 text (its lead bytes), which is the
// number of columns it takes for the characters an ID or a GUID can hold.
std::size_t CharacterCount(const std::string& utf8);

} // namespace tbcli
