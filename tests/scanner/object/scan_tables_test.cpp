// Every step table of the scan-control profile, run by a real job through the
// stand-ins to its end: each situation picks its table (checked against the
// directory) and the transfer finishes within a bounded number of calls, so
// that no table can leave a job looping.
#include <map>

#include "scanner/object/scanner_object.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using namespace scntest;

// kMemory and kBandMemory share one export and differ in buffer size; kFile writes a bitmap and
// kBandFile an anymap.
enum Target { kSize, kPreview, kDib, kFile, kMemory, kBandMemory, kBandFile };

struct TableCase {
  const char* directory;
  // Index into the directory's entries, whose rows the job must have taken.
  DWORD entry;
  DWORD feeder, side_mode;
  // Leaves the imprint out, and makes ScanPage fetch the earlier pages by memory without asking
  // for the size.
  bool plain;
  DWORD detection;
  Target target;
  DWORD page;  // pages scanned before the one that runs the table
};

// The map is built once, on the first call. at() throws for an unknown name, where operator[]
// would add an empty directory.
ScnParamDirectory Directory(const std::string& name) {
  static const std::map<std::string, ScnParamDirectory> dirs = {{"Simple", ScnSimpleDirectory()},
                                                                {"Flatbed", ScnFlatbedDirectory()},
                                                                {"Preview", ScnPreviewDirectory()},
                                                                {"Duplex", ScnDuplexDirectory()},
                                                                {"Feeder", ScnFeederDirectory()}};
  return dirs.at(name);
}

class ScanTableTest : public ScanTest {
 protected:
  void Setup(const TableCase& c) {
    KtwScanSettings s = Settings();
    s.image_type = 2;
    s.x_dpi = s.y_dpi = 50;
    s.area = {0, 0, 600, 400};
    s.feeder = c.feeder;
    s.side_mode = c.side_mode;
    s.detection = c.detection;
    if (!c.plain) {
      s.imprint[0][0] = KtwImprint{1, 2, "", 1, 1, 2, 2, 0, 0, 0};  // a page counter
      // Both sides carry the counter, so that the back pages of a both-sides row are imprint pages
      // too.
      s.imprint[1][0] = s.imprint[0][0];
      s.imprint_on[0] = s.imprint_on[1] = 1;
    }
    Use(s);
    // A document the size of the area, for the detections.
    KtwSimDevice d = Device();
    d.doc_width = 600;
    d.doc_length = 400;
    Use(d);
  }

  // One page the ordinary way, to move on to the next sheet or side.
  void ScanPage(bool plain) {
    // 64 KB is more than a whole page here: a gray line of 118 bytes is padded to 120, and 78
    // lines make 9360 bytes.
    if (plain) {
      std::vector<BYTE> data;
      ASSERT_EQ(DriveMemory(&data, 1 << 16), 0u);
      return;
    }
    // With an imprint the page is fetched in two steps, size and then DIB; the DIB belongs to the
    // caller, who frees it.
    ScnImageFrame frame{};
    ASSERT_EQ(DriveSize(&frame), 0u);
    HGLOBAL dib = nullptr;
    ASSERT_EQ(DriveDib(&dib), 0u);
    GlobalFree(dib);
  }

  // Runs the target transfer; the first call shows the table it took.
  DWORD RunTarget(const TableCase& c, const ScnParamDirEntry& want) {
    HGLOBAL dib = nullptr;
    ScnImageFrame frame{};
    // 1024 bytes hold eight lines of 120, so kMemory needs at least ten calls for a page of 9360
    // bytes, while 64 KB take it whole.
    std::vector<BYTE> block(c.target == kMemory ? 1024 : 1 << 16);  // a page memory transfer in parts
    const char* file = c.target == kBandFile ? "C:\\Scan\\band.pnm" : "C:\\Scan\\page.bmp";
    auto call = [&](DWORD* p) -> DWORD {
      DWORD written = 0;
      switch (c.target) {
        case kSize:
          return scoGetImageSize(&frame, p);
        case kPreview:
          return scoGetImagePreview(&dib, 0, p);
        case kDib:
          return scoGetImageDIB(&dib, 0, p);
        case kFile:
          return scoGetImageFile(file, kKtwFormatBmp, 0, p);
        case kBandFile:
          return scoGetImageFile(file, kKtwFormatPnm, 0, p);
        default:
          return scoGetImageMemory(block.data(), &written, static_cast<DWORD>(block.size()), p);
      }
    };
    // Only the first call that leaves a job with a table is compared; the flag also proves
    // afterwards that there was one.
    bool checked = false;
    const DWORD rc = Drive(
        [&](DWORD* p) {
          const DWORD r = call(p);
          // The job is looked up after each call and not kept, since a call may leave none, or one
          // that has no table.
          const ScnLibParamTable* t = ScnObject().job ? ScnObject().job->Table() : nullptr;
          if (!checked && t) {
            checked = true;
            EXPECT_EQ(t->RowCount(), want.row_count);
            // Rows are compared by content and not by address, so two tables with identical rows
            // could not be told apart here.
            EXPECT_EQ(std::memcmp(t->Rows(), want.rows, want.row_count * sizeof(ScnStepRow)), 0)
                << "another table was taken";
          }
          return r;
        },
        2000);
    EXPECT_TRUE(checked) << "no table";
    // Only the DIB and preview targets fill this; for the others it is still null.
    if (dib) GlobalFree(dib);
    return rc;
  }
};

