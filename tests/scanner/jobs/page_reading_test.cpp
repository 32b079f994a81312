// Page reading: read sizes, the page buffer's growth and its bounds, fill,
// the area limits and the largest window, device frames cut to the limits,
// the feeder's line counts, and the engine's sheets, pages and steps.
#include "tests/scanner/fixtures/job_probe.h"

namespace {

using namespace scntest;
using namespace scnscan;

class PageReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks_ = kelp::sandbox::LiveGlobalBlocks(); }
  void TearDown() override {
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), blocks_);
  }
  size_t blocks_ = 0;
  ScriptDevice device_;
};

TEST_F(PageReadingTest, ReadSizesFollowTheProfile) {
  struct Case {
    DWORD whole, budget, amount, lines, line, bytes;
  };
  const Case cases[] = {
      {0, 0, 0, 1000, 1728, 1728000},     // the whole page at once
      {1, 0, 100000, 1000, 1728, 98496},  // 57 lines of 1,728 bytes
      {1, 1, 4, 1000, 100, 25000},        // four reads of 250 lines
      {1, 1, 3, 1000, 100, 33400},        // three reads: 334 lines
      {1, 0, 500, 1000, 1728, 1728},      // a budget below one line still reads a line
      {1, 1, 0, 1000, 100, 0},            // zero reads: no read size
  };
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 2, 100, 10);
  for (const Case& c : cases) {
    job.scan.w[kReadWhole] = c.whole;
    job.scan.w[kReadBudget] = c.budget;
    job.scan.w[kReadAmount] = c.amount;
    job.scan.w[kLength] = c.lines;
    EXPECT_EQ(job.GetReadSize(c.line), c.bytes) << c.whole << " " << c.budget << " " << c.amount;
  }
}

TEST_F(PageReadingTest, ThePageBufferGrowsByHalvesUpToThePageAndKeepsItsDataWhenItCannot) {
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 2, 100, 20);  // 2,000 bytes a page
  job.total_bytes_ = 2000;
  ScnLockedBlock page = ScnAllocLocked(1000);
  GlobalUnlock(page.handle);
  job.band_ = ScnBandInfo{5, 0, 0, 100, 0, ScnHandleWord(page.handle), 10, 1000};
  std::vector<BYTE> data(1200, 7);
  ASSERT_EQ(job.AppendData(data.data(), 1000), 0u);
  EXPECT_EQ(job.band_.byte_capacity, 1000u);
  ASSERT_EQ(job.AppendData(data.data(), 200), 0u);  // 1,200 needed: grows to 1,500
  EXPECT_EQ(job.band_.byte_capacity, 1500u);
  EXPECT_EQ(job.band_.line_capacity, 15u);
  // A failed growth keeps the page read so far and reports no memory.
  kelp::sandbox::FailAllocations(0, -1);
  EXPECT_EQ(job.AppendData(data.data(), 400), static_cast<DWORD>(kScnNoMemory));
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(job.bytes_read_, 1200u);
  EXPECT_EQ(BlockBytes(job.band_.handle, 1200), std::vector<BYTE>(1200, 7));
  // 1,600 needed would grow to 1,800 ... but never beyond the page; the rest is dropped.
  ASSERT_EQ(job.AppendData(data.data(), 1200), 0u);
  EXPECT_EQ(job.band_.byte_capacity, 2000u);
  EXPECT_EQ(job.bytes_read_, 2000u);
  EXPECT_EQ(job.band_.bytes, 2000u);
  EXPECT_EQ(job.band_.lines, 20u);
  EXPECT_EQ(job.FreeImage(), 0u);
}

