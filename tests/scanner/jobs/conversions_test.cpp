// Read data to the job's line layout: line padding, full-colour lines that
// carry more pixels than the page, and colour planes interleaved into pixels.
#include "tests/scanner/fixtures/job_probe.h"

namespace {

using namespace scntest;

HGLOBAL Block(const std::vector<BYTE>& data) {
  ScnLockedBlock b = ScnAllocLocked(data.size());
  std::memcpy(b.data, data.data(), data.size());
  GlobalUnlock(b.handle);
  return b.handle;
}

std::vector<BYTE> Bytes(HGLOBAL h) {
  std::vector<BYTE> out(GlobalSize(h));
  const auto* p = static_cast<const BYTE*>(GlobalLock(h));
  std::memcpy(out.data(), p, out.size());
  GlobalUnlock(h);
  return out;
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks_ = kelp::sandbox::LiveGlobalBlocks(); }
  void TearDown() override {
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), blocks_);
  }
  size_t blocks_ = 0;
  ScriptDevice device_;
};

TEST_F(ConversionTest, LinesArePaddedToFourBytesOnlyWhenTheyNeedIt) {
  struct Case {
    const char* what;
    DWORD type, width, line, reverse;
    std::vector<BYTE> in, out;
  };
  const Case cases[] = {
      {"gray, already aligned", 2, 4, 4, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"3-byte lines padded white", 0, 24, 3, 0, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}},
      {"reversed: padding stays 0", 0, 24, 3, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 4, 5, 6, 0}},
      // 101 pixels: device lines of 104 (312 bytes) become 304 bytes, 303 of pixels.
      {"colour wider than the page", 7, 101, 312, 0, std::vector<BYTE>(624, 9),
       [] {
         std::vector<BYTE> v(608, 9);
         v[303] = v[607] = 0;
         return v;
       }()},
      {"colour of the page's width", 7, 100, 300, 0, std::vector<BYTE>(600, 9), std::vector<BYTE>(600, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobProbe<ScnFlatbedJob> job;
    job.Attach(&device_, c.type, c.width, 2);
    job.scan.w[scnscan::kReverse] = c.reverse;
    job.band_.bytes_per_line = job.process.w[scnproc::kBytesPerLine];
    std::memcpy(job.image_.w, job.process.w, sizeof(job.image_.w));
    HGLOBAL h = Block(c.in);
    const HGLOBAL before = h;
    DWORD line = c.line, alignment = 0, length = static_cast<DWORD>(c.in.size());
    EXPECT_EQ(job.ConvertBlock(c.type, &line, &alignment, &length, &h), 0u);
    EXPECT_EQ(alignment, c.type == 7 && c.in == c.out ? 0u : 32u);  // full colour left alone is not touched
    EXPECT_EQ(length, c.out.size());
    EXPECT_EQ(Bytes(h), c.out);
    EXPECT_EQ(h == before, c.in == c.out);  // nothing copied when nothing changes
    GlobalFree(h);
  }
}

TEST_F(ConversionTest, ABlockOfPartLinesOrWithoutMemoryStaysAsItWas) {
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 0, 24, 4);
  HGLOBAL h = Block(std::vector<BYTE>(1000, 5));
  const HGLOBAL before = h;
  DWORD line = 300, alignment = 0, length = 1000;
  EXPECT_EQ(job.ConvertBlock(0, &line, &alignment, &length, &h), static_cast<DWORD>(kScnNotWholeLines));
  line = 3;
  length = 999;
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_EQ(job.ConvertBlock(0, &line, &alignment, &length, &h), static_cast<DWORD>(kScnNoMemory));
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(h, before);
  EXPECT_EQ(line, 3u);
  EXPECT_EQ(length, 999u);
  EXPECT_EQ(Bytes(h), std::vector<BYTE>(1000, 5));
  GlobalFree(h);
}

TEST_F(ConversionTest, PlanesBecomePixels) {
  // Three one-bit planes of a 10-pixel eight-colour page, two lines: plane
  // lines of 4 bytes (10 bits used), all red lines, then green, then blue.
  JobProbe<ScnFlatbedJob> job;
  job.Attach(&device_, 3, 10, 2);
  const std::vector<BYTE> staged = {
      0xFF, 0xC0, 0, 0, 0x80, 0x00, 0, 0,  // red: line 0 all set, line 1 pixel 0
      0x0F, 0x40, 0, 0, 0x80, 0x00, 0, 0,  // green: line 0 pixels 4-7 and 9; line 1 pixel 0
      0x00, 0xC0, 0, 0, 0x80, 0x40, 0, 0,  // blue: line 0 pixels 8-9; line 1 pixels 0 and 9
  };
  HGLOBAL staging = Block(staged);
  ScnLockedBlock page = ScnAllocLocked(16);
  GlobalUnlock(page.handle);
  ScnBandInfo band{5, 0, 0, 8, 0, ScnHandleWord(page.handle), 2, 16};
  ScnLibImage image = job.image_;
  image.w[scnproc::kWidth] = 10;
  DWORD word = 0;
  ASSERT_EQ(job.InterleaveBitPlanes(&image, &band, 24, 4, staging, &word), 0u);
  const std::vector<BYTE> want = {0x44, 0x44, 0x66, 0x66, 0x57, 0, 0, 0,  // red, then yellow, white, red+blue
                                  0x70, 0x00, 0x00, 0x00, 0x01, 0, 0, 0};  // white, black..., blue
  EXPECT_EQ(BlockBytes(band.handle, 16), want);
  // A red-only pixel is colour 4, a white one 7.
  BYTE out[1] = {};
  DWORD offset = 0;
  ScnJob::PackPlaneBits(out, &offset, 0x80, 0, 1);
  EXPECT_EQ(out[0], 0x40);
  for (DWORD p = 0; p < 3; ++p) {
    offset = 0;
    ScnJob::PackPlaneBits(out, &offset, 0xC0, p, 2);
  }
  EXPECT_EQ(out[0], 0x77);
  EXPECT_EQ(offset, 1u);

  // Eight-bit planes of a full-colour page into pixels, and a staging that
  // holds more lines than the page buffer takes: only the buffer's lines.
  std::vector<BYTE> colour;
  for (BYTE c = 1; c <= 3; ++c)
    for (int y = 0; y < 4; ++y) colour.insert(colour.end(), {c, static_cast<BYTE>(10 * c + y), 0, 0});
  HGLOBAL planes = Block(colour);
  band.bytes_per_line = 8;
  band.line_capacity = 2;
  image.w[scnproc::kWidth] = 2;
  std::memset(BlockBytes(band.handle, 16).data(), 0, 16);
  ASSERT_EQ(job.InterleavePlanes(&image, &band, 48, 4, planes, &word), 0u);
  const std::vector<BYTE> pixels = BlockBytes(band.handle, 16);
  EXPECT_EQ(std::vector<BYTE>(pixels.begin(), pixels.begin() + 6), (std::vector<BYTE>{1, 2, 3, 10, 20, 30}));
  EXPECT_EQ(std::vector<BYTE>(pixels.begin() + 8, pixels.begin() + 14),
            (std::vector<BYTE>{1, 2, 3, 11, 21, 31}));
  EXPECT_EQ(job.InterleavePlanes(&image, &band, 47, 4, planes, &word), static_cast<DWORD>(kScnNotWholeLines));
  GlobalFree(planes);
  GlobalFree(staging);
  GlobalFree(page.handle);
}

}  // namespace