// Each row sets up the situation that leads to one table, scans up to it, checks the choice during
// the target transfer and marks the table as run.
TEST_F(ScanTableTest, EveryTableRunsToItsEnd) {
  const TableCase cases[] = {
      {"Simple", 0, 0, 0, true, 0, kBandMemory, 0}, {"Simple", 1, 1, 0, true, 0, kBandMemory, 1},
      {"Simple", 2, 0, 0, true, 1, kBandMemory, 0}, {"Simple", 3, 1, 2, true, 1, kBandMemory, 1},
      {"Simple", 4, 1, 0, true, 2, kBandMemory, 1}, {"Simple", 5, 0, 0, true, 0, kBandFile, 0},
      {"Simple", 6, 1, 2, true, 0, kBandFile, 1},   {"Simple", 7, 1, 0, true, 2, kBandFile, 0},
      {"Simple", 8, 1, 2, true, 1, kBandFile, 2},   {"Simple", 9, 1, 2, true, 2, kBandFile, 3},
      {"Flatbed", 0, 0, 0, false, 0, kDib, 0},      {"Flatbed", 1, 0, 0, false, 0, kFile, 0},
      {"Flatbed", 2, 0, 0, false, 0, kMemory, 0},   {"Preview", 0, 0, 0, false, 0, kSize, 0},
      {"Preview", 1, 0, 0, false, 1, kSize, 0},     {"Preview", 2, 0, 0, false, 0, kPreview, 0},
      {"Preview", 3, 0, 0, false, 2, kPreview, 0},  {"Duplex", 0, 1, 2, false, 0, kSize, 0},
      {"Duplex", 1, 1, 2, false, 0, kSize, 1},      {"Duplex", 2, 1, 2, false, 1, kSize, 0},
      {"Duplex", 3, 1, 2, false, 1, kSize, 1},      {"Duplex", 4, 1, 2, false, 2, kSize, 3},
      {"Duplex", 5, 1, 2, false, 0, kPreview, 0},   {"Duplex", 6, 1, 2, false, 1, kPreview, 0},
      {"Feeder", 0, 1, 0, false, 0, kSize, 0},      {"Feeder", 1, 1, 0, false, 0, kSize, 2},
      {"Feeder", 2, 1, 0, false, 2, kSize, 0},      {"Feeder", 3, 1, 0, false, 1, kSize, 1},
      {"Feeder", 4, 1, 0, false, 2, kSize, 1},      {"Feeder", 5, 1, 0, false, 0, kPreview, 0},
      {"Feeder", 6, 1, 0, false, 2, kPreview, 0},
  };
  std::map<std::string, std::vector<bool>> seen;
  for (const TableCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.directory << " " << c.entry);
    const ScnParamDirectory dir = Directory(c.directory);
    ASSERT_LT(c.entry, dir.count);
    sim_reset_();
    profile_reset_();
    Setup(c);
    ASSERT_EQ(Open(0), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    // These pages move sheet and side on: with both sides, one page leads to the back of the first
    // sheet and three to the back of the second.
    for (DWORD page = 0; page < c.page; ++page) ScanPage(c.plain);
    // The size is fetched here, outside RunTarget, so that the table compared there is the one of
    // the transfer and not the one of the size call.
    if (c.target == kDib || c.target == kFile || c.target == kMemory) {
      ScnImageFrame frame{};
      ASSERT_EQ(DriveSize(&frame), 0u);
    }
    EXPECT_EQ(RunTarget(c, dir.entries[c.entry]), 0u);
    // 2000 is also the limit RunTarget hands to Drive, so reaching it means that the calls were
    // cut off.
    EXPECT_LT(calls_, 2000u) << "the transfer did not end";
    // Having no job left counts as finished too.
    EXPECT_FALSE(ScnObject().job && ScnObject().job->Transferring());
    EXPECT_EQ(scoEndJob(), 0u);
    scoDiscardScannerObject();
    // One mark for each table of the directory. A repeated row sets the same mark again, so the
    // total counts distinct tables; 31 is 10 + 3 + 4 + 7 + 7 and has to change together with the
    // rows.
    auto& marks = seen[c.directory];
    marks.resize(dir.count);
    marks[c.entry] = true;
  }
  // All 31 tables were run.
  DWORD total = 0;
  for (const auto& [name, marks] : seen)
    for (bool m : marks) total += m;
  EXPECT_EQ(total, 31u);
}

}  // namespace
