#pragma once
// The window's working copy of the stored GUIDs, kept in list order
// (ascending ID). Filling it reads the keys only; a record is read when its
// entry is first looked at. New entries and changed descriptions are written
// by Save, and only those; until one has reached the disk it is unsaved.
#include "store/EntryRules.h"
#include "store/StoredEntry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tbstore {

class StoreSession;

class StoredList {
public:
    // Takes the keys of `store`, which must stay open until Detach().
    void Load(StoreSession& store);
    // The store is closing: records not read by now stay unread.
    void Detach() { FStore = nullptr; }
    // Called once with the message when a record cannot be read; the list
    // then lets go of the store, and rows not read by then show empty texts.
    void OnReadFailure(std::function<void(const std::string&)> report) { FOnReadFailure = std::move(report); }
    void Clear();

    std::size_t Count() const { return FRows.size(); }
    std::string Id(std::size_t row) const;
    // The entry of a row, its record read on first use.
    StoredEntry At(std::size_t row) const;
    std::vector<std::string> Ids() const;
    // Every entry; after a failed read, StoreReadFailure when a row was not
    // read (a report must not show it empty).
    StoredEntries Entries() const;

    // The row an entry with this ID takes when added.
    std::size_t PlaceFor(const std::string& id) const;
    // Adds an entry in its place in list order; returns its row.
    std::size_t Add(const StoredEntry& entry);
    void SetDescription(std::size_t row, const std::string& description);
    void Remove(std::size_t row);

    // Entries added or changed and not yet on disk.
    std::size_t UnsavedCount() const;
    bool Unsaved(std::size_t row) const { return FRows[row].unsaved; }
    // Writes the unsaved entries into `store` (which must be writable) and
    // commits them with whatever else it holds; only then are they saved. A
    // failure (StoreError) leaves them unsaved, to be saved again.
    void Save(StoreSession& store);

private:
    // Kept small (24 bytes): a list may hold a hundred thousand of them.
    struct Texts {
        std::string guid;
        std::string description;
    };
    struct Row {
        char key[kKeyBytes] = {}; // the ID's store bytes, zero-terminated: what sets the order
        bool unsaved = false;
        mutable bool unread = false; // its texts are empty because its record could not be read
        mutable std::unique_ptr<Texts> texts; // null until the record is read
    };
    const Row& ReadRow(std::size_t row) const;
    std::vector<Row> FRows;
    mutable StoreSession* FStore = nullptr; // let go after a failed read
    std::function<void(const std::string&)> FOnReadFailure;
    mutable std::string FReadFailure; // the message of the read that failed
    mutable std::string FReadFailurePath;
};

} // namespace tbstore
