// The process-wide list of compiled descriptions has a lock of its own:
// threads that load one data file at once, without the global mutex (as
// contexts made with 0x100 do), get one block between them.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "common/description/description_cache.h"
#include "platform/sandbox.h"
#include "tests/support/desc_test_files.h"
#include "tests/support/sandbox_test.h"

namespace {

using DescriptionListTest = kelptest::SandboxTest;

TEST_F(DescriptionListTest, ThreadsLoadingOneDataFileGetOneBlock) {
  const std::u16string data = u"C:\\Drivers\\KELPM1.KDF";
  PutFile(data, kDescFixture);
  // Every file opened takes a moment, so that the loads overlap.
  kelp::sandbox::BeforeCall("CreateFileW", [] {
    Sleep(2);
    return false;
  });
  constexpr int kThreads = 6;
  std::vector<const CompiledDescription*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(
        [&, i] { got[i] = DescLoadFile(reinterpret_cast<LPCWSTR>(data.c_str()), TEXT("1.00")); });
  for (std::thread& t : threads) t.join();
  kelp::sandbox::ClearCallFailures();
  const std::set<const CompiledDescription*> blocks(got.begin(), got.end());
  EXPECT_EQ(blocks.size(), 1u) << "one compiled block for the process";
  EXPECT_NE(*blocks.begin(), nullptr);
  EXPECT_EQ(DescCacheFind(reinterpret_cast<LPCWSTR>(data.c_str())), *blocks.begin());
  DescCacheFreeAll();
}

}  // namespace
