/*
 * Checks that a memory pool counts its blocks correctly through frees in mixed order, foreign and
 * null pointers and repeated frees, and that destroying it returns all of its memory even after a
 * failed allocation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gr64/pool/mem_pool.h"
#include "platform/sandbox.h"

namespace {

TEST(MemPoolTest, FreesOnlyItsOwnBlocksInAnyOrder) {
  MemPool* pool = PoolCreate();
  ASSERT_NE(pool, nullptr);
  std::vector<void*> blocks;
  // The sizes run from 20 to 26 bytes, so the blocks are not all alike.
  for (int i = 0; i < 5000; ++i) blocks.push_back(PoolAlloc(pool, 20 + i % 7));
  EXPECT_EQ(PoolBlockCount(pool), 5000u);
  int foreign = 0;
  PoolFree(pool, &foreign);  // never handed out
  PoolFree(pool, nullptr);
  EXPECT_EQ(PoolBlockCount(pool), 5000u);
  // Oldest first (the order a page-end sweep frees its entries in), then the rest.
  for (int i = 0; i < 5000; i += 2) PoolFree(pool, blocks[i]);
  EXPECT_EQ(PoolBlockCount(pool), 2500u);
  PoolFree(pool, blocks[0]);  // already freed
  EXPECT_EQ(PoolBlockCount(pool), 2500u);
  for (int i = 4999; i > 0; i -= 2) PoolFree(pool, blocks[i]);
  EXPECT_EQ(PoolBlockCount(pool), 0u);
  // The pool still works after being emptied.
  void* again = PoolAlloc(pool, 8);
  EXPECT_NE(again, nullptr);
  PoolDestroy(pool);
}

TEST(MemPoolTest, DestroyFreesEveryBlockAndAFailedAllocationChangesNothing) {
  size_t live = kelp::sandbox::LiveGlobalBlocks();
  MemPool* pool = PoolCreate();
  for (int i = 0; i < 10; ++i) PoolAlloc(pool, 100);
  // Ten blocks and one for the pool itself make 11.
  EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), live + 11);
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_EQ(PoolAlloc(pool, 100), nullptr);
  kelp::sandbox::StopFailingAllocations();
  // The refused request must not have been counted.
  EXPECT_EQ(PoolBlockCount(pool), 10u);
  PoolDestroy(pool);
  EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), live);
}

}  // namespace
