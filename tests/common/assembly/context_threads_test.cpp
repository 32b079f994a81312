#include <atomic>
#include <thread>
#include <vector>

#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

using ThreadsTest = ContextTest;

// Many threads build and release contexts of two printers and three kinds,
// through both cache tables. A context is never in two hands at once, and at
// the end every context built has been destroyed exactly once.
TEST_F(ThreadsTest, ManyThreadsShareTheCacheWithoutARace) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> handedOut{0}, doubleUse{0};
  auto work = [&](int id) {
    for (int i = 0; i < kRounds; ++i) {
      Printer& p = (i + id) % 2 ? a_ : b_;
      const bool caps = (i + id) % 3 == 0;
      DriverContext* ctx = caps ? CtxBuild(p.handle, p.handle, 0, kCtxKindDeviceCaps, 0, &p.info)
                                : CtxBuild(p.handle, p.handle, 0, kCtxKindUi, 0, &p.info);
      ASSERT_NE(ctx, nullptr);
      ++handedOut;
      LONG expected = 0;
      // The owner mark: 0 while free, the thread's id + 1 while in use.
      auto* owner = reinterpret_cast<std::atomic<LONG>*>(&ctx->work->documentMode);
      if (!owner->compare_exchange_strong(expected, id + 1)) ++doubleUse;
      std::this_thread::yield();
      owner->store(0);
      CtxReleaseAs(ctx, caps ? kCtxReleaseDeviceCaps : kCtxReleaseCache);
    }
  };
  a_.Info();
  b_.Info();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(doubleUse, 0);
  EXPECT_EQ(handedOut, kThreads * kRounds);
  EXPECT_LT(Lifecycle::started, kThreads * kRounds) << "the cache was used at all";
  EXPECT_LE(Lifecycle::Alive(), 4) << "at most four kept";
}

}  // namespace
}  // namespace ctxtest
