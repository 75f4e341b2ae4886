#pragma once
#include <string>

namespace tbcli {

// Reads all of a file ("-": standard input); CommandFailure when it cannot.
std::string ReadWholeFile(const std::string& path);
// Writes text to standard output; CommandFailure when that fails.
void WriteOut(const std::string& text);

} // namespace tbcli
