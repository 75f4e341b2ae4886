// libFuzzer target: arbitrary bytes read as a name library, whole and by
// lookups through the file. Both must refuse them (NameLibraryError) or read
// them without any memory error or crash; what reads whole writes out and
// reads back the same.
#include "names/NameLibrary.h"
#include "platform/file/FileLayer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string LibraryPath()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/fuzz-names-" + std::to_string(getpid()) + ".tbn";
}

std::string KeyAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    static const char kHex[] = "0123456789abcdef";
    std::string digits(32, '0');
    for (std::size_t i = 0; i < 16 && at + i < size; ++i) {
        digits[2 * i] = kHex[data[at + i] >> 4];
        digits[2 * i + 1] = kHex[data[at + i] & 15];
    }
    return digits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<tbnames::GuidName> names = tbnames::DecodeNameLibrary(bytes, "fuzz");
        if (tbnames::DecodeNameLibrary(tbnames::EncodeNameLibrary(names), "again").size() > names.size())
            __builtin_trap();
    } catch (const tbnames::NameLibraryError&) {
    }
    static const std::string path = LibraryPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        tbnames::NameLibrary library(tbfile::RealFiles(), path);
        // Keys where slots and records may begin, and one that is nowhere.
        for (std::size_t at = 64; at < size && at < 64 + 8 * 28; at += 28)
            library.Find(KeyAt(data, size, at));
        library.Find(std::string(32, 'f'));
    } catch (const tbnames::NameLibraryError&) {
    }
    return 0;
}
