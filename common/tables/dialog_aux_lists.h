// The auxiliary lists of the dialog items: small tagged records that give a
// control kind its extra parameters. A list starts with a 16-bit tag; a kind
// reads the list only under its own tag. The lists are constant data that the
// item table points to; binding gives some items a copy of their own.
#pragma once

#include <array>
#include <cstddef>

#include "common/context/dialog_records.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "platform/win32.h"

// Tags.
enum : WORD {
  kAuxColourSample = 1,  // a picture whose six option ids give its colour adjustment
  kAuxSliderSteps = 3,   // steps and track picture of a scroll bar, slider or spin
  kAuxLockedValues = 4,  // a list whose locked values are refused (and the settings summary's entries)
  kAuxStepTargets = 5,   // a button that steps other items while held
  kAuxTabPages = 6,      // the pages of a tab control
  kAuxPageOverview = 8,  // a page-overview picture and the options it draws
  kAuxTwoLineCaption = 9,
};

// Tag 1: words 3-8 are the six options (the static list names the sliders'
// control ids; binding replaces them by the sliders' option ids).
struct AuxColourSample {
  WORD words[9];
};

// Tag 3: line and page step and the slider's track picture; the steps count
// only with a track picture.
struct AuxSliderSteps {
  WORD tag;
  WORD lineStep;
  WORD pageStep;
  WORD trackPicture;
};

// Tag 4 of the lists and combos: a flag at byte 4 (non-zero: locked values are
// refused with the item's notice string) and the picture drawn after them.
struct AuxLockedValues {
  WORD tag;
  WORD reserved;
  DWORD refuseLocked;
  WORD picture;
  WORD reserved2;
};

// Tag 4 of the settings-summary texts: entries of {label string, switch
// symbol, value symbol}; a symbol names an option (0: none).
struct AuxSummaryEntry {
  WORD label;
  WORD switchSymbol;
  WORD valueSymbol;
};
struct AuxSummaryList {
  WORD tag;
  SHORT count;
  DWORD reserved;
  const AuxSummaryEntry* entries;
};

// Tag 5: entries of 24 bytes, the target item's control id at byte 0 and the
// signed step added to its value at byte 16.
struct AuxStepTarget {
  WORD control;
  BYTE reserved[14];
  SHORT step;
  BYTE reserved2[6];
};
struct AuxStepTargets {
  WORD tag;
  WORD count;
  DWORD reserved;
  const AuxStepTarget* entries;
};

// Tag 8: fourteen symbol numbers of the watermark options the overview draws
// (binding replaces them by option ids).
struct AuxPageOverview {
  WORD words[15];
};

// The option check list has no tag: word n is the option of row n (0 ends).
struct AuxCheckRows {
  WORD options[65];
};

static_assert(offsetof(AuxLockedValues, refuseLocked) == 4 && offsetof(AuxLockedValues, picture) == 8);
static_assert(sizeof(void*) != 8 ||
              (offsetof(AuxSummaryList, entries) == 8 && offsetof(AuxStepTargets, entries) == 8));
static_assert(sizeof(AuxStepTarget) == 24 && offsetof(AuxStepTarget, step) == 16);

// The item's list when it has one whose first word is the tag; none else.
inline const void* TblAuxList(const DialogItem* item, WORD tag) {
  if (!item || !item->auxList) return nullptr;
  return *static_cast<const WORD*>(item->auxList) == tag ? item->auxList : nullptr;
}

