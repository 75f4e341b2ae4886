#pragma once
// The rules of the stored entries, the same for the window and the command
// line tool: which IDs and descriptions the store file can keep, the order of
// the stored list, and the ID proposed for a new entry.
#include "store/StoredEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TStoredGuid;

namespace tbstore {

// An ID is a key of the store file: at most 7 bytes of Windows-1252, kept
// zero-terminated in kKeyBytes.
constexpr std::size_t kMaxIdLength = 7;
constexpr std::size_t kKeyBytes = kMaxIdLength + 1;
constexpr std::size_t kMaxDescriptionLength = 47;
// The key type of a store file among keyed data files (text keys of 7 bytes).
constexpr int kStoreKeyType = 3;
// The most stored GUIDs a store file can hold: more are refused before they
// cost memory.
extern const std::size_t kMostEntries;

// Why `id` (UTF-8) cannot name a stored GUID, or nothing when it can: 1 to 7
// characters that Windows-1252 holds, no control characters, no leading "~"
// (such keys hold settings).
std::optional<std::string> CheckId(const std::string& id);
// Why `description` (UTF-8) cannot be stored, or nothing when it can: at most
// 47 characters of Windows-1252, on one line, no control characters.
std::optional<std::string> CheckDescription(const std::string& description);
// Whether a key of the store file (store bytes) holds a setting, not an ID.
bool IsSettingKey(const char* key);

// Whether one character may stand in a description.
bool IsDescriptionChar(char32_t c);

// The store file's own key comparison (letter case ignored, "ae" and "æ" one
// key): true when both IDs (UTF-8) name the same record.
bool SameKey(const std::string& a, const std::string& b);
// Orders IDs (UTF-8) as the store file's keys; equal IDs name one record.
struct KeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
// The same order on keys as the store file holds them (store bytes,
// zero-terminated): negative, zero (one record) or positive.
int CompareKeys(const char* a, const char* b);

// The ID proposed for a new entry: walking the IDs in list order, the first
// number missing from the unbroken run 1, 2, 3, ... at their start (a text
// that is not a whole number ends the walk), with at least three digits
// ("%03d"). Once IDs of four digits sort in among those of three, the walk can
// stop on a number that is held; the proposal then moves on until it names no
// ID of `ids`. `ids` may come in any order.
std::string NextFreeId(const std::vector<std::string>& ids);

// Why the record of a stored GUID, `length` bytes as read from the file,
// cannot be shown as an entry (damage, or a file some other program wrote),
// or nothing when it can: a text whose zero end lies past its field or past
// the record's end, a GUID that is not of the 8-4-4-4-12 form the programs
// store, or a description holding a byte that Windows-1252 leaves undefined.
std::optional<std::string> RecordProblem(const TStoredGuid& record, std::int64_t length);

// What tells GUIDs apart: the hex digits of the text, lower case. Two texts
// name the same GUID when their keys are equal, whatever their form.
std::string GuidKey(const std::string& guid);
// The entry of `entries` that already holds the GUID `guid`, compared by its
// 32 hex digits whatever their letter case or form; nothing when none does.
// The command line tool refuses to store a GUID twice; the window does not.
std::optional<StoredEntry> EntryHoldingGuid(const StoredEntries& entries, const std::string& guid);

} // namespace tbstore
