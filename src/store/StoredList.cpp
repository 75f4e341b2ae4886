#include "store/StoredList.h"

#include "datafile/Guiddatafile.h"
#include "datafile/KeyOrder.h"
#include "store/StoreSession.h"

#include <algorithm>

namespace tbstore {

namespace {

bool KeyBefore(const std::string& a, const std::string& b)
{
    return CompareTextCase(a.c_str(), b.c_str()) < 0;
}

} // namespace

void StoredList::Load(StoreSession& store)
{
    FStore = &store;
    FRows.clear();
    for (std::string& key : store.Keys()) {
        Row row;
        row.id = FromStoreText(key.data(), key.size());
        row.key = std::move(key);
        FRows.push_back(std::move(row));
    }
    // The file's key order ignores letter case; the list's does not.
    const auto before = [](const Row& a, const Row& b) { return KeyBefore(a.key, b.key); };
    if (!std::is_sorted(FRows.begin(), FRows.end(), before))
        std::stable_sort(FRows.begin(), FRows.end(), before);
}

void StoredList::Clear()
{
    FRows.clear();
}

const StoredEntry& StoredList::At(std::size_t row) const
{
    const Row& r = FRows[row];
    if (!r.read) {
        r.read = true;
        r.entry.id = r.id;
        if (FStore) {
            // A record that cannot be read shows empty texts.
            TStoredGuid record;
            try {
                FStore->ReadRecord(r.key, record);
            } catch (...) {
                record = TStoredGuid();
            }
            r.entry = EntryOfRecord(r.key, record);
            r.entry.id = r.id;
        }
    }
    return r.entry;
}

std::vector<std::string> StoredList::Ids() const
{
    std::vector<std::string> ids;
    ids.reserve(FRows.size());
    for (const Row& r : FRows)
        ids.push_back(r.id);
    return ids;
}

StoredEntries StoredList::Entries() const
{
    StoredEntries entries;
    entries.reserve(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i)
        entries.push_back(At(i));
    return entries;
}

std::size_t StoredList::PlaceFor(const std::string& id) const
{
    const std::string key = ToStoreText(id);
    const auto at = std::upper_bound(FRows.begin(), FRows.end(), key,
                                     [](const std::string& k, const Row& r) { return KeyBefore(k, r.key); });
    return std::size_t(at - FRows.begin());
}

std::size_t StoredList::Add(const StoredEntry& entry)
{
    Row row;
    row.id = entry.id;
    row.key = ToStoreText(entry.id);
    row.entry = entry;
    row.read = true;
    row.unsaved = true;
    const std::size_t at = PlaceFor(entry.id);
    FRows.insert(FRows.begin() + std::ptrdiff_t(at), std::move(row));
    return at;
}

void StoredList::SetDescription(std::size_t row, const std::string& description)
{
    At(row);
    FRows[row].entry.description = description;
    FRows[row].unsaved = true;
}

void StoredList::Remove(std::size_t row)
{
    FRows.erase(FRows.begin() + std::ptrdiff_t(row));
}

std::size_t StoredList::UnsavedCount() const
{
    return std::size_t(std::count_if(FRows.begin(), FRows.end(), [](const Row& r) { return r.unsaved; }));
}

void StoredList::Save(StoreSession& store)
{
    for (Row& r : FRows) {
        if (!r.unsaved)
            continue;
        store.Put(r.entry);
        r.unsaved = false;
    }
}

} // namespace tbstore
