// The control-to-option table: each row holds the kind of its controls to the
// type of its key, the pairs the design gives hold, every value-bearing
// control is either bound or listed with the reason it shows no option, and
// every option the sample description offers is shown by some control.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/assembly/context_tables.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lookup/key_value_sets.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/control_options.h"
#include "common/tables/dialog_table.h"
#include "common/tables/static_key_table.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"
#include "common/valuemap/choice_mapping.h"
#include "tests/support/settings_engine_fixture.h"

namespace {

struct Control {
  WORD dialog;
  WORD control;
  WORD kind;
  std::string symbol;
};

// Every item of the static table with its dialog and symbolic name.
std::vector<Control> AllControls() {
  std::vector<Control> out;
  const DialogDesc* d = TblRecords<DialogDesc>(TblDialogTable());
  UINT index = 0;
  for (UINT i = 0; i < kDialogCount; ++i)
    for (SHORT j = 0; j < d[i].itemCount; ++j, ++index)
      out.push_back({d[i].id, d[i].items[j].controlId, d[i].items[j].kind, TblDialogItemSymbol(index)});
  return out;
}

bool ValueBearing(WORD kind) {
  static const std::set<WORD> kinds = {22, 23, 41, 42, 43, 47, 48, 49, 50, 61, 62, 63, 81, 82, 84, 85, 105};
  return kinds.count(kind) != 0;
}

bool IsText(UINT64 typeCode) {
  const UINT t = TblValueType(typeCode);
  return TblIsAnsiType(t) || TblIsWideType(t);
}
bool IsBit(UINT64 typeCode) { return TblValueType(typeCode) >= 16 && TblValueType(typeCode) <= 47; }
bool IsNumber(UINT64 typeCode) {
  const UINT t = TblValueType(typeCode);
  return t >= 1 && t <= 6;
}

// The choices of a key's value map (both lists of the four keys that have a
// landscape list).
std::set<DWORD> Choices(WORD id) {
  std::set<DWORD> out;
  const ValuePair* map = VmapStaticValueMap(id);
  const bool twoLists = id == opt::kdmNUPType || id == opt::kdmDuplexType || id == opt::kdmPunchType ||
                        id == opt::kdmStapleType;
  for (int list = 0; map && list < (twoLists ? 2 : 1); ++list)
    for (const ValuePair* p = VmapSelectList(map, list == 1); p->choice != 0; ++p)
      if (p->choice != kChoiceHidden) out.insert(p->choice);
  return out;
}

// A key a check box can show: one bit, or a small number that holds 0 or 1.
bool IsSwitch(WORD id, UINT64 typeCode) {
  if (IsBit(typeCode)) return true;
  if (!IsNumber(typeCode)) return false;
  if (const ValuePair* map = VmapStaticValueMap(id)) {
    for (const ValuePair* p = map; p->choice != 0; ++p)
      if (p->value > 1) return false;
    return true;
  }
  if (TblFindKeyValueSet(id)) return !TblKeyAllowsValue(id, 2) && !TblKeyAllowsValue(id, -1);
  return TblTypeSize(typeCode) == 1;
}

const StaticOptionKey* KeyOf(WORD id) {
  return TblStaticKeyIdValid(id) ? &TblRecords<StaticOptionKey>(TblGetRoot()->keys)[TblStaticKeyPosition(id)]
                                 : nullptr;
}

TEST(ControlOptions, EveryRowHoldsItsControlsToItsKeysType) {
  UINT count = 0;
  const ControlOptionRow* rows = TblGetControlOptions(&count);
  ASSERT_GT(count, 0u);
  const std::vector<Control> controls = AllControls();
  std::set<std::string> seen;
  for (UINT i = 0; i < count; ++i) {
    const ControlOptionRow& r = rows[i];
    SCOPED_TRACE(r.symbol);
    EXPECT_TRUE(seen.insert(r.symbol).second) << "one row per symbol";
    EXPECT_TRUE(r.source == kControlStated || r.source == kControlChoices || r.source == kControlReviewed);
    const StaticOptionKey* key = KeyOf(r.optionId);
    ASSERT_NE(key, nullptr) << r.optionId;
    EXPECT_EQ(TblControlOptionId(r.symbol), r.optionId);
    std::vector<const Control*> mine;
    for (const Control& c : controls)
      if (c.symbol == r.symbol) mine.push_back(&c);
    ASSERT_FALSE(mine.empty()) << "the symbol names dialog items";
    for (const Control* c : mine) {
      SCOPED_TRACE(std::to_string(c->dialog) + "/" + std::to_string(c->control));
      switch (c->kind) {
        case 22:
          EXPECT_TRUE(IsSwitch(r.optionId, key->typeCode)) << "a check box shows a 0/1 key";
          break;
        case 41:
          if (VmapStaticValueMap(r.optionId)) {
            // The value a button stands for is its control id. 2977 of the
            // print-mode group is a button no value of the option takes.
            if (c->control != 2977) {
              EXPECT_EQ(Choices(r.optionId).count(c->control), 1u) << "a button's id is a choice of its key";
            }
          } else {
            EXPECT_TRUE(IsNumber(key->typeCode) && TblTypeSize(key->typeCode) >= 2)
                << "without a map the key stores the control id itself";
          }
          break;
        case 42:
        case 43:
        case 47:
        case 48:
        case 49:
        case 50:
        case 105:
          EXPECT_TRUE(IsNumber(key->typeCode) || IsBit(key->typeCode)) << "a list shows a choice";
          break;
        case 61:
        case 62:
          EXPECT_TRUE(IsText(key->typeCode)) << "a text field shows a text key";
          break;
        case 63:
        case 23:
        case 81:
        case 82:
        case 84:
        case 85:
          EXPECT_TRUE(IsNumber(key->typeCode)) << "a numeric field, spin or scroll bar shows a number";
          break;
        default:
          break;  // texts and pictures may show any key
      }
    }
  }
}

TEST(ControlOptions, EveryValueBearingControlIsBoundOrHasAReason) {
  UINT bound = 0, unbound = 0;
  const ControlOptionRow* rows = TblGetControlOptions(&bound);
  const UnboundControlRow* reasons = TblGetUnboundControls(&unbound);
  std::set<std::string> boundNames, unboundNames;
  for (UINT i = 0; i < bound; ++i) boundNames.insert(rows[i].symbol);
  for (UINT i = 0; i < unbound; ++i) {
    EXPECT_TRUE(unboundNames.insert(reasons[i].symbol).second) << reasons[i].symbol;
    EXPECT_GE(reasons[i].reason, kUnboundNoOption);
    EXPECT_LE(reasons[i].reason, kUnboundNotChoices);
    EXPECT_EQ(boundNames.count(reasons[i].symbol), 0u) << reasons[i].symbol << " is bound and unbound";
  }
  std::set<std::string> itemNames;
  for (const Control& c : AllControls()) {
    itemNames.insert(c.symbol);
    if (!ValueBearing(c.kind)) continue;
    EXPECT_EQ(boundNames.count(c.symbol) + unboundNames.count(c.symbol), 1u)
        << c.symbol << " (" << c.dialog << "/" << c.control << ", kind " << c.kind << ")";
  }
  for (const std::string& n : unboundNames) EXPECT_EQ(itemNames.count(n), 1u) << n << " is no dialog item";
}

// The items of a context find their option through their UI id, and every
// control a design gives an option to shows it.
class ControlBindingTest : public kelptest::SettingsEngineTest {};

TEST_F(ControlBindingTest, TheStatedPairsHold) {
  DriverContext* ctx = Open();
  ASSERT_NE(ctx, nullptr);
  auto optionOf = [&](WORD dialog, WORD control) -> int {
    const DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, dialog), control);
    if (!item) return -1;
    const OptionKey* key = OptFindKeyBySymbol(ctx, item->uiId);
    return key ? static_cast<int>(key->id) : 0;
  };
  // The keys shown on fixed controls.
  const OptionControlPair* pairs = TblGetOptionControlPairs();
  for (int i = 0; i < TblOptionControlPairCount(); ++i)
    EXPECT_EQ(optionOf(pairs[i].dialogId, pairs[i].controlId), pairs[i].optionId)
        << pairs[i].dialogId << "/" << pairs[i].controlId;
  struct Pair {
    WORD dialog, control, option;
  } const stated[] = {
      // The work keys named by their controls.
      {1002, 2067, 1544},
      {1007, 2139, 1545},
      {1011, 2164, 1546},
      {1011, 2166, 1547},
      {1011, 2168, 1548},
      {1011, 2170, 1549},
      {1011, 2173, 1550},
      {1011, 2175, 1550},
      {1032, 2452, 1551},
      {1035, 2494, 1552},
      {1035, 2489, 1553},
      {1035, 2491, 1554},
      {4005, 2527, 1555},
      {1011, 2551, 1556},
      {1065, 2817, 1557},
      {1021, 2632, 1558},
      {4011, 2823, 1559},
      {4011, 2825, 1560},
      {4012, 2823, 1559},
      {4012, 2825, 1560},
      // The preset choosers and the preset name and comment edits.
      {1002, 2036, opt::kdmPresetNo},
      {1003, 2078, opt::kdmPresetNo},
      {1004, 2095, opt::kdmPresetNo},
      {1005, 2109, opt::kdmPresetNo},
      {1042, 2713, opt::kdmPresetNo},
      {4016, 2921, opt::kdmPresetNo},
      {4030, 3112, opt::kdmPresetNo},
      {1007, 2145, opt::wdmPresetName},
      {1007, 2146, opt::wdmPresetComment},
      {1001, 2408, opt::wdmPresetName},
      {1002, 2388, opt::wdmPresetName},
      {1003, 2389, opt::wdmPresetName},
      {1004, 2390, opt::wdmPresetName},
      {1005, 2391, opt::wdmPresetName},
      {1042, 2733, opt::wdmPresetName},
      {4016, 2924, opt::wdmPresetName},
      {4030, 3113, opt::wdmPresetName},
      {1032, 2453, opt::wdmPresetComment},
      {1033, 2455, opt::wdmUserSetName},
      {1033, 2457, opt::wdmUserSetType},
      // The paper keys the job module synchronises.
      {1001, 2007, opt::dmDefaultSource},
      {1001, 2017, opt::dmPaperSize},
      {1001, 2023, opt::kdmOutPaperSize},
      {1002, 2070, opt::kdmScaleType},
      // The watermark module.
      {1003, 2088, opt::kdmFuncSelectWaterMark},
      {1003, 2089, opt::kdmWmID},
      {1022, 2310, opt::wdmWmCharName},
      {1023, 2339, opt::wdmWmImageName},
      {1037, 2584, opt::wdmWmImageName},
      {1022, 2314, opt::wdmWmFont},
      {1024, 2647, opt::wdmHFFont},
      {4017, 2948, opt::wdmCopyProtectFont},
      // The path options of the file dialogs and the spool folder.
      {1023, 2341, opt::wdmWmImage},
      {1037, 2586, opt::wdmWmImage},
      {4015, 2897, opt::wdmSpoolDirectoryAll},
      // The colour module: the all-objects column of its rebinding table.
      {1021, 2258, opt::kdmDitherType},
      {1021, 2256, opt::kdmColorMatchingMode},
      {4010, 2256, opt::kdmColorMatchingMode},
      {1021, 2260, opt::kdmColorMode},
      {1021, 2574, opt::kdmICMIntent},
      {4010, 2574, opt::kdmICMIntent},
      {1021, 2820, opt::kdmQualityFuncColorRevision},
      {1038, 2263, opt::kdmBrightness},
      {1038, 2264, opt::kdmBrightness},
      {1038, 2266, opt::kdmContrast},
      {1038, 2267, opt::kdmContrast},
      {1038, 2269, opt::kdmSaturation},
      {1038, 2270, opt::kdmSaturation},
      {1038, 2272, opt::kdmColorBalanceR},
      {1038, 2273, opt::kdmColorBalanceR},
      {1038, 2274, opt::kdmColorBalanceG},
      {1038, 2275, opt::kdmColorBalanceG},
      {1038, 2276, opt::kdmColorBalanceB},
      {1038, 2277, opt::kdmColorBalanceB},
      // The custom-size module: the list entry in edit and the paper-size binding of its input.
      {1017, 2217, opt::wdmFreeSizeTray},
      {1017, 2220, opt::wdmFreeSizeLength},
      {1017, 2392, opt::wdmFreeSizeLength},
      {1017, 2221, opt::wdmFreeSizeLength},
      {1017, 2393, opt::wdmFreeSizeLength},
      {1017, 2224, opt::wdmFreeSizeWidth},
      {1017, 2394, opt::wdmFreeSizeWidth},
      {1017, 2225, opt::wdmFreeSizeWidth},
      {1017, 2395, opt::wdmFreeSizeWidth},
      {1017, 2365, opt::wdmFreeSizeName},
      {1041, 2682, opt::kdmPaperFreeSizeLength},
      {1041, 2683, opt::kdmPaperFreeSizeLength},
      {1041, 2684, opt::kdmPaperFreeSizeLength},
      {1041, 2685, opt::kdmPaperFreeSizeLength},
      {1041, 2686, opt::kdmPaperFreeSizeLength},
      {1041, 2687, opt::kdmPaperFreeSizeLength},
      {1041, 2689, opt::kdmPaperFreeSizeWidth},
      {1041, 2690, opt::kdmPaperFreeSizeWidth},
      {1041, 2691, opt::kdmPaperFreeSizeWidth},
      {1041, 2692, opt::kdmPaperFreeSizeWidth},
      {1041, 2693, opt::kdmPaperFreeSizeWidth},
      {1041, 2694, opt::kdmPaperFreeSizeWidth},
      {1041, 2697, opt::kdmPaperFreeSizeTray},
      {1041, 2701, opt::kdmPaperFreeSizeOrient},
      {1041, 2702, opt::kdmPaperFreeSizeOrient},
      {1041, 3073, opt::wdmPaperFreeSizeOrient2},
      {1041, 3074, opt::wdmPaperFreeSizeOrient2},
      // The media lines of the settings summary.
      {1030, 2861, opt::kdmCoverMediaType},
      {1031, 2863, opt::kdmMPInputMediaType},
      {1043, 2865, opt::kdmBackCoverMediaType},
      {4014, 2855, opt::kdmReverseCoverMediaType},
      // The job module's fields.
      {1019, 2241, opt::kdmUserID},
      {1019, 2245, opt::kdmJOBPassword},
      {1019, 2533, opt::kdmStoredPassword},
      {1019, 2423, opt::kdmOwnerName},
      {1019, 2532, opt::kdmDocumentName},
      {1019, 2243, opt::kdmMergeFileName},
      {4019, 2988, opt::wdmAuthenticationNetworkKey},
      {4020, 2996, opt::wdmChkAuthenticationPassword},
      {4021, 2999, opt::wdmChkAuthenticationNetworkKey},
      {4022, 3003, opt::wdmAuthenticationUserName},
      {4022, 3006, opt::wdmAuthenticationPassword},
      // The setting-lock module's items.
      {4031, 3147, opt::kdmLock000InfoBitResolution},
      {4031, 3151, opt::kdmLock000InfoBitNupKindAll},
  };
  for (const Pair& p : stated)
    EXPECT_EQ(optionOf(p.dialog, p.control), p.option) << p.dialog << "/" << p.control;

  // Every row marked as stated is one of the pairs above.
  std::set<std::string> statedNames;
  const std::vector<Control> controls = AllControls();
  auto nameOf = [&](WORD dialog, WORD control) {
    for (const Control& c : controls)
      if (c.dialog == dialog && c.control == control) return c.symbol;
    return std::string();
  };
  for (const Pair& p : stated) statedNames.insert(nameOf(p.dialog, p.control));
  for (int i = 0; i < TblOptionControlPairCount(); ++i)
    statedNames.insert(nameOf(pairs[i].dialogId, pairs[i].controlId));
  UINT count = 0;
  const ControlOptionRow* rows = TblGetControlOptions(&count);
  for (UINT i = 0; i < count; ++i)
    if (rows[i].source == kControlStated) {
      EXPECT_EQ(statedNames.count(rows[i].symbol), 1u) << rows[i].symbol;
    }
}

