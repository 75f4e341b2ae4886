// Reading a tree's files: encodings, the binary test, the size limit, and the
// paths the walk passes by (and which of those are errors).
#include "codebase/TreeWalk.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tbcode;

namespace {

const std::string kGuid = "{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}";

// `text` (ASCII and Latin-1 letters given as UTF-8) as UTF-16 with a mark.
std::string Utf16(const std::u16string& text, bool big)
{
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char hi = char(u >> 8), lo = char(u & 0xff);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

std::u16string U16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

TEST(TreeWalk, ReadsEachEncodingAndWritesItBackAsItWas)
{
    // regedit's export: UTF-16 LE with a mark, CR LF lines.
    const std::u16string reg = U16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\CLSID\\" + kGuid +
                                   "]\r\n@=\"Caf") + u"\u00e9 \U0001F600\"\r\n";
    const std::string newGuid = "{1A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}";
    std::u16string regNew = reg;
    regNew.replace(reg.find(u'{'), kGuid.size(), U16(newGuid));
    const std::string loneSurrogate = Utf16(U16(kGuid) + u'\xD800' + u"x", false);
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string rewritten; // the file after the GUID is rewritten
    } cases[] = {
        {"a.h", "// " + kGuid + "\n", TextEncoding::Utf8, "// " + newGuid + "\n"},
        {"bom.cs", "\xEF\xBB\xBF[Guid(\"" + kGuid + "\")] // \xC3\xA9\n", TextEncoding::Utf8,
         "\xEF\xBB\xBF[Guid(\"" + newGuid + "\")] // \xC3\xA9\n"},
        {"old.rc", "// \x93quoted\x94 " + kGuid + "\r\n", TextEncoding::Windows1252,
         "// \x93quoted\x94 " + newGuid + "\r\n"},
        {"le.reg", Utf16(reg, false), TextEncoding::Utf16Le, Utf16(regNew, false)},
        {"be.reg", Utf16(reg, true), TextEncoding::Utf16Be, Utf16(regNew, true)},
        {"lone.reg", loneSurrogate, TextEncoding::Utf16Le,
         Utf16(U16(newGuid) + u'\xD800' + u"x", false)},
    };
    TempFolder top;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = top.File(c.name);
        WriteFileBytes(path, c.bytes);
        const TreeText read = ReadTreeFile(tbfile::RealFiles(), path);
        ASSERT_EQ(read.skipped, "");
        EXPECT_EQ(read.encoding, c.encoding);
        const std::size_t at = read.text.find(kGuid);
        ASSERT_NE(at, std::string::npos) << read.text;
        std::string text = read.text;
        text.replace(at, kGuid.size(), newGuid);
        ASSERT_EQ(ReplaceTreeFile(path, read, text), std::nullopt);
        EXPECT_EQ(ReadFileBytes(path), c.rewritten);
    }
    // The text itself is UTF-8, a character beyond 16 bits included.
    EXPECT_NE(ReadTreeFile(tbfile::RealFiles(), top.File("be.reg")).text.find("Caf\xC3\xA9 \xF0\x9F\x98\x80\"\r\n"), std::string::npos);
}

TEST(TreeWalk, JudgesBinaryFromTheFirstBlockAndPassesLargeFilesByUnread)
{
    TempFolder top;
    const struct {
        const char* name;
        std::string bytes;
        const char* skipped;
    } cases[] = {
        {"zero.bin", std::string("MZ\0\0", 4) + kGuid, "a binary file"},
        {"late-zero.txt", std::string(9000, 'x') + std::string(1, '\0') + kGuid, ""},
        {"utf32.txt", std::string("\xFF\xFE\0\0", 4) + std::string("A\0\0\0", 4), "a binary file"},
        {"odd.reg", Utf16(U16("ab"), false) + "c", "a binary file (UTF-16 with an odd number of bytes)"},
        {"big-endian-without-mark.txt", std::string("\0a\0b", 4), "a binary file"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(top.File(c.name), c.bytes);
        const TreeText read = ReadTreeFile(tbfile::RealFiles(), top.File(c.name));
        EXPECT_EQ(read.skipped, c.skipped) << c.name;
        EXPECT_FALSE(read.error) << c.name;
    }

    // A 2 GiB file with no blocks on disk: passed by from its size alone.
    const std::string huge = top.File("huge.dat");
    WriteFileBytes(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), off_t(2) << 30), 0);
    const TreeText read = ReadTreeFile(tbfile::RealFiles(), huge);
    EXPECT_EQ(read.skipped, "larger than 64 MiB (--max-filesize)");
    EXPECT_FALSE(read.error);
    EXPECT_TRUE(read.text.empty());
    WriteFileBytes(top.File("ten.txt"), "0123456789");
    EXPECT_EQ(ReadTreeFile(tbfile::RealFiles(), top.File("ten.txt"), {10}).skipped, "");
    EXPECT_EQ(ReadTreeFile(tbfile::RealFiles(), top.File("ten.txt"), {9}).skipped, "larger than 9 bytes (--max-filesize)");
}

