/*
 * Checks how a context is put together: which creation steps run for which flags, what a failed
 * step or allocation leaves behind, and which facts end up in the finished context. Steps replaces
 * the seams with functions that log their name and fail on request; tests that do not install it
 * run on the fixture's bare seams. Contexts are mostly released with kCtxReleaseDestroy, because a
 * cached one would be handed out again without running the steps.
 */
#include <cstring>
#include <string>
#include <vector>

#include "common/sys/administrator.h"
#include "common/sys/printer_facts.h"
#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

// Seams that record the order of the creation steps and can be told to fail.
struct Steps {
  static inline std::vector<std::string> log;
  static inline std::string failAt;
  static inline int descriptionLoads = 0;
  static inline int stacksFreed = 0;
  static inline BYTE description[8];

  // Logs and counts before it decides to fail, so a failed attempt shows up in descriptionLoads as
  // well.
  static const CompiledDescription* Load(DriverContext*) {
    log.push_back("description");
    ++descriptionLoads;
    return failAt == "description" ? nullptr : reinterpret_cast<const CompiledDescription*>(description);
  }
  static int InitStack(DriverContext*) {
    log.push_back("stack");
    return failAt == "stack" ? -1 : 0;
  }
  static void FreeStack(DriverContext*) { ++stacksFreed; }
  // Wraps the bare block, so a context built through these seams has real settings memory. The
  // logged mode is the low byte of the flags: 0x303 gives "defaults 3".
  static BYTE* Defaults(DriverContext* ctx, UINT mode) {
    log.push_back("defaults " + std::to_string(mode));
    return failAt == "defaults" ? nullptr : CtxBareSettingsBlock(ctx, mode);
  }
  static int Stored(DriverContext*) {
    log.push_back("stored");
    return 1;
  }
  static void Markers(DriverContext*) { log.push_back("markers"); }

  // Call it after the fixture's SetUp, whose seams it partly overwrites; the module that counts
  // contexts stays in place. The counters are static and would otherwise carry over from an
  // earlier test.
  static void Install() {
    log.clear();
    failAt.clear();
    descriptionLoads = stacksFreed = 0;
    ContextSeams& s = CtxSeams();
    s.description = {Load, InitStack, FreeStack};
    s.settings.buildDefault = Defaults;
    s.settings.loadStored = Stored;
    s.install.markerStep = Markers;
  }
};

using FactoryTest = ContextTest;

TEST_F(FactoryTest, StepsRunInOrderForEachSettingsMode) {
  Steps::Install();
  struct Case {
    // Mode 0 runs the full sequence, modes 1 and 3 stop after the defaults, and 0x400 adds the
    // stored settings to mode 1. Modes from 4 up run no step.
    WORD flags;
    std::vector<std::string> steps;
  } const cases[] = {
      {0, {"description", "stack", "defaults 0", "stored", "markers"}},
      {0x300, {"description", "stack", "defaults 0", "stored", "markers"}},
      {1, {"description", "stack", "defaults 1"}},
      {0x401, {"description", "stack", "defaults 1", "stored"}},
      {0x303, {"description", "stack", "defaults 3"}},
      {4, {}},
      {0xFF, {}},
  };
  for (const Case& c : cases) {
    Steps::log.clear();
    DriverContext* ctx = Build(a_, c.flags);
    ASSERT_NE(ctx, nullptr) << c.flags;
    EXPECT_EQ(Steps::log, c.steps) << "flags " << c.flags;
    EXPECT_EQ(ctx->work->settingsMode, c.flags & 0xFF);
    EXPECT_EQ(ctx->settings != nullptr, (c.flags & 0xFF) <= 3);
    EXPECT_EQ(ctx->description != nullptr, (c.flags & 0xFF) <= 3);
    EXPECT_EQ(ctx->work->missingSteps, 0u);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  EXPECT_EQ(Steps::stacksFreed, 5) << "the stack is freed with every context that has a description";
}

TEST_F(FactoryTest, StepsOfSubsystemsNotInTheBuildAreRecorded) {
  DriverContext* ctx = Build(a_);
  ASSERT_NE(ctx, nullptr);
  // The bare settings block counts as missing defaults although it supplies memory. The wrapper in
  // Steps calls the same function and leaves missingSteps at 0.
  EXPECT_EQ(ctx->work->missingSteps, DWORD{kCtxMissingDescription | kCtxMissingDefaults |
                                           kCtxMissingStoredSettings | kCtxMissingInstallMarkers});
  ASSERT_NE(ctx->settings, nullptr) << "a bare settings block stands in";
  WORD starts[3];
  // Offset 361 is odd, so the three WORDs are copied out instead of being read through a
  // misaligned pointer.
  std::memcpy(starts, ctx->settings + 361, sizeof(starts));
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 1236);
  EXPECT_EQ(starts[2], 6500);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FactoryTest, AFailedStepLeavesNothingBuiltOrCached) {
  struct Case {
    const char* step;
    // A failed description never reaches the stack, so just the second context frees one. When the
    // stack step itself fails, its cleanup still runs, giving 1 + 1 = 2, as it does for failed
    // defaults.
    int stacksFreed;  // by the half-built context and the one built next
  } const cases[] = {{"description", 1}, {"stack", 2}, {"defaults", 2}};
  for (const Case& c : cases) {
    Steps::Install();
    Steps::failAt = c.step;
    EXPECT_EQ(Build(a_), nullptr) << c.step;
    EXPECT_EQ(Lifecycle::Alive(), 0) << c.step;
    Steps::failAt.clear();
    DriverContext* ctx = Build(a_);
    ASSERT_NE(ctx, nullptr) << c.step;
    EXPECT_EQ(Steps::descriptionLoads, 2) << c.step << ": the next request builds anew";
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
    EXPECT_EQ(Steps::stacksFreed, c.stacksFreed) << c.step;
  }
}