TEST_F(ControlBindingTest, EveryOptionTheSampleOffersIsShown) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx && ctx->description);
  std::set<WORD> shown;
  for (WORD i = 0; i < ctx->dialogs->count; ++i) {
    const DialogDesc& d = ctx->dialogs->records[i];
    for (SHORT j = 0; j < d.itemCount; ++j)
      if (const OptionKey* key = OptFindKeyBySymbol(ctx, d.items[j].uiId))
        shown.insert(static_cast<WORD>(key->id));
  }
  // The sample's options no dialog has a control for: the page range of a
  // stamp (set by settings files and the query library), and the face name
  // that the text-stamp font combo stores beside its index (wdmWmFont).
  shown.insert({opt::wdmWmStartPage, opt::wdmWmEndPage, opt::wdmWmFontName});
  // An option the sample offers is one its description gives a node of a
  // known type; an identity node takes its values from another option.
  std::vector<std::string> missing;
  for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n)) {
    const WORD flags = DescNodeFlags(n);
    if (flags & (kDescTypeUnknown | kDescIdentity)) continue;
    const WORD id = DescNodeOptionId(n);
    if (id == 0 || shown.count(id)) continue;
    const WCHAR* name = OptGetKeyName(ctx, id);
    missing.push_back(std::to_string(id) + (name ? "" : " (no name)"));
  }
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string s;
    for (const std::string& m : missing) s += m + " ";
    return s;
  }();
}

