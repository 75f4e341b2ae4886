#include "datafile/KeyIndex.h"

#include <algorithm>
#include <cstring>

#include "datafile/KeyOrder.h"

namespace ydf {

void KeyIndex::Clear()
{
    Map().swap(m_slots);
    std::vector<Item*>().swap(m_ordered);
    m_orderValid = false;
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

Slot* KeyIndex::Find(const std::string& orderKey)
{
    auto it = m_slots.find(orderKey);
    return it == m_slots.end() ? nullptr : &it->second;
}

Slot& KeyIndex::Insert(const std::string& orderKey, bool* inserted)
{
    auto [it, isNew] = m_slots.try_emplace(orderKey);
    *inserted = isNew;
    if (isNew)
        m_orderValid = false;
    return it->second;
}

Slot& KeyIndex::Append(const std::string& orderKey, bool* inserted)
{
    bool wasValid = m_orderValid || m_slots.empty();
    auto [it, isNew] = m_slots.try_emplace(orderKey);
    *inserted = isNew;
    if (isNew) {
        if (wasValid) {
            m_ordered.push_back(&*it);
            m_orderValid = true;
        } else {
            m_orderValid = false;
        }
    }
    return it->second;
}

bool KeyIndex::Erase(const std::string& orderKey)
{
    if (m_slots.erase(orderKey) == 0)
        return false;
    m_orderValid = false;
    return true;
}

const std::vector<KeyIndex::Item*>& KeyIndex::Ordered()
{
    if (!m_orderValid) {
        m_ordered.clear();
        m_ordered.reserve(m_slots.size());
        for (auto& item : m_slots)
            m_ordered.push_back(&item);
        std::sort(m_ordered.begin(), m_ordered.end(), [](const Item* a, const Item* b) { return a->first < b->first; });
        m_orderValid = true;
    }
    return m_ordered;
}

}  // namespace ydf
