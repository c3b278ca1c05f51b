// The program's allocation functions: blocks of LargeBlock bytes and more
// (the source's text, a page kept whole for standard output) get mappings of
// their own, aligned on the system's large pages and asked for large pages
// before their first byte is touched. A buffer that malloc maps starts with
// malloc's own header, so its first 2 MB are always small pages, and reading
// a 5 MB source into it costs 6 ms where a buffer on large pages throughout
// costs 1.3 (page faults, and misses of the address cache while copying).
// Smaller blocks go to malloc as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <array>
#include <atomic>

#include <sys/mman.h>

namespace {

constexpr std::size_t LargePage = std::size_t(2) << 20;
constexpr std::size_t LargeBlock = LargePage;

// The large blocks that exist, for operator delete to tell them from malloc's.
// Fixed storage, so that keeping the list allocates nothing; with every slot
// taken a block comes from malloc.
struct Slot {
    std::atomic<void*> block{nullptr};
    std::size_t length = 0;
};
std::array<Slot, 256> Blocks;

void* MapLarge(std::size_t size)
{
    if (size > SIZE_MAX - 2 * LargePage)
        return nullptr;
    const std::size_t length = (size + LargePage - 1) & ~(LargePage - 1);
    // Mapped one large page longer, then cut to an aligned start.
    void* mapped = ::mmap(nullptr, length + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + LargePage - 1) & ~(LargePage - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t tail = start + LargePage - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    (void)::madvise(block, length, MADV_HUGEPAGE);
    for (Slot& slot : Blocks) {
        void* expected = nullptr;
        if (slot.block.load(std::memory_order_relaxed) == nullptr &&
            slot.block.compare_exchange_strong(expected, block, std::memory_order_acq_rel)) {
            slot.length = length;
            return block;
        }
    }
    ::munmap(block, length);
    return nullptr;
}

// Frees a large block; false for any other pointer.
bool UnmapLarge(void* p)
{
    // Large blocks start on a large page; malloc's blocks hardly ever do.
    if ((reinterpret_cast<std::uintptr_t>(p) & (LargePage - 1)) != 0)
        return false;
    for (Slot& slot : Blocks) {
        if (slot.block.load(std::memory_order_acquire) == p) {
            ::munmap(p, slot.length);
            slot.block.store(nullptr, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void* Allocate(std::size_t size) noexcept
{
    if (size >= LargeBlock)
        if (void* block = MapLarge(size))
            return block;
    return std::malloc(size == 0 ? 1 : size);
}

void Free(void* p) noexcept
{
    if (p && !UnmapLarge(p))
        std::free(p);
}

void* AllocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* p = Allocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
#endif
