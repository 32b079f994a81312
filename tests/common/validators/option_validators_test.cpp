// The option-value validators on the sample model's description and its rules:
// which values they accept, how they repair the others, and the checks of the
// public device-mode fields with their built-in fallbacks.
#include <gtest/gtest.h>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/validators/option_validation.h"
#include "common/validators/paper_codes.h"
#include "common/validators/public_field_checks.h"
#include "common/validators/type_check.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/rule_context.h"

namespace {

using namespace opt;

// The stored value a value symbol stands for.
DWORD Raw(const char* symbol) {
  // A missing symbol only records a failure, since ASSERT cannot be used in a function that
  // returns a value; the 0 below keeps the null record from being read.
  const SymbolRecord* r = TblFindSymbolByName(nullptr, symbol);
  EXPECT_NE(r, nullptr) << symbol;
  return r ? r->value : 0;
}

DWORD Get(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

// The finisher with its punch unit fitted (four holes only) and punching on.
void PunchOn(DriverContext* ctx) {
  // The three output options and the switch are set together so that the punch rule takes hold:
  // hole count 19 is then refused and 35 allowed, while with punching off 19 is left as it is.
  // This runs before the tested value is stored.
  OptSetRaw(ctx, kdmOutputOptionTypeFin2000, 1);
  OptSetRaw(ctx, kdmOutputOptionTypePunch, 1);
  OptSetRaw(ctx, kdmOutputOptionTypeFin2000EU, 1);
  OptSetRaw(ctx, kdmFuncSelectPunch, 1);
}

// One row of the validation table. The answer alone does not show a repair, because
// ValValidateOption gives 1 both for a value it accepts and for one it replaces; the raw value
// afterwards tells them apart. Answers 2 and 3 mean the value was left alone, for want of a
// description symbol or of a node.
struct Case {
  const char* what;
  WORD id;
  DWORD stored;                   // the value stored before the check and checked
  // Two flags soften the repair: one clamps a scale to its nearest limit, so 450 becomes 400
  // instead of the default 100, the other lets a refused value stand. Neither makes the value
  // allowed.
  DWORD flags;                    // merge flags
  void (*setup)(DriverContext*);  // or none
  int answer;                     // of ValValidateOption
  DWORD after;                    // the option's raw value afterwards
  int allowed;                    // of ValIsValueAllowed on the stored value
};

TEST(OptionValidators, ValidateRepairsWhatTheDescriptionRefuses) {
  const Case cases[] = {
      {"a listed paper", dmPaperSize, 9, 0, nullptr, 1, 9, 1},
      {"a paper the map does not know", dmPaperSize, 4242, 0, nullptr, 1, 9, 0},
      {"a Boolean out of range: its default", kdmSourceOptionTypeDuplex, 2, 0, nullptr, 1, 1, 0},
      {"copies within the range", dmCopies, 999, 0, nullptr, 1, 999, 1},
      {"copies beyond: the default", dmCopies, 1000, 0, nullptr, 1, 1, 0},
      {"a scale beyond the range: the default", kdmScaleH, 450, 0, nullptr, 1, 100, 0},
      {"a scale beyond, after a common section: clamped", kdmScaleH, 450, kValMergeClampScale, nullptr, 1,
       400, 0},
      {"a scale below, after a common section: clamped", kdmScaleH, 10, kValMergeClampScale, nullptr, 1, 25,
       0},
      {"another option after a common section: its default", dmCopies, 0, kValMergeClampScale, nullptr, 1, 1,
       0},
      {"a resolution its rule refuses: the default", kdmDstResolutionW, 1200, 0, nullptr, 1, 600, 0},
      {"a refused value kept by the merge", kdmDstResolutionW, 1200, kValMergeKeepRefused, nullptr, 1, 1200,
       0},
      {"colour matching on a profile entry", kdmColorMatchingMode, 207, 0, nullptr, 1, 207, 1},
      {"colour matching not listed", kdmColorMatchingMode, 3, 0, nullptr, 1, 1, 0},
      {"punching off: a refused hole count stays", kdmPunchType, 19, 0, nullptr, 1, 19, 1},
      {"punching on: a refused hole count goes", kdmPunchType, 19, 0, PunchOn, 1, 3, 0},
      {"punching on: kept by the merge", kdmPunchType, 19, kValMergeKeepRefused, PunchOn, 1, 19, 0},
      {"punching on: a possible hole count", kdmPunchType, 35, 0, PunchOn, 1, 35, 1},
      {"no node: left alone", kdmHFDatePosi, 50, 0, nullptr, 3, 50, 3},
      {"no description symbol: left to the reset table", kdmSkipCount, 9, 0, nullptr, 2, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kelptest::RuleContext ctx;
    OptSetRaw(ctx, dmOrientation, 1);
    ctx.work()->mergeFlags = c.flags;
    if (c.setup) c.setup(ctx);
    OptSetRaw(ctx, c.id, c.stored);
    const DWORD before = Get(ctx, c.id);
    // The question has to come before the repair: ValValidateOption may overwrite the stored
    // value, and then the unchanged check would prove nothing.
    EXPECT_EQ(ValIsValueAllowed(c.id, c.stored, ctx), c.allowed);
    EXPECT_EQ(Get(ctx, c.id), before) << "the question changes nothing";
    EXPECT_EQ(ValValidateOption(c.id, c.stored, ctx), c.answer);
    EXPECT_EQ(Get(ctx, c.id), c.after);
  }
}

TEST(OptionValidators, RuleAwareCheckAnswersByJudge) {
  kelptest::RuleContext ctx;
  const WORD color = dmColor;
  const DescOptionNode* node = DescFindOptionNodeVariant(color, ctx);
  OptionKey* key = OptFindKey(ctx, color);
  // A null node makes each value valid, as the last check shows, so a failed lookup has to stop
  // the test here.
  ASSERT_NE(node, nullptr);
  const DWORD colour = Raw("DMCOLOR_COLOR");
  OptSetRaw(ctx, kdmMachineTypeColor, 1);
  EXPECT_EQ(ValCheckOptionValue(key, color, colour, ctx, node), kValValid);
  // Only the machine type changes between these two checks, so the new answer comes from a rule
  // and not from the value list. The unlisted 77 then gives kValInvalid on the same machine, which
  // keeps the two kinds of rejection apart.
  OptSetRaw(ctx, kdmMachineTypeColor, 0);
  EXPECT_EQ(ValCheckOptionValue(key, color, colour, ctx, node), kValRefused);
  EXPECT_EQ(ValCheckOptionValue(key, color, 77, ctx, node), kValInvalid);
  // No node: every value.
  EXPECT_EQ(ValCheckOptionValue(key, color, 77, ctx, nullptr), kValValid);
}

// A description of its own for what the sample does not show: a value whose
// display-state judge holds, the preset number, and a refused N-up order.
const char kSmall[] =
    "*OpenUI *KPD_dmColor: PickOne\n"
    "*DefaultKPD_dmColor: DMCOLOR_MONOCHROME\n"
    "*KPD_dmColor: IDList { DMCOLOR_MONOCHROME DMCOLOR_COLOR }\n"
    "*CloseUI: *KPD_dmColor\n"
    "*OpenUI *KPD_kdmPresetNo: PickOne\n"
    "*DefaultKPD_kdmPresetNo: KDMPRESETNO_0\n"
    "*KPD_kdmPresetNo: IDList { KDMPRESETNO_0 KDMPRESETNO_1 }\n"
    "*CloseUI: *KPD_kdmPresetNo\n"
    "*OpenUI *KPD_kdmFuncSelectNup: Boolean\n"
    "*DefaultKPD_kdmFuncSelectNup: False\n"
    "*CloseUI: *KPD_kdmFuncSelectNup\n"
    "*OpenUI *KPD_kdmNUPType: PickOne\n"
    "*DefaultKPD_kdmNUPType: KDMNUPTYPE_1\n"
    "*KPD_kdmNUPType: IDList { KDMNUPTYPE_1 KDMNUPTYPE_2 KDMNUPTYPE_33 KDMNUPTYPE_L1 KDMNUPTYPE_L2 }\n"
    "*CloseUI: *KPD_kdmNUPType\n"
    "*Judge 1=Mono: KPD_kdmMachineTypeColor == 0\n"
    "*Judge 2=ScaleOn: KPD_kdmFuncSelectScale == 1\n"
    "*Item 1=ColorValues: {\n  DMCOLOR_COLOR NULL Mono NULL\n}\n"
    "*Item 2=NupValues: {\n  KDMNUPTYPE_2 ScaleOn NULL NULL\n  KDMNUPTYPE_L2 ScaleOn NULL NULL\n}\n"
    "*Exclusive: {\n"
    "  KPD_dmColor NULL NULL ColorValues NULL NULL NULL NULL\n"
    "  KPD_kdmNUPType NULL NULL NupValues NULL NULL NULL NULL\n"
    "}\n";

// The Mono judge is the display-state judge of DMCOLOR_COLOR and holds because kdmMachineTypeColor
// is 0 in a context that has not set it. The detailed check then answers kValDisplayed, while the
// two outer calls reduce this to kValValid and leave the stored colour alone.
TEST(OptionValidators, ADisplayedValueIsValid) {
  kelptest::RuleContext ctx(kSmall);
  ASSERT_NE(ctx.description(), nullptr);
  const DWORD colour = Raw("DMCOLOR_COLOR");
  EXPECT_EQ(ValCheckOptionValue(OptFindKey(ctx, dmColor), dmColor, colour, ctx,
                                DescFindOptionNodeVariant(dmColor, ctx)),
            kValDisplayed);
  OptSetRaw(ctx, dmColor, colour);
  EXPECT_EQ(ValValidateOption(dmColor, colour, ctx), kValValid);
  EXPECT_EQ(ValIsValueAllowed(dmColor, colour, ctx), kValValid);
  EXPECT_EQ(Get(ctx, dmColor), colour);
}

TEST(OptionValidators, PresetNumberRepair) {
  kelptest::RuleContext ctx(kSmall);
  struct {
    DWORD value;
    DWORD after;
  } const cases[] = {
      {118, 118},  // choice 118: no preset (255), kept
      {125, 125},  // choice 125: preset 6, kept
      {5, 5},      // preset 5: not listed, but a preset number
      {140, 0},    // neither: choice 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // 77 is a marker unlike the values tested. The validator judges the value it is handed, so a
    // kept value leaves 77 in place, and only the repair of 140 writes, putting 0 there.
    OptSetRaw(ctx, kdmPresetNo, 77);
    EXPECT_EQ(ValValidateOption(kdmPresetNo, c.value, ctx), kValValid);
    EXPECT_EQ(Get(ctx, kdmPresetNo), c.after == c.value ? 77u : c.after);
  }
}

// The incoming order belongs to a class, four-up for 33 and two-up for 2, and the stored post kind
// is brought in line with it. Going from post kind 3 down to 1 also writes a starting order, 1 in
// portrait or 3 in landscape, although nothing refuses order 2 there. With an unchanged class the
// order is rewritten only if a rule refuses it.
TEST(OptionValidators, NupOrderBringsThePostKindInLine) {
  struct Case {
    const char* what;
    bool nupOn;
    DWORD post;
    DWORD orientation;
    bool scaleOn;  // refuses page order 2
    DWORD incoming;
    DWORD postAfter;
    DWORD typeAfter;
  };
  const Case cases[] = {
      {"N-up off: nothing", false, 1, 1, false, 33, 1, 0},
      {"two-up to four-up", true, 1, 1, false, 33, 2, 0},
      {"nine-up back to two-up, portrait", true, 3, 1, false, 2, 1, 1},
      {"nine-up back to two-up, landscape", true, 3, 2, false, 2, 1, 3},
      {"a post kind that does not follow", true, 5, 1, false, 33, 5, 0},
      {"same class, refused order: portrait", true, 1, 1, true, 2, 1, 1},
      {"same class, refused order: landscape", true, 1, 2, true, 2, 1, 3},
      {"same class, allowed order", true, 1, 1, false, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kelptest::RuleContext ctx(kSmall);
    OptSetRaw(ctx, kdmFuncSelectNup, c.nupOn ? 1 : 0);
    OptSetRaw(ctx, kdmNUPPOSTKind, c.post);
    OptSetRaw(ctx, dmOrientation, c.orientation);
    OptSetRaw(ctx, kdmFuncSelectScale, c.scaleOn ? 1 : 0);
    // No row uses 0 as an incoming order, so a 0 left afterwards shows that the validator wrote
    // none.
    OptSetRaw(ctx, kdmNUPType, 0);
    // The question changes nothing.
    EXPECT_EQ(ValIsValueAllowed(kdmNUPType, c.incoming, ctx), kValValid);
    EXPECT_EQ(Get(ctx, kdmNUPPOSTKind), c.post);
    // All eight rows expect kValValid, even the two where scaling refuses order 2: the refusal
    // shows only in what gets stored.
    EXPECT_EQ(ValValidateOption(kdmNUPType, c.incoming, ctx), kValValid);
    EXPECT_EQ(Get(ctx, kdmNUPPOSTKind), c.postAfter);
    EXPECT_EQ(Get(ctx, kdmNUPType), c.typeAfter);
  }
}

TEST(OptionValidators, PublicFieldsFallBackWhereTheDescriptionIsSilent) {
  kelptest::RuleContext sample;
  // The sample's rule refuses colour on a machine that has none, so the colour row needs this
  // switch; the small description accepts colour without any setup.
  OptSetRaw(sample, kdmMachineTypeColor, 1);
  kelptest::RuleContext small(kSmall);  // describes dmColor only of the public fields
  struct Case {
    const char* what;
    int (*check)(DWORD, DriverContext*);
    DWORD value;
    int onSample;
    int onSmall;
  };
  const Case cases[] = {
      {"source listed", ValIsDefaultSourceValid, Raw("DMBIN_TRAY1"), 1, 1},
      {"source unknown to the map", ValIsDefaultSourceValid, 99, 0, 0},
      {"source 15 without a description", ValIsDefaultSourceValid, 15, 0, 1},
      {"paper listed", ValIsPaperSizeValid, 9, 1, 0},
      {"paper without a description", ValIsPaperSizeValid, 9, 1, 0},
      {"orientation landscape", ValIsOrientationValid, 2, 1, 1},
      {"orientation 3", ValIsOrientationValid, 3, 0, 0},
      {"colour", ValIsColorValid, 2, 1, 1},
      {"duplex 3 without a description", ValIsDuplexValid, 3, 1, 1},
      {"duplex 4", ValIsDuplexValid, 4, 0, 0},
      {"TrueType 4", ValIsTTOptionValid, 4, 1, 1},
      {"TrueType 5", ValIsTTOptionValid, 5, 0, 0},
      {"ICM method 4", ValIsIcmMethodValid, 4, 1, 1},
      {"ICM intent 2", ValIsIcmIntentValid, 2, 1, 1},
      {"media type 3", ValIsMediaTypeValid, 3, 1, 1},
      {"dither 10", ValIsDitherTypeValid, 10, 1, 1},
      {"dither 9", ValIsDitherTypeValid, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same value goes to both descriptions. Source 15 is refused where the sample's list
    // decides but passes the built-in fallback, and paper 9 goes the other way: listed in the
    // sample, refused without a description.
    EXPECT_EQ(c.check(c.value, sample), c.onSample);
    EXPECT_EQ(c.check(c.value, small), c.onSmall);
  }
}

TEST(OptionValidators, PaperCodesAndSmallHelpers) {
  kelptest::RuleContext ctx;
  // These codes include both ends of the run 384 to 393, and the next loop takes its neighbours
  // 383 and 394. The two checks have to agree on each code.
  for (DWORD code : {256u, 384u, 393u, 448u}) {
    EXPECT_EQ(ValIsCustomPaperCode(code), 1) << code;
    EXPECT_EQ(ValIsUserPaperCode(code, ctx), 1) << code;
  }
  for (DWORD code : {0u, 9u, 383u, 394u, 1024u}) {
    EXPECT_EQ(ValIsCustomPaperCode(code), 0) << code;
    EXPECT_EQ(ValIsUserPaperCode(code, ctx), 0) << code;
  }
  EXPECT_EQ(ValIsFollowPaperSize(1024), 1);
  EXPECT_EQ(ValIsFollowPaperSize(9), 0);
  OptSetRaw(ctx, dmPaperSize, 386);
  OptSetRaw(ctx, kdmOutPaperSize, 256);
  // User papers count from 384, so 386 gives index 2. Code 256 is a custom paper too but lies
  // outside that run, so it has no index and gives -1.
  EXPECT_EQ(ValGetPaperSizeUserIndex(ctx), 2);
  EXPECT_EQ(ValGetOutPaperUserIndex(ctx), -1);

  struct {
    DWORD type;
    int cls;
  } const classes[] = {{1, 1},   {3, 1},    {33, 2},   {38, 2},   {35, 0},    {65, 3},    {70, 3}, {97, 4},
                       {102, 4}, {129, 11}, {161, 10}, {164, 10}, {32769, 9}, {32771, 9}, {0, 0}};
  // A class does not cover a closed run of numbers: 35 lies between 33 and 38, both class 2, yet
  // belongs to none and gives 0. The null second argument shows that the variant is optional.
  for (const auto& c : classes) EXPECT_EQ(ValGetNupClass(c.type, nullptr), c.cls) << c.type;
  int variant = 0;
  ValGetNupClass(3, &variant);
  EXPECT_EQ(variant, 2);
  ValGetNupClass(2, &variant);
  EXPECT_EQ(variant, 1);

  EXPECT_EQ(ValIsPredefinedQuality(-4), 1);
  EXPECT_EQ(ValIsPredefinedQuality(0), 0);
  // Asked before the id and the switch are set, the answer is -1; with both set it is the stored
  // id 7.
  EXPECT_EQ(ValGetWatermarkIndex(ctx), -1);
  OptSetRaw(ctx, kdmWmID, 7);
  OptSetRaw(ctx, kdmFuncSelectWaterMark, 1);
  EXPECT_EQ(ValGetWatermarkIndex(ctx), 7);
  EXPECT_EQ(ValGetUserMacroIndex(ctx), -1);
  OptSetRaw(ctx, kdmUseUserMacro, 1);
  OptSet(ctx, kdmUserPrintMacro, 137);
  EXPECT_EQ(ValGetUserMacroIndex(ctx), 2);
}

}  // namespace
