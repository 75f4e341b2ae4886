#pragma once
#include <string>

namespace tbcli {

// Lower case for comparing texts with letter case ignored: ASCII and the
// letters of Windows-1252 (UTF-8 in, UTF-8 out; other characters unchanged).
std::string FoldCase(const std::string& utf8);

} // namespace tbcli
