#pragma once
// The standard files: opened on /dev/null when a program is started with
// any of them closed (`prog <&-`), as git does at its start (otherwise the
// first file the program opens would take the free number and be read as
// input or written over by messages meant for the terminal); what they are
// connected to; and the answer of a program that outlives its caller.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tbfile {

// Call first in main, before anything opens a file. false when /dev/null
// cannot be opened (the program should end).
bool OpenClosedStandardFiles();

// Whether standard output is a terminal, where a person reads it.
bool StandardOutputIsTerminal();

// The size of the regular file that `file` reads; -1 when it reads something
// else (a pipe, a terminal, a device) or the system does not say.
int64_t RegularFileSize(std::FILE* file);

// All of standard input, up to its end or the first failure to read.
std::string ReadStandardInput();

// For a program that answers its caller with one line and then lives on:
// standard output is kept aside for that answer, and standard input and
// output themselves now read and write /dev/null, so that the caller's pipes
// are closed once the answer is sent and no later output reaches them.
class AnswerToCaller {
public:
    AnswerToCaller();
    ~AnswerToCaller();
    AnswerToCaller(const AnswerToCaller&) = delete;
    AnswerToCaller& operator=(const AnswerToCaller&) = delete;

    // Writes line and a line feed, then lets go of the caller's output.
    void Send(std::string_view line);

private:
    int FFd = -1;
};

} // namespace tbfile
