// The device's page-size limits and the resolution fallback.
#include <gtest/gtest.h>

#include "common/conditions/condition_dispatch.h"
#include "common/conditions/fallback_resolution.h"
#include "common/derived/paper_helpers.h"
#include "tests/support/condition_context.h"

namespace {

using kelptest::ConditionContext;

constexpr WORD kRes1200Code = 4;  // resolution-table row of 1200 dpi

// Hands the same context back, so that a test can chain its remaining settings onto the page
// sizes.
ConditionContext& Page(ConditionContext& ctx, DWORD srcW, DWORD srcH, DWORD dstW, DWORD dstH) {
  return ctx.Set(opt::kdmSrcPaperWidthDot, srcW)
      .Set(opt::kdmSrcPaperLengthDot, srcH)
      .Set(opt::kdmDstPaperWidthDot, dstW)
      .Set(opt::kdmDstPaperLengthDot, dstH);
}

// The rows sit on both sides of two limits. With load share 0 to 2 a side of 32124 dots passes and
// 32125 gives 600; with 16 and 17 the last good value is 30708, and 30709 gives 600. The 600 dpi
// and draft rows pass with 90000 dots on all sides, so the limits matter at 1200 dpi.
TEST(FallbackResolution, ByLoadShareAndPageSize) {
  const struct {
    const char* name;
    // Signed because draft quality is negative; the cast to WORD below stores -1 as 0xFFFF.
    SHORT quality;
    BYTE loadShare;
    DWORD outPaper;
    // Which page counts depends on the row. With out paper 9 and a low load share the destination
    // decides; with out paper 1024 the source does, so 32124 passes although the destination is
    // 90000. With load share 16 or 17 either page can force the fallback.
    DWORD srcW, srcH, dstW, dstH;
    // The resolution to fall back to, or 0 when the page can stay at its own quality.
    WORD expected;
  } rows[] = {
      {"600 dpi fits whatever the paper", 600, 0, 9, 90000, 90000, 90000, 90000, 0},
      {"draft quality fits", -1, 0, 9, 90000, 90000, 90000, 90000, 0},
      {"1200, out page within the wide limit", 1200, 0, 9, 0, 0, 32124, 32124, 0},
      {"1200, out page beyond the wide limit", 1200, 1, 9, 0, 0, 32125, 100, 600},
      {"1200, page size follows the source", 1200, 2, 1024, 32124, 100, 90000, 90000, 0},
      {"1200, source beyond the wide limit", 1200, 2, 1024, 32125, 100, 0, 0, 600},
      {"load share 17, within the plain limit", 1200, 17, 9, 30708, 30708, 30708, 30708, 0},
      {"load share 17, out page beyond it", 1200, 17, 9, 100, 100, 30709, 100, 600},
      {"load share 16, source beyond it", 1200, 16, 9, 30709, 100, 100, 100, 600},
  };
  for (const auto& r : rows) {
    ConditionContext ctx;
    Page(ctx, r.srcW, r.srcH, r.dstW, r.dstH)
        .Set(opt::dmPrintQuality, static_cast<WORD>(r.quality))
        .Set(opt::kdmLoadShare, r.loadShare)
        .Set(opt::kdmOutPaperSize, r.outPaper);
    EXPECT_EQ(CondGetFallbackResolution(ctx), r.expected) << r.name;
    // Condition 835 is the inverse of the fallback: 1 when the computation gives 0, and 0 when it
    // gives 600.
    EXPECT_EQ(CondEvalBuiltin(ctx, 835), r.expected == 0 ? 1 : 0) << r.name;
  }
}

// Each row scales the source page and compares it with 30708 dots. At 200 percent 15354 becomes
// exactly 30708 and passes, while 201 percent gives about 30861 and fails. With separate scales
// 10237 times 3 is 30711, so the length alone fails the row. A doubled poster side of 15355 gives
// 30710 and fails too.
TEST(FallbackResolution, ScaledAndPosterPages) {
  const struct {
    const char* name;
    std::vector<std::pair<WORD, UINT64>> settings;
    DWORD w, h;
    // True when both scaled sides are at most 30708 dots. The value 0xFFFF reads as -1 in a signed
    // 16-bit scale, and that row passes even with sides of 90000.
    bool within;
  } rows[] = {
      {"plain", {}, 30708, 30708, true},
      {"zoom 200",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 1}, {opt::kdmScaleH, 200}},
       15354,
       15354,
       true},
      {"zoom 201",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 1}, {opt::kdmScaleH, 201}},
       15354,
       100,
       false},
      {"independent scales",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 3}, {opt::kdmScaleH, 100}, {opt::kdmScaleV, 300}},
       30000,
       10237,
       false},
      {"fit to paper is not scaled",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 2}, {opt::kdmScaleH, 400}},
       30000,
       30000,
       true},
      {"poster of two doubles the shorter side",
       {{opt::kdmFuncSelectNup, 1}, {opt::kdmNUPPOSTKind, 9}, {opt::kdmNUPType, 0x8001}},
       15355,
       30000,
       false},
      {"poster of two, the longer side stays",
       {{opt::kdmFuncSelectNup, 1}, {opt::kdmNUPPOSTKind, 9}, {opt::kdmNUPType, 0x8001}},
       30000,
       15354,
       true},
      {"poster of four doubles both",
       {{opt::kdmFuncSelectNup, 1}, {opt::kdmNUPPOSTKind, 9}, {opt::kdmNUPType, 0x8002}},
       15354,
       15355,
       false},
      {"huge scale does not overflow",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 1}, {opt::kdmScaleH, 32767}},
       0x7FFFFFFF,
       10,
       false},
      {"negative scale",
       {{opt::kdmFuncSelectScale, 1}, {opt::kdmScaleType, 1}, {opt::kdmScaleH, 0xFFFF}},
       90000,
       90000,
       true},
  };
  for (const auto& r : rows) {
    ConditionContext ctx;
    for (const auto& [id, v] : r.settings) ctx.Set(id, v);
    // Only the source size is set, since the scaling check is called directly here; print quality
    // and load share stay untouched.
    ctx.Set(opt::kdmSrcPaperWidthDot, r.w).Set(opt::kdmSrcPaperLengthDot, r.h);
    EXPECT_EQ(CondIsScaledPageWithinDots(ctx), r.within) << r.name;
  }
}

