#pragma once

namespace tesk {

// Hands the heap pages freed by a large teardown (a closed window) back to
// the system. The allocator otherwise keeps them for reuse, and a process
// that runs all day would keep the peak of its busiest minute.
void returnFreedMemoryToTheSystem();

}  // namespace tesk
