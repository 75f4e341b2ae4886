/*
 * Keeps the window's list of stored GUIDs as rows sorted by key bytes with letter case counted,
 * filled from the session's keys, with each record read when its row is first used. A failed read
 * detaches the list from the session and reports the message once through the callback; rows read
 * after that are marked unread, and Entries refuses to return such rows. Add and SetDescription
 * mark rows unsaved, and Save clears those marks only after Commit succeeds.
 */
#include "store/StoredList.h"

#include "datafile/Guiddatafile.h"
#include "datafile/KeyOrder.h"
#include "store/StoreSession.h"

#include <algorithm>
#include <cstring>

namespace tbstore {

namespace {

bool KeyBefore(const char* a, const char* b)
{
    return CompareTextCase(a, b) < 0;
}

void SetKey(char (&key)[kKeyBytes], const std::string& bytes)
{
    // One byte is kept for the terminator, so a longer ID is cut to kKeyBytes - 1 bytes.
    const std::size_t n = std::min(bytes.size(), sizeof key - 1);
    std::memcpy(key, bytes.data(), n);
    key[n] = '\0';
}

} // namespace

void StoredList::Load(StoreSession& store)
{
    FStore = &store;
    FReadFailure.clear();
    FRows.clear();
    // A negative count from the file reserves nothing.
    FRows.reserve(std::size_t(std::max(0, store.File().EntryCount())));
    store.VisitKeys([this](const char* key, std::size_t length) {
        FRows.emplace_back();
        std::memcpy(FRows.back().key, key, length);
    });
    // The file's key order ignores letter case; the list's does not.
    const auto before = [](const Row& a, const Row& b) { return KeyBefore(a.key, b.key); };
    // The check costs one pass; stable_sort keeps the file's order among keys that compare equal.
    if (!std::is_sorted(FRows.begin(), FRows.end(), before))
        std::stable_sort(FRows.begin(), FRows.end(), before);
}

void StoredList::Clear()
{
    FRows.clear();
}

const StoredList::Row& StoredList::ReadRow(std::size_t row) const
{
    const Row& r = FRows[row];
    if (r.texts)
        return r;
    r.texts = std::make_unique<Texts>();
    // Once a read has failed, any row read from then on has no store to read from and counts as
    // unread.
    r.unread = !FReadFailure.empty();
    if (FStore) {
        // A record that cannot be read shows empty texts, and says so once.
        TStoredGuid record;
        std::string failure;
        try {
            FStore->ReadRecord(r.key, record);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "reading the store file failed";
        }
        if (!failure.empty()) {
            FReadFailurePath = FStore->Path();
            // With the store dropped, no further record is read, so the callback runs at most
            // once.
            FStore = nullptr;
            FReadFailure = failure;
            r.unread = true;
            if (FOnReadFailure)
                FOnReadFailure(failure);
            return r;
        }
        r.texts->guid = FromStoreText(record.guid, sizeof record.guid);
        r.texts->description = FromStoreText(record.description, sizeof record.description);
    }
    return r;
}

std::string StoredList::Id(std::size_t row) const
{
    return FromStoreText(FRows[row].key, sizeof FRows[row].key);
}

StoredEntry StoredList::At(std::size_t row) const
{
    const Row& r = ReadRow(row);
    return {Id(row), r.texts->guid, r.texts->description};
}

std::vector<std::string> StoredList::Ids() const
{
    std::vector<std::string> ids;
    ids.reserve(FRows.size());
    for (const Row& r : FRows)
        ids.push_back(FromStoreText(r.key, sizeof r.key));
    return ids;
}

StoredEntries StoredList::Entries() const
{
    StoredEntries entries;
    entries.reserve(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        // Rows read before the failure are returned; a row that was never read, or whose read
        // failed, would show empty texts, so it throws instead.
        if (!FReadFailure.empty() && (!FRows[i].texts || FRows[i].unread))
            throw StoreReadFailure(FReadFailurePath, FReadFailure);
        entries.push_back(At(i));
    }
    return entries;
}

std::size_t StoredList::PlaceFor(const std::string& id) const
{
    Row probe;
    SetKey(probe.key, ToStoreText(id));
    // upper_bound places a new ID after every row whose key compares equal to it.
    const auto at = std::upper_bound(FRows.begin(), FRows.end(), probe,
                                     [](const Row& a, const Row& b) { return KeyBefore(a.key, b.key); });
    return std::size_t(at - FRows.begin());
}

std::size_t StoredList::Add(const StoredEntry& entry)
{
    Row row;
    SetKey(row.key, ToStoreText(entry.id));
    row.texts = std::make_unique<Texts>(Texts{entry.guid, entry.description});
    row.unsaved = true;
    const std::size_t at = PlaceFor(entry.id);
    FRows.insert(FRows.begin() + std::ptrdiff_t(at), std::move(row));
    return at;
}

void StoredList::SetDescription(std::size_t row, const std::string& description)
{
    ReadRow(row);
    FRows[row].texts->description = description;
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
    // Put again after a failed commit: the same bytes replace themselves.
    for (const Row& r : FRows)
        if (r.unsaved)
            store.Put({FromStoreText(r.key, sizeof r.key), r.texts->guid, r.texts->description});
    // Commit runs before the marks are cleared: if it throws, the rows stay unsaved and the next
    // Save puts them again.
    store.Commit();
    for (Row& r : FRows)
        r.unsaved = false;
}

} // namespace tbstore
