#pragma once
// Bullet's allocations go through a recycling allocator: every broadphase proxy is allocated when a
// body enters the world and freed when it leaves, which pooled bullets do many times a second.
// Freed blocks are kept in size classes and handed out again, so steady play allocates nothing.
// It is installed before main, so that no Bullet block is ever freed by another allocator.

#include <cstdint>

namespace mlbullet {

/// Blocks the recycling allocator has taken from the heap so far (recycled ones are not counted).
uint64_t RecyclingHeapAllocations();

}  // namespace mlbullet
