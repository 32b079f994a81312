// The scanner-object exports: binding the outside modules, opening the
// device, modes and areas, starting and ending jobs, the parameter blocks a
// job starts from, and how the image exports hand their arguments on.
#include "scanner/object/scanner_object.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using namespace scntest;
using namespace scnscan;

// The fakes are plain functions reached through a module's entry points, so they report and take
// their values through globals; TearDown sets both results back to 0.
std::string g_init_folder;
DWORD g_adjust_result = 0;
DWORD g_discard_result = 0;
// Stands in for libInitControl and keeps the folder it was given; a null folder is kept as an
// empty string.
DWORD WINAPI FakeInit(const char* folder) {
  g_init_folder = folder ? folder : "";
  return 0;
}
// Stands in for libAdjustLibrary, so that a test can have the library refuse a job at its start.
DWORD WINAPI FakeAdjust(DWORD*) { return g_adjust_result; }
DWORD WINAPI FakeDiscard() { return g_discard_result; }

class ScoExportsTest : public ScanTest {
 protected:
  void TearDown() override {
    // The order matters: a discard result still set would make the fake refuse and keep the
    // library bound. The object then lets go of its modules before they are freed, and their names
    // are unregistered last.
    g_adjust_result = g_discard_result = 0;
    scoDiscardScannerObject();
    // LoadLibraryW may have failed, in which case the list holds a null handle.
    for (HMODULE m : loaded_)
      if (m) FreeLibrary(m);
    for (const auto& name : registered_) kelp::sandbox::UnregisterModule(name);
    ScanTest::TearDown();
  }
  // A module of the real one's entry points, some left out or replaced.
  HMODULE Fake(const std::u16string& name, HMODULE real, const std::vector<std::string>& names,
               const kelp::sandbox::ProcTable& replaced, const std::string& left_out = "") {
    // Entry points are copied from the real module by name, so a fake runs the real code except
    // where it was replaced. A left-out name gets no entry at all, and replacements are written
    // last, so they win.
    kelp::sandbox::ProcTable procs;
    for (const std::string& n : names)
      if (n != left_out) procs[n] = reinterpret_cast<void*>(GetProcAddress(real, n.c_str()));
    for (const auto& [n, p] : replaced) procs[n] = p;
    // The name has to be registered before LoadLibraryW asks for it.
    kelp::sandbox::RegisterModule(name, procs);
    registered_.push_back(name);
    // The handle is kept even if it is only used by the caller for a moment, because TearDown has
    // to balance this load.
    HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>((u"C:\\Fakes\\" + name).c_str()));
    loaded_.push_back(m);
    return m;
  }
  // Fakes get only the names in this list; an entry point that binding requires and that is absent
  // here would make each fake profile fail.
  static std::vector<std::string> ProfileNames() {
    return {"pfcOpenProfile",       "pfcCloseProfile",     "pfcMakeScanParam",      "pfcMakeProcessParam",
            "pfcChangeModeProfile", "pfcAddModeProfile",   "pfcDelModeProfile",     "pfcRenameModeProfile",
            "pfcAddScanArea",       "pfcDelScanArea",      "pfcRenameScanArea",     "pfcGetCertification",
            "pfcSetResSpec",        "pfcMakePreviewParam", "pfcSetEndCounterResult"};
  }
  // The same holds for the library: a fake has these entry points and no others, apart from
  // replacements.
  static std::vector<std::string> LibraryNames() {
    return {"libInitControl", "libAdjustLibrary", "libDiscardControl", "libSetImage",
            "libSetMotion",   "libExecute",       "libCancel",         "libGetImage"};
  }
  std::vector<std::u16string> registered_;
  std::vector<HMODULE> loaded_;
};

