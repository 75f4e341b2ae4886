#include "platform/HugePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kLargestHeapBlock = std::uintptr_t(8) << 20;
// The free space the heap keeps at its end, and so about the span of huge pages.
constexpr std::uintptr_t kHugeSpan = std::uintptr_t(32) << 20;

std::uintptr_t HeapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

std::uintptr_t HugePageAbove(std::uintptr_t address)
{
    return (address + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void UseHugePagesForLargeBlocks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // One heap for every thread, so that the threads loading beside the
    // window's creation allocate in the huge pages too.
    if (!mallopt(M_ARENA_MAX, 1) || !mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlock)) ||
        !mallopt(M_TOP_PAD, int(kHugeSpan)))
        return;
    // New blocks are cut from the free space at the heap's end (the figures
    // are the main heap's while no thread has allocated yet). One block, never
    // used and never touched beyond its header, takes all of that space and
    // more, up to a huge page boundary past the heap's end, so the heap grows;
    // the blocks after it lie in whole huge pages. Nothing is written past it
    // before the marking: a page touched in a huge page's range before then
    // makes that whole range small pages.
    const std::uintptr_t start = HeapEnd() - mallinfo2().keepcost;
    const std::uintptr_t fill = HugePageAbove(HeapEnd() + (64 << 10)) - start - 64;
    void* const filler = std::malloc(fill); // kept for the life of the process
    if (!filler)
        return;
    // Past the header of the free space that follows the block.
    const std::uintptr_t from = HugePageAbove(reinterpret_cast<std::uintptr_t>(filler) + fill + 32);
    const std::uintptr_t end = HeapEnd() & ~(kHugePage - 1);
    if (end > from)
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}