namespace tbl_aux {

constexpr WORD S(WORD optionId) { return TblOptionSymbol(optionId); }

// The colour-balance sample of the custom-quality sheet: the six sliders.
inline constexpr AuxColourSample kColourSample = {
    {kAuxColourSample, 0, 0, 2264, 2267, 2270, 2273, 2275, 2277}};

// The six colour sliders run over their track pictures; the stamp and
// header/footer sliders keep the default steps.
inline constexpr AuxSliderSteps kSliderBrightness = {kAuxSliderSteps, 1, 10, 6162};
inline constexpr AuxSliderSteps kSliderContrast = {kAuxSliderSteps, 1, 10, 6163};
inline constexpr AuxSliderSteps kSliderSaturation = {kAuxSliderSteps, 1, 10, 6164};
inline constexpr AuxSliderSteps kSliderRed = {kAuxSliderSteps, 1, 10, 6165};
inline constexpr AuxSliderSteps kSliderGreen = {kAuxSliderSteps, 1, 10, 6166};
inline constexpr AuxSliderSteps kSliderBlue = {kAuxSliderSteps, 1, 10, 6167};
inline constexpr AuxSliderSteps kSliderPlain = {kAuxSliderSteps, 0, 0, 0};

// The combos whose values the setting locks can lock: a locked value is
// refused and carries the refused mark.
inline constexpr AuxLockedValues kLockedValues = {kAuxLockedValues, 0, 1, 7005, 0};

// The two buttons that move the three colour-balance sliders together.
inline constexpr AuxStepTarget kBalanceDown[] = {{2273, {}, -1, {}}, {2275, {}, -1, {}}, {2277, {}, -1, {}}};
inline constexpr AuxStepTarget kBalanceUp[] = {{2273, {}, 1, {}}, {2275, {}, 1, {}}, {2277, {}, 1, {}}};
inline constexpr AuxStepTargets kBalanceDownList = {kAuxStepTargets, 3, 0, kBalanceDown};
inline constexpr AuxStepTargets kBalanceUpList = {kAuxStepTargets, 3, 0, kBalanceUp};

// The page overview: the watermark options it draws.
inline constexpr AuxPageOverview kPageOverview = {
    {kAuxPageOverview, S(opt::wdmWmChar), S(opt::wdmWmFontName), S(opt::wdmWmFontStyle), S(opt::wdmWmEffect),
     S(opt::wdmWmColor), S(opt::wdmWmDensity), S(opt::wdmWmAngle), S(opt::wdmWmFontPoint), S(opt::wdmWmImage),
     S(opt::wdmWmFontScale), S(opt::wdmWmPosi), S(opt::wdmWmPosiTile), S(opt::wdmWmOpaque),
     S(opt::wdmWmPage)}};

// The hidden-function check list: kdmHiddenFunc0-31, then kdmHidden2Func0-31.
constexpr AuxCheckRows HiddenRows() {
  AuxCheckRows r{};
  for (WORD i = 0; i < 32; ++i) {
    r.options[i] = static_cast<WORD>(opt::kdmHiddenFunc0 + i);
    r.options[32 + i] = static_cast<WORD>(opt::kdmHidden2Func0 + i);
  }
  return r;
}
inline constexpr AuxCheckRows kHiddenFunctions = HiddenRows();

// The settings summary of a preset (maintenance dialog, item 2148).
inline constexpr AuxSummaryEntry kPresetSummary[] = {
    {1001, 0, S(opt::dmDefaultSource)},
    {1002, 0, S(opt::kdmMediaType)},
    {1003, 0, S(opt::kdmOutputTrayID)},
    {1004, 0, S(opt::kdmPrnMethod)},
    {1005, 0, S(opt::dmColor)},
    {253, S(opt::kdmFuncSelectScale), S(opt::kdmScaleType)},
    {1006, 0, S(opt::kdmScaleV)},
    {1007, 0, S(opt::kdmScaleH)},
    {1008, 0, S(opt::kdmScaleH)},
    {1009, S(opt::kdmFuncSelectCover), 0},
    {1010, 0, S(opt::kdmCoverInputTray)},
    {1011, 0, S(opt::kdmCoverType)},
    {1145, 0, S(opt::kdmCoverMediaType)},
    {1015, S(opt::kdmFuncSelectMark), 0},
    {1016, 0, S(opt::kdmMPInputTray)},
    {1145, 0, S(opt::kdmMPInputMediaType)},
    {1126, S(opt::kdmFuncSelectBack), 0},
    {1127, 0, S(opt::kdmBackCoverInputTray)},
    {1128, 0, S(opt::kdmBackCoverType)},
    {1145, 0, S(opt::kdmBackCoverMediaType)},
    {254, S(opt::kdmFuncSelectNup), 0},
    {1201, 0, S(opt::kdmNUPPOSTKind)},
    {1201, 0, S(opt::wdmNUPType)},
    {1020, S(opt::kdmNUPLine), 0},
    {255, S(opt::kdmFuncSelectDuplex), S(opt::wdmDuplexType)},
    {256, S(opt::kdmFuncSelectWaterMark), S(opt::kdmWmID)},
    {1021, 0, S(opt::kdmWmID)},
    {1022, 0, S(opt::wdmWmChar)},
    {1023, 0, S(opt::wdmWmFontName)},
    {1024, 0, S(opt::wdmWmFontStyle)},
    {1025, 0, S(opt::wdmWmEffect)},
    {1026, 0, S(opt::wdmWmColor)},
    {1027, 0, S(opt::wdmWmDensity)},
    {1028, 0, S(opt::wdmWmFontPoint)},
    {1029, 0, S(opt::wdmWmAngle)},
    {1030, 0, S(opt::wdmWmPosi)},
    {1031, S(opt::wdmWmPosiTile), 0},
    {1032, S(opt::wdmWmOpaque), 0},
    {1033, S(opt::wdmWmPage), 0},
    {1021, 0, S(opt::kdmWmID)},
    {1030, 0, S(opt::wdmWmPosi)},
    {1034, 0, S(opt::wdmWmFontScale)},
    {1031, S(opt::wdmWmPosiTile), 0},
    {1032, S(opt::wdmWmOpaque), 0},
    {1033, S(opt::wdmWmPage), 0},
    {1035, 0, S(opt::kdmWmID)},
    {1036, S(opt::wdmWmOpaque), 0},
    {1033, S(opt::wdmWmPage), 0},
    {258, S(opt::kdmFuncSelectMargin), 0},
    {1037, 0, 0},
    {1038, 0, S(opt::kdmHFFontName)},
    {1039, 0, S(opt::kdmHFFontPoint)},
    {1040, S(opt::kdmHFFuncSelectDate), 0},
    {1043, 0, S(opt::kdmHFDatePosi)},
    {1044, 0, S(opt::kdmHFDateForm)},
    {1041, S(opt::kdmHFFuncSelectPage), 0},
    {1043, 0, S(opt::kdmHFPagePosi)},
    {1044, 0, S(opt::kdmHFPageForm)},
    {1042, S(opt::kdmHFFuncSelectString), 0},
    {1043, 0, S(opt::kdmHFStrPosi)},
    {1044, 0, S(opt::kdmHFStrForm)},
    {1045, 0, 0},
    {1046, 0, S(opt::kdmShiftDir)},
    {1047, 0, S(opt::kdmShiftMarginX)},
    {1048, 0, S(opt::kdmShiftMarginX)},
    {1049, 0, S(opt::kdmShiftMarginY)},
    {1050, 0, S(opt::kdmShiftMarginY)},
    {1051, 0, 0},
    {1052, 0, S(opt::kdmMarginOdd)},
    {1053, 0, S(opt::kdmMarginEven)},
    {257, S(opt::kdmFuncSelectSort), 0},
    {259, S(opt::kdmFuncSelectStaple), S(opt::wdmStapleType)},
    {260, S(opt::kdmFuncSelectPunch), S(opt::wdmPunchType)},
    {1054, S(opt::kdmExtOutputDirection), 0},
    {1055, S(opt::kdmExtOutputOrderly), 0},
    {1056, S(opt::kdmExtOutputWhitePaper), 0},
    {1057, S(opt::kdmExtOutputEMFSpool), 0},
};
inline constexpr AuxSummaryList kPresetSummaryList = {
    kAuxLockedValues, static_cast<SHORT>(sizeof(kPresetSummary) / sizeof(kPresetSummary[0])), 0,
    kPresetSummary};

// The settings summary of the print quality (status dialog, item 2248): the
// general entries, then the colour block for the settings in force and for
// text, line art and images.
struct ColourColumn {
  WORD matching, intent, dither, mode, revision, brightness, contrast, saturation, red, green, blue;
};
inline constexpr ColourColumn kInForce = {opt::kdmColorMatchingMode,
                                          opt::kdmICMIntent,
                                          opt::kdmDitherType,
                                          opt::kdmColorMode,
                                          opt::kdmQualityFuncColorRevision,
                                          opt::kdmBrightness,
                                          opt::kdmContrast,
                                          opt::kdmSaturation,
                                          opt::kdmColorBalanceR,
                                          opt::kdmColorBalanceG,
                                          opt::kdmColorBalanceB};
inline constexpr ColourColumn kText = {opt::wdmColorMatchingText,
                                       opt::wdmICMIntentText,
                                       opt::wdmDitherTypeText,
                                       opt::wdmColorModeText,
                                       opt::wdmQualityFuncTextColorRevision,
                                       opt::wdmBrightnessText,
                                       opt::wdmContrastText,
                                       opt::wdmSaturationText,
                                       opt::wdmColorBalanceRText,
                                       opt::wdmColorBalanceGText,
                                       opt::wdmColorBalanceBText};
inline constexpr ColourColumn kLine = {opt::wdmColorMatchingLine,
                                       opt::wdmICMIntentLine,
                                       opt::wdmDitherTypeLine,
                                       opt::wdmColorModeLine,
                                       opt::wdmQualityFuncLineColorRevision,
                                       opt::wdmBrightnessLine,
                                       opt::wdmContrastLine,
                                       opt::wdmSaturationLine,
                                       opt::wdmColorBalanceRLine,
                                       opt::wdmColorBalanceGLine,
                                       opt::wdmColorBalanceBLine};
inline constexpr ColourColumn kImage = {opt::wdmColorMatchingImage,
                                        opt::wdmICMIntentImage,
                                        opt::wdmDitherTypeImage,
                                        opt::wdmColorModeImage,
                                        opt::wdmQualityFuncImageColorRevision,
                                        opt::wdmBrightnessImage,
                                        opt::wdmContrastImage,
                                        opt::wdmSaturationImage,
                                        opt::wdmColorBalanceRImage,
                                        opt::wdmColorBalanceGImage,
                                        opt::wdmColorBalanceBImage};

inline constexpr size_t kQualitySummaryCount = 69;
constexpr std::array<AuxSummaryEntry, kQualitySummaryCount> QualitySummary() {
  std::array<AuxSummaryEntry, kQualitySummaryCount> e{};
  size_t n = 0;
  auto add = [&](WORD label, WORD sw, WORD value) { e[n++] = {label, sw, value}; };
  add(1136, S(opt::kdmExtOutputprinterSide), 0);
  add(240, 0, S(opt::kdmDstResolutionBoth));
  add(241, 0, S(opt::kdmResBorder));
  add(1101, S(opt::kdmCharBlack), 0);
  add(1102, S(opt::kdmAutoCorrectPhoto), 0);
  add(1148, S(opt::kdmQualityFuncEnhanceBOLD), 0);
  add(1103, S(opt::kdmColorMatching), 0);
  add(1104, 0, S(opt::kdmICMIntent));
  add(1105, S(opt::kdmImagePrint), 0);
  add(1106, S(opt::kdmColorProcess), 0);
  add(1149, S(opt::kdmFuncSelectTonerSave), 0);
  add(1202, 0, 0);
  add(1112, 0, 0);
  auto block = [&](const ColourColumn& c) {
    add(243, 0, S(c.matching));
    add(1113, 0, S(opt::kdmICMType));
    add(1125, 0, S(c.intent));
    add(244, 0, S(c.dither));
    add(245, 0, S(c.mode));
    add(1137, S(c.revision), 0);
    add(1114, 0, S(c.brightness));
    add(1115, 0, S(c.contrast));
    add(1116, 0, S(c.saturation));
    add(1117, 0, 0);
    add(1118, 0, S(c.red));
    add(1119, 0, S(c.green));
    add(1120, 0, S(c.blue));
  };
  block(kInForce);
  add(1121, 0, 0);
  add(1122, 0, 0);
  block(kText);
  add(1123, 0, 0);
  block(kLine);
  add(1124, 0, 0);
  block(kImage);
  return e;
}
inline constexpr std::array<AuxSummaryEntry, kQualitySummaryCount> kQualitySummary = QualitySummary();
inline constexpr AuxSummaryList kQualitySummaryList = {
    kAuxLockedValues, static_cast<SHORT>(kQualitySummaryCount), 0, kQualitySummary.data()};

}  // namespace tbl_aux