TEST_F(PageReadingTest, APageEndedEarlyIsFilledByTheSidesFillMode) {
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 2, 4, 4);
  BYTE page[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(job.FillPage(page, 8, 8, kScnTypeGray, 0), 0u);
  EXPECT_EQ(std::vector<BYTE>(page, page + 16),
            (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8, 255, 255, 255, 255, 255, 255, 255, 255}));
  job.process.Side(0)[scnside::kFillMode] = 3;  // the data at the bottom
  BYTE moved[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(job.FillPage(moved, 8, 8, kScnTypeColourBits, 1), 0u);
  EXPECT_EQ(std::vector<BYTE>(moved, moved + 16),
            (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  job.process.Side(0)[scnside::kFillMode] = 0;
  BYTE colours[4] = {0x12};
  job.FillPage(colours, 1, 3, kScnTypeColourBits, 0);
  EXPECT_EQ(colours[3], 0x77);
}

TEST_F(PageReadingTest, AreaLimitsWindowsAndDetectedFrames) {
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 0, 100, 10, 300);
  DWORD out[4];
  const DWORD flatbed[8] = {}, one[8] = {1, 0}, three[8] = {1, 3}, both[8] = {1, 2}, other[8] = {1, 1};
  job.limits.group[0].entry[kScnAreaFeederBothSides].length_mm = 400;
  EXPECT_EQ(job.GetAreaLimits(flatbed, out), 0u);
  EXPECT_EQ(out[3], 5102u);
  EXPECT_EQ(job.GetAreaLimits(one, out), 0u);
  EXPECT_EQ(job.GetAreaLimits(three, out), 0u);
  EXPECT_EQ(job.GetAreaLimits(both, out), 0u);
  EXPECT_EQ(out[1], 400u);
  EXPECT_EQ(job.GetAreaLimits(other, out), static_cast<DWORD>(kScnNotSupported));
  // The largest window of a one-bit job at 300 dpi: 3,507 pixels rounded to 3,520.
  ASSERT_EQ(job.SetMaximumWindow(), 0u);
  EXPECT_EQ(job.scan.w[kWidth], 3520u);
  EXPECT_EQ(job.scan.w[kWidthBeforeRounding], 3507u);
  EXPECT_EQ(job.scan.w[kLength], 5102u);
  EXPECT_EQ(job.process.w[scnproc::kLinesCopy], 10u);  // the length before
  EXPECT_EQ(device_.windows, 1u);
  // A frame the device reports beyond the largest area is cut to it.
  ScnImageFrame huge{0, 2, 0xFFFFFFF0, 0, 0xFFFFFFF0, 0, 9000, 0, 12000, 0};
  job.BoundFrame(&huge);
  EXPECT_EQ(huge.width, 3507u);
  EXPECT_EQ(huge.length, 5102u);
  EXPECT_EQ(huge.left, 0u);
  EXPECT_EQ(huge.top, 0u);
  job.frame_ = ScnImageFrame{0, 2, 1001, 0, 20, 0, 3, 0, 4, 0};
  ASSERT_EQ(job.ApplyDetectedSize(), 0u);
  EXPECT_EQ(job.scan.w[kWidth], 1024u);
  EXPECT_EQ(job.process.w[scnproc::kBytesPerLine], 128u);
  EXPECT_EQ(job.total_bytes_, 128u * 20);
  EXPECT_EQ(job.scan.w[kLeft], 3u);
  EXPECT_EQ(job.scan.w[kTop], 4u);
}

TEST_F(PageReadingTest, FeederLineCountsAndTheirBlocks) {
  JobProbe<ScnFeederJob> job;
  job.Attach(&device_, 2, 100, 10, 100);
  job.band_.bytes_per_line = 100;
  ASSERT_EQ(job.ClampReadLines(&job.image_, &job.band_, 5000), 0u);  // any length becomes 432 mm
  EXPECT_EQ(job.image_.w[scnproc::kLines], 1700u);
  EXPECT_EQ(job.band_.bytes, 170000u);
  job.band_.bytes_per_line = 0;
  EXPECT_EQ(job.ClampReadLines(&job.image_, &job.band_, 5000), static_cast<DWORD>(kScnZeroLine));
  job.band_.bytes_per_line = 100;
  ASSERT_EQ(job.SetBandBytes(&job.image_, &job.band_, 1234), 0u);
  EXPECT_EQ(job.band_.lines, 12u);
  EXPECT_EQ(job.band_.bytes, 1200u);
  // No bytes: the band's block goes, once, whichever copies name it.
  ScnLockedBlock b = ScnAllocLocked(100);
  GlobalUnlock(b.handle);
  job.band_.handle = ScnHandleWord(b.handle);
  job.process.w[scnproc::kImageHandle] = job.band_.handle;
  const size_t unknown = kelp::sandbox::UnknownGlobalFrees();
  ASSERT_EQ(job.SetReadBytes(&job.image_, &job.band_, 0), 0u);
  EXPECT_EQ(job.band_.handle, 0u);
  EXPECT_EQ(job.process.w[scnproc::kImageHandle], 0u);
  EXPECT_EQ(kelp::sandbox::UnknownGlobalFrees(), unknown);
}

TEST_F(PageReadingTest, SheetsSidesAndPageIndexesByKind) {
  JobProbe<ScnFlatbedJob> flatbed;
  JobProbe<ScnFeederJob> feeder;
  JobProbe<ScnDuplexJob> duplex;
  struct Case {
    ScnFlatbedJob* job;
    DWORD op, sheet, side, next_sheet, next_side, index;
  };
  const Case cases[] = {
      {&flatbed, kScnOpDib, 2, 0, 1, 0, 0}, {&feeder, kScnOpMemory, 3, 0, 4, 0, 2},
      {&feeder, kScnOpSize, 3, 0, 3, 0, 2}, {&duplex, kScnOpFile, 2, 1, 3, 0, 3},
      {&duplex, kScnOpDib, 3, 0, 3, 1, 4},  {&duplex, kScnOpPreview, 3, 1, 4, 0, 5},
  };
  for (const Case& c : cases) {
    DWORD sheet = c.sheet, side = c.side, index = 99;
    c.job->NextSide(c.op, &sheet, &side);
    EXPECT_EQ(sheet, c.next_sheet);
    EXPECT_EQ(side, c.next_side);
    EXPECT_EQ(c.job->GetPageIndex(c.sheet, c.side, &index), 0u);
    EXPECT_EQ(index, c.index);
  }
  DWORD index = 0;
  EXPECT_EQ(duplex.GetPageIndex(1, 2, &index), static_cast<DWORD>(kScnMissing));
  EXPECT_EQ(feeder.GetPageIndex(1, 0, nullptr), static_cast<DWORD>(kScnMissing));
}

// A flatbed job whose steps a test scripts.
class ScriptedJob : public JobProbe<ScnFlatbedJob> {
 public:
  std::deque<INT> outcomes;
  INT RunStep(DWORD id, DWORD*) override {
    if (outcomes.empty()) return kScnStepDone;
    const INT o = outcomes.front();
    outcomes.pop_front();
    if (o == kScnStepFailed) Fail(0x8041);
    return o;
  }
};

TEST_F(PageReadingTest, TheEngineRepeatsAFailedStepAndCountsNoPageOnATableError) {
  ScriptedJob job;
  job.Attach(&device_, 2, 100, 10);
  HGLOBAL dib = nullptr;
  DWORD progress = 0, sheet = 2, side = 0;
  // The DIB table's first step fails; the next call runs it again.
  job.outcomes = {kScnStepFailed, kScnStepDone};
  EXPECT_EQ(job.GetImageDIB(0, &dib, &progress, &sheet, &side), 0x8041u);
  EXPECT_EQ(job.Table()->GetCursorId(), 769u);
  EXPECT_EQ(static_cast<INT>(job.GetImageDIB(0, &dib, &progress, &sheet, &side)), -2);
  EXPECT_EQ(job.Table()->GetCursorId(), 769u);
  // An outcome the table does not list ends the transfer with the table's
  // error, and the sheet is not counted.
  job.outcomes = {7};
  EXPECT_EQ(job.GetImageDIB(0, &dib, &progress, &sheet, &side), static_cast<DWORD>(kScnParamKeyAbsent));
  EXPECT_FALSE(job.Transferring());
  EXPECT_EQ(sheet, 2u);
  // Operations of the feeder: not while a transfer runs; feed and eject with
  // the feeder in use and the transfer mode put back.
  job.outcomes = {kScnStepDone};
  job.GetImageDIB(0, &dib, &progress, &sheet, &side);
  EXPECT_EQ(job.OperateScanner(1, 0, 0), static_cast<DWORD>(kScnTransferRunning));
  EXPECT_EQ(job.StopImageTransfer(), 0u);
  EXPECT_EQ(job.OperateScanner(5, 0, 0), static_cast<DWORD>(kScnNotSupported));
  job.scan.w[kTransferMode] = 1;
  job.scan.w[kFeeder + 3] = 1;
  device_.calls.clear();
  EXPECT_EQ(job.OperateScanner(2, 0, 0), 0u);
  EXPECT_EQ(device_.calls, (std::vector<std::string>{"mode 0", "feeder 1010", "position 0", "mode 1"}));
  EXPECT_EQ(job.OperateScanner(4, 0, 0), 0u);
  EXPECT_EQ(job.scan.w[kFeederFlagA], 0u);
  EXPECT_EQ(job.scan.w[kFeederFlagB], 1u);
  EXPECT_EQ(job.OperateScanner(3, 5, 0), 0u);
  EXPECT_EQ(job.scan.w[kFeederFlagA], 1u);
  // Detection: off, or the code a detection step kept.
  ScnImageFrame frame{};
  EXPECT_EQ(job.DetectDocumentSize(&frame, &progress, &sheet, &side), static_cast<DWORD>(kScnNotSupported));
  job.scan.w[kDetection] = 1;
  job.frame_.width = 77;
  EXPECT_EQ(job.DetectDocumentSize(&frame, &progress, &sheet, &side), 0u);
  EXPECT_EQ(frame.width, 77u);
  EXPECT_EQ(frame.unit, 2u);
  EXPECT_EQ(progress, 1000u);
}

}  // namespace