TEST_F(ScoExportsTest, BindingTheOutsideModules) {
  // An empty folder stands for the current one, in both composed paths.
  Fake(u"KTWlibc.dll", library_, LibraryNames(), {{"libInitControl", reinterpret_cast<void*>(FakeInit)}});
  // The transport module stands for all of the last three handles; binding only needs modules
  // here, and no device is opened.
  EXPECT_EQ(scoInitScannerObject("", profile_, transport_, transport_, transport_), 0u);
  EXPECT_EQ(g_init_folder, ".\\ScanCtrl\\");
  // Binding again without a discard in between is allowed, and the new folder takes effect.
  EXPECT_EQ(scoInitScannerObject("C:\\Data", profile_, transport_, transport_, transport_), 0u);
  EXPECT_EQ(g_init_folder, "C:\\Data\\ScanCtrl\\");
  // A folder too long for the composed paths is refused, not cut.
  const std::string longer(240, 'd');
  EXPECT_EQ(scoInitScannerObject(longer.c_str(), profile_, transport_, transport_, transport_),
            static_cast<DWORD>(kScnLibraryMissing));
  // Success here shows that something was still bound after the refused call, since a discard with
  // nothing bound answers kScnMissing.
  EXPECT_EQ(scoDiscardScannerObject(), 0u);
  // Without the registered fake, the next call has to find the library by its folder alone. The
  // list is cleared as well, so that TearDown does not unregister the name a second time.
  kelp::sandbox::UnregisterModule(u"KTWlibc.dll");
  registered_.clear();

  EXPECT_EQ(scoInitScannerObject("C:\\Nowhere", profile_, transport_, transport_, transport_),
            static_cast<DWORD>(kScnLibraryMissing));
  // A profile module without its optional entry point serves; without a required one it does not.
  HMODULE no_res = Fake(u"NoResSpec.dll", profile_, ProfileNames(), {}, "pfcSetResSpec");
  EXPECT_EQ(scoInitScannerObject("C:\\Scan", no_res, transport_, transport_, transport_), 0u);
  HMODULE no_cert = Fake(u"NoCert.dll", profile_, ProfileNames(), {}, "pfcGetCertification");
  // The code tells the two failures apart: kScnMissing for an absent entry point,
  // kScnLibraryMissing for a library that cannot be loaded.
  EXPECT_EQ(scoInitScannerObject("C:\\Scan", no_cert, transport_, transport_, transport_),
            static_cast<DWORD>(kScnMissing));
  // A library that will not be discarded stays loaded and says why.
  EXPECT_EQ(scoDiscardScannerObject(), 0u);
  // (A folder without the library's file, so that the registered module stands in.)
  Fake(u"KTWlibc.dll", library_, LibraryNames(),
       {{"libDiscardControl", reinterpret_cast<void*>(FakeDiscard)}});
  ASSERT_EQ(scoInitScannerObject("C:\\Other", profile_, transport_, transport_, transport_), 0u);
  // The library's own code must come back unchanged and the binding must survive it, so the second
  // discard can succeed once the fake gives in. Only the third finds nothing bound.
  g_discard_result = 0x2399;
  EXPECT_EQ(scoDiscardScannerObject(), 0x2399u);
  g_discard_result = 0;
  EXPECT_EQ(scoDiscardScannerObject(), 0u);
  EXPECT_EQ(scoDiscardScannerObject(), static_cast<DWORD>(kScnMissing));  // nothing bound any more
}

