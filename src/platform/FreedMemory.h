#pragma once

namespace tesk {

// Hands the heap pages freed by a large teardown (a closed window) back to
// the system. The allocator otherwise keeps them for reuse, and a process
// that runs all day would keep the peak of its busiest minute.
void returnFreedMemoryToTheSystem();

// From now on every block of largeBlockBytes or more (a display's pixels, its
// background, a picture of a text) is mapped apart and unmapped as soon as it
// is freed. By default the allocator raises that bound to the largest block
// freed so far and then carves later pictures out of its heaps, whose holes
// stay resident: with displays of several sizes and backgrounds redrawn all
// day, a process that holds 45 MB comes to keep three times that.
inline constexpr int largeBlockBytes = 1024 * 1024;
void mapLargeBlocksApart();

}  // namespace tesk
