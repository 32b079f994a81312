// A PDEV made by hand for the rendering library's unit tests: its own memory
// pool, an output stream whose write hook records every piece it is given,
// and the settings a test sets directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {

// What the recording hook received, piece by piece.
struct HookLog {
  std::vector<std::vector<uint8_t>> pieces;
  int failAt = 0;   // the piece of that number (from 1) fails
  int shortAt = 0;  // the piece of that number reports one byte less
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> all;
    for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};
inline HookLog& Log() {
  static HookLog log;
  return log;
}

inline BOOL WINAPI RecordingHook(HANDLE, LPVOID bytes, DWORD count, LPDWORD written) {
  HookLog& log = Log();
  int n = static_cast<int>(log.pieces.size()) + 1;
  const auto* b = static_cast<const uint8_t*>(bytes);
  log.pieces.emplace_back(b, b + count);
  if (n == log.failAt) return FALSE;
  *written = n == log.shortAt ? count - 1 : count;
  return TRUE;
}

class PdevTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log() = HookLog();
    pool_ = PoolCreate();
    ASSERT_NE(pool_, nullptr);
    pdev_ = static_cast<PdevRecord*>(PoolAlloc(pool_, sizeof(PdevRecord)));
    std::memset(pdev_, 0, sizeof *pdev_);
    pdev_->headMagic = pdev_->tailMagic = kPdevMagic;
    pdev_->pool = pool_;
    pdev_->out.pdev = pdev_;
    DlReset(&pdev_->out);
    pdev_->out.module = reinterpret_cast<HMODULE>(1);
    pdev_->out.hook = RecordingHook;
    pdev_->resolution = 600;
  }
  void TearDown() override { PoolDestroy(pool_); }

  // The records the queue holds now, through a flush into the hook.
  std::vector<kelpstream::Record> Flushed() {
    Log().pieces.clear();
    EXPECT_TRUE(DlFlush(&pdev_->out));
    return Written();
  }
  // The records of the display-list blocks written so far (since the log was
  // last cleared).
  std::vector<kelpstream::Record> Written() {
    kelpstream::Stream s = kelpstream::DecodeStream(Log().Bytes());
    EXPECT_TRUE(s.problems.empty());
    std::vector<uint8_t> list;
    for (const auto& b : s.blocks)
      if (b.type == 0xF5) list.insert(list.end(), b.data.begin(), b.data.end());
    std::vector<kelpstream::Problem> problems;
    auto records = kelpstream::DecodeDisplayList(list, problems);
    for (const auto& p : problems)
      if (p.text.find("0x60") == std::string::npos && p.text.find("0x61") == std::string::npos)
        ADD_FAILURE() << p.offset << ": " << p.text;
    return records;
  }

  MemPool* pool_ = nullptr;
  PdevRecord* pdev_ = nullptr;
};

}  // namespace kelptest