TEST_F(ScoExportsTest, OpeningTheDeviceAndTheStateCodes) {
  // With nothing bound yet the two calls answer differently: selecting a mode reports a device
  // that is not open, the on-line check reports missing modules.
  EXPECT_EQ(scoSelectMode(0), static_cast<DWORD>(kScnNotOpen));
  EXPECT_EQ(scoDeviceOnLine(0), static_cast<DWORD>(kScnMissing));
  ASSERT_EQ(scoInitScannerObject("C:\\Scan", profile_, transport_, transport_, transport_), 0u);
  BYTE block[608] = {};
  EXPECT_EQ(scoOpen(nullptr, 1), static_cast<DWORD>(kScnMissing));
  // The value 3 at offset 4 of the block is refused as not supported, while 0 below gets as far as
  // the transport check.
  block[4] = 3;
  EXPECT_EQ(scoOpen(block, 1), static_cast<DWORD>(kScnNotSupported));
  // A transport handle that is not the network transport module.
  ASSERT_EQ(scoInitScannerObject("C:\\Scan", profile_, profile_, profile_, profile_), 0u);
  // Binding accepted the profile module as a transport handle; only opening finds out that it is
  // not one.
  block[4] = 0;
  EXPECT_EQ(scoOpen(block, 1), static_cast<DWORD>(kScnNotTransport));

  KtwSimDevice d = Device();
  d.flags = 0x10;
  Use(d);
  ASSERT_EQ(Open(2), 0u);
  // A second open is refused and does not replace the first.
  EXPECT_EQ(scoOpen(open_, 1), static_cast<DWORD>(kScnAlreadyOpen));
  EXPECT_STREQ(reinterpret_cast<char*>(open_ + 56), "1.00");                  // the device's revision
  EXPECT_STREQ(reinterpret_cast<char*>(open_ + 88), "KELP network scanner");  // its identification
  EXPECT_EQ(ScnGetWord(ScnObject().device_info, 396), 1u);
  EXPECT_EQ(ScnAreaLimits(ScnObject())->group[3].limit[1], 9392128u);
  EXPECT_EQ(scoDeviceOnLine(0), 0u);
  DWORD words[6];
  EXPECT_EQ(scoGetScannerData(1, 0, words), 0u);
  EXPECT_EQ(words[0], 1u);
  BYTE panel[4];
  EXPECT_EQ(scoGetScannerData(5, 0, panel), 0u);
  // Items 1 and 5 can be read and item 2 cannot; setting item 1 is refused although reading it
  // works.
  EXPECT_EQ(scoGetScannerData(2, 0, panel), static_cast<DWORD>(kScnNotSupported));
  EXPECT_EQ(scoSetScannerData(1, 2, 3), static_cast<DWORD>(kScnNotSupported));
  // Without a job the image calls have nothing to talk to.
  ScnImageFrame frame{};
  DWORD progress = 0;
  EXPECT_EQ(scoGetImageSize(&frame, &progress), static_cast<DWORD>(kScnNoJob));
  EXPECT_EQ(scoStopImageTransfer(), static_cast<DWORD>(kScnNoJob));
  // Unlike the image calls, ending a job that does not exist and closing twice both succeed, so
  // clean-up code can make these calls whatever happened before.
  EXPECT_EQ(scoEndJob(), 0u);
  EXPECT_EQ(scoClose(), 0u);
  EXPECT_EQ(scoClose(), 0u);
  // The standard device keeps the caller's text as the identification.
  ASSERT_EQ(Open(0), 0u);
  // Offset 88 is both input and output: the open over the vendor commands wrote the device's text
  // there, this one leaves what the caller put in.
  EXPECT_STREQ(reinterpret_cast<char*>(open_ + 88), "test caller");
}

