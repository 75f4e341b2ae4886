#pragma once
// How tallybox-cli speaks on standard error. Every message is one line
// "tallybox-cli COMMAND: what and why"; control characters in it are shown
// escaped and a message that would flood the terminal is cut. Status lines
// ("3 entries imported") go to standard error too, unless --quiet is given.
#include <exception>
#include <string>
#include <string_view>

namespace tbcli {

// The command being run, for the prefix; empty before one is known.
void SetCommandName(const std::string& name);
void SetQuiet(bool quiet);

// "tallybox-cli COMMAND: message" on standard error.
void Complain(const std::string& message);
// A usage error: the message, then a line that says where the usage is.
void ComplainUsage(const std::string& message);
// A status line on standard error, unless --quiet.
void Status(const std::string& line);

// The one wording of a failure that ends a command: a failure of the store
// file (tbstore::StoreError) names the file, what failed and why, and what the
// file kept; any other failure says its own words.
std::string FailureText(const std::exception& e);

// Control characters shown as escapes: \n, \r, \t, \xHH for the others of
// C0 and DEL, \u0080 to \u009f for the C1 controls of UTF-8. Line feeds stay
// as they are with `keepLineFeeds`.
std::string EscapeControls(std::string_view text, bool keepLineFeeds = false);
// Outside input quoted for a message: in single quotes, escaped, and cut to
// its first 60 characters and "..." when longer.
std::string Quoted(std::string_view text);

} // namespace tbcli
