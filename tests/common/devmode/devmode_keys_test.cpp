// The device-mode code against the real option-key catalogue: the places it
// reads directly agree with the keys' own offsets, and the options the merge
// and the migration set land in their fields.
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/devmode_version.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/table_root.h"
#include "tests/common/devmode/devmode_fixture.h"

namespace {

using namespace devmode_test;

class DevmodeKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DmSeams();
    DmSeams() = DmDefaultSeams();  // the real option-key model and name table
    keys_ = OptCopyKeyTable(TblGetRoot());
    ASSERT_NE(keys_, nullptr);
    block_.reset(new BYTE[kSettingsBlockSize]());
    const auto own = OwnDevmode();
    std::memcpy(block_.get(), own.data(), own.size());
    work_ = std::make_unique<ContextWorkArea>();
    ctx_.keys = keys_;
    ctx_.settings = block_.get();
    ctx_.work = work_.get();
  }
  void TearDown() override {
    DmSeams() = saved_;
    OptFreeKeyTable(keys_);
  }
  // Offset of a key's field from the start of the settings block, and its bit.
  std::pair<UINT64, UINT> Where(WORD id) {
    const OptionKey* k = OptFindKey(&ctx_, id);
    EXPECT_NE(k, nullptr) << id;
    if (!k) return {0, 0};
    const UINT vt = TblValueType(k->typeCode);
    return {k->offset, TblIsBitType(vt) ? vt - kVtBit0 : 0};
  }

  DriverContext ctx_{};
  OptionKeyTable* keys_ = nullptr;
  std::unique_ptr<BYTE[]> block_;
  std::unique_ptr<ContextWorkArea> work_;
  DevmodeSeams saved_{};
};

TEST_F(DevmodeKeys, DirectPlacesAgreeWithTheCatalogue) {
  struct Case {
    WORD id;
    UINT64 offset;
    UINT bit;  // bit inside the little-endian word at offset
  } const cases[] = {
      {opt::kdmMachineID, dm::kOffMachineId, 0},
      {opt::kdmUIModeChange, dm::kOffUiModeChange, 0},
      {opt::kdmNUPPOSTKind, dm::kOffNupPostKind, 0},
      {opt::kdmDriverType, dm::kOffDriverType, 0},
      {opt::kdmFrontFunc, dm::kOffFrontFunc, 0},
      {opt::kdmLockPrnMethod, dm::kOffLockPrnMethod, 0},
      {opt::kdmQualityFuncTextBitmapSupport, dm::kOffQualityFunc, 13},
      {opt::kdmHidden2Func7, dm::kOffHidden2Func, 7},
      {opt::kdmSupportFunc2SelectJobComplete, dm::kOffSupportFunc2, 0},
      {opt::kdmSupportFunc2SelectJobErr, dm::kOffSupportFunc2, 1},
      {opt::kdmJobWeaver, dm::kOffJobWeaver, 0},
      {opt::kdmIniFileName, dm::kOffIniFileName, 0},
      {opt::kdmiCDCVerStr, dm::kOffCdcVersionText, 0},
      {opt::kdmiKPJLVerStr, dm::kOffKpjlVersionText, 0},
      {opt::kdmKcomMark, dm::kOffKcomMark, 0},
      {opt::kdmKcomVersion, dm::kOffKcomVersion, 0},
      {opt::kdmKcomMember, dm::kOffKcomMember, 0},
      {opt::kdmKcomCaps, dm::kOffKcomCaps, 0},
  };
  for (const Case& c : cases) {
    const auto [offset, bit] = Where(c.id);
    EXPECT_EQ(offset, c.offset) << "option " << c.id;
    EXPECT_EQ(bit, c.bit) << "option " << c.id;
  }
  for (DWORD i = 0; i < kEnvCount; ++i) {
    const auto field = static_cast<DmEnv>(i);
    EXPECT_EQ(Where(DmEnvOptionId(field)).first, DmEnvOffset(field)) << "environment byte " << i;
  }
}

TEST_F(DevmodeKeys, MergeStoresLandInTheirFields) {
  OptSetRaw(&ctx_, opt::wdmImageFormJob, 1);
  BYTE* d = block_.get();
  d[436] = 0xFF;         // kdmFuncSelectScale is bit 0
  dm::Put16(d, 400, 9);  // kdmOutPaperSize
  d[860] = 0xFF;         // kdmExtOutput2A4Fit is bit 2
  ASSERT_EQ(DmMergeIncoming(&ctx_, nullptr, kDmMergeInput | kDmMergeStartDoc | kDmMergePrompt), 1);
  // Scaling off; the validation pass at the end turns poster (bit 2) and
  // booklet (bit 4) off as the driver always does.
  EXPECT_EQ(d[436], 0xEA);
  EXPECT_EQ(dm::Get16(d, 400), 1024);
  EXPECT_EQ(d[860], 0xFB);
  EXPECT_EQ(dm::Get16(d, 592) & (1u << 10), 1u << 10) << "EMF spooling";
  EXPECT_EQ(OptGetRaw(&ctx_, opt::wdmCtrlWorkPrompt), 1u);
  EXPECT_EQ(OptGetRaw(&ctx_, opt::wdmUIStart), 0u);
}

WORD g_transactSymbol = 0;
std::vector<DWORD> g_steps;
WORD RecordStep(WORD symbol, WORD, DriverContext* ctx) {
  g_transactSymbol = symbol;
  g_steps.push_back(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmConvertVersion)));
  return 1;
}

TEST_F(DevmodeKeys, MigrationStepsThroughTheWorkOption) {
  DmSeams().runExclusiveTransact = RecordStep;
  g_steps.clear();
  EXPECT_EQ(DmRunConvertSteps(318, 322, &ctx_), 1);
  EXPECT_EQ(g_transactSymbol, 29) << "the conversion entry's symbol from the name table";
  EXPECT_EQ(g_steps, (std::vector<DWORD>{319, 320, 321, 322}));
}

}  // namespace

namespace {

TEST_F(DevmodeTest, DefaultsFromTheDescriptionLandInTheBlock) {
  Start("*FileVersion: 7.62\n" + NumericOption("kdmPresetNo", 0, 255, 121) +
        NumericOption("kdmFuncSelectScale", 0, 1, 1) + NumericOption("kdmUIModeChange", 0, 1, 1) +
        NumericOption("kdmFontTableNum", 0, 9, 5));
  SettingsBlockPtr block(DmBuildDefault(ctx(), 0));
  ASSERT_TRUE(block);
  const BYTE* d = block.get();
  EXPECT_EQ(static_cast<signed char>(d[370]), 2) << "preset value 121 is preset 2";
  EXPECT_EQ(d[436] & 1, 1) << "kdmFuncSelectScale";
  EXPECT_EQ(d[1225], 1) << "kdmPresentUIMode follows kdmUIModeChange";
  EXPECT_EQ(dm::Get16(d, 1236 + 12), 0) << "font-table keys keep 0";
  EXPECT_EQ(dm::Get16(d, 68), 220);
  EXPECT_EQ(dm::Get16(d, 70), 1016);
  // The driver's dmFields; no collate bit: without printer memory or a hard
  // disk no sort value is selectable.
  EXPECT_EQ(dm::Get32(d, 72), 0x7F03u);
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 228), "KC52M310.ini");
  EXPECT_STREQ(reinterpret_cast<const char*>(d + 6500 + 3476), "7.62") << "wdmDriverVersion";
  EXPECT_EQ(d[1219], 1) << "kdmCallSrc";
}

}  // namespace