TEST_F(ScoExportsTest, ModesAndAreasReachTheProfileModule) {
  ASSERT_EQ(Open(0), 0u);
  KtwScanSettings mine = Settings();
  mine.image_type = 2;
  mine.x_dpi = mine.y_dpi = 40;
  // Names and structures travel as ULONG_PTR, so the compiler cannot catch swapped arguments. The
  // name comes first, then the data; for a rename the old name comes before the new one.
  EXPECT_EQ(scoAddMode(reinterpret_cast<ULONG_PTR>("Mine"), reinterpret_cast<ULONG_PTR>(&mine), 0), 0u);
  EXPECT_EQ(scoRenameMode(reinterpret_cast<ULONG_PTR>("Mine"), reinterpret_cast<ULONG_PTR>("Ours"), 0, 0),
            0u);
  // A rename moves the mode and does not copy it: the old name must be unknown afterwards.
  EXPECT_EQ(scoSelectMode(reinterpret_cast<ULONG_PTR>("Mine")), static_cast<DWORD>(kKtwProfileUnknownName));
  EXPECT_EQ(scoSelectMode(reinterpret_cast<ULONG_PTR>("Ours")), 0u);
  const KtwScanArea area{100, 200, 508, 254};  // 2 x 1 inch
  // Setting an area also makes it the current one, and it stays so through the rename: the job
  // started below scans this area.
  EXPECT_EQ(scoSetScanArea(reinterpret_cast<ULONG_PTR>("Card"), reinterpret_cast<ULONG_PTR>(&area)), 0u);
  EXPECT_EQ(scoRenameScanArea(reinterpret_cast<ULONG_PTR>("Card"), reinterpret_cast<ULONG_PTR>("Stamp")), 0u);
  EXPECT_EQ(scoDeleteScanArea(reinterpret_cast<ULONG_PTR>("Card")),
            static_cast<DWORD>(kKtwProfileUnknownName));
  ASSERT_EQ(scoStartJob(), 0u);
  const ScnScanParam& scan = ScnObject().scan;
  EXPECT_EQ(scan.w[kImageType], 2u);
  EXPECT_EQ(scan.w[kXResolution], 40u);
  // 508 tenths of a millimetre are 2 inches, 80 pixels at 40 dpi, so rounding leaves the width as
  // it was. The left edge at 100 is 15.7 pixels, cut to 15.
  EXPECT_EQ(scan.w[kWidthBeforeRounding], 80u);
  EXPECT_EQ(scan.w[kWidth], 80u);
  EXPECT_EQ(scan.w[kLength], 40u);
  EXPECT_EQ(scan.w[kLeft], 15u);
  EXPECT_EQ(scan.w[kAdjusted], 1u);
  EXPECT_EQ(scoEndJob(), 0u);
  EXPECT_EQ(scoDeleteMode(reinterpret_cast<ULONG_PTR>("Ours")), 0u);
  EXPECT_EQ(scoDeleteScanArea(reinterpret_cast<ULONG_PTR>("Stamp")), 0u);
}

