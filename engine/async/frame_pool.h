// Coroutine frames of the engine come and go thousands of times a round; this
// per-thread free list by size class keeps them off the general allocator.
#pragma once

#include <cstddef>

namespace tolvan::detail {

void* allocateFrame(std::size_t size);
void releaseFrame(void* frame, std::size_t size) noexcept;

}  // namespace tolvan::detail
