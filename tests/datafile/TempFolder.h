/*
 * Gives each test a fresh folder under the system temporary folder, removed with everything in it
 * when the TempFolder goes out of scope. Also has helpers that read and write whole files as bytes
 * and read little-endian 32-bit fields from them. RawIndex builds on Le32 to list a data file's
 * index entries from fixed positions in its bytes, so tests can check a layout without going
 * through the library.
 */
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern is first copied into a
        // writable, zero-terminated buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "ydftest-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        m_path = mkdtemp(buf.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Gives the owner back full rights on the folder before removing it, so remove_all can
        // list and delete its entries even if a test took those rights away. The error_code forms
        // keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }
    // Names in the folder (to see left-over temporary files).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // directory_iterator gives no set order and skips . and .., so callers that compare lists
        // sort them first.
        for (auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline int32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // Bytes 01 00 00 80 give 0x80000001, which comes back as a negative int32_t. The vector must
    // hold at least at + 4 bytes.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

inline void PutLe32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

inline constexpr int32_t kRW = int32_t(0x80000000u | 0x40000000u);

// The live index entries of a text-keyed data file, read straight from its bytes.
struct RawEntry {
    std::string key;
    int32_t offset;
    int32_t size;
};

inline std::vector<RawEntry> RawIndex(const std::vector<uint8_t>& file, int keyWidth)
{
    std::vector<RawEntry> entries;
    int32_t count = Le32(file, 88);
    size_t entrySize = size_t(keyWidth) + 8;
    for (int32_t i = 0; i < count; ++i) {
        // With keyWidth 16, each entry takes 24 bytes: entry 2 starts at 404, its offset is at 420
        // and its size at 424. strnlen keeps a key that fills all 16 bytes with no terminating
        // zero.
        size_t at = 356 + size_t(i) * entrySize;
        const char* key = reinterpret_cast<const char*>(file.data() + at);
        entries.push_back({std::string(key, strnlen(key, size_t(keyWidth))), Le32(file, at + size_t(keyWidth)),
                           Le32(file, at + size_t(keyWidth) + 4)});
    }
    return entries;
}
