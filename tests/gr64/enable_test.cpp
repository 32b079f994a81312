// The rendering library's entry points and the hooks' check of their PDEV.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "gr64/hooks/hooks.h"
#include "tests/gr64/gr_fixture.h"

// Calls the two exported entry points directly, then runs the hooks on a PDEV whose magic numbers
// are damaged or whose state stops output. The entry tests need no fixture. The others take pdev_
// from PdevTest and hand it over through a SURFOBJ whose dhpdev points at it, or as the DHPDEV
// itself. A refusal shows in the return value and, where an error code is expected, in the last
// error.
extern "C" BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
extern "C" BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);

namespace kelptest {
namespace {

TEST(EntryTest, QueryDriverInfoAnswersUserMode) {
  DWORD answer = 0, needed = 0;
  BYTE small[3];
  SetLastError(0);
  // Three bytes cannot hold the DWORD answer. The call fails but still reports 4 in needed, which
  // a caller can use to size a second call.
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, small, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(DrvQueryDriverInfo(DRVQUERY_USERMODE, &answer, 4, &needed));
  EXPECT_EQ(answer, static_cast<DWORD>(TRUE));
  // The buffer is large enough here, so the unknown mode is what brings the error.
  EXPECT_FALSE(DrvQueryDriverInfo(2, &answer, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(EntryTest, EnableDriverChecksTheEngineAndHandsOutThirtyHooks) {
  DRVENABLEDATA ded{};
  // One below 0x30000, the version accepted further down; the size is right, so the version
  // decides.
  EXPECT_FALSE(DrvEnableDriver(0x2FFFF, sizeof ded, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  // The structure takes 16 bytes in a 64-bit build: two ULONGs of 4 and a pointer of 8. One byte
  // less is refused.
  EXPECT_FALSE(DrvEnableDriver(0x30000, 15, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(DrvEnableDriver(0x30000, 16, &ded));
  EXPECT_EQ(ded.iDriverVersion, 0x30101u);
  // Fatal on a mismatch, because the loop below reads 30 entries of the table.
  ASSERT_EQ(ded.c, 30u);
  const ULONG order[30] = {0,  2,  1,  7,  3,  4,  33, 32, 35, 34, 57, 58, 18, 20, 14,
                           15, 16, 12, 24, 37, 13, 19, 26, 28, 27, 64, 65, 69, 53, 23};
  // A set drops duplicates: one function entered under two indices would leave 29 and fail the
  // size check.
  std::set<PFN> distinct;
  for (ULONG i = 0; i < 30; ++i) {
    EXPECT_EQ(ded.pdrvfn[i].iFunc, order[i]) << "hook " << i + 1;
    EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
    distinct.insert(ded.pdrvfn[i].pfn);
  }
  EXPECT_EQ(distinct.size(), 30u);
  EXPECT_TRUE(DrvEnableDriver(0x30101, 16, &ded)) << "a second enable leaves the locks as they are";
}

// Objects such as the clip and the brush are passed as null, so a hook has to refuse on the PDEV
// before it uses them.
TEST_F(PdevTest, EveryHookRefusesADamagedPdev) {
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  DHPDEV dh = so.dhpdev;
  POINTL pt{};
  RECTL rc{0, 0, 1, 1};
  struct Hook {
    const char* name;
    std::function<bool()> call;  // true when the hook refused
  } hooks[] = {
      {"DrvStartDoc", [&] { return !DrvStartDoc(&so, nullptr, 1); }},
      {"DrvStartPage", [&] { return !DrvStartPage(&so); }},
      {"DrvSendPage", [&] { return !DrvSendPage(&so); }},
      {"DrvEndDoc", [&] { return !DrvEndDoc(&so, 0); }},
      {"DrvStartBanding", [&] { return !DrvStartBanding(&so, &pt); }},
      {"DrvNextBand", [&] { return !DrvNextBand(&so, &pt); }},
      {"DrvEnableSurface", [&] { return DrvEnableSurface(dh) == nullptr; }},
      {"DrvResetPDEV", [&] { return !DrvResetPDEV(dh, dh); }},
      {"DrvBitBlt",
       [&] {
         return !DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, nullptr, nullptr,
                           0xF0F0);
       }},
      {"DrvStretchBlt",
       [&] {
         return !DrvStretchBlt(&so, &so, nullptr, nullptr, nullptr, nullptr, &pt, &rc, &rc, nullptr,
                               COLORONCOLOR);
       }},
      // The path hooks refuse with DDI_ERROR.
      {"DrvStrokePath",
       [&] {
         return DrvStrokePath(&so, nullptr, nullptr, nullptr, nullptr, &pt, nullptr, 0x0D0D) ==
                static_cast<BOOL>(DDI_ERROR);
       }},
      {"DrvFillPath",
       [&] {
         return DrvFillPath(&so, nullptr, nullptr, nullptr, &pt, 0x0D0D, 0) == static_cast<BOOL>(DDI_ERROR);
       }},
      {"DrvTextOut",
       [&] {
         return !DrvTextOut(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pt, 0x0D0D);
       }},
      {"DrvEscape", [&] { return DrvEscape(&so, 8, 0, nullptr, 0, nullptr) == 0; }},
      {"DrvGetGlyphMode", [&] { return DrvGetGlyphMode(dh, nullptr) == FO_HGLYPHS; }},
      {"DrvQueryFont", [&] { return DrvQueryFont(dh, 0, 1, nullptr) == nullptr; }},
  };
  // One magic number is damaged per pass while the other stays good. A hook that tested just the
  // head would pass the first round and fail the second.
  for (DWORD* magic : {&pdev_->headMagic, &pdev_->tailMagic}) {
    *magic = 0x19651014;
    for (auto& h : hooks) {
      // Cleared before each call, so the error left by the previous hook cannot satisfy the check.
      SetLastError(0);
      EXPECT_TRUE(h.call()) << h.name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << h.name;
    }
    *magic = kPdevMagic;
  }
  EXPECT_EQ(DrvDitherColor(nullptr, 0, 0x808080, nullptr), static_cast<ULONG>(DCR_HALFTONE))
      << "the dither colour tests no PDEV";
}

TEST_F(PdevTest, DrawingHooksAnswerTheNoOutputAndWriteFailedStates) {
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  RECTL rc{0, 0, 1, 1};
  pdev_->noOutput = 1;
  // With noOutput set the hook reports success, yet the log stays empty.
  EXPECT_TRUE(
      DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  EXPECT_TRUE(Log().pieces.empty());
  // Put back first, so that the failed write is the state under test.
  pdev_->noOutput = 0;
  pdev_->state |= kPdevWriteFailed;
  EXPECT_FALSE(
      DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  EXPECT_FALSE(DrvStartPage(&so));
}

}  // namespace
}  // namespace kelptest
