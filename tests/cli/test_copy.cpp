// new --copy on a real X display (Xvfb): the text stays on the clipboard after
// the command has ended, until another program takes the clipboard.
#include "CliRunner.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Clipboard keepers that serve the given display.
int KeepersOn(const std::string& display)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string cmdline = ReadFileBytes(entry.path().string() + "/cmdline");
        if (cmdline.find("tallybox-clipboard") == std::string::npos)
            continue;
        const std::string environment = ReadFileBytes(entry.path().string() + "/environ");
        count += environment.find(std::string("DISPLAY=") + display + '\0') != std::string::npos;
    }
    return count;
}

class XServer {
public:
    XServer()
    {
        for (int display = 90 + getpid() % 100; display < 400 && FPid <= 0; display += 7) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            FName = ":" + std::to_string(display);
            char* argv[] = {const_cast<char*>("Xvfb"), FName.data(), const_cast<char*>("-nolisten"),
                            const_cast<char*>("tcp"), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            if (posix_spawnp(&FPid, "Xvfb", &actions, nullptr, argv, environ) != 0)
                FPid = -1;
            posix_spawn_file_actions_destroy(&actions);
        }
        for (int i = 0; i < 100 && FPid > 0; ++i) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + FName.substr(1)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FName.clear();
    }
    ~XServer()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
};

TEST(CopyOption, TextOutlivesTheCommandUntilAnotherProgramTakesTheClipboard)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    XServer x;
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    const std::string env = "DISPLAY=" + x.Name() + " QT_QPA_PLATFORM=xcb ";

    const CliResult r = RunCli({"new", "--copy", "--form", "static-const"}, "",
                               {"DISPLAY=" + x.Name(), "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(r.out.size(), 1u);
    // The command has ended; the clipboard holds its output without the
    // final line break, the lines of the source form joined by CR LF as the
    // window copies them (standard output has a line feed there).
    std::string copied = r.out.substr(0, r.out.size() - 1);
    copied.insert(copied.find('\n'), 1, '\r');
    EXPECT_EQ(RunShell(env + CLIPBOARD_PROBE " read"), copied);
    EXPECT_EQ(KeepersOn(x.Name()), 1);

    RunShell(env + CLIPBOARD_PROBE " take other");
    // The keeper has let go of the clipboard and ended.
    for (int i = 0; i < 50 && KeepersOn(x.Name()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(KeepersOn(x.Name()), 0);
}

} // namespace
