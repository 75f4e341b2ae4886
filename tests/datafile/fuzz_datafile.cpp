// libFuzzer target: arbitrary bytes opened as a data file; every key is
// enumerated and read. The library must refuse or read them without any
// memory error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "datafile/Ydf.h"

namespace {
std::string ScratchFile()
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/fuzz-ydf-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd >= 0)
        close(fd);
    return name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        CYdf file(tbfile::RealFiles(), path.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ));
        char key[520];
        char record[4096];
        file.KeyCursor = 0;
        while (file.GetNextKey(key, sizeof key)) {
            file.ReadData(key, record, sizeof record);
            file.ReadInt(key, 0);
            file.ReadString(key, record, 64);
        }
        file.Close();
    } catch (const CYdfException&) {
    }
    return 0;
}
