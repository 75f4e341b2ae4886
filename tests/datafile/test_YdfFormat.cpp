// The file format byte for byte: new files, and a file laid out as the Windows
// program writes it.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "YdfBytes.h"
#include "datafile/Guiddatafile.h"
#include "datafile/Ydf.h"

namespace {

TEST(YdfFormat, NewFileHasTheExactHeaderAndAnEmptyIndex)
{
    TempFolder dir;
    std::string path = dir.File("new.ydf");
    {
        CYdf f(tbfile::RealFiles(), path.c_str(), 3, OPEN_ALWAYS, kRW);
        ASSERT_TRUE(f.IsOpen());
        // Header and index are on disk before any record is written.
        std::vector<uint8_t> bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), 356u + 1024u * 16u);
        std::vector<uint8_t> expected(356 + 1024 * 16, 0);
        std::memcpy(expected.data() + 44, "YDF_FILE 2.0", 12);
        expected[76] = 3;
        expected[80] = 16;
        PutLe32(expected, 84, 1024);
        EXPECT_EQ(bytes, expected);
        f.Close();
        EXPECT_EQ(ReadAll(path), expected);  // closing without writes changes nothing
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A store file as the Windows program leaves it: keys in Windows order ("~"
// keys before digits, "~cbxndx" before "~WP_..."), records scattered with dead
// space between them, non-zero tags and reserved bytes.
std::vector<storefile::Record> GoldenRecords()
{
    return {
        {"~cbxndx", {2, 0, 0, 0}},
        {"~WP_DRF", storefile::WinPosRecord(0x00411234, 100, 120, 640, 300)},
        {"~WP_DS_", storefile::WinPosRecord(7, -5, 40, 500, 260)},
        {"~WP_MW_", storefile::WinPosRecord(0x12345678, 10, 20, 800, 600)},
        {"~WP_RFN", {'/', 'h', 'o', 'm', 'e', '/', 'r', '.', 't', 'x', 't', 0}},
        {"001", storefile::StoredGuidRecord("6B29FC40-CA47-1067-B31D-00DD010662DA", "First")},
        {"002", storefile::StoredGuidRecord("0FB1E4A2-4C1D-4B0C-9A61-8F3B2C4D5E6F", "Caf\xE9 cr\xE8me")},
        {"010", storefile::StoredGuidRecord("A1B2C3D4-0000-1111-2222-333344445555",
                                "A description of exactly forty-seven characters")},
        {"10a", storefile::StoredGuidRecord("F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F", "")},
        {"9", storefile::StoredGuidRecord("00000000-0000-0000-0000-000000000001", "nine")},
    };
}

TEST(YdfFormat, WindowsWrittenStoreFileOpensAndEveryKeyIsFound)
{
    TempFolder dir;
    std::string path = dir.File("StoredGuids.ydf");
    auto records = GoldenRecords();
    std::vector<uint8_t> golden = storefile::StoreFileBytes(records);
    WriteAll(path, golden);
    {
        TGuidDataFile f(tbfile::RealFiles(), path.c_str());
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.EntryCount(), int32_t(records.size()));
        for (const auto& r : records) {
            std::vector<uint8_t> buf(400, 0);
            ASSERT_EQ(f.ReadData(r.key.c_str(), buf.data(), 400), int32_t(r.bytes.size())) << r.key;
            buf.resize(r.bytes.size());
            EXPECT_EQ(buf, r.bytes) << r.key;
        }
        // Keys are found in any letter case, and enumerated in Windows order.
        EXPECT_EQ(f.ReadInt("~CBXNDX", 0), 2);
        TWinPos pos(1, 1, 1, 1);
        EXPECT_EQ(f.ReadWinPos("~wp_mw_", pos), 36);
        EXPECT_EQ(pos.left, 10);
        EXPECT_EQ(pos.height, 600);
        TStoredGuid g;
        EXPECT_TRUE(f.ReadStoredGuid("002", g));
        EXPECT_STREQ(g.description, "Caf\xE9 cr\xE8me");
        char name[512];
        EXPECT_STREQ(f.ReadString("~WP_RFN", name, 512), "/home/r.txt");
        std::vector<std::string> keys;
        char key[8];
        f.KeyCursor = 0;
        while (f.GetNextKey(key, 8))
            keys.push_back(key);
        std::vector<std::string> expected;
        for (const auto& r : records)
            expected.push_back(r.key);
        EXPECT_EQ(keys, expected);
    }
    // Opened and closed without a write: not a byte changes.
    EXPECT_EQ(ReadAll(path), golden);

    // A rewrite keeps the reserved header bytes and the other records.
    {
        TGuidDataFile f(tbfile::RealFiles(), path.c_str());
        f.WriteInt("~cbxndx", 5);
        f.WriteStoredGuid("005", TStoredGuid());
        f.Close();
    }
    std::vector<uint8_t> after = ReadAll(path);
    EXPECT_TRUE(std::equal(golden.begin() + 100, golden.begin() + 356, after.begin() + 100));
    EXPECT_EQ(Le32(after, 0), 0x0040A1B0);
    auto index = RawIndex(after, 8);
    ASSERT_EQ(index.size(), records.size() + 1);
    EXPECT_EQ(index[5].key, "001");
    EXPECT_EQ(index[6].key, "002");
    EXPECT_EQ(index[7].key, "005");
}

TEST(YdfFormat, IntegerKeysSortAsUnsignedNumbers)
{
    TempFolder dir;
    std::string path = dir.File("int.ydf");
    CYdf f(tbfile::RealFiles(), path.c_str(), 1, OPEN_ALWAYS, kRW);
    uint32_t keys[] = {0xFFFFFFFFu, 1u, 0x80000000u, 0u};
    for (uint32_t k : keys)
        f.WriteInt(&k, int32_t(k ^ 0x5A5A5A5Au));
    std::vector<uint32_t> order;
    uint8_t buf[4];
    f.KeyCursor = 0;
    while (f.GetNextKey(buf, 4))
        order.push_back(uint32_t(buf[0]) | uint32_t(buf[1]) << 8 | uint32_t(buf[2]) << 16 |
                        uint32_t(buf[3]) << 24);
    EXPECT_EQ(order, (std::vector<uint32_t>{0u, 1u, 0x80000000u, 0xFFFFFFFFu}));
    for (uint32_t k : keys)
        EXPECT_EQ(uint32_t(f.ReadInt(&k, 0)), k ^ 0x5A5A5A5Au);
}

}  // namespace
