// Opening the store: where it lives, which folders are made or refused, and
// reading and writing entries by their ID.
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "datafile/Guiddatafile.h"
#include "datafile/YdfException.h"
#include "store/StoreSession.h"

#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tbstore;

namespace {

const std::string kGuidA = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const std::string kGuidB = "11111111-2222-3333-4444-555555555555";

unsigned Mode(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

} // namespace

TEST(StoreLocation, DataFolderNamedAfterTheProgramOrBesideIt)
{
    TempFolder home;
    const struct {
        const char* dataHome;
        const char* home;
        std::string folder;
    } cases[] = {
        {"/xdg/data", "/h", "/xdg/data/Tallybox"},
        {nullptr, "/h", "/h/.local/share/Tallybox"},
        {"relative", "/h", "/h/.local/share/Tallybox"},
        {nullptr, "", "/opt/tallybox"}, // no data folder known (no home either): beside the program
    };
    for (const auto& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv h("HOME", c.home);
        const StoreLocation l = DefaultStoreLocation("Tallybox", "/opt/tallybox/");
        if (std::string(c.home).empty() && getpwuid(getuid()))
            continue; // the password database still names a home folder
        EXPECT_EQ(l.folder, c.folder);
        EXPECT_EQ(l.path, c.folder + "/StoredGuids.ydf");
        EXPECT_TRUE(l.isDefault);
    }
}

TEST(StoreSession, EntriesRoundTripAndAreFoundByTheirKey)
{
    TempFolder folder;
    const StoreLocation at = NamedStoreLocation(folder.File("s.ydf"));
    {
        StoreSession store(at, Access::Write);
        store.File().WriteInt("~cbxndx", 2);
        store.Put({"002", kGuidA, "Caf\xC3\xA9 \xE2\x82\xAC"});
        store.Put({"ae", kGuidB, ""});
        store.Put({"K9", kGuidB, std::string(47, 'd')});
        store.Put({"1234567", kGuidA, ""});
        store.Close();
    }
    EXPECT_EQ(Mode(at.path), 0600u);
    StoreSession store(at, Access::Read);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"002", "1234567", "ae", "K9"}));
    const StoredEntries entries = store.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (StoredEntry{"002", kGuidA, "Caf\xC3\xA9 \xE2\x82\xAC"}));
    // One key, however it is spelt.
    const struct {
        const char* id;
        const std::string* guid;
    } finds[] = {{"002", &kGuidA}, {"\xC3\xA6", &kGuidB}, {"k9", &kGuidB}, {"003", nullptr}, {"~cbxndx", nullptr},
                   {"1234567", &kGuidA}, {"12345678", nullptr}}; // a longer ID is not cut to a stored one
    for (const auto& f : finds) {
        const auto found = store.Find(f.id);
        ASSERT_EQ(found.has_value(), f.guid != nullptr) << f.id;
        if (found) {
            EXPECT_EQ(found->guid, *f.guid);
        }
    }
}

TEST(StoreSession, OnlyTheDefaultStoreIsMadeOnDemand)
{
    TempFolder folder;
    // A named store that is missing: refused for reading, and for writing
    // when its folder is missing too; nothing is made.
    const StoreLocation named = NamedStoreLocation(folder.File("typo/dir/s.ydf"));
    EXPECT_THROW(StoreSession(named, Access::Read), StoreRefused);
    try {
        StoreSession store(named, Access::Write);
        ADD_FAILURE();
    } catch (const StoreRefused& e) {
        EXPECT_NE(std::string(e.what()).find(folder.File("typo/dir")), std::string::npos) << e.what();
    }
    EXPECT_FALSE(StoreSession::Exists(folder.File("typo")));
    // Its folder there: writing creates the file.
    StoreSession(NamedStoreLocation(folder.File("new.ydf")), Access::Write).Close();
    EXPECT_TRUE(StoreSession::Exists(folder.File("new.ydf")));

    // The default store: its folders are made, private.
    ScopedEnv data("XDG_DATA_HOME", folder.File("xdg/share").c_str());
    const StoreLocation own = DefaultStoreLocation("Tallybox", "/nowhere/");
    StoreSession(own, Access::Write).Close();
    EXPECT_TRUE(StoreSession::Exists(own.path));
    EXPECT_EQ(Mode(folder.File("xdg")), 0700u);
    EXPECT_EQ(Mode(own.folder), 0700u);
}

TEST(StoreSession, FolderThatOthersCanChangeIsRefusedAndNothingOutsideIsTouched)
{
    TempFolder folder;
    const std::string outside = folder.File("bashrc");
    { std::ofstream(outside) << "the user's own file\n"; }
    const auto planted = [&](const std::string& data) {
        std::filesystem::create_directory(data);
        std::filesystem::create_symlink(outside, data + "/StoredGuids.ydf");
        std::filesystem::create_symlink(outside, data + "/StoredGuids.ydf-journal");
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"writable by all", [&](const std::string& d) { planted(d); chmod(d.c_str(), 0777); }, "other users can write"},
        {"writable by the group", [&](const std::string& d) { planted(d); chmod(d.c_str(), 0770); }, "other users can write"},
        {"another user's", [&](const std::string& d) { planted(d); ASSERT_EQ(chown(d.c_str(), 4242, 4242), 0); },
         "belongs to another user"},
    };
    for (const auto& c : cases) {
        if (std::string(c.reason) == "belongs to another user" && geteuid() != 0)
            continue; // only root can give a folder away
        const std::string data = folder.File(std::string("data ") + c.what);
        c.make(data);
        for (Access access : {Access::Write, Access::Read}) {
            try {
                StoreSession store(NamedStoreLocation(data + "/StoredGuids.ydf"), access);
                ADD_FAILURE() << c.what;
            } catch (const StoreRefused& e) {
                EXPECT_NE(std::string(e.what()).find(data), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(ReadFileBytes(outside), "the user's own file\n") << c.what;
    }
}