TEST(TreeWalk, ReadsSizesAsRipgrepWritesThem)
{
    const struct {
        const char* text;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"65536", 65536},  {"10K", 10240},     {"10M", 10u << 20},      {"2G", std::uint64_t(2) << 30},
        {"0", 0},          {"1m", 1u << 20},   {"", std::nullopt},      {"M", std::nullopt},
        {"-1", std::nullopt}, {"1.5M", std::nullopt}, {"10MB", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSizeText(c.text), c.size) << c.text;
}

TEST(TreeWalk, SaysWhatItPassesByAndWhichOfThoseAreErrors)
{
    TempFolder top;
    WriteFileBytes(top.File("a.txt"), kGuid);
    std::filesystem::create_symlink(top.File("a.txt"), top.File("link.txt"));
    // A copy a killed rewrite left: no file of the user's.
    WriteFileBytes(top.File(".tallybox-rewrite-1f2e-ab12cd"), kGuid);
    std::filesystem::create_directory(top.File("sub"));
    WriteFileBytes(top.File("sub/in.txt"), kGuid);
    std::vector<SkippedPath> skipped;
    const auto files = TreeFiles(tbfile::RealFiles(), {top.Path(), top.File("missing")},
                                 [&](const SkippedPath& s) { skipped.push_back(s); });
    EXPECT_EQ(files, (std::vector<std::string>{top.File("a.txt"), top.File("sub/in.txt")}));
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].path, top.File("link.txt"));
    EXPECT_FALSE(skipped[0].error);
    EXPECT_EQ(skipped[1].path, top.File("missing"));
    EXPECT_EQ(skipped[1].why, "no such file or folder");
    EXPECT_TRUE(skipped[1].error);

    // A folder that cannot be listed and a file that cannot be read are
    // errors. The super-user reads everything: the check is then run by a
    // child that has become "nobody", in a folder that user may enter.
    // Not under the test user's folder: "nobody" may not enter that.
    std::string open = "/tmp/tallybox-walk-XXXXXX";
    ASSERT_NE(mkdtemp(open.data()), nullptr);
    chmod(open.c_str(), 0755);
    std::filesystem::create_directory(open + "/closed");
    WriteFileBytes(open + "/secret.txt", kGuid);
    chmod((open + "/closed").c_str(), 0);
    chmod((open + "/secret.txt").c_str(), 0);
    auto check = [&open]() -> int { // 0, or which expectation failed
        std::vector<SkippedPath> passed;
        const auto listed = TreeFiles(tbfile::RealFiles(), {open}, [&](const SkippedPath& s) { passed.push_back(s); });
        if (passed.size() != 1 || passed[0].path != open + "/closed" || !passed[0].error)
            return 1;
        if (listed != std::vector<std::string>{open + "/secret.txt"})
            return 2;
        const TreeText read = ReadTreeFile(tbfile::RealFiles(), open + "/secret.txt");
        return read.error && read.skipped.rfind("cannot be read", 0) == 0 ? 0 : 3;
    };
    int failed = 0;
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(setgid(65534) == 0 && setuid(65534) == 0 ? check() : 4);
        int status = 0;
        waitpid(child, &status, 0);
        failed = WIFEXITED(status) ? WEXITSTATUS(status) : 5;
    } else {
        failed = check();
    }
    RemoveFolder(open);
    EXPECT_EQ(failed, 0);
}
