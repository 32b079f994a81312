/*
 * Checks the paper decisions that follow from the region, the output paper and the scaling keys.
 * PaperContext supplies a context with one feature module, whose answer to the standard paper
 * event decides which standard size is used. The last test replaces the functions behind the paper
 * sync with recorders, so it sees which follow-up calls are made and in what order.
 */
#include "common/derived/paper_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/context/feature_modules.h"
#include "common/optionkeys/option_keys.h"
#include "tests/support/option_context.h"

namespace {

// A context whose one feature module answers event 54 as the job-handling
// module does (value := 1, answered), or not at all.
class PaperContext {
 public:
  // The context is given the addresses of this object's own members, so a copied or moved
  // PaperContext would still point into the old one.
  explicit PaperContext(bool answersStandardSize) {
    module_.event = answersStandardSize ? &Answer54 : nullptr;
    list_.records = &module_;
    list_.count = 1;
    ctx_.work()->modules = &list_;
  }
  operator DriverContext*() { return ctx_; }

 private:
  static int Answer54(DriverContext*, DWORD event, void* params, void*) {
    if (event != kEventStandardPaper) return 0;
    UcfEventParams<kEventStandardPaper>(params)->value = 1;
    return 1;
  }
  kelptest::OptionContext ctx_;
  UcfModule module_{};
  UcfModuleList list_{};
};

// The region is letter when driver type and locale are both 1, and kdmHiddenFunc16 turns the
// result round. With the module's answer the standard size is 1 or 9, without it 3 or 8.
TEST(PaperHelpers, RegionAndStandardSize) {
  struct Case {
    DWORD driverType, locale, hidden16;
    bool answers;
    bool letter;
    DWORD standard;
  } const cases[] = {
      {1, 1, 0, true, true, 1},  {1, 0, 0, true, false, 9},  {0, 1, 0, true, false, 9},
      {1, 1, 1, true, false, 9}, {0, 0, 1, true, true, 1},    // kdmHiddenFunc16 inverts the region
      {1, 1, 0, false, true, 3}, {0, 0, 0, false, false, 8},  // without the module's answer: the larger size
  };
  for (const Case& c : cases) {
    PaperContext ctx(c.answers);
    OptSetRaw(ctx, opt::kdmDriverType, c.driverType);
    OptSetRaw(ctx, opt::kdmLocaleID, c.locale);
    OptSetRaw(ctx, opt::kdmHiddenFunc16, c.hidden16);
    SCOPED_TRACE(testing::Message() << c.driverType << c.locale << c.hidden16 << c.answers);
    EXPECT_EQ(OptIsLetterRegion(ctx) != FALSE, c.letter);
    EXPECT_EQ(OptGetStandardPaperSize(ctx), c.standard);
  }
}

TEST(PaperHelpers, OutputPaper) {
  struct Case {
    bool letter;
    DWORD out, paper, expected;
  } const cases[] = {
      {true, 1025, 9, 1},    {false, 1025, 1, 9},  {false, 1028, 8, 9},  // standard size of the region
      {false, 1024, 11, 11}, {true, 1024, 8, 8},                         // the page's own size
      {false, 8, 9, 8},      {false, 448, 9, 448},                       // an output paper of its own
  };
  for (const Case& c : cases) {
    PaperContext ctx(true);
    // Driver type and locale get the same value because the letter region needs both.
    OptSetRaw(ctx, opt::kdmDriverType, c.letter);
    OptSetRaw(ctx, opt::kdmLocaleID, c.letter);
    OptSetRaw(ctx, opt::kdmOutPaperSize, c.out);
    OptSetRaw(ctx, opt::dmPaperSize, c.paper);
    EXPECT_EQ(OptGetOutputPaperSize(ctx), c.expected) << c.letter << " " << c.out << " " << c.paper;
  }
}

TEST(PaperHelpers, FitToStandardSizeNeedsItsSwitchesAndTheRegionList) {
  PaperContext ctx(true);
  OptSetRaw(ctx, opt::kdmFrontFunc, 8);
  OptSetRaw(ctx, opt::kdmExtOutput2A4Fit, 1);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 1024);
  OptSetRaw(ctx, opt::dmPaperSize, 11);
  // The shipped region list is empty: the page is never fitted.
  EXPECT_FALSE(OptCheckFitToStandardSize(ctx));
  EXPECT_FALSE(TblPaperInRegionList(ctx, 11));
  EXPECT_EQ(OptGetOutputPaperSize(ctx), 11u);
}

