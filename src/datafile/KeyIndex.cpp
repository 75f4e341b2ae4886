#include "datafile/KeyIndex.h"

#include <algorithm>
#include <cstring>

#include "datafile/KeyOrder.h"

namespace ydf {

namespace {

// FNV-1a over the order bytes, its high bits folded into the low ones that
// pick the cell.
size_t Hash(const std::string& orderKey)
{
    uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char c : orderKey) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    return size_t(h ^ (h >> 32));
}

}  // namespace

void KeyIndex::Clear()
{
    std::vector<Item>().swap(m_items);
    std::vector<uint32_t>().swap(m_cells);
    std::vector<Item*>().swap(m_ordered);
    m_orderValid = false;
    m_itemsInOrder = true;
}

void KeyIndex::Reserve(size_t n)
{
    m_items.reserve(n);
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

size_t KeyIndex::Cell(const std::string& orderKey) const
{
    const size_t mask = m_cells.size() - 1;
    for (size_t cell = Hash(orderKey) & mask;; cell = (cell + 1) & mask) {
        const uint32_t item = m_cells[cell];
        if (item == 0 || m_items[item - 1].first == orderKey)
            return cell;
    }
}

void KeyIndex::Rehash(size_t cells)
{
    m_cells.assign(cells, 0);
    const size_t mask = cells - 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        size_t cell = Hash(m_items[i].first) & mask;
        while (m_cells[cell] != 0)
            cell = (cell + 1) & mask;
        m_cells[cell] = uint32_t(i + 1);
    }
}

// A new item in the empty cell found for its key; the table is kept at most
// half full.
Slot& KeyIndex::Add(size_t cell, const std::string& orderKey)
{
    m_items.emplace_back(orderKey, Slot());
    m_cells[cell] = uint32_t(m_items.size());
    m_orderValid = false;
    if (2 * m_items.size() > m_cells.size())
        Rehash(2 * m_cells.size());
    return m_items.back().second;
}

Slot* KeyIndex::Find(const std::string& orderKey)
{
    if (m_cells.empty()) {
        // No table yet: the items lie in key order.
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), orderKey,
                                         [](const Item& item, const std::string& key) { return item.first < key; });
        return it != m_items.end() && it->first == orderKey ? &it->second : nullptr;
    }
    const uint32_t item = m_cells[Cell(orderKey)];
    return item == 0 ? nullptr : &m_items[item - 1].second;
}

// The table is built on the first change other than an append; until then
// keys are found by halving the ordered items.
void KeyIndex::BuildTable()
{
    size_t cells = 16;
    while (cells < 2 * (m_items.size() + 1))
        cells *= 2;
    Rehash(cells);
}

Slot& KeyIndex::Insert(const std::string& orderKey, bool* inserted)
{
    if (m_cells.empty())
        BuildTable();
    const size_t cell = Cell(orderKey);
    *inserted = m_cells[cell] == 0;
    if (!*inserted)
        return m_items[m_cells[cell] - 1].second;
    if (!m_items.empty() && !(m_items.back().first < orderKey))
        m_itemsInOrder = false;
    return Add(cell, orderKey);
}

Slot& KeyIndex::Append(const std::string& orderKey, bool* inserted)
{
    if (!m_cells.empty())
        return Insert(orderKey, inserted);
    // After every key present: only the last can be the same.
    *inserted = m_items.empty() || m_items.back().first != orderKey;
    if (*inserted) {
        m_items.emplace_back(orderKey, Slot());
        m_orderValid = false;
    }
    return m_items.back().second;
}

bool KeyIndex::Erase(const std::string& orderKey)
{
    if (m_items.empty())
        return false;
    if (m_cells.empty())
        BuildTable();
    const size_t mask = m_cells.size() - 1;
    size_t hole = Cell(orderKey);
    const uint32_t item = m_cells[hole];
    if (item == 0)
        return false;
    // Later cells of the run move up into the hole unless their key's own
    // cell lies after the hole (cyclically), so that every key stays
    // reachable from its own cell.
    m_cells[hole] = 0;
    for (size_t cell = (hole + 1) & mask; m_cells[cell] != 0; cell = (cell + 1) & mask) {
        const size_t home = Hash(m_items[m_cells[cell] - 1].first) & mask;
        const bool stays = hole <= cell ? (hole < home && home <= cell) : (hole < home || home <= cell);
        if (!stays) {
            m_cells[hole] = m_cells[cell];
            m_cells[cell] = 0;
            hole = cell;
        }
    }
    // The last item takes the place of the erased one.
    const size_t index = item - 1, last = m_items.size() - 1;
    if (index != last) {
        m_items[index] = std::move(m_items[last]);
        size_t cell = Hash(m_items[index].first) & mask;
        while (m_cells[cell] != last + 1)
            cell = (cell + 1) & mask;
        m_cells[cell] = uint32_t(index + 1);
        m_itemsInOrder = false;
    }
    m_items.pop_back();
    m_orderValid = false;
    return true;
}

const std::vector<KeyIndex::Item*>& KeyIndex::Ordered()
{
    if (!m_orderValid) {
        m_ordered.clear();
        m_ordered.reserve(m_items.size());
        for (auto& item : m_items)
            m_ordered.push_back(&item);
        if (!m_itemsInOrder)
            std::sort(m_ordered.begin(), m_ordered.end(), [](const Item* a, const Item* b) { return a->first < b->first; });
        m_orderValid = true;
    }
    return m_ordered;
}

const KeyIndex::Item& KeyIndex::InKeyOrder(size_t position)
{
    return m_itemsInOrder ? m_items[position] : *Ordered()[position];
}

}  // namespace ydf
