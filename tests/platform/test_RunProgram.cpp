// A program started to outlive this one (the clipboard keeper's start): what
// it is given, what it answers, and what a program that ends early or is
// missing does to the caller.
#include "platform/RunProgram.h"

#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <csignal>
#include <unistd.h>

namespace {

// A shell script in `folder` that may be run.
std::string Script(const TempFolder& folder, const std::string& name, const std::string& body)
{
    const std::string path = folder.File(name);
    WriteFileBytes(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(StartDetached, HandsOverTheInputAndTakesTheFirstLineWhileTheProgramLivesOn)
{
    TempFolder folder;
    // Its session's number is its own process number when it leads a session of its own.
    const std::string program = Script(folder, "answer",
                                       "read -r line\n"
                                       "set -- $(cat /proc/$$/stat | sed 's/^.*) //')\n"
                                       "echo \"got $line, session $4, self $$\"\n"
                                       "echo second line\n"
                                       "sleep 30\n");
    ASSERT_TRUE(tbplatform::IsRunnableFile(program));
    const tbplatform::DetachedStart start = tbplatform::StartDetached(program, "hello\n");
    EXPECT_EQ(start.error, "");
    const std::string prefix = "got hello, session ";
    ASSERT_EQ(start.firstLine.rfind(prefix, 0), 0u) << start.firstLine;
    const std::string rest = start.firstLine.substr(prefix.size()); // "SID, self PID"
    const std::string sid = rest.substr(0, rest.find(','));
    EXPECT_EQ(rest, sid + ", self " + sid) << "not in a session of its own";
    EXPECT_NE(std::stoi(sid), getsid(0));
    // Still running after the answer: ended here, not left behind.
    EXPECT_EQ(kill(std::stoi(sid), SIGTERM), 0);
}

TEST(StartDetached, ProgramsThatEndEarlyOrAreMissing)
{
    TempFolder folder;
    const std::string large(4 << 20, 'x'); // far more than a pipe holds
    struct Case {
        const char* what;
        std::string program;
        bool started;
        const char* firstLine;
    } cases[] = {
        {"ends without reading or answering", Script(folder, "silent", "exit 3\n"), true, ""},
        {"answers without a line feed, then ends", Script(folder, "partial", "printf 'no end'\n"), true, "no end"},
        {"is missing", folder.File("missing"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tbplatform::IsRunnableFile(c.program), c.started);
        const tbplatform::DetachedStart start = tbplatform::StartDetached(c.program, large);
        EXPECT_EQ(start.error.empty(), c.started) << start.error;
        EXPECT_EQ(start.firstLine, c.firstLine);
    }
}

} // namespace