// Each allocation in turn fails once: the build either fails whole or gives a
// working context, and nothing stays behind (the sanitizer checks the rest).
TEST_F(FactoryTest, AFailedAllocationAtAnyStepLeavesNothingBehind) {
  Steps::Install();
  int failed = 0;
  for (int n = 0; n < 40; ++n) {
    kelp::sandbox::FailAllocations(n);
    DriverContext* ctx = Build(a_);
    // Must come before the checks and the release, so that the injected failure hits the build
    // alone.
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(Lifecycle::Alive(), ctx ? 1 : 0) << "allocation " << n;
    if (ctx) {
      EXPECT_NE(ctx->settings, nullptr);
      CtxReleaseAs(ctx, kCtxReleaseDestroy);
    } else {
      ++failed;
    }
  }
  // Rounds whose n lies beyond the last allocation simply succeed; this bound proves that the loop
  // really reached the allocations of the build.
  EXPECT_GT(failed, 10) << "the context, its copies, work area, snapshots, baseline and modules";
}

TEST_F(FactoryTest, KindsAndTheInstallingMark) {
  DriverContext* r = Build(a_, 0, kCtxKindRenderingRequest);
  EXPECT_EQ(r->work->kind, kCtxKindRendering);
  CtxRelease(r);

  InstInProgress = 1;
  DriverContext* during = Build(a_, 0, kCtxKindRenderingRequest);
  EXPECT_EQ(during->work->kind, kCtxKindRendering | kCtxKindInstalling);
  // The requested kind is the same both times; the installing mark added to the stored kind is
  // what keeps the two apart.
  EXPECT_NE(during, r) << "a context built outside the install is not handed out during it";
  Tag(during, 9);
  CtxRelease(during);
  InstInProgress = 0;
  DriverContext* after = Build(a_, 0, kCtxKindRenderingRequest);
  // Compares the tag and not the pointer, because after may rightly be r, and a freed address can
  // be used again.
  EXPECT_NE(TagOf(after), 9) << "nor one built during the install after it";
  CtxReleaseAs(after, kCtxReleaseDestroy);
}

TEST_F(FactoryTest, MutexAndAdministratorFlags) {
  struct Case {
    WORD flags;
    LONG takeMutex, checkAdmin;
  } const cases[] = {{0, 1, 1}, {0x100, 0, 1}, {0x200, 1, 0}, {0x300, 0, 0}};
  for (const Case& c : cases) {
    DriverContext* ctx = Build(a_, c.flags);
    EXPECT_EQ(ctx->work->takeMutex, c.takeMutex) << c.flags;
    EXPECT_EQ(ctx->work->checkAdmin, c.checkAdmin) << c.flags;
    // Asked just for 0x200 and 0x300, where the answer is fixed; in the other rows it would depend
    // on the user running the test.
    if (!c.checkAdmin) {
      EXPECT_TRUE(CtxIsAdministrator(ctx)) << "the administrator test is waived";
    }
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
}

TEST_F(FactoryTest, PrinterFactsComeFromTheGivenRecord) {
  a_.server = u"\\\\server";
  // Build calls Info() again, which refills the record, so the server set above takes effect. The
  // result is 1 for this connection and 2 for the local printer below.
  DriverContext* ctx = Build(a_);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(CtxGetPrinterName(ctx))), a_.name);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(CtxGetDriverName(ctx))), a_.driver);
  EXPECT_EQ(CtxIsRemotePrinter(ctx), 1);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);

  b_.driver = u"";
  DriverContext* noDriver = Build(b_);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(CtxGetDriverName(noDriver))), u"US");
  EXPECT_EQ(CtxIsRemotePrinter(noDriver), 2);
  CtxReleaseAs(noDriver, kCtxReleaseDestroy);
}

}  // namespace
}  // namespace ctxtest
