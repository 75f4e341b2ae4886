#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The index of an open data file, held in memory: the slots lie in one block,
// found through an open-addressing table keyed by each key's position in the
// key order (KeyOrder.h), so that an insert or a delete moves at most one
// slot. The slots are put in key order only when asked (writing the index,
// enumerating keys). An index read from a file is in key order already: it
// costs no sort, and no table until its first change.
namespace ydf {

struct Slot {
    std::string key;       // the key as last written: text without its zero, or the 4 integer bytes
    int32_t offset = 0;    // where the record lies in the file (when not pending)
    int32_t size = 0;      // record length
    int64_t pending = -1;  // where its bytes wait in memory to be written, or -1
};

class KeyIndex {
public:
    using Item = std::pair<std::string, Slot>;

    void Clear();
    // The order bytes of a key of keyType (width: key width of the type).
    static void OrderKey(std::string& out, int keyType, const void* key, size_t maxLength);

    // Slots found or made are valid until the next insert or erase.
    Slot* Find(const std::string& orderKey);
    // The slot of the key, made empty when new; inserted tells which.
    Slot& Insert(const std::string& orderKey, bool* inserted);
    bool Erase(const std::string& orderKey);
    // Adds a key known to come after every key present (an index read from
    // a file is in key order already); inserted is false for a repeat.
    Slot& Append(const std::string& orderKey, bool* inserted);
    int32_t Count() const { return int32_t(m_items.size()); }
    void Reserve(size_t n);

    // The slots in key order; valid until the next insert or erase.
    const std::vector<Item*>& Ordered();
    // The slot at a position in key order (0: the first), for walking the
    // keys one by one: an index still in key order lists nothing for it.
    const Item& InKeyOrder(size_t position);
    // Every slot, in no particular order.
    std::vector<Item>& Slots() { return m_items; }

private:
    // The table cell that holds the key, or the empty cell where it would go.
    size_t Cell(const std::string& orderKey) const;
    Slot& Add(size_t cell, const std::string& orderKey);
    void BuildTable();
    void Rehash(size_t cells);

    std::vector<Item> m_items;
    // A power of two of them: 0 empty, else item number + 1. None until the
    // first insert or erase: an index only read and appended to is searched
    // by halving, its items being in key order.
    std::vector<uint32_t> m_cells;
    std::vector<Item*> m_ordered;
    bool m_orderValid = false;      // m_ordered lists m_items in key order
    bool m_itemsInOrder = true;     // m_items themselves lie in key order
};

}  // namespace ydf
