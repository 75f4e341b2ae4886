// The name library file: written in one go, looked up by GUID, read in full,
// its bytes pinned, and every damage told rather than read as other names.
#include "names/Crc32c.h"
#include "names/NameLibrary.h"
#include "platform/file/FileLayer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tbnames;

namespace {

std::string Digits(unsigned n)
{
    char text[33];
    std::snprintf(text, sizeof text, "%08x0000400080000000%012x", n * 2654435761u, n);
    return text;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

class NameLibraryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("names-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        path = (folder / "sub" / kNameLibraryFileName).string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void WriteBytes(const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::filesystem::path folder;
    std::string path;
};

TEST(Crc32c, GivesTheKnownCheckValue)
{
    const std::string text = "123456789";
    EXPECT_EQ(Crc32c(reinterpret_cast<const unsigned char*>(text.data()), text.size()), 0xE3069283u);
    // In pieces as in one.
    EXPECT_EQ(Crc32c(reinterpret_cast<const unsigned char*>(text.data()) + 4, 5,
                     Crc32c(reinterpret_cast<const unsigned char*>(text.data()), 4)),
              0xE3069283u);
}

TEST_F(NameLibraryFile, FindsEveryNameOfALargeLibraryAndNoOther)
{
    std::vector<GuidName> names;
    for (unsigned i = 0; i < 5000; ++i)
        names.push_back({Digits(i), "Name" + std::to_string(i), "h.h:" + std::to_string(i), "h.h"});
    // Every seventh GUID has an alias from a second layer, kept beside its first name.
    std::vector<GuidName> expected = names;
    for (unsigned i = 0; i < 5000; i += 7) {
        names.push_back({Digits(i), "Alias" + std::to_string(i), "l.csv:" + std::to_string(i), "list"});
        expected.insert(expected.begin() + std::ptrdiff_t(i + i / 7 + 1), names.back());
    }
    WriteNameLibrary(tbfile::RealFiles(), path, names);
    EXPECT_EQ(std::filesystem::status(folder / "sub").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadNameLibrary(tbfile::RealFiles(), path), expected);
    NameLibrary library(tbfile::RealFiles(), path);
    EXPECT_EQ(library.Layers(), (std::vector<LayerCount>{{"h.h", 5000}, {"list", 715}}));
    for (unsigned i = 0; i < 5000; i += 7) {
        const auto found = library.Find(Digits(i));
        ASSERT_EQ(found.size(), 2u) << i;
        EXPECT_EQ(found[0], names[i]);
        EXPECT_EQ(found[1].name, "Alias" + std::to_string(i));
        EXPECT_EQ(library.Find(Digits(i + 1)).size(), 1u);
    }
    std::string upper = Digits(42);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(library.Find(upper).size(), 2u);
    EXPECT_TRUE(library.Find(Digits(5000)).empty());
    EXPECT_TRUE(library.Find("not a guid").empty());
}

TEST_F(NameLibraryFile, ANameALayerGivesAgainTakesItsNewerSourceInItsPlace)
{
    WriteNameLibrary(tbfile::RealFiles(), path, {{Digits(1), "Old", "a.h:1", "a.h"},
                            {Digits(2), "Two", "a.h:2", "a.h"},
                            {Digits(1), "Other", "b.h:3", "b.h"},
                            {Digits(1), "Old", "a.h:9", "a.h"}});
    const std::vector<GuidName> expected = {{Digits(1), "Old", "a.h:9", "a.h"},
                                            {Digits(1), "Other", "b.h:3", "b.h"},
                                            {Digits(2), "Two", "a.h:2", "a.h"}};
    EXPECT_EQ(ReadNameLibrary(tbfile::RealFiles(), path), expected);
    EXPECT_EQ(NameLibrary(tbfile::RealFiles(), path).Find(Digits(1)), std::vector<GuidName>(expected.begin(), expected.begin() + 2));
}

// The bytes of a small library, field by field: a change of the format shows
// here first (and needs a new magic).
TEST(NameLibraryFormat, GoldenBytes)
{
    const std::string bytes = EncodeNameLibrary({{"000102030405060708090a0b0c0d0e0f", "A", "x:1", "x"},
                                                 {"000102030405060708090a0b0c0d0e0f", "B", "y:2", "yy"}});
    const std::string hex = Hex(bytes);
    // Header: magic, 2 names, 1 GUID, 16 slots, 2 layers, a layer table of
    // 15 bytes, the body's CRC, records at 64 + 15 + 16 * 28 = 527, 60 bytes
    // of them, the layer table's CRC, the header's CRC.
    EXPECT_EQ(hex.substr(0, 128), "5442475549444e414d45533200000000"
                                  "02000000010000001000000002000000"
                                  "0f000000" + hex.substr(72, 8) +
                                      "0f02000000000000"
                                      "3c00000000000000"
                                      + hex.substr(112, 8) + hex.substr(120, 8));
    EXPECT_EQ(bytes.size(), 527u + 60u);
    // Layer table: count (u32), length (u16), text.
    EXPECT_EQ(hex.substr(128, 30), "010000000100" "78" "010000000200" "7979");
    // The GUID's slot: its bytes, 1 + the offset of its first record, its count, its check.
    std::size_t slot = bytes.find(std::string("\x00\x01\x02\x03", 4), 79);
    ASSERT_NE(slot, std::string::npos);
    EXPECT_EQ((slot - 79) % 28, 0u);
    EXPECT_EQ(hex.substr(2 * slot, 48), "000102030405060708090a0b0c0d0e0f" "01000000" "02000000");
    // Records: GUID, layer, name length, source length, check, name, source.
    EXPECT_EQ(hex.substr(2 * 527, 52 - 8), "000102030405060708090a0b0c0d0e0f" "0000" "0100" "0300");
    EXPECT_EQ(bytes.substr(527 + 26, 4), "Ax:1");
    EXPECT_EQ(hex.substr(2 * (527 + 30), 44), "000102030405060708090a0b0c0d0e0f" "0100" "0100" "0300");
    EXPECT_EQ(bytes.substr(527 + 30 + 26, 4), "By:2");
    // The checks, as a reader computes them.
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                             static_cast<unsigned char>(bytes[at + 2]) << 16 |
                             std::uint32_t(static_cast<unsigned char>(bytes[at + 3])) << 24);
    };
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(u32(60), Crc32c(b, 60));
    EXPECT_EQ(u32(36), Crc32c(b + 64, bytes.size() - 64));
    EXPECT_EQ(u32(56), Crc32c(b + 64, 15));
    EXPECT_EQ(u32(527 + 22), Crc32c(b + 527 + 26, 4, Crc32c(b + 527, 22)));
    const std::uint32_t index = std::uint32_t((slot - 79) / 28);
    const unsigned char at[4] = {static_cast<unsigned char>(index), 0, 0, 0};
    EXPECT_EQ(u32(slot + 24), Crc32c(b + slot, 24, Crc32c(at, 4)));
    EXPECT_EQ(DecodeNameLibrary(bytes, "golden").size(), 2u);
}

