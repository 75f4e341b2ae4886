/*
 * Reads a whole file or standard input into one string, and writes text to standard output. Any
 * read, open or write failure becomes a CommandFailure that carries the system's error text.
 */
#include "cli/Output.h"

#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tbcli {

std::string ReadWholeFile(const std::string& path)
{
    FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f)
        throw CommandFailure{"cannot read " + path + ": " + std::strerror(errno)};
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool failed = std::ferror(f);
    // errno is saved before fclose, which may change it.
    const int err = errno;
    if (f != stdin)
        std::fclose(f);
    if (failed)
        throw CommandFailure{"cannot read " + path + ": " + std::strerror(err)};
    return text;
}

void WriteOut(const std::string& text)
{
    // A short write also counts as a failure.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        throw CommandFailure{std::string("writing the output failed: ") + std::strerror(errno)};
}

} // namespace tbcli
