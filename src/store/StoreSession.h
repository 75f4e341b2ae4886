#pragma once
// The store file opened for one program's use: as the window opens it (read
// and write, other programs may read) or for reading only (other programs may
// go on writing). Reads and writes stored entries by their ID; the window's
// own settings are reached through File().
#include "datafile/Ydf.h"
#include "store/StoreLocation.h"
#include "store/StoredEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TGuidDataFile;
class TStoredGuid;

namespace tbstore {

enum class Access { Read, Write };

// A store refused before its file is opened: its folder (or the folder of the
// file a store link points to) is not safe, the file is not a regular file of
// the user's, or a store the user named (or its folder) does not exist.
// what() names the path.
class StoreRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored record could not be read (an input or output error, or a file
// shorter than its index says). what() names the file and the cause.
class StoreReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoreSession {
public:
    // Write: the file is created when missing; the default location's folders
    // are made (private) on demand, a named store's folder must exist.
    // Read: the file must exist.
    // An existing folder must belong to the user and be writable by nobody else.
    // Throws StoreRefused, or CYdfException from the store file itself.
    // options: the file layer to use (default: the real one) and how long a
    // writer waits for another program to let go of the file.
    StoreSession(const StoreLocation& location, Access access, const ydf::OpenOptions& options = {});
    // A reader, and a writer that changed records but did not get to Close()
    // (it failed half-way), are abandoned: nothing is written back, so the file
    // keeps the state of its last close.
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    static bool Exists(const std::string& path);

    const std::string& Path() const { return FLocation.path; }
    bool Writable() const { return FAccess == Access::Write; }
    TGuidDataFile& File() { return *FFile; }

    // Keys of the stored GUIDs in the file's key order, as store bytes ("~"
    // keys hold settings and are skipped).
    std::vector<std::string> Keys();
    // The same keys one by one, without gathering them.
    void VisitKeys(const std::function<void(const char* key, std::size_t length)>& visit);
    // The stored GUIDs in key order.
    StoredEntries Entries();
    // The stored GUIDs one by one in key order, without gathering them.
    void VisitEntries(const std::function<void(const StoredEntry&)>& visit);
    // The entry stored under `id` (UTF-8), looked up by its key alone; its id
    // is the one asked for. Nothing when there is none.
    std::optional<StoredEntry> Find(const std::string& id);
    // The record under a key (store bytes); false when it is missing or short.
    // These three throw StoreReadFailure when a record cannot be read.
    bool ReadRecord(const std::string& key, TStoredGuid& record);

    // Write access only. Put adds or replaces the entry under its ID (cut to 7
    // bytes); Remove deletes it, false when there is none. Callers check the
    // texts (EntryRules) first.
    void Put(const StoredEntry& entry);
    bool Remove(const std::string& id);

    // Writes the index back and closes; a failure is thrown (CYdfException).
    void Close();
    // Closes without writing anything: the file keeps the state of its last close.
    void Abandon();

private:
    StoreLocation FLocation;
    Access FAccess;
    std::unique_ptr<TGuidDataFile> FFile;
    bool FChanged = false;
};

// The file a store path names, checked as every store file is: a symbolic
// link is resolved once and the folder rule applies to its target's folder;
// what is there must be a regular file of the user's. StoreRefused otherwise.
// Nothing there: the path itself.
std::string CheckedStoreFile(tbfile::FileLayer& files, const std::string& path);

// The key under which an ID (UTF-8) is stored: its Windows-1252 bytes, cut to
// the 7 bytes of a key.
std::string KeyOf(const std::string& id);

} // namespace tbstore
