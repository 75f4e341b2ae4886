// The store file: its key type, sharing and the byte layout of its records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "YdfBytes.h"
#include "datafile/Guiddatafile.h"

namespace {

TEST(Guiddatafile, RecordLayoutsAreByteExact)
{
    // The record is 36 bytes: the tag at offset 0, then the four bounds in order from offset 4, so
    // height lands at offset 16.
    TWinPos pos(-10, 20, 800, 600);
    pos.tag = 0x01020304;
    uint8_t w[36];
    pos.Serialise(w);
    std::vector<uint8_t> wb(w, w + 36);
    EXPECT_EQ(Le32(wb, 0), 0x01020304);
    EXPECT_EQ(Le32(wb, 4), -10);
    EXPECT_EQ(Le32(wb, 16), 600);
    // Bytes 20 to 35, the 16 reserved bytes, are written as zeros.
    EXPECT_EQ(std::vector<uint8_t>(wb.begin() + 20, wb.end()), std::vector<uint8_t>(16, 0));

    // A stored GUID record is 348 bytes, with the GUID text at offset 4 and the description at
    // offset 44.
    TStoredGuid g;
    g.SetGuid("6B29FC40-CA47-1067-B31D-00DD010662DA");
    g.SetDescription(std::string(60, 'd').c_str());  // cut to 47 characters
    uint8_t s[348];
    g.Serialise(s);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 4)), "6B29FC40-CA47-1067-B31D-00DD010662DA");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 44)), std::string(47, 'd'));
    // The description starts at 44 and holds 47 characters, so its terminator sits at 44 + 47 =
    // 91.
    EXPECT_EQ(s[91], 0);
}

TEST(Guiddatafile, FirstRunCreatesAPrivateEmptyStoreFile)
{
    TempFolder dir;
    std::string path = dir.File("StoredGuids.ydf");
    {
        // The path does not exist yet, so the constructor creates the store file.
        TGuidDataFile f(tbfile::RealFiles(), path.c_str());
        EXPECT_EQ(f.KeyType(), 3);
        TWinPos pos(1, 2, 3, 4);
        // A missing record reads as 0 bytes.
        EXPECT_EQ(f.ReadWinPos("~WP_MW_", pos), 0);
        EXPECT_EQ(pos.left, 1);  // a missing record leaves the bounds given
        EXPECT_EQ(pos.height, 4);
        // A missing integer returns the default passed in.
        EXPECT_EQ(f.ReadInt("~cbxndx", 0), 0);
        TStoredGuid g;
        EXPECT_FALSE(f.ReadStoredGuid("001", g));
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the owner may read and write the created file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string other = dir.File("other.ydf");
    // Creating a store file directly gives it the same owner-only mode.
    EXPECT_TRUE(TGuidDataFile::CreateStoreFile(tbfile::RealFiles(), other.c_str()));
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Guiddatafile, RecordsSurviveACloseAndReopen)
{
    TempFolder dir;
    std::string path = dir.File("StoredGuids.ydf");
    const std::string description = "A description of exactly forty-seven characters";
    ASSERT_EQ(description.size(), 47u);
    {
        TGuidDataFile f(tbfile::RealFiles(), path.c_str());
        f.WriteWinPos("~WP_MW_", TWinPos(15, 25, 640, 480));
        TStoredGuid g;
        g.SetGuid("6B29FC40-CA47-1067-B31D-00DD010662DA");
        g.SetDescription(description.c_str());
        f.WriteStoredGuid("001", g);
        f.Close();
    }
    TGuidDataFile f(tbfile::RealFiles(), path.c_str());
    TWinPos pos;
    // 36 is the full size of a window-position record.
    EXPECT_EQ(f.ReadWinPos("~WP_MW_", pos), 36);
    EXPECT_EQ(pos.left, 15);
    EXPECT_EQ(pos.top, 25);
    EXPECT_EQ(pos.width, 640);
    EXPECT_EQ(pos.height, 480);
    EXPECT_EQ(pos.reserved[3], 0);
    TStoredGuid g;
    ASSERT_TRUE(f.ReadStoredGuid("001", g));
    EXPECT_STREQ(g.guid, "6B29FC40-CA47-1067-B31D-00DD010662DA");
    EXPECT_EQ(std::string(g.description), description);
    // A short record fills the leading fields only.
    f.WriteData("002", "\x01\x00\x00\x00" "ABC", 8);
    // The 8-byte record holds a 4-byte value, "ABC" and the literal's terminator, far short of 348
    // bytes. Reading it reports failure but still fills the GUID, while the description, which
    // lies beyond the data, keeps its earlier value.
    TStoredGuid partial;
    partial.SetDescription("kept");
    EXPECT_FALSE(f.ReadStoredGuid("002", partial));
    EXPECT_STREQ(partial.guid, "ABC");
    EXPECT_STREQ(partial.description, "kept");
}

}  // namespace