// Any one flipped bit: a full read refuses the file, and a lookup either
// refuses it or gives exactly the names written, never others.
TEST_F(NameLibraryFile, EveryFlippedBitIsToldAndNoLookupGivesAnotherName)
{
    const std::vector<GuidName> names = {{Digits(1), "One", "a.h:1", "a.h"},
                                         {Digits(2), "Two", "a.h:2", "a.h"},
                                         {Digits(1), "Uno", "b.csv:7", "b"},
                                         {Digits(3), "Three", "b.csv:8", "b"}};
    const std::string good = EncodeNameLibrary(names);
    std::vector<std::vector<GuidName>> expected;
    for (unsigned g = 1; g <= 4; ++g) {
        WriteBytes(good);
        expected.push_back(NameLibrary(tbfile::RealFiles(), path).Find(Digits(g)));
    }
    ASSERT_EQ(expected[0].size(), 2u);
    ASSERT_TRUE(expected[3].empty());
    WriteBytes(good);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string bad = good;
        bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_THROW(DecodeNameLibrary(bad, "bad"), NameLibraryError) << bit;
        file.seekp(std::streamoff(bit / 8)).put(bad[bit / 8]).flush();
        try {
            NameLibrary library(tbfile::RealFiles(), path);
            for (unsigned g = 1; g <= 4; ++g)
                try {
                    EXPECT_EQ(library.Find(Digits(g)), expected[g - 1]) << "bit " << bit << ", GUID " << g;
                } catch (const NameLibraryError&) {
                }
        } catch (const NameLibraryError&) {
        }
        file.seekp(std::streamoff(bit / 8)).put(good[bit / 8]).flush();
    }
}

