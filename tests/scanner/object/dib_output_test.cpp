// The DIB the scan-control library makes of a page: bottom-up rows, blue
// before red, the bytes past a colour row's last pixel cleared. Made in the
// page's own block when it can (the page is then held once), else in a new
// block beside the page; both give the same bytes.
#include <vector>

#include "scanner/common/handle_word.h"
#include "scanner/records/outside_modules.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

class DibOutputTest : public scntest::ScanTest {};

Bytes Contents(HGLOBAL h) {
  const auto* p = static_cast<const BYTE*>(GlobalLock(h));
  Bytes out(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

TEST_F(DibOutputTest, APageBecomesTheSameDibInItsOwnBlockOrInANewOne) {
  struct Case {
    const char* what;
    DWORD bits, width, bpl, lines;
    bool in_place;  // when the page's block is free to grow
  };
  // Rows shorter than the header (and its palette) and rows longer than it
  // take different roads.
  const Case cases[] = {
      {"1 bit", 1, 20, 4, 3, true},
      {"1 bit, long rows", 1, 400, 52, 5, true},
      {"4 bits", 4, 7, 4, 3, true},
      {"8 bits", 8, 5, 8, 3, true},
      {"24 bits with a padded row", 24, 3, 12, 3, true},
      {"24 bits, long padded rows, even lines", 24, 21, 64, 4, true},
      {"24 bits, long rows, odd lines", 24, 20, 60, 7, true},
      {"24 bits, one line", 24, 20, 60, 1, true},
      {"page rows longer than a DIB's", 24, 3, 16, 3, false},
  };
  auto set_motion = GetProcAddressAs<ScnLibSetMotionFn>(library_, "libSetMotion");
  auto set_image = GetProcAddressAs<ScnLibSetImageFn>(library_, "libSetImage");
  auto get_image = GetProcAddressAs<ScnLibGetImageFn>(library_, "libGetImage");
  ASSERT_TRUE(set_motion && set_image && get_image);
  DWORD side[kScnSideWords] = {};
  side[scnside::kDibOutput] = 1;
  ASSERT_EQ(set_motion(side), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD lines = c.lines;
    const DWORD colours = c.bits == 24 ? 0 : 1u << c.bits;
    const DWORD row = (c.width * c.bits + 31) / 32 * 4;
    // Every byte of the page differs, padding included.
    Bytes page(static_cast<size_t>(c.bpl) * lines);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<BYTE>(7 * i + 1);
    Bytes rows;
    for (DWORD y = lines; y-- > 0;) {
      const BYTE* from = page.data() + static_cast<size_t>(y) * c.bpl;
      Bytes r(row, 0);
      if (c.bits == 24) {
        for (DWORD x = 0; x < c.width; ++x)
          for (DWORD k = 0; k < 3; ++k) r[3 * x + k] = from[3 * x + 2 - k];
      } else {
        std::copy(from, from + row, r.begin());
      }
      rows.insert(rows.end(), r.begin(), r.end());
    }
    ScnLibImage image{};
    image.w[scnproc::kOutputBits] = c.bits;
    image.w[scnproc::kWidth] = c.width;
    image.w[scnproc::kXResolution] = image.w[scnproc::kYResolution] = 300;
    image.w[scnproc::kPalette] = colours;
    for (DWORD i = 0; i < colours; ++i) image.w[scnproc::kPalette + 2 + 2 * i] = (i * 0x010203u) << 8;
    Bytes made[2];
    for (int locked = 0; locked < 2; ++locked) {
      SCOPED_TRACE(locked ? "page block locked" : "page block free");
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, page.size());
      std::copy(page.begin(), page.end(), static_cast<BYTE*>(GlobalLock(h)));
      if (!locked) GlobalUnlock(h);
      ScnBandInfo band{kScnBandWhole,
                       0,
                       lines,
                       c.bpl,
                       static_cast<DWORD>(page.size()),
                       ScnHandleWord(h),
                       lines,
                       static_cast<DWORD>(page.size())};
      ASSERT_EQ(set_image(&image, &band, 0, 10), 0u);
      ASSERT_EQ(get_image(&image, &band), 0u);
      HGLOBAL dib = ScnWordHandle(band.handle);
      EXPECT_EQ(dib == h, c.in_place && !locked);
      made[locked] = Contents(dib);
      EXPECT_EQ(band.bytes, made[locked].size());
      ASSERT_EQ(made[locked].size(), 40 + 4 * colours + rows.size());
      EXPECT_EQ(Bytes(made[locked].end() - static_cast<long>(rows.size()), made[locked].end()), rows);
      if (dib != h) {
        if (locked) GlobalUnlock(h);
        EXPECT_EQ(Contents(h), page) << "a page beside its DIB stays as it was";
        GlobalFree(dib);
      }
      GlobalFree(h);
    }
    EXPECT_EQ(made[0], made[1]) << "header and palette too";
  }
}

}  // namespace
