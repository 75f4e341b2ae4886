#include "datafile/KeyIndex.h"

#include <algorithm>
#include <cstring>

#include "datafile/KeyOrder.h"

namespace ydf {

namespace {

// Order bytes are kept in blocks of this size; a longer key gets a block of
// its own length.
constexpr size_t kBytesBlock = size_t(64) << 10;

// The order bytes taken eight at a time, then mixed (the finaliser of
// MurmurHash3): order keys of text share long runs of equal bytes, and the
// table picks cells by the low bits.
uint32_t Hash(std::string_view key)
{
    uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, key.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    uint64_t rest = 0;
    std::memcpy(&rest, key.data() + i, key.size() - i);
    h ^= rest;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return uint32_t(h);
}

uint64_t CellOf(uint32_t hash, size_t item)
{
    return uint64_t(hash) << 32 | uint64_t(item + 1);
}

uint32_t HashOf(uint64_t cell)
{
    return uint32_t(cell >> 32);
}

size_t ItemOf(uint64_t cell)
{
    return size_t(uint32_t(cell)) - 1;
}

}  // namespace

void KeyIndex::Clear()
{
    std::vector<std::unique_ptr<Item[]>>().swap(m_blocks);
    std::vector<std::unique_ptr<char[]>>().swap(m_bytes);
    std::vector<uint64_t>().swap(m_cells);
    std::vector<Item*>().swap(m_ordered);
    m_items = m_erased = m_finger = m_halvings = 0;
    m_bytesUsed = m_bytesRoom = 0;
    m_orderValid = false;
    m_itemsInOrder = true;
}

void KeyIndex::Reserve(size_t n)
{
    m_blocks.reserve((n + kBlockItems - 1) >> kBlockShift);
}

void KeyIndex::OrderKey(std::string& out, int keyType, const void* key, size_t maxLength)
{
    out.clear();
    if (keyType == 1) {
        // Unsigned numbers: big-endian bytes compare as the numbers do.
        const auto* b = static_cast<const uint8_t*>(key);
        const char bytes[4] = {char(b[3]), char(b[2]), char(b[1]), char(b[0])};
        out.assign(bytes, 4);
    } else if (keyType >= 2 && keyType <= 10) {
        AppendTextSortKey(out, static_cast<const char*>(key), maxLength);
    }
}

const char* KeyIndex::Keep(std::string_view bytes)
{
    if (m_bytes.empty() || bytes.size() > m_bytesRoom - m_bytesUsed) {
        m_bytesRoom = std::max(kBytesBlock, bytes.size());
        m_bytes.emplace_back(new char[m_bytesRoom]);
        m_bytesUsed = 0;
    }
    char* at = m_bytes.back().get() + m_bytesUsed;
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    m_bytesUsed += bytes.size();
    return at;
}

KeyIndex::Item& KeyIndex::NewItem(std::string_view orderKey, uint32_t hash)
{
    if (m_items == m_blocks.size() * kBlockItems)
        m_blocks.emplace_back(new Item[kBlockItems]);
    Item& item = At(m_items++);
    item.order = Keep(orderKey);
    item.length = uint32_t(orderKey.size());
    item.hash = hash;
    m_orderValid = false;
    return item;
}

size_t KeyIndex::Cell(std::string_view orderKey, uint32_t hash) const
{
    const size_t mask = m_cells.size() - 1;
    for (size_t cell = hash & mask;; cell = (cell + 1) & mask) {
        const uint64_t c = m_cells[cell];
        if (c == 0 || (HashOf(c) == hash && At(ItemOf(c)).Order() == orderKey))
            return cell;
    }
}

// A larger table, filled from the cells alone: each carries its key's hash.
void KeyIndex::Rehash(size_t cells)
{
    std::vector<uint64_t> old(cells, 0);
    old.swap(m_cells);
    const size_t mask = cells - 1;
    for (const uint64_t c : old) {
        if (c == 0)
            continue;
        size_t cell = HashOf(c) & mask;
        while (m_cells[cell] != 0)
            cell = (cell + 1) & mask;
        m_cells[cell] = c;
    }
}

// The table is kept at most half full.
void KeyIndex::BuildTable()
{
    size_t cells = 16;
    while (cells < 2 * (size_t(Count()) + 1))
        cells *= 2;
    m_cells.assign(cells, 0);
    const size_t mask = cells - 1;
    for (size_t i = 0; i < m_items; ++i) {
        const Item& item = At(i);
        if (item.Erased())
            continue;
        size_t cell = item.hash & mask;
        while (m_cells[cell] != 0)
            cell = (cell + 1) & mask;
        m_cells[cell] = CellOf(item.hash, i);
    }
}

size_t KeyIndex::LowerBound(std::string_view orderKey) const
{
    size_t low = 0, high = m_items;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (At(mid).Order() < orderKey)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Without a table the items lie in key order: a key is looked for first just
// after the last one found, as work through the keys in order asks, and
// only then by halving. Once halving has served many lookups (the keys are
// asked for in no order), the table is built.
size_t KeyIndex::Position(std::string_view orderKey)
{
    if (m_finger < m_items) {
        const std::string_view at = At(m_finger).Order();
        if (at == orderKey)
            return m_finger;
        if (at < orderKey) {
            const size_t last = std::min(m_items, m_finger + kFingerReach + 1);
            for (size_t p = m_finger + 1; p < last; ++p) {
                if (!(At(p).Order() < orderKey))
                    return m_finger = p;
            }
        }
    }
    ++m_halvings;
    return m_finger = LowerBound(orderKey);
}

KeyIndex::Item* KeyIndex::Located(std::string_view orderKey)
{
    const size_t p = Position(orderKey);
    return p < m_items && At(p).Order() == orderKey ? &At(p) : nullptr;
}

bool KeyIndex::HalvingTooOften() const
{
    return m_halvings > kHalvingsBeforeTable && m_halvings > size_t(Count()) / 16;
}

Slot* KeyIndex::Find(std::string_view orderKey)
{
    if (m_cells.empty()) {
        Item* item = Located(orderKey);
        if (!HalvingTooOften())
            return item && !item->Erased() ? &item->slot : nullptr;
        BuildTable();
    }
    const uint64_t c = m_cells[Cell(orderKey, Hash(orderKey))];
    return c == 0 ? nullptr : &At(ItemOf(c)).slot;
}

Slot& KeyIndex::Insert(std::string_view orderKey, bool* inserted)
{
    if (m_cells.empty()) {
        // Keys that come in order are appended; a key erased before is
        // written again in its place.
        *inserted = true;
        if (m_items == 0 || At(m_items - 1).Order() < orderKey) {
            m_finger = m_items;
            return NewItem(orderKey, Hash(orderKey)).slot;
        }
        Item* item = Located(orderKey);
        if (item && !HalvingTooOften()) {
            if (item->Erased()) {
                item->length &= ~kErased;
                --m_erased;
                m_orderValid = false;
            } else {
                *inserted = false;
            }
            return item->slot;
        }
        BuildTable();  // a new key out of order, or keys asked for in no order
    }
    const uint32_t hash = Hash(orderKey);
    const size_t cell = Cell(orderKey, hash);
    *inserted = m_cells[cell] == 0;
    if (!*inserted)
        return At(ItemOf(m_cells[cell])).slot;
    if (m_items > 0 && !(At(m_items - 1).Order() < orderKey))
        m_itemsInOrder = false;
    Item& item = NewItem(orderKey, hash);
    m_cells[cell] = CellOf(hash, m_items - 1);
    if (2 * size_t(Count()) > m_cells.size())
        Rehash(2 * m_cells.size());
    return item.slot;
}

Slot& KeyIndex::Append(std::string_view orderKey, bool* inserted)
{
    if (!m_cells.empty())
        return Insert(orderKey, inserted);
    // After every key present: only the last can be the same.
    *inserted = m_items == 0 || At(m_items - 1).Order() != orderKey;
    if (!*inserted)
        return At(m_items - 1).slot;
    return NewItem(orderKey, Hash(orderKey)).slot;
}

void KeyIndex::MarkErased(Item& item)
{
    item.length |= kErased;
    item.slot = Slot();
    ++m_erased;
    m_orderValid = false;
    if (m_erased > kBlockItems && m_erased > size_t(Count()))
        Squeeze();
}

bool KeyIndex::Erase(std::string_view orderKey)
{
    if (Count() == 0)
        return false;
    if (m_cells.empty()) {
        Item* item = Located(orderKey);
        if (!HalvingTooOften()) {
            if (item == nullptr || item->Erased())
                return false;
            MarkErased(*item);
            return true;
        }
        BuildTable();
    }
    const size_t mask = m_cells.size() - 1;
    size_t hole = Cell(orderKey, Hash(orderKey));
    const uint64_t erased = m_cells[hole];
    if (erased == 0)
        return false;
    // Later cells of the run move up into the hole unless their key's own
    // cell lies after the hole (cyclically), so that every key stays
    // reachable from its own cell.
    m_cells[hole] = 0;
    for (size_t cell = (hole + 1) & mask; m_cells[cell] != 0; cell = (cell + 1) & mask) {
        const size_t home = HashOf(m_cells[cell]) & mask;
        const bool stays = hole <= cell ? (hole < home && home <= cell) : (hole < home || home <= cell);
        if (!stays) {
            m_cells[hole] = m_cells[cell];
            m_cells[cell] = 0;
            hole = cell;
        }
    }
    // The item stays where it is, marked, so that the others keep their order.
    MarkErased(At(ItemOf(erased)));
    return true;
}

void KeyIndex::Squeeze()
{
    size_t live = 0;
    for (size_t i = 0; i < m_items; ++i) {
        Item& item = At(i);
        if (item.Erased())
            continue;
        if (live != i)
            At(live) = std::move(item);
        ++live;
    }
    for (size_t i = live; i < m_items; ++i)
        At(i) = Item();
    m_items = live;
    m_erased = 0;
    m_blocks.resize((live + kBlockItems - 1) >> kBlockShift);
    // The live keys' order bytes move to new blocks; the old ones go.
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(m_bytes);
    m_bytesUsed = m_bytesRoom = 0;
    for (size_t i = 0; i < m_items; ++i)
        At(i).order = Keep(At(i).Order());
    if (!m_cells.empty())
        BuildTable();
    m_finger = 0;
    m_orderValid = false;
}

const std::vector<KeyIndex::Item*>& KeyIndex::Ordered()
{
    if (!m_orderValid) {
        m_ordered.clear();
        m_ordered.reserve(size_t(Count()));
        for (size_t i = 0; i < m_items; ++i) {
            Item& item = At(i);
            if (!item.Erased())
                m_ordered.push_back(&item);
        }
        if (!m_itemsInOrder)
            std::sort(m_ordered.begin(), m_ordered.end(),
                      [](const Item* a, const Item* b) { return a->Order() < b->Order(); });
        m_orderValid = true;
    }
    return m_ordered;
}

const KeyIndex::Item& KeyIndex::InKeyOrder(size_t position)
{
    return m_itemsInOrder && m_erased == 0 ? At(position) : *Ordered()[position];
}

}  // namespace ydf
