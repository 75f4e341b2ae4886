#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The index of an open data file, held in memory: one slot per key, found by
// hashing the key's position in the key order (KeyOrder.h), so that an insert
// or a delete moves nothing. The slots are put in key order only when asked
// (writing the index, enumerating keys).
namespace ydf {

struct Slot {
    std::string key;       // the key as last written: text without its zero, or the 4 integer bytes
    int32_t offset = 0;    // where the record lies in the file (when not pending)
    int32_t size = 0;      // record length
    int64_t pending = -1;  // where its bytes wait in memory to be written, or -1
};

class KeyIndex {
public:
    using Map = std::unordered_map<std::string, Slot>;
    using Item = Map::value_type;

    void Clear();
    // The order bytes of a key of keyType (width: key width of the type).
    static void OrderKey(std::string& out, int keyType, const void* key, size_t maxLength);

    Slot* Find(const std::string& orderKey);
    // The slot of the key, made empty when new; inserted tells which.
    Slot& Insert(const std::string& orderKey, bool* inserted);
    bool Erase(const std::string& orderKey);
    // Adds a key known to come after every key present (an index read from
    // a file is in key order already); inserted is false for a repeat.
    Slot& Append(const std::string& orderKey, bool* inserted);
    int32_t Count() const { return int32_t(m_slots.size()); }
    void Reserve(size_t n) { m_slots.reserve(n); }

    // The slots in key order; valid until the next insert or erase.
    const std::vector<Item*>& Ordered();
    Map& Slots() { return m_slots; }

private:
    Map m_slots;
    std::vector<Item*> m_ordered;
    bool m_orderValid = false;
};

}  // namespace ydf
