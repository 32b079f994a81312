// Whole scan jobs through the scanner-object exports against the simulated
// scanner: every job kind, every output (DIB, memory, bitmap and anymap
// files, preview), both command sets, checked pixel by pixel against the
// scanner's test pattern.
#include "scanner/object/scanner_object.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using namespace scntest;

// Each value picks the branch of Run that fetches a page and decodes it; the decoded page then
// goes through the same Check whichever way it came.
enum Output { kDib, kMemory, kBitmapFile, kAnymapFile };

// The rows below fill this struct by position, so a field added anywhere but at the end shifts the
// values of each row.
struct JobCase {
  const char* name;
  DWORD connection;  // 0 standard commands, 2 vendor commands
  DWORD type;
  DWORD feeder, side_mode;  // 0 0 flatbed, 1 0 feeder, 1 2 both sides
  bool imprint;
  DWORD planes;  // 3: full colour arrives in planes (vendor)
  Output output;
  // Makes Run ask for the page size before each transfer. The rows of kinds 0 to 5 all do; kinds
  // 11 and 13 run both with and without it.
  bool size_first;
  // Counted in sides, not sheets: a both-sides row with 4 pages covers two sheets.
  DWORD pages;
  // What Kind() must return after the start. In the rows 0 to 2 are imprint jobs, 3 to 5 arrive in
  // planes and 11 to 13 are plain, each group in the order flatbed, feeder, both sides.
  DWORD kind;
};

// The imprint area of the imprint cases: "KELP" in black at (4, 4).
constexpr DWORD kTextX = 4, kTextY = 4, kTextW = 6 * 4, kTextH = 7;
// The far edges are left out: with four cells of 6 x 7 pixels at (4, 4) the box is x 4 to 27 and y
// 4 to 10.
bool InText(DWORD x, DWORD y) {
  return x >= kTextX && x < kTextX + kTextW && y >= kTextY && y < kTextY + kTextH;
}

class ScanJobTest : public ScanTest {
 protected:
  KtwScanSettings Setup(const JobCase& c) {
    KtwScanSettings s = Settings();
    s.image_type = c.type;
    s.x_dpi = s.y_dpi = 50;
    // Areas are in tenths of a millimetre: 60 mm at 50 dpi is 118.1 pixels and 40 mm is 78.7, and
    // the fraction is dropped. The odd width makes line padding matter.
    s.area = {0, 0, 600, 400};  // 118 x 78 pixels: not a multiple of 4 wide
    s.feeder = c.feeder;
    s.side_mode = c.side_mode;
    s.preview_planes = c.planes;
    if (c.imprint) {
      // Both sides get the text, because a both-sides job also delivers back pages and Check looks
      // for print on each page.
      for (DWORD side = 0; side < 2; ++side) {
        s.imprint_on[side] = 1;
        KtwImprint& m = s.imprint[side][0];
        m = KtwImprint{1, 1, "KELP", 0, 0, kTextX, kTextY, 0, 0, 0};
      }
    }
    Use(s);
    return s;
  }

  // Pixels that differ from the pattern, outside the imprint; and whether the
  // imprint left dark pixels inside its box.
  template <typename At>
  void Check(const KtwScanSettings& s, At at, DWORD width, DWORD lines, DWORD page, bool imprint) {
    // A wrong size does not stop the check; the loops run over the size that was delivered.
    EXPECT_EQ(width, Pixels(s.area.width, s.x_dpi));
    EXPECT_EQ(lines, Pixels(s.area.length, s.y_dpi));
    // Mismatches are counted and reported once a page; a page has 118 x 78 = 9204 pixels.
    DWORD bad = 0, dark = 0;
    for (DWORD y = 0; y < lines; ++y)
      for (DWORD x = 0; x < width; ++x) {
        const KtwRgb got = at(x, y);
        if (imprint && InText(x, y)) {
          dark += got.r == 0 && got.g == 0 && got.b == 0;
          // Inside the box print and pattern mix, so those pixels are only searched for black and
          // never compared with the pattern.
          continue;
        }
        bad += !Same(got, Expected(s, x, y, page));
      }
    EXPECT_EQ(bad, 0u) << "page " << page;
    if (imprint) {
      // The box has 24 x 7 = 168 pixels; asking for more than 10 black ones shows print without
      // fixing the shape of the letters.
      EXPECT_GT(dark, 10u) << "no imprint on page " << page;
    }
  }

