// The default settings block: from the printer's default device mode or from
// the description's defaults.
#include "common/devmode/devmode_defaults.h"
#include "tests/common/devmode/devmode_fixture.h"

#include <cstring>
#include <memory>

namespace {

using namespace devmode_test;

// Offset 600 lies in the private part, behind the 220 public bytes. A block not taken from the
// printer is expected to hold 0 there, so the nonzero marker tells where the data came from.
constexpr int kMarker = 600;
constexpr BYTE kPrinterMarker = 0x5A;

// Reads a built settings block through the context's keys.
struct BlockView {
  // The view borrows both pointers: the block must outlive it.
  DriverContext* ctx;
  BYTE* block;
  DWORD Raw(WORD id) const {
    const OptionKey* key = OptFindKey(ctx, id);
    // An unknown key gives 0xFFFFFFFF, so it cannot pass for an option that holds 0.
    return key ? static_cast<DWORD>(OptLoadBlockRaw(block, key)) : 0xFFFFFFFF;
  }
  std::u16string Text(WORD id) const {
    BYTE* const saved = ctx->settings;
    // OptGetString takes no block and reads from the context's settings, so the block is swapped
    // in for the call. Without the restore the context would keep pointing to a block that its
    // owner frees at the end of the test.
    ctx->settings = block;
    WCHAR text[64] = {};
    OptGetString(ctx, OptFindKey(ctx, id), text, 64);
    ctx->settings = saved;
    return reinterpret_cast<const char16_t*>(text);
  }
};

class DevmodeDefaults : public DevmodeTest {
 protected:
  // Defaults for device-mode keys (dmPanningHeight lies outside the validation
  // pass), the preset key, two font-table keys, a
  // printer-section key and a work key.
  static std::string Description() {
    // The last argument of each option is its default, and nonzero defaults are used so that a key
    // left alone, which reads 0, can be told from one that was filled.
    return "*FileVersion: 7.62\n" + NumericOption("kdmUIModeChange", 0, 1, 1) +
           NumericOption("kdmPresetNo", 0, 255, 121) + NumericOption("dmPanningHeight", 0, 9, 7) +
           NumericOption("kdmFontTableNum", 0, 9, 5) + NumericOption("kdmOptionFont", 0, 9, 5) +
           NumericOption("kdmInstOptionFontNum", 0, 9, 8) + NumericOption("wdmImageFormJob", 0, 9, 6);
  }
  void SetUp() override { Start(Description()); }
  // A device mode as the spooler would hand it out: the driver's own shape, the marker, and the
  // settings version at offset 357. The section offset at 363 is spoiled, so a result of 1236
  // there proves that it was rewritten.
  static std::vector<BYTE> PrinterDefault(DWORD version) {
    auto d = OwnDevmode();
    d[kMarker] = kPrinterMarker;
    dm::Put32(d.data(), 357, version);
    dm::Put16(d.data(), 363, 0xFFFF);  // stored offsets are never trusted
    return d;
  }
  // Owns the block and frees it when the test drops it. Indexing is by byte offset from the start
  // of the record, without a range check.
  struct Built {
    SettingsBlockPtr block;
    BYTE* operator->() { return block.get(); }
    BYTE& operator[](int i) { return block.get()[i]; }
  };
  Built Build(UINT mode) {
    BYTE* const before = ctx()->settings;
    // The caller owns what DmBuildDefault returns, so it goes straight into the owning pointer.
    Built b{SettingsBlockPtr(DmBuildDefault(ctx(), mode))};
    EXPECT_EQ(ctx()->settings, before) << "the context's own block is put back";
    return b;
  }
};

TEST_F(DevmodeDefaults, FromTheDescription) {
  auto b = Build(0);
  ASSERT_TRUE(b.block);
  BlockView v(ctx(), b.block.get());
  EXPECT_EQ(v.Raw(opt::kdmPresetNo), 2u) << "preset value 121 is preset 2";
  EXPECT_EQ(v.Raw(opt::dmPanningHeight), 7u);
  EXPECT_EQ(v.Raw(opt::kdmInstOptionFontNum), 8u);
  // One sum checks both keys. Their description default is 5, so a key that was filled would show.
  EXPECT_EQ(v.Raw(opt::kdmFontTableNum) + v.Raw(opt::kdmOptionFont), 0u) << "font-table keys keep 0";
  EXPECT_EQ(v.Raw(opt::wdmImageFormJob), 6u);
  EXPECT_EQ(v.Text(opt::wdmDriverVersion), u"7.62");
  EXPECT_EQ(v.Text(opt::kdmHFFontName), u"Arial");
  EXPECT_EQ(v.Text(opt::kdmCopyProtectFontName), u"Arial");
  EXPECT_EQ(v.Raw(opt::kdmLanguageID), 4u)
      << "the printer's help-file value wins over the driver's help file";
  EXPECT_EQ(v.Raw(opt::kdmDspLanguageID), 4u);
  // The public check without a description: the driver's sizes and versions.
  EXPECT_EQ(dm::Get16(b.block.get(), dm::kOffSize), dm::kPublicSize);
  EXPECT_EQ(dm::Get16(b.block.get(), dm::kOffDriverExtra), dm::kPrivateSize);
  EXPECT_TRUE(Ran("event 53")) << "the paper items derived from the options";
  EXPECT_EQ(dm::Get32(b.block.get(), 349), 0x76697270u);
  EXPECT_EQ(dm::Get32(b.block.get(), 357), 322u);
  EXPECT_EQ(dm::Get16(b.block.get(), 365), 6500u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[228]), "KC52M310.ini");
}

