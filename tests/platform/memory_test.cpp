// The global heap: zero-filled fixed blocks, movable blocks and failures.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so injected failures do not reach the next test.
  void TearDown() override { kelp::sandbox::StopFailingAllocations(); }
};

TEST_F(MemoryTest, FixedBlocksAreZeroFilledPointers) {
  auto* p = static_cast<BYTE*>(GlobalAlloc(GPTR, 100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  // For a fixed block the handle is the pointer itself, so locking and looking up give back the
  // same value.
  EXPECT_EQ(GlobalLock(p), p);
  EXPECT_EQ(GlobalSize(p), 100u);
  EXPECT_EQ(GlobalHandle(p), p);
  EXPECT_EQ(GlobalFree(p), nullptr);
  // GlobalFree returns null on success and the handle itself on failure; a stack address stands
  // for the unknown block.
  int local = 0;
  EXPECT_EQ(GlobalFree(&local), &local) << "a block the heap does not know is refused";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MemoryTest, MovableBlocksLockAndGrow) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcd", 4);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), nullptr) << "a locked block does not move";
  // FALSE has two meanings, told apart by the last error: the first call takes the lock count from
  // 1 to 0, the second finds nothing locked.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 64u);
  // The handle stays the same but the block may have moved, so the old pointer must not be used
  // again.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0) << "contents survive the move";
  for (int i = 4; i < 64; ++i) ASSERT_EQ(p[i], 0) << "the grown part is zero-filled";
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, FixedBlockGrowsOnlyWhenAllowedToMove) {
  void* p = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalReAlloc(p, 4096, GMEM_ZEROINIT), nullptr);
  // The refused call above left p valid. After this one succeeds, q is the block to free and p is
  // not.
  void* q = GlobalReAlloc(p, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(GlobalSize(q), 4096u);
  GlobalFree(q);
}

TEST_F(MemoryTest, InjectedAllocationFailures) {
  // Lets one allocation through, then fails two. GlobalAlloc and LocalAlloc draw on the same
  // count: the first call passes, the next two fail, the fourth passes.
  kelp::sandbox::FailAllocations(1, 2);
  void* first = GlobalAlloc(GPTR, 8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(GlobalAlloc(GPTR, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(LocalAlloc(LPTR, 8), nullptr);
  void* after = GlobalAlloc(GPTR, 8);
  EXPECT_NE(after, nullptr) << "only the asked number of allocations fail";
  GlobalFree(first);
  GlobalFree(after);
}

}  // namespace
