// The program's allocation functions: large blocks on mappings of their own,
// aligned and advised for large pages; everything else from malloc.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Two to the 21st, 2,097,152 bytes: the size from which the tests expect a block to start on a
// multiple of this number.
constexpr std::size_t LargePage = std::size_t(2) << 20;

// Whether the page holding the address is mapped (mincore fails with ENOMEM
// for an address no mapping covers).
bool Mapped(std::uintptr_t address)
{
    unsigned char resident = 0;
    // mincore takes only a page-aligned address, so the offset is masked off: with 4096-byte pages
    // 0x12345 becomes 0x12000. Unaligned, the call would fail and a mapped page would read as
    // unmapped.
    const std::uintptr_t page = address & ~static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE) - 1);
    return ::mincore(reinterpret_cast<void*>(page), 1, &resident) == 0;
}

TEST(LargeBlocks, EverySizeIsUsableAndLargeOnesStartOnALargePage)
{
    // One byte less, the exact size and one byte more pin down where the alignment rule changes.
    const std::size_t sizes[] = {0, 1, 4096, LargePage - 1, LargePage, LargePage + 1, 5'000'001, 40u << 20};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::unique_ptr<char[]> block(new char[size]);
        // The pointer from new char[0] may not be dereferenced, and size - 1 would wrap around.
        if (size > 0) {
            block[size / 2] = 'a';
            block[size - 1] = 'z';
            EXPECT_EQ(block[size - 1], 'z');
        }
        const auto address = reinterpret_cast<std::uintptr_t>(block.get());
        if (size >= LargePage)
            EXPECT_EQ(address % LargePage, 0u);
        else
            EXPECT_EQ(address % alignof(std::max_align_t), 0u);
    }
}

TEST(LargeBlocks, AFreedLargeBlockIsGivenBack)
{
    char* block = new char[5'000'000];
    block[4'999'999] = 1;
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t last = first + 4'999'999;
    // Without this check, the unmapped results after the delete would prove nothing.
    ASSERT_TRUE(Mapped(first));
    ASSERT_TRUE(Mapped(last));
    delete[] block;
    EXPECT_FALSE(Mapped(first));
    EXPECT_FALSE(Mapped(last));
}

TEST(LargeBlocks, MoreLargeBlocksThanTheListHoldsStillWork)
{
    // Untouched, so only address space is used.
    std::vector<char*> blocks;
    // 400 blocks of 2 MiB reserve 800 MiB of addresses.
    for (int i = 0; i < 400; ++i)
        blocks.push_back(new char[LargePage]);
    for (char* block : blocks) {
        block[0] = 1;
        block[LargePage - 1] = 2;
    }
    for (char* block : blocks)
        delete[] block;
    // The list has room again.
    std::unique_ptr<char[]> again(new char[LargePage]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again.get()) % LargePage, 0u);
}

TEST(LargeBlocks, AStringsLargeBufferIsAdvisedForLargePages)
{
    // The kernel brackets the active mode, as in "always [madvise] never". If the file can't be
    // read, the line stays empty and the test is skipped.
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    if (modes.empty() || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this system has no large pages for programs";
    std::string text;
    text.reserve(5'000'000);
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    bool eligible = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping's header starts with its range, such as 7f00-7f80. The field lines below it
        // fail this parse, so they count towards the last header seen.
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= start && start < to;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            eligible = line.find('1') != std::string::npos;
    }
    EXPECT_TRUE(eligible);
}

}  // namespace