TEST_F(NameLibraryFile, AMissingLibraryIsEmptyAndACutOrForeignOneIsRefused)
{
    EXPECT_TRUE(ReadNameLibrary(tbfile::RealFiles(), path).empty());
    EXPECT_TRUE(NameLibrary(tbfile::RealFiles(), path).Find(Digits(1)).empty());
    WriteNameLibrary(tbfile::RealFiles(), path, {{Digits(1), "One", "a.h:1", "a.h"}});
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    EXPECT_THROW(ReadNameLibrary(tbfile::RealFiles(), path), NameLibraryError);
    EXPECT_THROW((NameLibrary{tbfile::RealFiles(), path}), NameLibraryError);
    WriteBytes("something else entirely, and long enough to read as a header of sixty-four bytes");
    EXPECT_THROW(ReadNameLibrary(tbfile::RealFiles(), path), NameLibraryError);
    EXPECT_THROW((NameLibrary{tbfile::RealFiles(), path}), NameLibraryError);
}

// A library of the first version (no checksums, one name to a GUID), as an
// earlier import wrote it: read, its names in layers of their files.
TEST_F(NameLibraryFile, AFirstVersionLibraryIsStillRead)
{
    std::string old(40 + 16 * 20, '\0');
    std::memcpy(old.data(), "TBGUIDNAMES1", 12);
    old[16] = 1;  // count
    old[20] = 16; // slots
    old[24] = char((40 + 16 * 20) & 0xff); // records at 360
    old[25] = char((40 + 16 * 20) >> 8);
    const std::string record = std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16) +
                               std::string("\x03\x00\x0a\x00", 4) + "Onedir/a.h:12";
    old[32] = char(record.size());
    // Its slot (any: a first-version file is read whole, never probed).
    std::memcpy(old.data() + 40, record.data(), 16);
    old[40 + 16] = 1;
    WriteBytes(old + record);
    const GuidName expected{"000102030405060708090a0b0c0d0e0f", "One", "dir/a.h:12", "dir/a.h"};
    EXPECT_EQ(ReadNameLibrary(tbfile::RealFiles(), path), std::vector<GuidName>{expected});
    NameLibrary library(tbfile::RealFiles(), path);
    EXPECT_EQ(library.Find("000102030405060708090A0B0C0D0E0F"), std::vector<GuidName>{expected});
    EXPECT_EQ(library.Layers(), (std::vector<LayerCount>{{"dir/a.h", 1}}));
}

TEST_F(NameLibraryFile, OneWriterAtATime)
{
    {
        const NameLibraryWriter first(tbfile::RealFiles(), path);
        first.Write({{Digits(1), "One", "a.h:1", "a.h"}});
        EXPECT_THROW(NameLibraryWriter(tbfile::RealFiles(), path, 0), NameLibraryError);
        EXPECT_EQ(NameLibrary(tbfile::RealFiles(), path).Find(Digits(1)).at(0).name, "One"); // readers go on reading
    }
    const NameLibraryWriter second(tbfile::RealFiles(), path, 0);
    EXPECT_EQ(second.Read().size(), 1u);
}

} // namespace
