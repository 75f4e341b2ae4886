// Rewriting a tree's files: everything a file had is kept, what must not be
// rewritten is left alone, a second writer loses nothing, and a killed run
// leaves nothing the user would take for a file of theirs.
#include "codebase/TreeWalk.h"
#include "platform/file/TreeRewrite.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tbcode;

namespace {

const std::string kOld = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";
const std::string kNew = "1a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";

// A POSIX ACL as the kernel keeps it in system.posix_acl_access and
// system.posix_acl_default: a version, then (tag, permissions, id) entries in
// tag order.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char(value >> (8 * i));
    };
    put(2, 4);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return bytes;
}
constexpr std::uint32_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20, kNoId = 0xffffffff;

std::string Attribute(const std::string& path, const char* name)
{
    char value[512];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, std::size_t(n));
}

std::string Swapped(std::string text)
{
    text.replace(text.find(kOld), kOld.size(), kNew);
    return text;
}

// Reads the file and rewrites its GUID.
std::optional<std::string> Rekey(const std::string& path)
{
    const TreeText read = ReadTreeFile(tbfile::RealFiles(), path);
    if (!read.skipped.empty())
        return read.skipped;
    return ReplaceTreeFile(path, read, Swapped(read.text));
}

std::vector<std::string> SortedNames(const TempFolder& folder)
{
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(TreeRewrite, KeepsModeOwnerGroupAclAttributesAndLongNames)
{
    TempFolder top;
    const bool root = geteuid() == 0;
    // The longest name ext4 takes but five: the new file's name is not built from it.
    const std::string name = std::string(250, 'n');
    const std::string path = top.File(name), plain = top.File("plain.h");
    WriteFileBytes(path, "// " + kOld + "\n");
    WriteFileBytes(plain, "// " + kOld + "\n");
    ASSERT_EQ(chmod(path.c_str(), 02754), 0);
    if (root) {
        ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
    }
    ASSERT_EQ(setxattr(path.c_str(), "user.origin", "copied", 6, 0), 0);
    const std::string acl =
        Acl({{kUserObj, 6, kNoId}, {kUser, 4, 4321}, {kGroupObj, 4, kNoId}, {kMask, 4, kNoId}, {kOther, 0, kNoId}});
    ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    // New files in the folder would get an ACL of their own: plain.h has none.
    const std::string inherited = Acl({{kUserObj, 7, kNoId}, {kUser, 7, 4321}, {kGroupObj, 5, kNoId},
                                       {kMask, 7, kNoId}, {kOther, 5, kNoId}});
    ASSERT_EQ(setxattr(top.Path().c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);
    struct stat before {}, plainBefore {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(stat(plain.c_str(), &plainBefore), 0);

    ASSERT_EQ(Rekey(path), std::nullopt);
    ASSERT_EQ(Rekey(plain), std::nullopt);

    EXPECT_EQ(ReadFileBytes(path), "// " + kNew + "\n");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a new file, not written over";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Attribute(path, "user.origin"), "copied");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "(none)");
    ASSERT_EQ(stat(plain.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, plainBefore.st_mode);
    EXPECT_EQ(SortedNames(top), (std::vector<std::string>{name, "plain.h"}));
}

TEST(TreeRewrite, LeavesAloneWhatCannotBeRewrittenWithoutLoss)
{
    const std::string text = "// " + kOld + "\n";
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
        bool afterRead; // made between the read and the write
        const char* why;
        std::string after;
    } cases[] = {
        {"two names",
         [](const std::string& path) { ASSERT_EQ(link(path.c_str(), (path + ".second").c_str()), 0); }, false,
         "it has 2 names (hard links)", text},
        {"read-only", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }, false,
         "it is read-only", text},
        {"lines appended", [](const std::string& path) { ASSERT_EQ(std::system(("echo more >> '" + path + "'").c_str()), 0); },
         true, "it changed after it was read", text + "more\n"},
        {"mode changed", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0600), 0); }, true,
         "it changed after it was read", text},
        {"replaced by another file",
         [&](const std::string& path) {
             WriteFileBytes(path + ".new", text);
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         },
         true, "it changed after it was read", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder top;
        const std::string path = top.File("a.h");
        WriteFileBytes(path, text);
        if (!c.afterRead)
            c.change(path);
        const TreeText read = ReadTreeFile(tbfile::RealFiles(), path);
        if (c.afterRead)
            c.change(path);
        const std::vector<std::string> names = SortedNames(top);
        const auto why = ReplaceTreeFile(path, read, Swapped(read.text));
        ASSERT_TRUE(why.has_value());
        EXPECT_EQ(why->rfind(c.why, 0), 0u) << *why;
        EXPECT_EQ(ReadFileBytes(path), c.after);
        EXPECT_EQ(SortedNames(top), names);
    }
}

