#pragma once
// A small file system (tmpfs) of its own, for a disk that fills; needs root.
// It is detached when the test ends, even while a file on it is still open, so
// no mount outlives the test.
#include "TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) : FPath(FFolder.File("disk"))
    {
        std::filesystem::create_directory(FPath);
        chmod(FPath.c_str(), 0700);
        const std::string options = "size=" + size + ",mode=0700";
        FMounted = geteuid() == 0 && mount("tmpfs", FPath.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (FMounted)
            umount2(FPath.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    // Fills the disk until only about `left` bytes are free.
    void FillUpTo(std::int64_t left) const
    {
        const auto free = std::filesystem::space(FPath).available;
        FILE* f = std::fopen(File("filler").c_str(), "wb");
        const std::string block(4096, 'x');
        std::int64_t toWrite = std::int64_t(free) - left;
        while (toWrite > 0 && std::fwrite(block.data(), 1, block.size(), f) == block.size())
            toWrite -= std::int64_t(block.size());
        std::fclose(f);
    }

private:
    TempFolder FFolder;
    std::string FPath;
    bool FMounted = false;
};
