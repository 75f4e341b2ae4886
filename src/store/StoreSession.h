#pragma once
// The store file opened for one program's use: as the window opens it (read
// and write, other programs may read) or for reading only (other programs may
// go on writing). Reads and writes stored entries by their ID; the window's
// own settings are reached through StoreSettings.h.
#include "platform/file/FileLayer.h"
#include "store/StoreError.h"
#include "store/StoreLocation.h"
#include "store/StoredEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TGuidDataFile;
class TStoredGuid;

namespace tbstore {

enum class Access { Read, Write };

// How a session opens the store file.
struct OpenOptions {
    // How long a writer waits for another program to let go of the file.
    int lockWaitMs = 0;
};

class StoreSession {
public:
    // Write: the file is created when missing; the default location's folders
    // are made (private) on demand, a named store's folder must exist.
    // Read: the file must exist.
    // An existing folder must belong to the user and be writable by nobody else.
    // Throws StoreError: StoreRefused for the rules above, the kind of the
    // data file's failure otherwise (in use, with its holder; not a store).
    // files: the layer every file operation goes through; options: how long to
    // wait for another program to let go of the file.
    StoreSession(tbfile::FileLayer& files, const StoreLocation& location, Access access,
                 const OpenOptions& options = {});
    // A session that did not get to Close() (a reader, a writer that was
    // refused or failed half-way) is abandoned: nothing is written back, so
    // the file keeps the state of its last close.
    ~StoreSession();
    StoreSession(const StoreSession&) = delete;
    StoreSession& operator=(const StoreSession&) = delete;

    static bool Exists(tbfile::FileLayer& files, const std::string& path);

    const std::string& Path() const { return FLocation.path; }
    bool Writable() const { return FAccess == Access::Write; }
    // The data file itself, for the store core's own code and for tests; the
    // front ends reach it only through the store core (StoreSettings.h).
    TGuidDataFile& File() { return *FFile; }

    // Keys of the stored GUIDs in the file's key order, as store bytes (setting
    // keys are skipped).
    std::vector<std::string> Keys();
    // The IDs of the stored GUIDs (UTF-8) in the file's key order, no record read.
    std::vector<std::string> Ids();
    // The same keys one by one, without gathering them.
    void VisitKeys(const std::function<void(const char* key, std::size_t length)>& visit);
    // The stored GUIDs in key order. These and Find throw StoreReadFailure
    // for a record that cannot be read or is damaged (RecordProblem).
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
    // texts (EntryRules) first. A failure is a StoreError.
    void Put(const StoredEntry& entry);
    bool Remove(const std::string& id);
    // Brings what Put and Remove changed to the disk as a close would, the
    // file staying open: a crash or a power cut from then on keeps it. A
    // failure is a StoreError naming the file; the changes stay held, and a
    // later Commit (or Close) tries them again.
    void Commit();

    // Writes the index back and closes; a failure is a StoreError whose
    // message says which state the file keeps.
    void Close();
    // Closes without writing anything: the file keeps the state of its last close.
    void Abandon();

private:
    // The entry of a stored GUID's key; StoreReadFailure when its record
    // cannot be read or is damaged (RecordProblem).
    StoredEntry ReadEntry(const std::string& key);

    StoreLocation FLocation;
    Access FAccess;
    std::unique_ptr<TGuidDataFile> FFile;
};

// StoreRefused (UnsafeFolder) when `folder` cannot safely hold the store file
// `path`; what: said of the folder after "the store file", may be empty.
void RefuseUnsafeFolder(tbfile::FileLayer& files, const std::string& path, const std::string& folder,
                        const std::string& what = "");

// The file a store path names, checked as every store file is: a symbolic
// link is resolved once and the folder rule applies to its target's folder,
// and the folders above that may be written by the user (or root) alone;
// what is there must be a regular file of the user's. StoreRefused otherwise.
// Nothing there: the path itself.
std::string CheckedStoreFile(tbfile::FileLayer& files, const std::string& path);

// The key under which an ID (UTF-8) is stored: its Windows-1252 bytes, cut to
// the 7 bytes of a key.
std::string KeyOf(const std::string& id);

} // namespace tbstore
