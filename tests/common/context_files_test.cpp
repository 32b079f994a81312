/*
 * Checks how raw option values are copied into the context's custom size slots, and how the paper
 * code and the display unit together decide the custom paper tests. Paper code 256 takes its width
 * from the kdmPaperFreeSizeWidth key and 448 from kdmPrintFreeSizeWidth, so the raw keys must be
 * set before a slot is loaded.
 */
#include <string>

#include "common/context/custom_paper.h"
#include "common/optionkeys/option_keys.h"
#include "tests/common/context_fixture.h"

namespace ctxtest {
namespace {

using FilesTest = ContextTest;

std::u16string Str(const WCHAR* s) { return reinterpret_cast<const char16_t*>(s); }

TEST_F(FilesTest, FreeSizeSlotsAndUnits) {
  DriverContext* ctx = Build(a_);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeWidth, 9921);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeLength, 14031);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeTray, 3);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeOrient, 1);
  OptSetRaw(ctx, opt::kdmPrintFreeSizeWidth, 5000);
  OptLoadFreeSizeSlot(ctx, 256, 10);
  OptLoadFreeSizeSlot(ctx, 448, 11);
  OptLoadFreeSizeSlot(ctx, 384, 0);
  const CustomPaperSlot* slots = ctx->work->customSizes;
  EXPECT_EQ(slots[10].width, 9921);
  EXPECT_EQ(slots[10].length, 14031);
  EXPECT_EQ(slots[10].tray, 3);
  EXPECT_EQ(slots[10].orientation, 1);
  EXPECT_EQ(slots[11].width, 5000);
  EXPECT_EQ(slots[0].width, 0) << "a stored size is not a free size";

  OptSetRaw(ctx, opt::dmPaperSize, 256);
  OptSetRaw(ctx, opt::kdmDspUnit, 0);
  EXPECT_TRUE(OptIsCustomPaperMm(ctx));
  EXPECT_FALSE(OptIsCustomPaperInch(ctx));
  OptSetRaw(ctx, opt::kdmDspUnit, 1);
  EXPECT_TRUE(OptIsCustomPaperInch(ctx));
  // Paper 9 is not custom, so both tests fail although the unit is still 1.
  OptSetRaw(ctx, opt::dmPaperSize, 9);
  EXPECT_FALSE(OptIsCustomPaperInch(ctx));
  EXPECT_FALSE(OptIsCustomPaperMm(ctx));
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace
}  // namespace ctxtest
