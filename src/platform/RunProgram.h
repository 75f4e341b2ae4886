#pragma once
// Runs another program (git, to ask which files have uncommitted changes)
// and collects what it writes, without a shell between; or starts one that
// outlives this program (the clipboard keeper).
#include <string>
#include <string_view>
#include <vector>

namespace tbplatform {

struct ProgramRun {
    bool started = false; // false: the program is not there or could not be run
    int status = -1;      // its exit status; -1 when it did not exit normally
    std::string out;      // its standard output
};

// Runs argv[0] (looked up in PATH) with the arguments in `folder`, standard
// input empty and standard error discarded.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder);

// Whether path names a file this program may run.
bool IsRunnableFile(const std::string& path);

struct DetachedStart {
    std::string error;     // why it could not be started; empty when it was
    std::string firstLine; // its output up to the first line feed (or its end), without it
};

// Starts `program` (a path, no arguments) in a session of its own, so that
// it goes on running when this program ends and is not reached by the
// terminal's signals; hands it `input` on its standard input, which is then
// closed, and waits for its first line of output. Its standard error is
// discarded. A program that ends early does not end this one (no SIGPIPE).
DetachedStart StartDetached(const std::string& program, std::string_view input);

} // namespace tbplatform