// The environment is set up before the build, because the block records it as it is at that
// moment. Start runs a second time here to replace the description from SetUp with one that adds
// the user code option.
TEST_F(DevmodeDefaults, EnvironmentBytes) {
  Start(Description() + NumericOption("kdmLogCodeUse", 0, 1, 1));  // user codes in use
  ctx()->work->remoteState = 1;
  ctx()->work->attributesKnown = 1;
  ctx()->work->attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  W().companions = true;
  auto b = Build(0);
  // VN CallSrc OSKind Batch Log BiDir NoPerm UIMode BidiSup Server FIX Get JW Prop DLL TSE Admin BidiFunc
  // kdmPresentUIMode follows kdmUIModeChange, whose description default is 1.
  const BYTE expected[18] = {1, 1, 2, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0};
  // The 18 bytes fill offsets 1218 to 1235 and end right before the section offset 1236 that the
  // other tests expect.
  for (int i = 0; i < 18; ++i) EXPECT_EQ(b[1218 + i], expected[i]) << "environment byte " << 1218 + i;
}

TEST_F(DevmodeDefaults, PrinterDefaultByModeAndVersion) {
  // taken says whether the printer's data ends up in the block, descriptionDefaults whether the
  // description step ran. Both can hold: in mode 3 the description is applied first and a current
  // printer default goes over it.
  struct Case {
    const char* what;
    UINT mode;
    DWORD version;
    bool differentModel;
    bool taken;
    bool descriptionDefaults;
    // Rows that leave this out get the driver's own public size; only the last one overrides it.
    WORD publicSize = 220;
  } const cases[] = {
      {"mode 0, current version: taken", 0, 322, false, true, false},
      {"mode 0, older version of the model: taken unchanged", 0, 321, false, true, false},
      {"mode 1, current version: taken", 1, 322, false, true, false},
      {"mode 3, current version: description first, then the printer's", 3, 322, false, true, true},
      {"mode 3, older version: ignored", 3, 321, false, false, true},
      {"mode 0, another model: ignored", 0, 322, true, false, true},
      {"mode 0, a public part of 212 bytes: ignored", 0, 322, false, false, true, 212},
  };
  for (const Case& c : cases) {
    // Each row starts from a fresh context, so SetUp and TearDown run several times within one
    // test, besides the framework's own calls, and must stand that.
    SetUp();
    W().printerDefault = PrinterDefault(c.version);
    // Changing this byte makes the record belong to another model, while its version and sizes
    // still fit.
    if (c.differentModel) W().printerDefault[368] = 150;
    dm::Put16(W().printerDefault.data(), 68, c.publicSize);
    auto b = Build(c.mode);
    BlockView v(ctx(), b.block.get());
    EXPECT_EQ(b[kMarker], c.taken ? kPrinterMarker : 0) << c.what;
    EXPECT_EQ(dm::Get16(b.block.get(), 363), 1236u) << c.what << ": section offsets rewritten";
    // In mode 0 a record of version 321 still says 321 afterwards: it is taken over without being
    // raised to 322.
    if (c.taken && !c.descriptionDefaults) {
      EXPECT_EQ(dm::Get32(b.block.get(), 357), c.version) << c.what;
    }
    // The printer section is not part of a device mode: its description
    // defaults show whether the description step ran.
    EXPECT_EQ(v.Raw(opt::kdmInstOptionFontNum), c.descriptionDefaults ? 8u : 0u) << c.what;
    // With the printer's record ignored the preset comes from the description, where 121 becomes
    // preset 2.
    if (!c.taken) {
      EXPECT_EQ(v.Raw(opt::kdmPresetNo), 2u) << c.what;
    }
    EXPECT_EQ(v.Raw(opt::wdmImageFormJob), 6u)
        << c.what << ": the work section is always from the description";
    if (!c.descriptionDefaults) {
      EXPECT_EQ(v.Raw(opt::dmPanningHeight), 0u)
          << c.what << ": a key before the work section is not visited";
      // Among the rows without description defaults, mode 1 derives the paper items and mode 0
      // leaves them as the printer gave them.
      EXPECT_EQ(Ran("event 53"), c.mode == 1) << c.what << ": the paper items derived in mode 1";
    }
    TearDown();
  }
}

TEST_F(DevmodeDefaults, TakePrinterDefaultRefusesWhatDoesNotFit) {
  // Each row spoils one property of a record that would otherwise be taken. The lambdas capture
  // nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*damage)(std::vector<BYTE>&);
  } const cases[] = {
      {"public size 212", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 68, 212); }},
      {"private size 1,024", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 70, 1024); }},
      {"driver version 0", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 66, 0); }},
      {"older version", [](std::vector<BYTE>& d) { dm::Put32(d.data(), 357, 321); }},
      {"the spooler holds fewer bytes than it claims", [](std::vector<BYTE>& d) { d.resize(1000); }},
  };
  for (const Case& c : cases) {
    SetUp();
    W().printerDefault = PrinterDefault(322);
    c.damage(W().printerDefault);
    // This call works on the context's own settings, not on a new block, so the result is read
    // through Dm(). It is stricter than a build in mode 0: version 321 is refused here.
    DmTakePrinterDefault(ctx());
    EXPECT_EQ(Dm()[kMarker], 0) << c.what;
    TearDown();
  }
  // The undamaged record is taken, which shows that the refusals above come from the damage and
  // not from the set-up.
  SetUp();
  W().printerDefault = PrinterDefault(322);
  DmTakePrinterDefault(ctx());
  EXPECT_EQ(Dm()[kMarker], kPrinterMarker);
  EXPECT_EQ(dm::Get16(Dm(), 363), 1236u);
}

// Without a context there is nothing to build from; the result is null, not an empty block.
TEST_F(DevmodeDefaults, NullContext) { EXPECT_EQ(DmBuildDefault(nullptr, 0), nullptr); }

}  // namespace
