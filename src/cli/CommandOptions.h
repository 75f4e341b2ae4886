#pragma once
// Every option of every command, declared once. The commands parse their
// arguments with it; one test holds their --help, the man page's synopsis
// and both shell completions to it.
#include "cli/CommandLine.h"

#include <span>
#include <string_view>
#include <vector>

namespace tbcli {

struct CommandOptions {
    const char* command;
    std::vector<OptionSpec> options;
};

// Every command that takes arguments, with its options (-q/--quiet, which
// every command takes, is the parser's own).
std::span<const CommandOptions> AllCommandOptions();

// The options of `command`; none for a name no command has.
const std::vector<OptionSpec>& OptionsOf(std::string_view command);

} // namespace tbcli