  // A failed ASSERT leaves only this function. The caller then still discards the scanner object,
  // so the next row can start although the job was not ended here.
  void Run(const JobCase& c) {
    const KtwScanSettings s = Setup(c);
    ASSERT_EQ(Open(c.connection), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    ASSERT_TRUE(ScnObject().job);
    EXPECT_EQ(ScnObject().job->Kind(), c.kind);
    for (DWORD page = 0; page < c.pages; ++page) {
      SCOPED_TRACE(::testing::Message() << "page " << page);
      // Read before the transfer, since a finished page moves both on in the shared object; the
      // checks at the end of the loop start from these values.
      const DWORD sheet = ScnObject().sheet, side = ScnObject().side;
      // The flatbed scans the same original each time, so it stays at pattern page 0; a feeder has
      // a new pattern page for each side scanned.
      const DWORD pattern_page = c.feeder ? page : 0;
      if (c.size_first) {
        ScnImageFrame frame{};
        ASSERT_EQ(DriveSize(&frame), 0u);
        EXPECT_EQ(frame.unit, 2u);
        EXPECT_EQ(frame.width, Pixels(s.area.width, s.x_dpi));
        EXPECT_EQ(frame.length, Pixels(s.area.length, s.y_dpi));
      }
      switch (c.output) {
        case kDib: {
          HGLOBAL dib = nullptr;
          ASSERT_EQ(DriveDib(&dib), 0u);
          const Dib d = TakeDib(dib);
          EXPECT_EQ(d.bits, OutputBits(c.type));
          Check(
              s, [&](DWORD x, DWORD y) { return d.At(x, y); }, d.width, d.height, pattern_page, c.imprint);
          break;
        }
        case kMemory: {
          std::vector<BYTE> data;
          const DWORD bpl = ScnBytesPerLineEx(Pixels(s.area.width, s.x_dpi), OutputBits(c.type), 32, FALSE);
          // The 3 extra bytes make the buffer no whole number of lines, so a transfer that filled
          // it to the brim would split a line between calls.
          ASSERT_EQ(DriveMemory(&data, 7 * bpl + 3), 0u);  // seven lines a call
          const PageImage p = Lines(s, data);
          EXPECT_GT(calls_, 2u);
          Check(
              s, [&](DWORD x, DWORD y) { return LinePixel(p, x, y); }, p.width, p.lines, pattern_page,
              c.imprint);
          break;
        }
        case kBitmapFile:
        case kAnymapFile: {
          // One digit is made from the page number, which holds up to ten pages a row.
          const std::u16string name = u"C:\\Scan\\page" + std::u16string(1, u'0' + page) + u".img";
          // The name is plain ASCII, so copying it character by character loses nothing.
          const std::string narrow(name.begin(), name.end());
          const DWORD format = c.output == kBitmapFile ? kKtwFormatBmp : kKtwFormatPnm;
          ASSERT_EQ(Drive([&](DWORD* p) { return scoGetImageFile(narrow.c_str(), format, 0, p); }), 0u);
          const std::vector<BYTE> file = ReadHostFile(Host(name));
          if (c.output == kBitmapFile) {
            ASSERT_GT(file.size(), 14u);
            EXPECT_EQ(file[0], 'B');
            EXPECT_EQ(file[1], 'M');
            Dib d;
            // A bitmap file is a 14-byte file header followed by a DIB, so the DIB reader starts
            // at offset 14.
            ASSERT_TRUE(ReadDib(file.data() + 14, file.size() - 14, &d));
            Check(
                s, [&](DWORD x, DWORD y) { return d.At(x, y); }, d.width, d.height, pattern_page, c.imprint);
          } else {
            Anymap m;
            ASSERT_TRUE(ReadAnymap(file, &m)) << "not an anymap";
            Check(
                s, [&](DWORD x, DWORD y) { return m.At(x, y); }, m.width, m.height, pattern_page, c.imprint);
          }
          break;
        }
      }
      // The page counted: sheet and side moved on.
      const DWORD next_sheet = c.feeder == 0 ? 1 : c.side_mode == 2 ? sheet + side : sheet + 1;
      // With both sides, sheet + side stays on the sheet after the front (side 0) and adds one
      // after the back (side 1). A one-sided feeder adds one a page, and the flatbed stays at
      // sheet 1.
      EXPECT_EQ(ScnObject().sheet, next_sheet);
      EXPECT_EQ(ScnObject().side, c.feeder && c.side_mode == 2 ? 1 - side : 0u);
      // Progress may repeat a value but not fall. The list may be empty, hence the test before
      // back().
      for (size_t i = 1; i < progress_.size(); ++i) EXPECT_GE(progress_[i], progress_[i - 1]);
      if (!progress_.empty()) {
        EXPECT_EQ(progress_.back(), 1000u);
      }
    }
    EXPECT_EQ(scoEndJob(), 0u);
    EXPECT_EQ(scoClose(), 0u);
  }
};

TEST_F(ScanJobTest, EveryKindAndOutputDeliversTheTestPattern) {
  const JobCase cases[] = {
      {"flatbed imprint gray DIB", 0, 2, 0, 0, true, 0, kDib, true, 2, 0},
      {"feeder imprint bits memory", 2, 0, 1, 0, true, 0, kMemory, true, 2, 1},
      {"duplex imprint colour bitmap file", 0, 7, 1, 2, true, 0, kBitmapFile, true, 4, 2},
      {"flatbed eight colours in planes DIB", 0, 3, 0, 0, false, 0, kDib, true, 1, 3},
      {"feeder eight colours in planes memory", 2, 4, 1, 0, false, 0, kMemory, true, 2, 4},
      {"duplex colour planes anymap", 2, 7, 1, 2, false, 3, kAnymapFile, true, 4, 5},
      {"flatbed plain colour band memory", 0, 7, 0, 0, false, 0, kMemory, false, 1, 11},
      {"feeder plain gray band anymap", 2, 2, 1, 0, false, 0, kAnymapFile, false, 2, 12},
      {"duplex plain bits DIB", 0, 1, 1, 2, false, 0, kDib, false, 4, 13},
      {"flatbed plain colour bitmap after the size", 2, 7, 0, 0, false, 0, kBitmapFile, true, 1, 11},
      {"duplex plain bits memory after the size", 2, 0, 1, 2, false, 0, kMemory, true, 2, 13},
      {"feeder eight colours in planes DIB", 0, 4, 1, 0, false, 0, kDib, true, 2, 4},
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The scanner object is shared by the whole process, so each row resets the simulator and the
    // profile first and discards the object last; otherwise sheet, side and settings would carry
    // over.
    sim_reset_();
    profile_reset_();
    Run(c);
    scoDiscardScannerObject();
  }
}

TEST_F(ScanJobTest, PreviewReplacesTheJobWithTheLargestColourWindow) {
  KtwScanSettings s = Settings();
  s.image_type = 2;
  s.preview_dpi = 25;
  Use(s);
  ASSERT_EQ(Open(2), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  HGLOBAL dib = nullptr;
  ASSERT_EQ(Drive([&](DWORD* p) { return scoGetImagePreview(&dib, 0, p); }), 0u);
  const Dib d = TakeDib(dib);
  // The job was set to type 2, which scans deliver in 8 bits; the preview must be 24-bit colour
  // all the same.
  EXPECT_EQ(d.bits, 24);
  // The whole glass, 297 x 432 mm, at the preview resolution.
  KtwScanSettings whole = s;
  // The expected pattern needs the settings the preview really scans with, not those in s: 297 mm
  // at 25 dpi is 292.3, cut to 292, and 432 mm is 425.2, cut to 425.
  whole.image_type = 7;
  whole.x_dpi = whole.y_dpi = 25;
  whole.area = {0, 0, 2970, 4320};
  EXPECT_EQ(static_cast<DWORD>(d.width), 292u);
  EXPECT_EQ(static_cast<DWORD>(d.height), 425u);
  EXPECT_EQ(DibMismatches(whole, d), 0u);
  EXPECT_EQ(progress_.back(), 1000u);
  // The preview was the job's: no second job may start.
  EXPECT_EQ(scoStartJob(), static_cast<DWORD>(kScnJobActive));
  EXPECT_EQ(scoEndJob(), 0u);
}

}  // namespace