// A second program appends lines all the while, opening the file for each:
// every line it wrote is in the file at the end, whichever rewrites went
// through (most do: it writes in short bursts).
TEST(TreeRewrite, LosesNoLineASecondWriterAppends)
{
    TempFolder top;
    const std::string path = top.File("log.txt");
    WriteFileBytes(path, kOld + "\n");
    const int lines = 100;
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        execl("/bin/sh", "sh", "-c",
              ("i=0; while [ $i -lt " + std::to_string(lines) + " ]; do echo line$i >> '" + path +
               "'; i=$((i+1)); sleep 0.001; done")
                  .c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int rewritten = 0, leftAlone = 0, status = 0;
    bool forward = true;
    while (waitpid(writer, &status, WNOHANG) == 0) {
        const TreeText read = ReadTreeFile(tbfile::RealFiles(), path);
        ASSERT_EQ(read.skipped, "");
        std::string text = read.text;
        const std::string& from = forward ? kOld : kNew;
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text.substr(0, 80);
        text.replace(at, from.size(), forward ? kNew : kOld);
        if (const auto why = ReplaceTreeFile(path, read, text)) {
            ASSERT_TRUE(*why == "it changed after it was read" || *why == "another program has it open for writing")
                << *why;
            ++leftAlone;
        } else {
            ++rewritten;
            forward = !forward;
        }
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string expected = (forward ? kOld : kNew) + "\n";
    for (int i = 0; i < lines; ++i)
        expected += "line" + std::to_string(i) + "\n";
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(SortedNames(top), std::vector<std::string>{"log.txt"});
    RecordProperty("rewritten", rewritten);
    RecordProperty("left_alone", leftAlone);
}

// Killed at any moment, a run leaves the file old or new and whole, and at
// most a hidden copy that the walk passes by and the next run removes; a copy
// that a running rewrite holds is kept.
TEST(TreeRewrite, AKilledRunLeavesNoCopyInSight)
{
    TempFolder top;
    const std::string path = top.File("big.txt");
    const std::string old = kOld + "\n" + std::string(4 << 20, 'x') + "\n";
    WriteFileBytes(path, old);
    for (const int delayMs : {0, 5, 15}) {
        WriteFileBytes(path, old);
        const pid_t run = fork();
        ASSERT_GE(run, 0);
        if (run == 0)
            _exit(Rekey(path) ? 1 : 0);
        usleep(useconds_t(delayMs) * 1000);
        kill(run, SIGKILL);
        waitpid(run, nullptr, 0);
        const std::string now = ReadFileBytes(path);
        EXPECT_TRUE(now == old || now == Swapped(old)) << "killed after " << delayMs << " ms";
        EXPECT_EQ(TreeFiles(tbfile::RealFiles(), {top.Path()}, {}), std::vector<std::string>{path});
    }
    tbfile::RemoveLeftoverCopies(top.Path());
    const std::string leftover = top.File(".tallybox-rewrite-2a-k1ll3d");
    const std::string running = top.File(".tallybox-rewrite-2b-runnin");
    WriteFileBytes(leftover, old);
    WriteFileBytes(running, old);
    const int held = open(running.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(tbfile::RemoveLeftoverCopies(top.Path()), 1);
    close(held);
    EXPECT_EQ(SortedNames(top), (std::vector<std::string>{".tallybox-rewrite-2b-runnin", "big.txt"}));
}