// Every number field, spin and scroll bar that shows one of the options the
// sample describes has the option's range record (a Numeric node), so that
// what is typed or scrolled is held to the option's range.
TEST_F(ControlBindingTest, EveryNumericControlOfTheSampleHasItsRange) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx && ctx->description);
  // The dialogs of functions that are not of this family: no control of the
  // sample opens them (docs/sheets.md).
  const std::set<WORD> notOpened = {1012, 1014, 1016, 1018, 1031, 1034, 1035, 1036, 1039, 1040, 1043,
                                    4013, 4014, 4016, 4018, 4022, 4026, 4028, 4030, 4033, 4034};
  std::set<std::string> missing;
  for (WORD i = 0; i < ctx->dialogs->count; ++i) {
    const DialogDesc& d = ctx->dialogs->records[i];
    if (notOpened.count(d.id)) continue;
    for (SHORT j = 0; j < d.itemCount; ++j) {
      const DialogItem& item = d.items[j];
      if (item.kind != 63 && item.kind != 23 && item.kind != 81 && item.kind != 82 && item.kind != 84 &&
          item.kind != 85)
        continue;
      const OptionKey* key = OptFindKeyBySymbol(ctx, item.uiId);
      if (!key || !IsNumber(key->typeCode)) continue;
      const DescOptionNode* node = DescFindOptionNode(static_cast<WORD>(key->id), ctx);
      if (node && DescLayoutKind(DescNodeFlags(node)) == kDescNumeric) continue;
      const WCHAR* name = OptGetKeyName(ctx, static_cast<WORD>(key->id));
      std::string text;
      for (const WCHAR* c = name; c && *c; ++c) text += static_cast<char>(*c);
      missing.insert(std::to_string(d.id) + "/" + std::to_string(item.controlId) + " " + text);
    }
  }
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string s;
    for (const std::string& m : missing) s += m + "; ";
    return s;
  }();
}

}  // namespace
