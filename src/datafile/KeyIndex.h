#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The index of an open data file, held in memory. Items lie in blocks that
// never move, in the order they came; keys are kept as their position in the
// key order (KeyOrder.h), in byte blocks of the index's own. While the items
// lie in key order (an index read from a file, keys written in order) a key
// is found just after the last one found, or by halving, and no table is
// needed. Once a key comes out of order, or halving serves many lookups, an
// open-addressing table finds keys instead: its cells carry each key's hash
// beside the item's number, so that a probe reads an item only when the
// hashes agree and growing the table reads no item at all. An erased item
// stays in its place, marked, until erased items outnumber the live ones, so
// that items in key order stay in key order and are listed without a sort.
namespace ydf {

struct Slot {
    std::string key;       // the key as last written: text without its zero, or the 4 integer bytes
    int32_t offset = 0;    // where the record lies in the file (when not pending)
    int32_t size = 0;      // record length
    int64_t pending = -1;  // where its bytes wait in memory to be written, or -1
};

class KeyIndex {
public:
    struct Item {
        std::string_view Order() const { return {order, length & ~kErased}; }
        bool Erased() const { return (length & kErased) != 0; }

        const char* order = nullptr;  // the order bytes, held by the index
        uint32_t length = 0;          // their count; the top bit marks an erased item
        uint32_t hash = 0;
        Slot slot;
    };

    KeyIndex() = default;
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;

    void Clear();
    // The order bytes of a key of keyType (width: key width of the type).
    static void OrderKey(std::string& out, int keyType, const void* key, size_t maxLength);

    // Slots found or made are valid until the next insert or erase.
    Slot* Find(std::string_view orderKey);
    // The slot of the key, made empty when new; inserted tells which.
    Slot& Insert(std::string_view orderKey, bool* inserted);
    bool Erase(std::string_view orderKey);
    // Adds a key known to come after every key present (an index read from
    // a file is in key order already); inserted is false for a repeat.
    Slot& Append(std::string_view orderKey, bool* inserted);
    int32_t Count() const { return int32_t(m_items - m_erased); }
    void Reserve(size_t n);

    // The live items in key order; valid until the next insert or erase.
    const std::vector<Item*>& Ordered();
    // The item at a position in key order (0: the first), for walking the
    // keys one by one: an index still in key order lists nothing for it.
    const Item& InKeyOrder(size_t position);
    // Calls f(Item&) for every live item in key order; items that lie in
    // key order are walked where they lie, with no list made.
    template <class F>
    void ForEachInOrder(F&& f)
    {
        if (!m_itemsInOrder) {
            for (Item* item : Ordered())
                f(*item);
            return;
        }
        for (size_t i = 0; i < m_items; ++i) {
            Item& item = At(i);
            if (!item.Erased())
                f(item);
        }
    }
    // Calls f(Slot&) for every live slot, in no particular order.
    template <class F>
    void ForEachSlot(F&& f)
    {
        for (size_t i = 0; i < m_items; ++i) {
            Item& item = At(i);
            if (!item.Erased())
                f(item.slot);
        }
    }

private:
    static constexpr uint32_t kErased = 0x80000000u;
    // Items per block: 256 (16 KiB), so that a small file touches little memory.
    static constexpr size_t kBlockShift = 8;
    static constexpr size_t kBlockItems = size_t(1) << kBlockShift;
    // How far past the last key found the next is looked for before halving.
    static constexpr size_t kFingerReach = 4;
    static constexpr size_t kHalvingsBeforeTable = 64;

    Item& At(size_t i) { return m_blocks[i >> kBlockShift][i & (kBlockItems - 1)]; }
    const Item& At(size_t i) const { return m_blocks[i >> kBlockShift][i & (kBlockItems - 1)]; }
    // The cell that holds the key, or the empty cell where it would go.
    size_t Cell(std::string_view orderKey, uint32_t hash) const;
    Item& NewItem(std::string_view orderKey, uint32_t hash);
    const char* Keep(std::string_view bytes);
    void BuildTable();
    void Rehash(size_t cells);
    // Drops the erased items, keeping the order of the rest.
    void Squeeze();
    // The first item (by position) whose key is not before orderKey, in an
    // index whose items lie in key order.
    size_t LowerBound(std::string_view orderKey) const;
    // Without a table: the lower bound of the key, and the item that holds
    // the key (erased or not), or null.
    size_t Position(std::string_view orderKey);
    Item* Located(std::string_view orderKey);
    bool HalvingTooOften() const;
    void MarkErased(Item& item);

    std::vector<std::unique_ptr<Item[]>> m_blocks;
    size_t m_items = 0;   // items made, erased ones included
    size_t m_erased = 0;
    // The order bytes, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> m_bytes;
    size_t m_bytesUsed = 0;
    size_t m_bytesRoom = 0;
    // A power of two of them: 0 empty, else the key's hash in the high half
    // and item number + 1 in the low half. None while the items lie in key
    // order and halving serves few lookups.
    std::vector<uint64_t> m_cells;
    size_t m_finger = 0;    // the item last found without a table
    size_t m_halvings = 0;  // lookups without a table that halving served
    std::vector<Item*> m_ordered;
    bool m_orderValid = false;   // m_ordered lists the live items in key order
    bool m_itemsInOrder = true;  // the items themselves lie in key order
};

}  // namespace ydf