// A factor is destination * 100 / source: 2480 * 100 / 4960 = 50. In the second row the length
// gives about 70, so the smaller 50 is stored for both directions.
TEST(PaperHelpers, FitScale) {
  struct Case {
    const char* what;
    DWORD out, funcScale, scaleType, dstW, srcW, dstL, srcL;
    DWORD scaleH, scaleV;
  } const cases[] = {
      {"fit to paper", 9, 1, 2, 2480, 4960, 3508, 7016, 50, 50},
      {"standard output takes the smaller ratio", 1025, 0, 0, 2480, 4960, 3508, 5000, 50, 50},
      {"page size, no scaling", 1024, 0, 0, 1, 1, 1, 1, 100, 100},
      {"zoom keeps its factors", 9, 1, 1, 2480, 4960, 3508, 7016, 77, 77},
      {"no source size: nothing stored, never -1", 9, 1, 2, 2480, 0, 3508, 7016, 77, 77},
  };
  for (const Case& c : cases) {
    PaperContext ctx(true);
    // 77 is a value no row computes, so finding it afterwards shows that the keys were left alone.
    OptSetRaw(ctx, opt::kdmScaleH, 77);
    OptSetRaw(ctx, opt::kdmScaleV, 77);
    OptSetRaw(ctx, opt::kdmOutPaperSize, c.out);
    OptSetRaw(ctx, opt::kdmFuncSelectScale, c.funcScale);
    OptSetRaw(ctx, opt::kdmScaleType, c.scaleType);
    OptSetRaw(ctx, opt::kdmDstPaperWidthDot, c.dstW);
    OptSetRaw(ctx, opt::kdmSrcPaperWidthDot, c.srcW);
    OptSetRaw(ctx, opt::kdmDstPaperLengthDot, c.dstL);
    OptSetRaw(ctx, opt::kdmSrcPaperLengthDot, c.srcL);
    DerSyncFitScale(ctx);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleH), c.scaleH) << c.what;
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleV), c.scaleV) << c.what;
  }
}

struct SeamCall {
  int step;  // 1 paper, 2 output paper, 3 custom size
  DWORD arg;
  bool operator==(const SeamCall&) const = default;
};
// The recorders capture nothing, so their log has to live outside the test; it is cleared before
// each sequence that is checked.
std::vector<SeamCall> g_calls;

TEST(PaperHelpers, SyncAfterAPaperChange) {
  PaperSyncSeam& seam = DerPaperSyncSeam();
  // The seam is reached by reference and outlives this test, so it is saved here and put back at
  // the end. An ASSERT added in between could return early and leave the recorders in place.
  const PaperSyncSeam saved = seam;
  seam.applyPaperSize = [](DriverContext*, DWORD p) { g_calls.push_back({1, p}); };
  seam.applyOutPaperSize = [](DriverContext*, DWORD p) { g_calls.push_back({2, p}); };
  seam.loadCustomSize = [](DriverContext*, int slot) { g_calls.push_back({3, static_cast<DWORD>(slot)}); };

  PaperContext ctx(true);
  OptSetRaw(ctx, opt::dmPaperSize, 386);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 1025);
  OptSetRaw(ctx, opt::kdmSrcPaperWidthDot, 4960);
  OptSetRaw(ctx, opt::kdmSrcPaperLengthDot, 7016);
  OptSetRaw(ctx, opt::kdmDstPaperWidthDot, 2480);
  OptSetRaw(ctx, opt::kdmDstPaperLengthDot, 3508);
  g_calls.clear();
  OptSyncPaperKeys(ctx, kPaperSyncChanged);
  // Driver type and locale are not set here, so the region is not letter and 1025 resolves to 9,
  // while 386 is passed on as it is.
  EXPECT_EQ(g_calls, (std::vector<SeamCall>{{1, 386}, {2, 9}})) << "the standard size stands for 1025";
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleH), 50u);

  g_calls.clear();
  OptSyncPaperKeys(ctx, kPaperSyncCustomSource);
  OptSyncPaperKeys(ctx, kPaperSyncCustomOutput);  // 1025 is no stored custom size
  OptSetRaw(ctx, opt::kdmOutPaperSize, 393);
  OptSyncPaperKeys(ctx, kPaperSyncCustomOutput);
  OptSyncPaperKeys(ctx, 2);  // not a follow-up kind
  // A stored code becomes its slot by subtracting 384: 386 gives 2 and 393 gives 9. The calls with
  // 1025 and with kind 2 must record nothing, which leaves two entries.
  EXPECT_EQ(g_calls, (std::vector<SeamCall>{{3, 2}, {3, 9}}));
  seam = saved;
}

}  // namespace
