// The window's working copy: list order, records read when looked at, and a
// save that writes only what changed, at once, and keeps what it could not.
#include "FaultyFiles.h"
#include "TempFolder.h"
#include "datafile/Guiddatafile.h"
#include "store/StoreSession.h"
#include "store/StoredList.h"

#include <gtest/gtest.h>

using namespace tbstore;

namespace {

const std::string kGuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

class StoredListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreSession store(tbfile::RealFiles(), at, Access::Write);
        for (const char* id : {"b", "C", "a", "002", "001"})
            store.Put({id, kGuid, std::string("about ") + id});
        store.File().WriteInt("~cbxndx", 1);
        store.Close();
    }
    TempFolder folder;
    StoreLocation at = NamedStoreLocation(folder.File("s.ydf"));
};

TEST_F(StoredListTest, KeptInListOrderWithEntriesAddedInPlace)
{
    StoreSession store(tbfile::RealFiles(), at, Access::Write);
    StoredList list;
    list.Load(store);
    EXPECT_EQ(list.Ids(), (std::vector<std::string>{"001", "002", "a", "b", "C"}));
    EXPECT_EQ(list.At(3), (StoredEntry{"b", kGuid, "about b"}));
    EXPECT_EQ(list.Add({"003", kGuid, "new"}), 2u);
    EXPECT_EQ(list.Add({"c", kGuid, ""}), 5u); // lower case before upper case
    EXPECT_EQ(list.Ids(), (std::vector<std::string>{"001", "002", "003", "a", "b", "c", "C"}));
    list.Remove(0);
    EXPECT_EQ(list.Ids().front(), "002");
}

TEST_F(StoredListTest, RecordsAreReadWhenLookedAtAndOnlyChangesAreSaved)
{
    StoreSession store(tbfile::RealFiles(), at, Access::Write);
    StoredList list;
    list.Load(store);
    EXPECT_EQ(list.At(0).description, "about 001");
    // Records not looked at before the store is let go stay unread.
    StoredList unread;
    unread.Load(store);
    unread.Detach();
    EXPECT_EQ(unread.At(1), (StoredEntry{"002", "", ""}));

    // Changed behind the list's back: an unchanged entry is not written again.
    TStoredGuid other;
    other.SetGuid("11111111-2222-3333-4444-555555555555");
    store.File().WriteStoredGuid("002", other);
    list.SetDescription(0, "edited");
    list.Add({"003", kGuid, "new"});
    EXPECT_EQ(list.UnsavedCount(), 2u);
    list.Save(store);
    EXPECT_EQ(list.UnsavedCount(), 0u);
    store.Close();

    StoreSession again(tbfile::RealFiles(), at, Access::Read);
    EXPECT_EQ(again.Find("001")->description, "edited");
    EXPECT_EQ(again.Find("002")->guid, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(again.Find("003")->description, "new");
}

// A save that fails (a full disk, a failing flush) keeps its entries unsaved
// and the file as it was; the next save writes them. A saved entry is on disk
// at once: a writer that ends without closing (killed) keeps it.
TEST_F(StoredListTest, AFailedSaveKeepsItsEntriesForTheNextAndASavedOneOutlivesTheWriter)
{
    for (const auto [op, kind] : {std::pair{tbtest::FaultOp::Write, tbtest::FaultKind::DiskFull},
                                  std::pair{tbtest::FaultOp::Flush, tbtest::FaultKind::IoError}}) {
        SCOPED_TRACE(int(op));
        tbtest::FaultyFiles faulty(tbfile::RealFiles());
        tbstore::OpenOptions options;
        {
            StoreSession store(faulty, at, Access::Write, options);
            StoredList list;
            list.Load(store);
            list.Add({"new", kGuid, "kept"});
            faulty.Arm(op, 1, kind);
            try {
                list.Save(store);
                ADD_FAILURE() << "the save did not fail";
            } catch (const StoreError& e) {
                EXPECT_EQ(e.Path(), at.path);
            }
            faulty.Disarm();
            EXPECT_EQ(list.UnsavedCount(), 1u);
            EXPECT_TRUE(list.Unsaved(list.PlaceFor("new") - 1));
            EXPECT_FALSE(StoreSession(tbfile::RealFiles(), at, Access::Read).Find("new"));

            list.Save(store);
            EXPECT_EQ(list.UnsavedCount(), 0u);
            // Not closed: the session is dropped as a killed program's would be.
        }
        StoreSession after(tbfile::RealFiles(), at, Access::Read);
        ASSERT_TRUE(after.Find("new"));
        EXPECT_EQ(after.Find("new")->description, "kept");
        EXPECT_EQ(after.Find("001")->description, "about 001");
        after.Close();
        StoreSession cleanup(tbfile::RealFiles(), at, Access::Write);
        cleanup.Remove("new");
        cleanup.Close();
    }
}

} // namespace
