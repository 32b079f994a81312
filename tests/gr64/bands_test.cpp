// The bands of a raster page: each finished band leaves as an image record,
// and a band that cannot be queued fails the page rather than leaving a
// stripe of it blank.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/hooks/hooks.h"
#include "gr64/records/dl_records.h"
#include "gr64/surface/surface.h"
#include "platform/sandbox.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using kelpstream::Record;

class BandsTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    pdev_->rasterMode = 1;
    pdev_->colorMachine = 1;
    pdev_->color = 2;
    pdev_->surfaceSize[0] = kWidth;
    pdev_->surfaceSize[1] = 3 * kBand;
    handle_ =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kBand}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    band_ = EngLockSurface(handle_);
    ASSERT_NE(band_, nullptr);
    band_->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  }
  void TearDown() override {
    EngUnlockSurface(band_);
    EngDeleteSurface(handle_);
    PdevTest::TearDown();
  }

  static constexpr LONG kWidth = 600;
  static constexpr LONG kBand = 64;
  HSURF handle_ = nullptr;
  SURFOBJ* band_ = nullptr;
};

TEST_F(BandsTest, EachBandLeavesAsAnImageAndAFailedOneFailsThePage) {
  POINTL next{};
  // The first band is queued and the second one is asked for.
  // It leaves at once, rows as the band held them: the engine draws the
  // next band into the same bitmap.
  std::memset(band_->pvScan0, 0x20, band_->cjBits);
  Log().pieces.clear();
  ASSERT_TRUE(DrvNextBand(band_, &next));
  EXPECT_EQ(next.x, 0);
  EXPECT_EQ(next.y, kBand);
  std::vector<Record> records = Written();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].op, 0x20);
  EXPECT_EQ(records[0].srcWidth, static_cast<uint32_t>(kWidth));
  EXPECT_EQ(records[0].rows, static_cast<uint32_t>(kBand));
  EXPECT_EQ(records[0].dstY, 0);
  ASSERT_EQ(records[0].pixels.size(), static_cast<size_t>(band_->cjBits));
  for (uint8_t b : records[0].pixels) ASSERT_EQ(b, 0x20);
  EXPECT_TRUE(Flushed().empty()) << "nothing of the band is left in the queue";

  // The second band's rows cannot be had: the call fails and the page with
  // it, as after a failed write; nothing more leaves.
  Log().pieces.clear();
  kelp::sandbox::FailAllocations(0, -1);
  EXPECT_FALSE(DrvNextBand(band_, &next));
  kelp::sandbox::StopFailingAllocations();
  EXPECT_TRUE(pdev_->state & kPdevWriteFailed);
  DlPutClipReset(&pdev_->out);
  EXPECT_FALSE(DlFlush(&pdev_->out));
  EXPECT_TRUE(Log().pieces.empty());
}

}  // namespace
}  // namespace kelptest
