// The validators' reset table: its rows, their handlers and defaults, what
// each kind of handler keeps and stores, and which keys reach it at all.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/static_key_table.h"
#include "common/tables/table_root.h"
#include "common/validators/reset_table.h"
#include "tests/support/option_context.h"

namespace {

using namespace opt;

// The rows with a handler, by kind, with their defaults (0 unless given).
struct KindRows {
  const char* kind;
  ValResetHandler handler;
  // Pairs of key id and the default that ValResetRowDefault must yield, which for some rows comes
  // from a driver constant.
  std::vector<std::pair<WORD, DWORD>> rows;
};

// Built once, on the first call, and shared. Ids must be unique across the kinds, since a test
// below folds the list into one map keyed by id. An id that gains or loses a handler in the reset
// table has to be changed here as well, along with the count 163 in both places that name it.
const std::vector<KindRows>& Expected() {
  static const std::vector<KindRows> kinds = {
      {"static set",
       ValResetStaticSet,
       {{kdmUIModeChange, 1},
        {kdmMediaType, 1},
        {kdmScaleType, 2},
        {kdmScaleCentering, 0},
        {kdmNUPPOSTKind, 1},
        {kdmNUPType, 1},
        {kdmNUPLine, 1},
        {kdmDuplexType, 3},
        {kdmShiftDir, 1},
        {kdmHFDatePosi, 2},
        {kdmHFDateForm, 4},
        {kdmHFPagePosi, 6},
        {kdmHFPageForm, 0},
        {kdmHFStrPosi, 5},
        {kdmHFStrForm, 0},
        {kdmWmKind, 1},
        {kdmSortType, 2},
        {kdmPunchType, 0},
        {kdmStapleType, 0},
        {kdmMarkPaperType, 0},
        {kdmCoverType, 0},
        {kdmBackCoverType, 0},
        {kdmAdjustMode, 0},
        {kdmAdjustObject, 0},
        {kdmColorMatching, 0},
        {kdmICMType, 0},
        {kdmICMIntent, 1},
        {kdmColorMatchingMode, 1},
        {kdmColorMode, 0},
        {kdmCharBlack, 0},
        {kdmAutoCorrectPhoto, 0},
        {kdmDitherType, 257},
        {kdmImagePrint, 0},
        {kdmColorProcess, 0},
        {kdmUseUserMacro, 0},
        {kdmPrintMacro, 0},
        {kdmBalanceMacro, 18},
        {kdmUserPrintMacro, 32},
        {kdmTTFont, 1},
        {kdmResBorder, 0},
        {kdmSmoothing, 1},
        {kdmCosmeticLine, 0},
        {kdmTonerSave, 0},
        {kdmEmulation, 255},
        {kdmPrnMethod, 0},
        {kdmLoadShare, 0},
        {kdmRemotePrint, 0},
        {kdmAddressType, 0},
        {kdmTelLine, 1},
        {kdmDriverType, 0},
        {kdmAPIUseFlag, 0},
        {kdmPassMode, 0},
        {kdmCoverMediaType, 1},
        {kdmBackCoverMediaType, 1},
        {kdmMPInputMediaType, 1},
        {kdmChapterMediaType, 1},
        // the unit and the print area: the same check, defaults from the driver constants
        {kdmDspUnit, 1},
        {kdmExtPrintArea, 0}}},
      {"always reset",
       ValResetAlways,
       {{kdmFuncSelectScale, 0},
        {kdmFuncSelectNup, 0},
        {kdmFuncSelectPoster, 0},
        {kdmFuncSelectDuplex, 0},
        {kdmFuncSelectBooklet, 0},
        {kdmFuncSelectWaterMark, 0},
        {kdmFuncSelectSort, 1},
        {kdmFuncSelectPunch, 0},
        {kdmFuncSelectStaple, 0},
        {kdmFuncSelectMark, 0},
        {kdmFuncSelectCover, 0},
        {kdmFuncSelectBack, 0},
        {kdmFuncSelectMargin, 0},
        {kdmFuncSelectTonerSave, 0},
        {kdmFuncSelectChapter, 0},
        {kdmHFFuncSelectDate, 0},
        {kdmHFFuncSelectPage, 0},
        {kdmHFFuncSelectString, 0},
        {kdmHFFuncSelectOrder, 0},
        {kdmHFFuncSelect4, 0},
        {kdmHFFuncSelect5, 0},
        {kdmHFFuncSelect6, 0},
        {kdmHFFuncSelect7, 0},
        {kdmPlaneUseCMYKCyan, 1},
        {kdmPlaneUseCMYKMagenta, 2},
        {kdmPlaneUseCMYKYellow, 4},
        {kdmPlaneUseCMYKBlack, 8},
        {kdmExtOutputDirection, 0},
        {kdmExtOutputOrderly, 0},
        {kdmActionSecurity, 1},
        {kdmActionProof, 2},
        {kdmActionStored, 4},
        {kdmActionStoredPrn, 8},
        {kdmActionMarge, 16},
        {kdmActionRemote, 32},
        {kdmActionOverlay, 64},
        {kdmKELPVer, 16},
        {kdmSkipCount, 2},
        {kdmPrintSpeed, 3},
        {kdmCopyProtectColor, 0},
        {kdmCopyProtectDensity, 3},
        {kdmCopyProtectFuncSelectSwitchPattern, 0},
        {kdmCopyProtectFuncSelectCopyGuard, 0},
        {kdmCopyProtectFuncSelectMaskPattern, 0},
        {kdmCopyProtectFuncSelectOutline, 0},
        {kdmCopyProtectFuncSelectWhiteBackground, 0},
        {kdmCopyProtectFuncSelectRepeat, 0},
        {kdmCopyProtectFuncSelectReverse, 0},
        {kdmCopyProtectTileMask, 0},
        {kdmCopyProtectPosi, 0},
        {kdmCopyProtectFontStyle, 0},
        {kdmCopyProtectFontPoint, 100},
        {kdmCopyProtectAngle, 0},
        {kdmCopyProtectLinePitch, 0},
        {kdmFunc2SelectJobComplete, 0},
        {kdmFunc2SelectJobErr, 0},
        {kdmSupportFunc2SelectJobComplete, 0},
        {kdmSupportFunc2SelectJobErr, 0},
        {kdmDitherEDType, 0},
        {kdmRotationMode, 1},
        {kdmTonerSaveDensityType, 1},
        {kdmPaperFitType, 1027},
        {kdmSpoolType, 1},
        {kdmNupLayout, 3},
        {kdmBookLayout, 2},
        {kdmGroupMediaType, 1},
        {kdmPrintMode, 1},
        {kdmLockPrnMethod, 0},
        {kdmCornerPosi, 1},
        {kdmFoldingType, 5},
        {kdmFoldingLongFanType, 0},
        {kdmFoldingCustomType, 0},
        {kdmFoldingProgramType, 0}}},
      {"model id", ValResetModelId, {{kdmMachineID, 149}}},
      {"preset", ValResetPreset, {{kdmPresetNo, 0}}},
      {"resolution", ValResetResolution, {{kdmDstResolutionW, 600}, {kdmDstResolutionH, 600}}},
      {"output paper", ValResetOutputPaper, {{kdmOutPaperSize, 1024}}},
      {"tray id", ValResetTrayId, {{kdmOutputTrayID, 0}}},
      {"scale", ValResetScale, {{kdmScaleH, 100}, {kdmScaleV, 100}}},
      {"margin", ValResetMargin, {{kdmMarginOdd, 0}, {kdmMarginEven, 0}}},
      {"font point", ValResetFontPoint, {{kdmHFFontPoint, 10}}},
      {"paper source",
       ValResetPaperSource,
       {{kdmMPInputTray, 7}, {kdmCoverInputTray, 7}, {kdmBackCoverInputTray, 7}}},
      {"adjustment",
       ValResetAdjustment,
       {{kdmBrightness, 0},
        {kdmContrast, 0},
        {kdmSaturation, 0},
        {kdmColorBalanceR, 0},
        {kdmColorBalanceG, 0},
        {kdmColorBalanceB, 0}}},
      {"language", ValResetLanguage, {{kdmLanguageID, 1}, {kdmDspLanguageID, 1}}},
      {"gamma", ValResetGamma, {{kdmGammaC, 5}, {kdmGammaM, 5}, {kdmGammaY, 5}, {kdmGammaK, 5}}},
      {"cycle", ValResetCycle, {{kdmSeparationSheetCycle, 1}}},
      {"keep", ValResetKeep, {{kdmLocaleID, 0}, {kdmUserID, 0}, {kdmJOBPassword, 0}, {kdmTelNo, 0}}},
      {"none", ValResetNone, {{kdmWmID, 0}}},
  };
  return kinds;
}

// Rebuilds the id sequence by hand and compares it with the table row by row, so a missing,
// doubled or misplaced row shows at its position. The table has three runs: 35 to 615 gives 581
// ids, 647 gives one and 679 to 696 gives 18, 600 in all.
TEST(ResetTable, RowsCoverTheirIdsInOrderAndNameExistingKeys) {
  UINT count = 0;
  const ValResetRow* rows = ValGetResetTable(&count);
  // The loop below indexes ids by the table's count, so a different count has to stop the test
  // first.
  ASSERT_EQ(count, 600u);
  std::vector<DWORD> ids;
  for (DWORD id = 35; id <= 615; ++id) ids.push_back(id);
  ids.push_back(647);
  for (DWORD id = 679; id <= 696; ++id) ids.push_back(id);
  ASSERT_EQ(ids.size(), 600u);
  for (UINT i = 0; i < count; ++i) {
    EXPECT_EQ(rows[i].keyId, ids[i]) << "row " << i;
    EXPECT_TRUE(TblStaticKeyIdValid(rows[i].keyId)) << rows[i].keyId;
    // Compares addresses: the lookup has to return this very row, not merely one with the same id.
    EXPECT_EQ(ValFindResetRow(static_cast<WORD>(rows[i].keyId)), &rows[i]);
  }
  // These are the ids just outside the first and last runs: 34 and 616 around 35 to 615, 678 and
  // 697 around 679 to 696. They catch a lookup that falls back to the nearest row.
  EXPECT_EQ(ValFindResetRow(34), nullptr);
  EXPECT_EQ(ValFindResetRow(616), nullptr);
  EXPECT_EQ(ValFindResetRow(678), nullptr);
  EXPECT_EQ(ValFindResetRow(697), nullptr);
}

TEST(ResetTable, HandlersAndDefaultsAreTheListedOnes) {
  std::map<DWORD, std::pair<ValResetHandler, DWORD>> expected;
  // emplace leaves an existing entry alone and returns false, which turns an id listed under two
  // kinds into a failure instead of a silent loss.
  for (const KindRows& k : Expected())
    for (const auto& [id, value] : k.rows)
      EXPECT_TRUE(expected.emplace(id, std::make_pair(k.handler, value)).second) << "listed twice: " << id;
  EXPECT_EQ(expected.size(), 163u);

  UINT count = 0;
  const ValResetRow* rows = ValGetResetTable(&count);
  UINT withHandler = 0;
  for (UINT i = 0; i < count; ++i) {
    const ValResetRow& r = rows[i];
    const auto it = expected.find(r.keyId);
    if (it == expected.end()) {
      EXPECT_EQ(r.handler, nullptr) << "id " << r.keyId;
      continue;
    }
    ++withHandler;
    EXPECT_EQ(r.handler, it->second.first) << "id " << r.keyId;
    // Goes through ValResetRowDefault rather than reading a field, so that rows with a default
    // slot are tested on the resolved value, such as 149 for kdmMachineID from slot 36.
    EXPECT_EQ(ValResetRowDefault(&r, nullptr), it->second.second) << "id " << r.keyId;
  }
  // The loop visits table rows only and would not notice an expected id that has no row. As the
  // list holds 163 distinct ids, finding 163 rows with a handler closes that gap.
  EXPECT_EQ(withHandler, 163u);

  // Defaults that follow the driver constants name their slot.
  const std::map<DWORD, BYTE> slots = {
      {kdmMachineID, 36},     {kdmDstResolutionW, 38}, {kdmDstResolutionH, 39}, {kdmLanguageID, 40},
      {kdmDspLanguageID, 41}, {kdmDspUnit, 42},        {kdmExtPrintArea, 44},   {kdmKELPVer, 45}};
  for (UINT i = 0; i < count; ++i) {
    const auto it = slots.find(rows[i].keyId);
    // A row outside the map must carry slot 0, so 0 stands for no slot. This check is needed
    // beside the one on default values: kdmExtPrintArea resolves to 0 through slot 44, which looks
    // just like a plain default of 0.
    EXPECT_EQ(rows[i].defaultSlot, it == slots.end() ? 0 : it->second) << "id " << rows[i].keyId;
  }
}

// The keys whose reset rows the validation pass (ids 35-634) reaches: exactly
// the keys without a description symbol, each with a handler. The chapter
// switch, the rotation mode and the copy guard's pattern and text settings
// have rows too, but carry a symbol: the description decides them.
TEST(ResetTable, KeysWithoutADescriptionSymbolAreTheRowsThatTakeEffect) {
  const std::set<WORD> takeEffect = {kdmMachineID,
                                     kdmFuncSelectPoster,
                                     kdmFuncSelectBooklet,
                                     kdmHFFuncSelectOrder,
                                     kdmHFFuncSelect4,
                                     kdmHFFuncSelect5,
                                     kdmHFFuncSelect6,
                                     kdmHFFuncSelect7,
                                     kdmActionStoredPrn,
                                     kdmKELPVer,
                                     kdmSmoothing,
                                     kdmCosmeticLine,
                                     kdmRemotePrint,
                                     kdmPassMode,
                                     kdmChapterMediaType,
                                     kdmGammaC,
                                     kdmGammaM,
                                     kdmGammaY,
                                     kdmGammaK,
                                     kdmSeparationSheetCycle,
                                     kdmSkipCount,
                                     kdmPrintSpeed,
                                     kdmCopyProtectColor,
                                     kdmCopyProtectDensity,
                                     kdmCopyProtectFuncSelectSwitchPattern,
                                     kdmCopyProtectFuncSelectMaskPattern,
                                     kdmCopyProtectTileMask,
                                     kdmFunc2SelectJobComplete,
                                     kdmFunc2SelectJobErr,
                                     kdmSupportFunc2SelectJobComplete,
                                     kdmSupportFunc2SelectJobErr,
                                     kdmDitherEDType,
                                     kdmTonerSaveDensityType,
                                     kdmPaperFitType,
                                     kdmSpoolType};
  // A set drops duplicates without a sign, so the size shows whether a key was named twice.
  EXPECT_EQ(takeEffect.size(), 35u);
  kelptest::OptionContext ctx;
  std::set<WORD> withoutSymbol;
  // Covers ids 35 to 634, further than the first run of rows. Ids 616 to 634 have no row, so their
  // keys must carry a symbol; one without would land in the collected set and break the comparison
  // below.
  for (WORD id = 35; id < 35 + 600; ++id) {
    const OptionKey* key = OptFindKey(ctx, id);
    ASSERT_NE(key, nullptr) << id;
    if (key->symbolId == 0) withoutSymbol.insert(id);
  }
  // Equality works in both directions: it fails for a key that lost its symbol and for a listed
  // key that gained one.
  EXPECT_EQ(withoutSymbol, takeEffect);
  // Without a row or a handler ValResetOption answers -1 and calls nothing, so a bad value of such
  // a key would stay as it is. kdmSkipCount is an example: ValValidateOption answers 2 for it and
  // leaves the repair to its row here.
  for (WORD id : takeEffect) {
    const ValResetRow* row = ValFindResetRow(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_NE(row->handler, nullptr) << id;
  }
}

// What each kind keeps in check mode (2) and stores in reset mode (1).
TEST(ResetTable, EachKindKeepsWhatItAcceptsAndStoresItsDefault) {
  // One context serves all rows, so their order matters. The margin limit depends on the target
  // resolution: the row that stores 1200 is followed by one that refuses 333 and puts back 600,
  // and the margin rows after it rely on that. 50 mm is 1181.1 dots at 600 dpi, and the even count
  // below it is the limit, 1180. Moving or removing the 333 row would shift the margin results.
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, kdmDstResolutionW, 600);
  OptSetRaw(ctx, dmPrintQuality, 600);
  struct Case {
    WORD id;
    DWORD value;
    int mode;
    // 1 means the value stands, 0 that the handler did not keep it. A 0 does not prove a write:
    // kdmWmID answers 0 and stores nothing. In reset mode even a value equal to the default gives
    // 0, as with kdmMachineID at 149.
    int answer;
    DWORD stored;
  };
  // -50 as the 32-bit pattern 4294967246, since values are passed and compared as DWORD here; the
  // adjustment handler has to take it as signed to accept it while refusing 51.
  const DWORD minus = static_cast<DWORD>(-50);
  const Case cases[] = {
      {kdmSmoothing, 0, 2, 1, 0},       // in the static set: kept
      {kdmSmoothing, 77, 2, 0, 1},      // not: the default
      {kdmSmoothing, 0, 1, 0, 1},       // reset mode stores the default
      {kdmFuncSelectSort, 0, 2, 0, 1},  // always reset, in both modes
      {kdmFuncSelectSort, 0, 1, 0, 1},
      {kdmKELPVer, 3, 2, 0, 16},  // the driver constant of slot 45
      {kdmMachineID, 149, 2, 1, 149},
      {kdmMachineID, 150, 2, 0, 149},
      {kdmMachineID, 149, 1, 0, 149},
      {kdmPresetNo, 127, 2, 1, 127},
      {kdmPresetNo, 0xFFFFFFFF, 2, 1, 0xFFFFFFFF},  // none: low byte 255
      {kdmPresetNo, 200, 2, 0, 0},
      {kdmDstResolutionW, 1200, 2, 1, 1200},
      {kdmDstResolutionW, 333, 2, 0, 600},  // dmPrintQuality 600 is valid
      {kdmOutPaperSize, 1024, 2, 1, 1024},
      {kdmOutPaperSize, 118, 2, 1, 118},
      {kdmOutPaperSize, 2000, 2, 0, 1024},
      {kdmOutputTrayID, 99, 2, 1, 99},
      {kdmOutputTrayID, 99, 1, 0, 0},
      {kdmScaleH, 19, 2, 0, 100},
      {kdmScaleH, 400, 2, 1, 400},
      {kdmMarginOdd, 1180, 2, 1, 1180},  // 50 mm at 600 dpi is 1180 dots
      {kdmMarginOdd, 1182, 2, 0, 0},
      {kdmHFFontPoint, 5, 2, 0, 10},
      {kdmHFFontPoint, 100, 2, 1, 100},
      {kdmMPInputTray, 15, 2, 1, 15},
      {kdmMPInputTray, 16, 2, 0, 7},
      {kdmBrightness, minus, 2, 1, minus},
      {kdmBrightness, 51, 2, 0, 0},
      {kdmLanguageID, 1, 2, 1, 1},
      {kdmLanguageID, 9999, 2, 0, 1},
      {kdmGammaC, 9, 2, 1, 9},
      {kdmGammaC, 10, 2, 0, 5},
      {kdmSeparationSheetCycle, 0, 2, 0, 1},
      {kdmSeparationSheetCycle, 99, 2, 1, 99},
      {kdmUserID, 0, 1, 1, 0},   // keep: never stored
      {kdmWmID, 0, 2, 0, 4321},  // none: nothing stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " value " << c.value << " mode " << c.mode);
    // The value is stored first because a handler that keeps it need not write. For kdmWmID a
    // marker goes in instead: its value and its default are both 0, so a 0 afterwards would not
    // show whether the handler had stored anything.
    OptSetRaw(ctx, c.id, c.id == kdmWmID ? 4321 : c.value);
    EXPECT_EQ(ValResetOption(c.id, c.value, c.mode, ctx), c.answer);
    if (c.id != kdmUserID) {
      EXPECT_EQ(static_cast<DWORD>(OptGetRaw(ctx, c.id)), c.stored);
    }
  }
  // An id without a row, or a row without a handler, calls nothing.
  EXPECT_EQ(ValResetOption(620, 5, 1, ctx), -1);
  EXPECT_EQ(ValResetOption(dmCopies, 5, 1, ctx), -1);
  // Id 40 has a row, as do all ids from 35 to 615, so this -1 comes from the missing handler,
  // while 620 falls in the gap after 615. The handlers in the cases above answer 0 or 1, which
  // keeps -1 free to mean that none was called.
  EXPECT_EQ(ValResetOption(40, 5, 1, ctx), -1);
}

}  // namespace
