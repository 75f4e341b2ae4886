#pragma once
// The GUID texts a command is given: each operand is one text, and "-"
// stands for the texts of standard input, one per line (blank lines skipped,
// a source-code form's lines kept together).
#include "cli/CommandLine.h"
#include "guid/GuidReader.h"

#include <string>
#include <vector>

namespace tbcli {

struct GuidInput {
    std::string text;
    GuidReading reading;
};

// A usage error naming `needed` when there is no operand.
std::vector<GuidInput> GuidInputs(const ParsedArgs& parsed, const char* needed);

} // namespace tbcli
