#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The bytes of records written while a data file is open and not yet on disk,
// kept in blocks of a megabyte so that they are never moved once placed.
namespace ydf {

class PendingBytes {
public:
    // Keeps a copy of n bytes; the result finds them again.
    int64_t Add(const void* data, size_t n)
    {
        if (n > kChunk) {
            m_chunks.emplace_back(new uint8_t[n]);
            m_used = kChunk;  // the next small record starts a new block
        } else if (m_chunks.empty() || m_used + n > kChunk) {
            m_chunks.emplace_back(new uint8_t[kChunk]);
            m_used = 0;
        }
        int64_t at = int64_t(m_chunks.size() - 1) << 32 | int64_t(n > kChunk ? 0 : m_used);
        std::memcpy(At(at), data, n);
        if (n <= kChunk)
            m_used += n;
        m_total += n;
        return at;
    }
    uint8_t* At(int64_t at) { return m_chunks[size_t(at >> 32)].get() + (at & 0xFFFFFFFF); }
    const uint8_t* At(int64_t at) const { return m_chunks[size_t(at >> 32)].get() + (at & 0xFFFFFFFF); }
    // Bytes kept so far, replaced ones included.
    size_t Size() const { return m_total; }
    void Clear()
    {
        std::vector<std::unique_ptr<uint8_t[]>>().swap(m_chunks);
        m_used = 0;
        m_total = 0;
    }

private:
    static constexpr size_t kChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<uint8_t[]>> m_chunks;
    size_t m_used = 0;
    size_t m_total = 0;
};

}  // namespace ydf
