#include "platform/file/WholeFile.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace tbfile {

namespace {

// Why a step failed, without a full stop (it goes inside a sentence): the
// system's own words when it gave a reason, as these messages name the file
// or folder themselves; the layer's text otherwise.
std::string Reason(int32_t code, int sysErrno = 0)
{
    std::string text = sysErrno != 0 ? std::string(std::strerror(sysErrno)) : ErrorText(code);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The process's umask, read without changing it (Linux 4.7 and later).
unsigned CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return unsigned(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

std::optional<std::string> ReplaceWhole(const std::string& path, std::string_view bytes, unsigned newMode, bool* begun,
                                        FileLayer& files, bool flush)
{
    if (begun)
        *begun = false;
    const PathInfo info = files.Inspect(path);
    if (info.kind == PathKind::Link)
        return "it is a symbolic link; name the file it points to";
    if (info.kind == PathKind::Folder || info.kind == PathKind::Other)
        return "it is not a regular file";
    if (info.exists() && !info.mine)
        return "it belongs to another user";
    unsigned mode = newMode & ~CurrentUmask();
    const std::string folder = FolderOf(path);
    // Not built from the file's name: that may take all the room a name has.
    std::string temp;
    auto made = files.CreateTemp(folder, ".tallybox-new-", &temp);
    if (!made.ok()) // in a folder that takes no new files (/proc, say) the file's own name is no help
        return "no new file can be made in " + folder + ": " + Reason(made.error, made.sysErrno);
    File& out = *made.value;
    if (begun)
        *begun = true;
    if (info.exists()) {
        OpenResult old = files.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        if (old.file) {
            const auto oldMode = old.file->Mode();
            if (oldMode.ok())
                mode = oldMode.value;
        }
    }
    auto written = out.WriteAt(bytes.data(), int64_t(bytes.size()), 0);
    int32_t code = written.error;
    if (code == 0 && written.value != int64_t(bytes.size()))
        code = kErrDiskFull;
    if (code == 0)
        code = out.SetMode(mode);
    if (code == 0 && flush)
        code = out.Sync();
    made.value.reset();
    // Without flushes the old file goes first: ext4 flushes a file renamed
    // over another one (some milliseconds), but not one renamed to a free name.
    if (code == 0 && !flush && info.exists())
        files.Remove(path);
    if (code == 0)
        code = files.Rename(temp, path);
    if (code != 0) {
        files.Remove(temp);
        return Reason(code);
    }
    if (flush)
        files.SyncFolder(folder);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteFileWhole(FileLayer& files, const std::string& path, std::string_view bytes,
                                          unsigned newMode, bool* begun)
{
    return ReplaceWhole(path, bytes, newMode, begun, files, true);
}

std::optional<std::string> WriteFileWholeUnflushed(const std::string& path, std::string_view bytes, unsigned newMode)
{
    return ReplaceWhole(path, bytes, newMode, nullptr, RealFiles(), false);
}

}  // namespace tbfile
