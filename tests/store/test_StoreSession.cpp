// Opening the store: where it lives, which folders are made or refused, and
// reading and writing entries by their ID.
#include "FaultyFiles.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "datafile/Guiddatafile.h"
#include "datafile/YdfException.h"
#include "store/DataFileError.h"
#include "store/StoreSession.h"
#include "store/StoreSettings.h"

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
    };
    for (const auto& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv h("HOME", c.home);
        const StoreLocation l = DefaultStoreLocation(tbfile::RealFiles(), "Tallybox", "/opt/tallybox/");
        if (std::string(c.home).empty() && getpwuid(getuid()))
            continue; // the password database still names a home folder
        EXPECT_EQ(l.folder, c.folder);
        EXPECT_EQ(l.path, c.folder + "/StoredGuids.ydf");
        EXPECT_TRUE(l.isDefault);
    }
}

// With no data folder known, the program's folder holds the store only where
// it is the user's own to write in (an unpacked build); an installation's
// folder, even one the user may write in, is no place for it, and the
// location says why there is none.
TEST(StoreLocation, ProgramFolderStandsInOnlyWhenItIsTheUsersOwn)
{
    TempFolder build;
    ASSERT_EQ(mkdir(build.File("lib").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(build.File("lib/tallybox").c_str(), 0700), 0);
    const std::string longName = "/" + std::string(300, 'x');
    ScopedEnv data("XDG_DATA_HOME", longName.c_str());
    ScopedEnv home("HOME", "/h");
    const StoreLocation own = DefaultStoreLocation(tbfile::RealFiles(), "Tallybox", build.File(""));
    EXPECT_EQ(own.path, build.File("StoredGuids.ydf"));
    EXPECT_TRUE(own.unknownWhy.empty());
    for (const std::string& installed : {build.File("bin/../lib/tallybox/"), std::string("/nowhere/")}) {
        const StoreLocation none = DefaultStoreLocation(tbfile::RealFiles(), "Tallybox", installed);
        EXPECT_TRUE(none.path.empty()) << none.path;
        EXPECT_TRUE(none.isDefault);
        EXPECT_NE(none.unknownWhy.find("longer than 255 characters"), std::string::npos) << none.unknownWhy;
        EXPECT_NE(none.unknownWhy.find(installed), std::string::npos) << none.unknownWhy;
        try {
            StoreSession store(tbfile::RealFiles(), none, Access::Write);
            ADD_FAILURE() << "a store was opened";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.Kind(), StoreErrorKind::Refused);
            EXPECT_NE(std::string(e.what()).find("longer than 255 characters"), std::string::npos) << e.what();
        }
    }
}

TEST(StoreSession, EntriesRoundTripAndAreFoundByTheirKey)
{
    TempFolder folder;
    const StoreLocation at = NamedStoreLocation(folder.File("s.ydf"));
    {
        StoreSession store(tbfile::RealFiles(), at, Access::Write);
        store.File().WriteInt("~cbxndx", 2);
        store.Put({"002", kGuidA, "Caf\xC3\xA9 \xE2\x82\xAC"});
        store.Put({"ae", kGuidB, ""});
        store.Put({"K9", kGuidB, std::string(47, 'd')});
        store.Put({"1234567", kGuidA, ""});
        store.Close();
    }
    EXPECT_EQ(Mode(at.path), 0600u);
    StoreSession store(tbfile::RealFiles(), at, Access::Read);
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
    EXPECT_THROW(StoreSession(tbfile::RealFiles(), named, Access::Read), StoreRefused);
    try {
        StoreSession store(tbfile::RealFiles(), named, Access::Write);
        ADD_FAILURE();
    } catch (const StoreRefused& e) {
        EXPECT_NE(std::string(e.what()).find(folder.File("typo/dir")), std::string::npos) << e.what();
    }
    EXPECT_FALSE(StoreSession::Exists(tbfile::RealFiles(), folder.File("typo")));
    // Its folder there: writing creates the file.
    StoreSession(tbfile::RealFiles(), NamedStoreLocation(folder.File("new.ydf")), Access::Write).Close();
    EXPECT_TRUE(StoreSession::Exists(tbfile::RealFiles(), folder.File("new.ydf")));

    // The default store: its folders are made, private.
    ScopedEnv data("XDG_DATA_HOME", folder.File("xdg/share").c_str());
    const StoreLocation own = DefaultStoreLocation(tbfile::RealFiles(), "Tallybox", "/nowhere/");
    StoreSession(tbfile::RealFiles(), own, Access::Write).Close();
    EXPECT_TRUE(StoreSession::Exists(tbfile::RealFiles(), own.path));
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
                StoreSession store(tbfile::RealFiles(), NamedStoreLocation(data + "/StoredGuids.ydf"), access);
                ADD_FAILURE() << c.what;
            } catch (const StoreRefused& e) {
                EXPECT_NE(std::string(e.what()).find(data), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(ReadFileBytes(outside), "the user's own file\n") << c.what;
    }
}