TEST(FallbackResolution, PosterAtLoadShare17) {
  ConditionContext ctx;
  // A side of 16000 fits as it is. The poster of four doubles it to 32000, which is beyond 30708
  // but still under 32124, so the 600 below depends on the tighter limit of load share 17.
  Page(ctx, 16000, 16000, 100, 100)
      .Set(opt::dmPrintQuality, 1200)
      .Set(opt::kdmLoadShare, 17)
      .Set(opt::kdmOutPaperSize, 9);
  EXPECT_EQ(CondGetFallbackResolution(ctx), 0);
  ctx.Set(opt::kdmFuncSelectNup, 1).Set(opt::kdmNUPPOSTKind, 9).Set(opt::kdmNUPType, 0x8002);
  EXPECT_EQ(CondGetFallbackResolution(ctx), 600);
}

// With the resolution locked at 1200 dpi and a page too large for it.
TEST(FallbackResolution, LockedResolution) {
  const struct {
    // The resolution held before the lock overwrites it. It affects the result even though the
    // page is always judged at 1200 dpi: 600 gives 0 in both modes and 1200 gives 600 in both,
    // while 300 gives 0 in mode 1 and 600 in mode 0.
    WORD replaced;
    WORD lenient, exact;
  } rows[] = {{300, 0, 600}, {600, 0, 0}, {1200, 600, 600}};
  for (const auto& r : rows) {
    // The mode is passed as both flags of the computation and also picks the item that holds the
    // replaced value: kdmDstResolutionW for 1, dmPrintQuality for 0.
    for (int mode : {0, 1}) {
      ConditionContext ctx;
      // A destination of 40000 dots is beyond even the wide limit of 32124, so the page never fits
      // at 1200 dpi.
      Page(ctx, 0, 0, 40000, 40000)
          .Set(opt::kdmLoadShare, 0)
          .Set(opt::kdmOutPaperSize, 9)
          .Set(opt::kdmLock000InfoBitResolution, 1)
          .Set(opt::kdmLockDstResolutionBoth, kRes1200Code)
          .Set(mode == 1 ? opt::kdmDstResolutionW : opt::dmPrintQuality, r.replaced);
      // Without the synchronisation in this build the quality is set as the
      // locked resolution would make it.
      if (mode == 1) ctx.Set(opt::dmPrintQuality, 1200);
      const WORD got = CondComputeFallbackResolution(ctx, mode, mode);
      EXPECT_EQ(got, mode == 1 ? r.lenient : r.exact) << r.replaced << " mode " << mode;
      // The lock is written into the settings.
      EXPECT_EQ(static_cast<WORD>(ctx.Raw(mode == 1 ? opt::kdmDstResolutionW : opt::dmPrintQuality)), 1200);
    }
  }
}

