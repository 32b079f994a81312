// Small images for the filter tests: descriptors over movable blocks made
// from byte lists, and the read-back of a result that the caller owns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "scanner/filters/image_info.h"
#include "scanner/filters/sip_exports.h"

namespace scntest {

using Bytes = std::vector<BYTE>;

// A block holding `data` (at least `bytes` long, zero-filled beyond the data).
inline HGLOBAL Block(const Bytes& data, size_t bytes = 0) {
  HGLOBAL h = GlobalAlloc(GHND, std::max(bytes, data.size()));
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!data.empty()) std::memcpy(p, data.data(), data.size());
  GlobalUnlock(h);
  return h;
}

// A descriptor of `lines` lines of the type's own layout over a new block.
inline ScnImageInfo Image(DWORD type, DWORD width, DWORD lines, const Bytes& data,
                          DWORD flags = kScnStripWhole, DWORD first_line = 0) {
  const DWORD bpl = ScnImageLineBytes(type, width);
  ScnImageInfo img{flags, first_line, type, 300, 300, width, lines, bpl, bpl * lines, nullptr};
  img.block = img.size ? Block(data, img.size) : nullptr;
  return img;
}

inline Bytes Contents(HGLOBAL h, size_t bytes) {
  Bytes out(bytes);
  auto* p = static_cast<const BYTE*>(GlobalLock(h));
  if (p && bytes) std::memcpy(out.data(), p, bytes);
  GlobalUnlock(h);
  return out;
}

// The lines of a result descriptor; the block is the caller's and is freed.
inline Bytes Take(ScnImageInfo& img) {
  Bytes out;
  if (img.block) {
    EXPECT_EQ(GlobalUnlock(img.block), FALSE) << "a result block is handed over unlocked";
    out = Contents(img.block, img.size);
    GlobalFree(img.block);
    img.block = nullptr;
  }
  return out;
}

inline bool Freed(HGLOBAL h) { return GlobalSize(h) == 0 && GetLastError() == ERROR_INVALID_HANDLE; }

inline bool IsZero(const ScnImageInfo& img) {
  const ScnImageInfo zero{};
  return std::memcmp(&img, &zero, sizeof zero) == 0;
}

// Every test starts and ends with idle filters and leaves no block behind
// (the sandbox counts the blocks; on Windows the filters run without it).
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sipDiscard();
#if !defined(_WIN32)
    baseline_ = kelp::sandbox::LiveGlobalBlocks();
#endif
  }
  void TearDown() override {
#if !defined(_WIN32)
    kelp::sandbox::StopFailingAllocations();
#endif
    sipDiscard();
#if !defined(_WIN32)
    EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), baseline_) << "a block was lost";
#endif
  }
  size_t baseline_ = 0;
};

}  // namespace scntest
