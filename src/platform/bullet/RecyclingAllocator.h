#pragma once
// Bullet's allocations go through a recycling allocator: every broadphase proxy is allocated when a
// body enters the world and freed when it leaves, which pooled bullets do many times a second.
// Freed blocks are kept in size classes and handed out again, so steady play allocates nothing.
// It is installed before main, so that no Bullet block is ever freed by another allocator.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace mlbullet {

/// Blocks the recycling allocator has taken from the heap up to now (recycled ones are not counted).
uint64_t RecyclingHeapAllocations();
/// Allocations of `bytes`, `count` of them.
struct RecyclingNeed {
  size_t bytes;
  size_t count;
};
/// Takes blocks from the heap until every need can be met at once from blocks waiting to be handed
/// out (needs of one size class add up), so that those allocations take nothing from the heap.
void RecyclingReserve(std::initializer_list<RecyclingNeed> needs);

}  // namespace mlbullet