TEST(FallbackResolution, LockWithoutAResolutionRowIsLeftOut) {
  // Neither code has a row in the resolution table, so there is no resolution to lock to.
  for (WORD code : {0, 99}) {
    ConditionContext ctx;
    Page(ctx, 0, 0, 40000, 40000)
        .Set(opt::dmPrintQuality, 1200)
        .Set(opt::kdmOutPaperSize, 9)
        .Set(opt::kdmLock000InfoBitResolution, 1)
        .Set(opt::kdmLockDstResolutionBoth, code);
    // The quality of 1200 stays in force and 40000 dots is too large for it, hence 600; the next
    // check shows that the lock wrote nothing.
    EXPECT_EQ(CondGetFallbackResolution(ctx), 600) << code;
    EXPECT_EQ(ctx.Raw(opt::dmPrintQuality), 1200u) << code;
  }
}

// The computation re-derives the resolution items and the paper sizes
// through the synchronisation seams.
TEST(FallbackResolution, RunsTheSynchronisationSteps) {
  // The lambdas below capture nothing, but they can still name a static local. Its values outlive
  // the test, so the counters are cleared before use.
  static int calls[4];
  std::fill(std::begin(calls), std::end(calls), 0);
  // The seams are shared state reached through references. Without the restore at the end, later
  // tests would go on calling these counting lambdas.
  const CondDevmodeSeam savedDm = CondDevmodeSeamInUse();
  const PaperSyncSeam savedPaper = DerPaperSyncSeam();
  CondDevmodeSeamInUse() = {[](DriverContext*) { ++calls[0]; }, [](DriverContext*) { ++calls[1]; },
                            [](DriverContext*) { ++calls[2]; }};
  DerPaperSyncSeam().applyPaperSize = [](DriverContext*, DWORD) { ++calls[3]; };
  DerPaperSyncSeam().applyOutPaperSize = nullptr;
  ConditionContext ctx;
  // With both flags set and no dmFields, the first devmode step and the paper-size step each run
  // once.
  CondComputeFallbackResolution(ctx, 1, 1);
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[3], 1);
  ctx.Set(opt::dmFields, 0xC);  // paper length and width given
  // The counters are not cleared between the two calls, so calls[3] still being 1 means that the
  // paper size was not applied again once length and width were given.
  CondComputeFallbackResolution(ctx, 0, 0);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 1);
  EXPECT_EQ(calls[3], 1);
  // A failed EXPECT does not leave the test, so this restore is reached even when a count is
  // wrong.
  CondDevmodeSeamInUse() = savedDm;
  DerPaperSyncSeam() = savedPaper;
}

}  // namespace
