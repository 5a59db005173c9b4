// Large blocks mapped apart: freed, they leave nothing resident behind.

#include "platform/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>

namespace tesk {
namespace {

void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    static_cast<volatile char*>(block)[bytes - 1] = 1;
    return block;
}

std::size_t mappedBytes() {
    return mallinfo2().hblkhd;
}

// By default, freeing a 16 MiB picture lets the next smaller ones come from
// the heap, where their holes stay resident.
TEST(FreedMemory, LargeBlocksStayMappedApartAfterALargerOneIsFreed) {
    mapLargeBlocksApart();
    std::free(touched(16 << 20));
    const std::size_t before = mappedBytes();
    for (const std::size_t bytes : {std::size_t(8) << 20, std::size_t(largeBlockBytes)}) {
        void* block = touched(bytes);
        EXPECT_GE(mappedBytes(), before + bytes) << bytes;
        std::free(block);
        EXPECT_EQ(mappedBytes(), before) << bytes;
    }
}

}  // namespace
}  // namespace tesk
#endif