// Everything the store does on disk goes through the file layer it is given:
// a disk that fills while the data folder is made, and records that cannot
// be read, are failures of their own kind that name the file.
TEST(StoreSession, FailuresOfItsFileLayerAreTypedAndNamed)
{
    TempFolder folder;
    tbtest::FaultyFiles faulty(tbfile::RealFiles());
    tbstore::OpenOptions options;

    ScopedEnv data("XDG_DATA_HOME", folder.File("share").c_str());
    const StoreLocation own = DefaultStoreLocation(tbfile::RealFiles(), "Tallybox", "/nowhere/");
    faulty.Arm(tbtest::FaultOp::Write, 1, tbtest::FaultKind::DiskFull);
    try {
        StoreSession store(faulty, own, Access::Write, options);
        ADD_FAILURE();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.Kind(), StoreErrorKind::Refused);
        EXPECT_EQ(e.Work(), StoreWork::Opening);
        EXPECT_NE(std::string(e.what()).find(own.folder + " cannot be made: " + tbfile::ErrorText(tbfile::kErrDiskFull)),
                  std::string::npos)
            << e.what();
    }
    faulty.Disarm();
    EXPECT_FALSE(StoreSession::Exists(tbfile::RealFiles(), folder.File("share")));

    const StoreLocation named = NamedStoreLocation(folder.File("s.ydf"));
    {
        StoreSession store(tbfile::RealFiles(), named, Access::Write);
        store.Put({"001", kGuidA, "a"});
        store.Close();
    }
    const std::int64_t records = std::int64_t(std::filesystem::file_size(named.path)) - TStoredGuid::kSize;
    for (tbtest::FaultKind kind : {tbtest::FaultKind::IoError, tbtest::FaultKind::ShortRead}) {
        faulty.BadFrom(records, kind);
        StoreSession store(faulty, named, Access::Read, options);
        const std::function<void()> reads[] = {[&] { store.Find("001"); }, [&] { store.Entries(); }};
        for (const auto& read : reads) {
            try {
                read();
                ADD_FAILURE();
            } catch (const StoreError& e) {
                EXPECT_EQ(e.Kind(), StoreErrorKind::ReadFailure);
                EXPECT_NE(std::string(e.what()).find("reading the store file " + named.path + " failed"),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

// The window's settings fail as the stored entries do: a StoreError that
// names the store file, never the data file's own exception.
TEST(StoreSettings, ReadFailuresAreTheStoresOwn)
{
    TempFolder folder;
    const StoreLocation named = NamedStoreLocation(folder.File("s.ydf"));
    {
        StoreSession store(tbfile::RealFiles(), named, Access::Write);
        WriteFormatIndex(store, 4);
        store.Close();
    }
    tbtest::FaultyFiles faulty(tbfile::RealFiles());
    faulty.BadFrom(std::int64_t(std::filesystem::file_size(named.path)) - 1);
    StoreSession store(faulty, named, Access::Read);
    try {
        ReadFormatIndex(store, -1);
        ADD_FAILURE() << "the setting was read";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.Kind(), StoreErrorKind::Failed);
        EXPECT_EQ(e.Work(), StoreWork::Reading);
        EXPECT_EQ(e.Path(), named.path);
    }
    faulty.BadFrom(-1);
    EXPECT_EQ(ReadFormatIndex(store, -1), 4);
}

// The data file's failures by kind: a system error that shares its number
// with a message of the data file is not taken for that message. (How the
// front ends word them is tested with each front end.)
TEST(StoreError, KindsOfTheDataFilesFailures)
{
    CYdfException keyType;
    keyType.SetError(kYdfKeyTypeMismatch);
    CYdfException noPath;
    noPath.SetSystemError("The system cannot find the path specified.", tbfile::kErrPathNotFound);
    CYdfException held;
    held.SetSystemError("The file is in use. It is held by tallybox-cli (process 42).",
                        tbfile::kErrSharingViolation, "It is held by tallybox-cli (process 42).");
    const struct {
        const CYdfException& e;
        StoreErrorKind kind;
        const char* holder;
    } cases[] = {
        {keyType, StoreErrorKind::NotAStore, ""},
        {noPath, StoreErrorKind::Failed, ""},
        {held, StoreErrorKind::InUse, "It is held by tallybox-cli (process 42)."},
    };
    for (const auto& c : cases) {
        const StoreError e = StoreErrorOf(c.e, "/s.ydf", StoreWork::Opening);
        EXPECT_EQ(e.Kind(), c.kind) << c.e.Text();
        EXPECT_EQ(e.Work(), StoreWork::Opening);
        EXPECT_EQ(e.Path(), "/s.ydf");
        EXPECT_STREQ(e.what(), c.e.Text());
        EXPECT_EQ(e.Code(), c.e.Code());
        EXPECT_EQ(e.Holder(), c.holder);
    }
}