TEST_F(ScoExportsTest, TheProcessParametersAJobStartsFrom) {
  struct Case {
    DWORD type;
    DWORD out_bits, in_bits, planar, colours, gray;
    // For type 3 red counts 1 and blue 4, so red and blue give 5. Type 2 takes the red value 0x80
    // as it is, and type 7 gives 0 even with all three flags set.
    BYTE red, green, blue, code;  // the first area's colour flags and the index derived
  };
  const Case cases[] = {
      {0, 1, 1, 0, 2, 0, 1, 0, 0, 1},
      {2, 8, 8, 0, 256, 1, 0x80, 0, 0, 0x80},
      {3, 4, 3, 1, 8, 0, 1, 0, 1, 5},
      {7, 24, 24, 0, 0, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KtwScanSettings s = Settings();
    s.image_type = c.type;
    s.x_dpi = s.y_dpi = 50;
    s.area = {0, 0, 600, 400};
    s.reverse = 1;
    // Only the first area of the front gets colour flags here; the back is checked further down.
    s.imprint[0][0] = KtwImprint{1, 1, "A", 0, 0, 1, 1, c.red, c.green, c.blue};
    Use(s);
    ASSERT_EQ(Open(0), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    const ScnProcessParam& p = ScnObject().process;
    EXPECT_EQ(p.w[scnproc::kType], c.type);
    EXPECT_EQ(p.w[scnproc::kOutputBits], c.out_bits);
    EXPECT_EQ(p.w[scnproc::kInputBits], c.in_bits);
    EXPECT_EQ(p.w[scnproc::kPlanar], c.planar);
    EXPECT_EQ(p.w[scnproc::kAlignment], 32u);
    EXPECT_EQ(p.w[scnproc::kReverse], 1u);
    EXPECT_EQ(p.w[scnproc::kWidth], 118u);
    EXPECT_EQ(p.w[scnproc::kLines], 78u);
    EXPECT_EQ(p.w[scnproc::kBytesPerLine], ScnBytesPerLineEx(118, c.out_bits, 32, FALSE));
    // The padded line counted in pixels: 118 gray pixels fill 120 bytes, so 120; one-bit lines
    // fill 16 bytes, so 128; at 24 bits 356 bytes give 118, the rest being less than a pixel.
    EXPECT_EQ(p.w[scnproc::kPixels], p.w[scnproc::kBytesPerLine] * 8 / c.out_bits);
    // The palette starts with two words, the number of colours and the gray flag, followed by two
    // words for each colour.
    EXPECT_EQ(p.w[scnproc::kPalette], c.colours);
    EXPECT_EQ(p.w[scnproc::kPalette + 1], c.gray);
    // Type 7 has no palette, and colours - 1 would wrap around for 0. With two colours the last
    // entry is at word 2 + 2 * 1 = 4 and reads 0xFFFFFF01, the index being in the low byte.
    if (c.colours) {
      // The last entry is white: {index, 255, 255, 255}.
      EXPECT_EQ(p.w[scnproc::kPalette + 2 + 2 * (c.colours - 1)], (c.colours - 1) | 0xFFFFFF00u);
    }
    // The areas' colour index on both sides; the counter sample text.
    const BYTE* front = ScnImprintArea(const_cast<DWORD*>(p.Side(0)), 0);
    // The cast only satisfies the parameter type of ScnImprintArea; the areas are read and not
    // changed.
    const BYTE* back = ScnImprintArea(const_cast<DWORD*>(p.Side(1)), 0);
    EXPECT_EQ(front[scnarea::kColour], c.code);
    EXPECT_EQ(back[scnarea::kColour], c.type == 7 ? 0 : c.code);
    EXPECT_STREQ(reinterpret_cast<const char*>(back + scnarea::kSample), "888888");
    // Type 3 arrives in planes and needs its own job kind, 3; the other types share the flatbed
    // imprint job, kind 0.
    EXPECT_EQ(ScnObject().job->Kind(), c.type == 3 ? 3u : 0u);
    EXPECT_GT(ScnObject().job->Budget(), 0u);
    EXPECT_EQ(scoEndJob(), 0u);
    // The device was not closed, so discarding the object is what lets the next row open it again.
    scoDiscardScannerObject();
  }
}

TEST_F(ScoExportsTest, AJobThatCannotStartEndsTheDevicesJob) {
  KtwScanSettings s = Settings();
  s.image_type = 5;
  Use(s);
  ASSERT_EQ(Open(0), 0u);
  // Compared below with the count after the failed start, so that the release found there cannot
  // be one sent earlier.
  const DWORD before = sim_count_();
  EXPECT_EQ(scoStartJob(), static_cast<DWORD>(kScnBadImageType));
  BYTE last[64];
  // Requests are numbered from 0, so the newest is at count - 1. Its byte 25 holds the command
  // code, and 0x17 is the SCSI command RELEASE: a failed start must give the device back.
  ASSERT_TRUE(sim_request_(sim_count_() - 1, last));
  EXPECT_EQ(last[25], 0x17);  // released
  EXPECT_GT(sim_count_(), before);
  EXPECT_FALSE(ScnObject().job_active);
  s.image_type = 2;
  s.feeder = 1;
  s.side_mode = 1;  // no job kind for it
  // The device stays open while the settings change; the next start reads them anew and fails for
  // a different reason.
  Use(s);
  EXPECT_EQ(scoStartJob(), static_cast<DWORD>(kScnNotSupported));
  EXPECT_EQ(ScnObject().job, nullptr);
  // The library refuses the job: the job made for it is deleted.
  scoDiscardScannerObject();
  s.feeder = 0;
  s.side_mode = 0;
  Use(s);
  // The fake must be registered before Open binds the library, and the folder C:\Other makes sure
  // that it is the fake that gets loaded.
  Fake(u"KTWlibc.dll", library_, LibraryNames(), {{"libAdjustLibrary", reinterpret_cast<void*>(FakeAdjust)}});
  ASSERT_EQ(Open(0, "C:\\Other"), 0u);
  g_adjust_result = 0x2398;
  EXPECT_EQ(scoStartJob(), 0x2398u);
  EXPECT_EQ(ScnObject().job, nullptr);
  g_adjust_result = 0;
  // A refused start leaves the device open and usable: the same call succeeds once the library
  // accepts.
  ASSERT_EQ(scoStartJob(), 0u);
  EXPECT_EQ(scoStartJob(), static_cast<DWORD>(kScnJobActive));
  EXPECT_EQ(scoEndJob(), 0u);
}

// A job that records how the exports hand on their arguments.
class RecordingJob : public ScnFlatbedJob {
 public:
  // Values are in the order of the job method's own parameters, not the export's; each call
  // replaces the previous list.
  std::vector<ULONG_PTR> args;
  // Sheet and side arrive as pointers, so the values behind them are recorded.
  DWORD GetImageDIB(DWORD reserved, HGLOBAL* out, DWORD* progress, DWORD* sheet, DWORD* side) override {
    args = {reserved, reinterpret_cast<ULONG_PTR>(out), reinterpret_cast<ULONG_PTR>(progress), *sheet, *side};
    return 0;
  }
  DWORD GetImageMemory(BYTE* buffer, DWORD capacity, DWORD reserved, DWORD* written, DWORD* progress,
                       DWORD* sheet, DWORD* side) override {
    // Sheet and side are left out of this list, so the test says nothing about them for memory
    // transfers.
    args = {reinterpret_cast<ULONG_PTR>(buffer), capacity, reserved, reinterpret_cast<ULONG_PTR>(written),
            reinterpret_cast<ULONG_PTR>(progress)};
    return 0;
  }
  // Here sheet and side come by value, unlike in the two methods above.
  DWORD GetPaletteData(DWORD* buffer, DWORD sheet, DWORD side) override {
    args = {reinterpret_cast<ULONG_PTR>(buffer), sheet, side};
    return 0;
  }
};

TEST_F(ScoExportsTest, ImageExportsHandTheirArgumentsToTheJob) {
  ScnScannerObject& o = ScnObject();
  // The job is a local put straight into the shared object, with no device open. It has to be
  // taken out again before the function returns, or the object would keep a pointer to a dead
  // local.
  RecordingJob job;
  o.job = &job;
  o.job_active = true;
  // Two different values, so that swapped arguments show up in the comparison.
  o.sheet = 4;
  o.side = 1;
  HGLOBAL h = nullptr;
  // 514 words are room for the largest palette: two leading words and two for each of 256 colours.
  DWORD progress = 0, written = 0, palette[514];
  BYTE buffer[8];
  // The export takes the DIB pointer first and the reserved value second, while the job method
  // wants them the other way round.
  scoGetImageDIB(&h, 2, &progress);
  EXPECT_EQ(job.args, (std::vector<ULONG_PTR>{2, reinterpret_cast<ULONG_PTR>(&h),
                                              reinterpret_cast<ULONG_PTR>(&progress), 4, 1}));
  // The export has no reserved argument of its own and passes 0. The capacity 3 is less than the
  // real buffer, which shows that the caller's number is handed on.
  scoGetImageMemory(buffer, &written, 3, &progress);
  EXPECT_EQ(job.args, (std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(buffer), 3, 0,
                                              reinterpret_cast<ULONG_PTR>(&written),
                                              reinterpret_cast<ULONG_PTR>(&progress)}));
  scoGetPaletteData(palette);
  EXPECT_EQ(job.args, (std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(palette), 4, 1}));
  // The checks above are EXPECTs, which do not return early, so this line is reached even when one
  // fails.
  o.job = nullptr;
  o.job_active = false;
}

}  // namespace
