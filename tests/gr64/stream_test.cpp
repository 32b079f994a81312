// The print stream of a PDEV: writes in pieces, the display-list queue and
// its chunks, text blocks, and what a failed write does.
#include <gtest/gtest.h>

#include "gr64/records/dl_records.h"
#include "gr64/stream/out_stream.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using StreamTest = PdevTest;

TEST_F(StreamTest, WritesGoOutInPiecesOfAtMost4096Bytes) {
  std::vector<uint8_t> data(10000, 0x5A);
  ASSERT_TRUE(OutWrite(&pdev_->out, data.data(), 10000));
  ASSERT_EQ(Log().pieces.size(), 3u);
  EXPECT_EQ(Log().pieces[0].size(), 4096u);
  EXPECT_EQ(Log().pieces[1].size(), 4096u);
  EXPECT_EQ(Log().pieces[2].size(), 1808u);
  // Without an output module nothing is sent and the write succeeds.
  pdev_->out.module = nullptr;
  Log().pieces.clear();
  EXPECT_TRUE(OutWrite(&pdev_->out, data.data(), 100));
  EXPECT_TRUE(Log().pieces.empty());
}

TEST_F(StreamTest, AFailedOrShortPieceMarksThePdevFailed) {
  for (bool shortWrite : {false, true}) {
    pdev_->state = 0;
    Log() = HookLog();
    (shortWrite ? Log().shortAt : Log().failAt) = 2;
    std::vector<uint8_t> data(10000, 1);
    EXPECT_FALSE(OutWrite(&pdev_->out, data.data(), 10000));
    EXPECT_EQ(Log().pieces.size(), 2u) << "nothing is written after the failed piece";
    EXPECT_TRUE(pdev_->state & kPdevWriteFailed);
  }
}

TEST_F(StreamTest, ChunksGrowInSteps_andAFullQueueFlushesFirst) {
  OutStream* s = &pdev_->out;
  // A record of exactly the free space left goes into a new chunk.
  ASSERT_NE(DlAllocRecord(s, kDlChunkBytes - 16), nullptr);
  EXPECT_EQ(s->current, &s->first.chunk);
  ASSERT_NE(DlAllocRecord(s, 16), nullptr);
  EXPECT_NE(s->current, &s->first.chunk);
  // A request of 10,241 bytes gets a chunk of 20,480.
  ASSERT_NE(DlAllocRecord(s, 10244), nullptr);
  EXPECT_EQ(s->current->end - s->current->Data(), 20480);
  EXPECT_EQ(s->records, 3);
  // Past 1 MB queued, the queue is written before a new chunk is taken; the
  // inline chunk then goes out empty.
  while (s->queued <= kDlFlushThreshold) ASSERT_NE(DlAllocRecord(s, 8192), nullptr);
  Log().pieces.clear();
  ASSERT_NE(DlAllocRecord(s, 12000), nullptr);
  EXPECT_FALSE(Log().pieces.empty());
  ASSERT_TRUE(DlFlush(s));
  kelpstream::Stream out = kelpstream::DecodeStream(Log().Bytes());
  ASSERT_GE(out.blocks.size(), 2u);
  size_t afterFirstFlush = 0;
  for (size_t i = 0; i < out.blocks.size(); ++i)
    if (out.blocks[i].length == 0) afterFirstFlush = i;
  EXPECT_GT(afterFirstFlush, 0u) << "an empty 0xF5 block follows the flush inside the allocation";
  EXPECT_EQ(out.blocks.back().length, 12000u);
  for (const auto& b : out.blocks) EXPECT_EQ(b.type, 0xF5);
  EXPECT_TRUE(out.problems.empty());
}

TEST_F(StreamTest, FlushingAnEmptyQueueWritesNothing) {
  EXPECT_TRUE(DlFlush(&pdev_->out));
  EXPECT_TRUE(Log().pieces.empty());
}

TEST_F(StreamTest, PassThroughPagesCarryNoDisplayListOnTheirFirstPage) {
  pdev_->passThrough = 1;
  pdev_->pageCount = 1;
  ASSERT_NE(DlPutPageStart(&pdev_->out, 100, 100, 600, 600), nullptr);
  EXPECT_TRUE(DlFlush(&pdev_->out));
  EXPECT_TRUE(Log().pieces.empty());
  pdev_->pageCount = 2;
  ASSERT_NE(DlPutPageStart(&pdev_->out, 100, 100, 600, 600), nullptr);
  EXPECT_TRUE(DlFlush(&pdev_->out));
  EXPECT_FALSE(Log().pieces.empty());
}

int TextOf(DriverContext*, int capacity, char* buffer, int* length) {
  static const char kText[] = "@PJL SET QTY = 1 \r\n";
  *length = sizeof kText - 1;
  if (buffer && capacity) std::memcpy(buffer, kText, sizeof kText);
  return 0;
}
int Failing(DriverContext*, int, char*, int* length) {
  *length = 0;
  return -1;
}

TEST_F(StreamTest, TextBlocksCarryTheProducersText) {
  ASSERT_TRUE(OutPutTextBlock(&pdev_->out, nullptr, kBlockJobText, TextOf));
  kelpstream::Stream s = kelpstream::DecodeStream(Log().Bytes());
  ASSERT_EQ(s.blocks.size(), 1u);
  EXPECT_EQ(s.jobTexts[0], "@PJL SET QTY = 1 \r\n");
  EXPECT_TRUE(s.problems.empty()) << "reserved header bytes are 0";
  Log().pieces.clear();
  EXPECT_FALSE(OutPutTextBlock(&pdev_->out, nullptr, kBlockJobText, Failing));
  EXPECT_TRUE(Log().pieces.empty());
}

}  // namespace
}  // namespace kelptest
