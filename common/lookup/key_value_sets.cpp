// Value sets of the option keys and the indexed value lists.
#include "common/lookup/key_value_sets.h"

#include <algorithm>
#include <iterator>

#include "common/lookup/value_ranges.h"

namespace {

// Value sets, each shared by every key listed against it below.
KELP_VALUE_RANGES(kPublicPaperSizes, {256, 256}, {267, 271}, {512, 515}, {517, 562});
// Keys that share an array change together, so a value wanted for one key alone needs an array of
// its own. Here 273 to 280 are refused.
KELP_VALUE_RANGES(kPublicSources, {256, 272}, {281, 299});
// These are the resolutions themselves, shared by keys 14, 17, 38 and 39. Each is a single-value
// range, so 600 passes while 601 and 0 fail.
KELP_VALUE_RANGES(kResolutions, {150, 150}, {200, 200}, {300, 300}, {400, 400}, {600, 600}, {1200, 1200},
                  {2400, 2400});
// Adjacent single values such as 385 and 386 give the same set as one range would. kMediaTypes and
// kTrayMedia repeat these ranges, so a media type added here usually has to be added there too.
KELP_VALUE_RANGES(kPublicMediaTypes, {257, 276}, {279, 302}, {385, 385}, {386, 386}, {513, 520},
                  {1025, 1040});
KELP_VALUE_RANGES(kZeroOne, {0, 0}, {1, 1});
// Holds every value of kPublicPaperSizes and more, such as 1 to 118. The value 516 is missing from
// all three paper sets, which is why the ranges split at 515 and 517.
KELP_VALUE_RANGES(kOutPaperSizes, {1, 118}, {256, 256}, {267, 271}, {384, 393}, {448, 448}, {512, 515},
                  {517, 562}, {1024, 1028});
// 52 values: 0 to 49, then 128 and 129. Anything from 50 to 127 is refused.
KELP_VALUE_RANGES(kOutputTrays, {0, 49}, {128, 128}, {129, 129});
// The public media types plus 1 to 3. Zero is not a member, so a key using this set refuses a
// zeroed field.
KELP_VALUE_RANGES(kMediaTypes, {1, 3}, {257, 276}, {279, 302}, {385, 385}, {386, 386}, {513, 520},
                  {1025, 1040});
// Used by many unrelated keys, from kdmScaleType (87) to wdmFoldType (1097); widening it for one
// of them widens it for all.
KELP_VALUE_RANGES(kZeroToThree, {0, 3});
KELP_VALUE_RANGES(kZeroToNine, {0, 9});
// Two blocks with a gap: 11 and 16 pass, 12 to 15 do not.
KELP_VALUE_RANGES(kNupPostKinds, {1, 11}, {16, 20});
// The last block, 32769 to 32772, lies above the signed 16-bit range. The values must stay 32-bit
// on the way to the search, because 32769 cut to a signed 16-bit number becomes -32767 and is not
// found.
KELP_VALUE_RANGES(kNupTypes, {0, 3}, {17, 17}, {18, 18}, {33, 40}, {49, 49}, {65, 72}, {81, 81}, {97, 104},
                  {113, 113}, {129, 129}, {130, 130}, {161, 164}, {32769, 32772});
// The nonzero values here are divided between kFirstDirectionDuplex and kSecondDirectionDuplex
// below, with 0 in neither. A duplex value added here must also be placed in one of those lists if
// it has a binding direction.
KELP_VALUE_RANGES(kDuplexTypes, {0, 3}, {17, 22});
KELP_VALUE_RANGES(kZeroToFour, {0, 4});
KELP_VALUE_RANGES(kZeroToSix, {0, 6});
// The second block repeats the first shifted by 16: 0 to 5 becomes 16 to 21, and 6 to 15 are
// refused.
KELP_VALUE_RANGES(kHFDateForms, {0, 5}, {16, 21});
// Seventeen values, since both ends of a range are included.
KELP_VALUE_RANGES(kZeroToSixteen, {0, 16});
KELP_VALUE_RANGES(kZeroToTwo, {0, 2});
KELP_VALUE_RANGES(kWmKinds, {0, 3}, {128, 128});
// The blocks above the first start one past a multiple of 16, so 17 passes but 16, 32, 48 and 64
// fail. The last block is longer than the others, running from 65 to 69.
KELP_VALUE_RANGES(kPunchTypes, {0, 3}, {17, 19}, {33, 35}, {49, 51}, {65, 69});
// Built like kPunchTypes but with shorter blocks: 19, 35 and 51 are punch values and not staple
// values, so the two sets can't be swapped.
KELP_VALUE_RANGES(kStapleTypes, {0, 2}, {17, 17}, {18, 18}, {33, 33}, {34, 34}, {49, 49}, {50, 50}, {65, 68});
// The public sources plus 1 to 11, 14 and 15. Zero, 12 and 13 are refused. A source added to
// kPublicSources has to be added here as well if the tray keys are to accept it.
KELP_VALUE_RANGES(kInputTrays, {1, 11}, {14, 14}, {15, 15}, {256, 272}, {281, 299});
// Shared by the whole-document key 133 and the text, line and image keys 961 to 963, so all four
// accept the same modes.
KELP_VALUE_RANGES(kColorMatchingModes, {0, 8}, {16, 16}, {32, 37}, {128, 132}, {200, 215});
// Differs from kObjectColorModes only in 132, which key 134 accepts and the text, line and image
// keys 964 to 966 refuse.
KELP_VALUE_RANGES(kColorModes, {0, 4}, {16, 16}, {128, 132}, {255, 255});
// The whole-document counterpart of kObjectDitherTypes; it reaches 516, while the object set stops
// at 515.
KELP_VALUE_RANGES(kDitherTypes, {257, 263}, {384, 384}, {385, 385}, {512, 516});
// Codes, not resolutions: 600 is valid for key 38 through kResolutions but fails for key 152,
// which takes only 1 to 7, 17 to 20 and 33 to 37.
KELP_VALUE_RANGES(kResolutionCodes, {1, 7}, {17, 20}, {33, 37});
// Nineteen indexes, 0 to 18, shared by keys 169 and 170. An added language has to raise the upper
// end, or its index is refused for both keys.
KELP_VALUE_RANGES(kLanguageIndexes, {0, 18});
KELP_VALUE_RANGES(kZeroToFive, {0, 5});
// Overlaps kBalanceMacros at 17 and 20, so a number alone does not tell which of the two keys it
// came from.
KELP_VALUE_RANGES(kPrintMacros, {0, 3}, {17, 17}, {20, 20}, {64, 64});
KELP_VALUE_RANGES(kBalanceMacros, {16, 20}, {32, 32});
// Shares 32 with kBalanceMacros, but belongs to key 179 only; always check a macro value against
// its own key.
KELP_VALUE_RANGES(kUserPrintMacros, {32, 39}, {160, 160});
// Starts at 1, so an unset zero does not pass as a font choice.
KELP_VALUE_RANGES(kTrueTypeFonts, {1, 6});
// 32 values in all: 15 from the first range, 16 from the second, and 255. The value 15 falls in
// the gap and is refused.
KELP_VALUE_RANGES(kEmulations, {0, 14}, {32, 47}, {255, 255});
KELP_VALUE_RANGES(kZeroToTen, {0, 10});
KELP_VALUE_RANGES(kLoadShares, {0, 2}, {16, 18});
// Mostly orientation keys. Zero is refused, so a zeroed record fails the check on these keys.
KELP_VALUE_RANGES(kOneTwo, {1, 1}, {2, 2});
KELP_VALUE_RANGES(kZeroToSeven, {0, 7});
// Bit patterns: 0, one bit from 1 to 64, or 64 together with one lower bit. For example 68 is 64 +
// 4 and passes, while 3 (two low bits) and 70 (64 + 4 + 2) fail.
KELP_VALUE_RANGES(kStampPositions, {0, 2}, {4, 4}, {8, 8}, {16, 16}, {32, 32}, {64, 66}, {68, 68}, {72, 72},
                  {80, 80}, {96, 96});
// Has no zero, unlike kZeroToTwo used for kdmTonerSave (200); the two keys need separate sets.
KELP_VALUE_RANGES(kTonerSaveDensityTypes, {1, 1}, {2, 2}, {129, 131}, {256, 256});
KELP_VALUE_RANGES(kOneToFour, {1, 4});
KELP_VALUE_RANGES(kOneToThree, {1, 3});
KELP_VALUE_RANGES(kOneToTwenty, {1, 20});
KELP_VALUE_RANGES(kZeroToEight, {0, 8});
// Shared by the 32 tray paper keys 10175 to 10206. Compared with kOutPaperSizes it adds 0 and 449
// and leaves out 256, 448 and 1025 to 1028, so an output size is not always a valid tray paper.
KELP_VALUE_RANGES(kTrayPapers, {0, 118}, {267, 271}, {384, 393}, {449, 449}, {512, 515}, {517, 562},
                  {1024, 1024});
// kMediaTypes plus 0, for the 32 tray media keys 10207 to 10238. A tray's media key is its paper
// key plus 32: 10175 pairs with 10207.
KELP_VALUE_RANGES(kTrayMedia, {0, 3}, {257, 276}, {279, 302}, {385, 385}, {386, 386}, {513, 520},
                  {1025, 1040});
// The value 3 is refused although 2 and 4 pass.
KELP_VALUE_RANGES(kWmOpaqueModes, {0, 2}, {4, 4});
// kColorModes without 132, for the text, line and image keys.
KELP_VALUE_RANGES(kObjectColorModes, {0, 4}, {16, 16}, {128, 131}, {255, 255});
// kDitherTypes without 516, for the text, line and image keys.
KELP_VALUE_RANGES(kObjectDitherTypes, {257, 263}, {384, 384}, {385, 385}, {512, 515});
// By far the largest set: the last range alone expands to 1977 values, 10000 to 11976, stored one
// by one. The total is 2043, which the binary search settles in about eleven steps.
KELP_VALUE_RANGES(kBuiltInFunctions, {1, 4}, {100, 124}, {200, 205}, {250, 250}, {300, 327}, {900, 900},
                  {901, 901}, {10000, 11976});

// Takes the count from the array itself, so changing a range never leaves a stale count. The
// record only points at the values, so the array must have static lifetime. Brace initialization
// also makes an id too large for 16 bits a compile error.
#define KELP_SET(id, values) \
  KeyValueSet { id, static_cast<int32_t>(values.size()), values.data() }

// Sorted by option id.
constexpr KeyValueSet kKeyValueSets[] = {
    KELP_SET(8, kPublicPaperSizes),          // dmPaperSize
    KELP_SET(13, kPublicSources),            // dmDefaultSource
    KELP_SET(14, kResolutions),              // dmPrintQuality
    KELP_SET(17, kResolutions),              // dmYResolution
    KELP_SET(29, kPublicMediaTypes),         // dmMediaType
    KELP_SET(36, kZeroOne),                  // kdmUIModeChange
    KELP_SET(38, kResolutions),              // kdmDstResolutionW
    KELP_SET(39, kResolutions),              // kdmDstResolutionH
    KELP_SET(46, kOutPaperSizes),            // kdmOutPaperSize
    KELP_SET(53, kOutputTrays),              // kdmOutputTrayID
    KELP_SET(54, kMediaTypes),               // kdmMediaType
    KELP_SET(87, kZeroToThree),              // kdmScaleType
    KELP_SET(88, kZeroToNine),               // kdmScaleCentering
    KELP_SET(91, kNupPostKinds),             // kdmNUPPOSTKind
    KELP_SET(92, kNupTypes),                 // kdmNUPType
    KELP_SET(94, kDuplexTypes),              // kdmDuplexType
    KELP_SET(95, kZeroToFour),               // kdmShiftDir
    KELP_SET(108, kZeroToSix),               // kdmHFDatePosi
    KELP_SET(109, kHFDateForms),             // kdmHFDateForm
    KELP_SET(110, kZeroToSixteen),           // kdmHFPagePosi
    KELP_SET(111, kZeroToFour),              // kdmHFPageForm
    KELP_SET(112, kZeroToSix),               // kdmHFStrPosi
    KELP_SET(113, kZeroToTwo),               // kdmHFStrForm
    KELP_SET(117, kWmKinds),                 // kdmWmKind
    KELP_SET(119, kZeroToSix),               // kdmSortType
    KELP_SET(120, kPunchTypes),              // kdmPunchType
    KELP_SET(121, kStapleTypes),             // kdmStapleType
    KELP_SET(122, kZeroToTwo),               // kdmMarkPaperType
    KELP_SET(123, kInputTrays),              // kdmMPInputTray
    KELP_SET(124, kZeroToThree),             // kdmCoverType
    KELP_SET(125, kInputTrays),              // kdmCoverInputTray
    KELP_SET(126, kZeroToThree),             // kdmBackCoverType
    KELP_SET(127, kInputTrays),              // kdmBackCoverInputTray
    KELP_SET(128, kZeroOne),                 // kdmAdjustMode
    KELP_SET(129, kZeroToTwo),               // kdmAdjustObject
    KELP_SET(131, kZeroToTwo),               // kdmICMType
    KELP_SET(132, kZeroToThree),             // kdmICMIntent
    KELP_SET(133, kColorMatchingModes),      // kdmColorMatchingMode
    KELP_SET(134, kColorModes),              // kdmColorMode
    KELP_SET(137, kDitherTypes),             // kdmDitherType
    KELP_SET(152, kResolutionCodes),         // kdmDstResolutionBoth
    KELP_SET(169, kLanguageIndexes),         // kdmLanguageID
    KELP_SET(170, kLanguageIndexes),         // kdmDspLanguageID
    KELP_SET(171, kZeroOne),                 // kdmDspUnit
    KELP_SET(173, kZeroToFive),              // kdmExtPrintArea
    KELP_SET(175, kZeroToTwo),               // kdmColorProcess
    KELP_SET(176, kZeroOne),                 // kdmUseUserMacro
    KELP_SET(177, kPrintMacros),             // kdmPrintMacro
    KELP_SET(178, kBalanceMacros),           // kdmBalanceMacro
    KELP_SET(179, kUserPrintMacros),         // kdmUserPrintMacro
    KELP_SET(180, kTrueTypeFonts),           // kdmTTFont
    KELP_SET(181, kZeroToFour),              // kdmResBorder
    KELP_SET(182, kZeroToThree),             // kdmSmoothing
    KELP_SET(200, kZeroToTwo),               // kdmTonerSave
    KELP_SET(201, kEmulations),              // kdmEmulation
    KELP_SET(209, kZeroToTen),               // kdmPrnMethod
    KELP_SET(227, kLoadShares),              // kdmLoadShare
    KELP_SET(229, kZeroOne),                 // kdmAddressType
    KELP_SET(232, kZeroToFour),              // kdmTelLine
    KELP_SET(242, kZeroOne),                 // kdmDriverType
    KELP_SET(243, kZeroOne),                 // kdmAPIUseFlag
    KELP_SET(342, kInputTrays),              // kdmPaperFreeSizeTray
    KELP_SET(343, kOneTwo),                  // kdmPaperFreeSizeOrient
    KELP_SET(346, kInputTrays),              // kdmPrintFreeSizeTray
    KELP_SET(347, kOneTwo),                  // kdmPrintFreeSizeOrient
    KELP_SET(398, kZeroToFour),              // kdmPassMode
    KELP_SET(403, kZeroOne),                 // kdmOrientationManualTray
    KELP_SET(404, kMediaTypes),              // kdmCoverMediaType
    KELP_SET(405, kMediaTypes),              // kdmBackCoverMediaType
    KELP_SET(406, kMediaTypes),              // kdmMPInputMediaType
    KELP_SET(407, kMediaTypes),              // kdmChapterMediaType
    KELP_SET(408, kInputTrays),              // kdmReverseCoverInputTray
    KELP_SET(409, kMediaTypes),              // kdmReverseCoverMediaType
    KELP_SET(410, kOneTwo),                  // kdmReverseCoverType
    KELP_SET(444, kResolutionCodes),         // kdmHiddenDstResolutionBoth
    KELP_SET(511, kZeroToThree),             // kdmFoldType
    KELP_SET(512, kZeroToSeven),             // kdmCopyProtectColor
    KELP_SET(522, kZeroToTen),               // kdmCopyProtectTileMask
    KELP_SET(523, kStampPositions),          // kdmCopyProtectPosi
    KELP_SET(526, kZeroToThree),             // kdmCopyProtectFontStyle
    KELP_SET(600, kZeroOne),                 // kdmDitherEDType
    KELP_SET(602, kOneTwo),                  // kdmRotationMode
    KELP_SET(603, kTonerSaveDensityTypes),   // kdmTonerSaveDensityType
    KELP_SET(611, kOneToFour),               // kdmPaperFitType
    KELP_SET(612, kOneToThree),              // kdmSpoolType
    KELP_SET(679, kOneToThree),              // kdmNupLayout
    KELP_SET(680, kOneTwo),                  // kdmBookLayout
    KELP_SET(685, kOneToFour),               // kdmIntPrint
    KELP_SET(687, kOneToFour),               // kdmGroupMediaType
    KELP_SET(688, kOneToThree),              // kdmPrintMode
    KELP_SET(689, kZeroToTen),               // kdmLockPrnMethod
    KELP_SET(690, kOneToTwenty),             // kdmCornerPosi
    KELP_SET(693, kZeroToEight),             // kdmFoldingType
    KELP_SET(694, kZeroToEight),             // kdmFoldingLongFanType
    KELP_SET(695, kZeroOne),                 // kdmFoldingCustomType
    KELP_SET(696, kZeroToThree),             // kdmFoldingProgramType
    KELP_SET(918, kInputTrays),              // wdmFreeSizeTray
    KELP_SET(919, kOneTwo),                  // wdmFreeSizeOrient
    KELP_SET(923, kInputTrays),              // wdmSrcFreeSizeTray
    KELP_SET(924, kOneTwo),                  // wdmSrcFreeSizeOrient
    KELP_SET(935, kWmOpaqueModes),           // wdmWmOpaque
    KELP_SET(936, kZeroOne),                 // wdmWmUnit
    KELP_SET(938, kZeroToFour),              // wdmWmEffect
    KELP_SET(939, kStampPositions),          // wdmWmPosi
    KELP_SET(941, kZeroOne),                 // wdmWmPage
    KELP_SET(947, kZeroToSeven),             // wdmWmColor
    KELP_SET(951, kZeroToThree),             // wdmWmFontStyle
    KELP_SET(954, kNupTypes),                // wdmNUPType
    KELP_SET(955, kDuplexTypes),             // wdmDuplexType
    KELP_SET(956, kPunchTypes),              // wdmPunchType
    KELP_SET(957, kStapleTypes),             // wdmStapleType
    KELP_SET(958, kZeroToThree),             // wdmICMIntentText
    KELP_SET(959, kZeroToThree),             // wdmICMIntentLine
    KELP_SET(960, kZeroToThree),             // wdmICMIntentImage
    KELP_SET(961, kColorMatchingModes),      // wdmColorMatchingText
    KELP_SET(962, kColorMatchingModes),      // wdmColorMatchingLine
    KELP_SET(963, kColorMatchingModes),      // wdmColorMatchingImage
    KELP_SET(964, kObjectColorModes),        // wdmColorModeText
    KELP_SET(965, kObjectColorModes),        // wdmColorModeLine
    KELP_SET(966, kObjectColorModes),        // wdmColorModeImage
    KELP_SET(967, kObjectDitherTypes),       // wdmDitherTypeText
    KELP_SET(968, kObjectDitherTypes),       // wdmDitherTypeLine
    KELP_SET(969, kObjectDitherTypes),       // wdmDitherTypeImage
    KELP_SET(997, kInputTrays),              // wdmChapterUseTray1
    KELP_SET(998, kInputTrays),              // wdmChapterUseTray2
    KELP_SET(999, kInputTrays),              // wdmChapterUseTray3
    KELP_SET(1002, kZeroToThree),            // wdmChapterKind
    KELP_SET(1003, kInputTrays),             // wdmChapterTray
    KELP_SET(1004, kZeroToTwo),              // wdmChapterPrint
    KELP_SET(1005, kInputTrays),             // wdmChapterUseTray4
    KELP_SET(1006, kInputTrays),             // wdmChapterUseTray5
    KELP_SET(1007, kInputTrays),             // wdmChapterUseTray6
    KELP_SET(1008, kInputTrays),             // wdmChapterUseTray7
    KELP_SET(1009, kInputTrays),             // wdmChapterUseTray8
    KELP_SET(1018, kBuiltInFunctions),       // wdmBuiltInFunc
    KELP_SET(1023, kZeroToTen),              // wdmWmTextPattern
    KELP_SET(1024, kZeroToTen),              // wdmWmTilePattern
    KELP_SET(1025, kZeroToSeven),            // wdmWmTileColor
    KELP_SET(1030, kZeroToTen),              // wdmWmTileMask
    KELP_SET(1031, kZeroToThree),            // wdmWmTileRotate
    KELP_SET(1032, kZeroToSeven),            // wdmWmSecretPattern
    KELP_SET(1097, kZeroToThree),            // wdmFoldType
    KELP_SET(1110, kZeroToTen),              // wdmCopyProtectTileMask
    KELP_SET(1117, kZeroOne),                // wdmDspUnit
    KELP_SET(1120, kInputTrays),             // wdmFreeSize1Tray
    KELP_SET(1121, kOneTwo),                 // wdmFreeSize1Orient
    KELP_SET(1124, kInputTrays),             // wdmFreeSize2Tray
    KELP_SET(1125, kOneTwo),                 // wdmFreeSize2Orient
    KELP_SET(1128, kInputTrays),             // wdmFreeSize3Tray
    KELP_SET(1129, kOneTwo),                 // wdmFreeSize3Orient
    KELP_SET(1132, kInputTrays),             // wdmFreeSize4Tray
    KELP_SET(1133, kOneTwo),                 // wdmFreeSize4Orient
    KELP_SET(1136, kInputTrays),             // wdmFreeSize5Tray
    KELP_SET(1137, kOneTwo),                 // wdmFreeSize5Orient
    KELP_SET(1140, kInputTrays),             // wdmFreeSize6Tray
    KELP_SET(1141, kOneTwo),                 // wdmFreeSize6Orient
    KELP_SET(1144, kInputTrays),             // wdmFreeSize7Tray
    KELP_SET(1145, kOneTwo),                 // wdmFreeSize7Orient
    KELP_SET(1148, kInputTrays),             // wdmFreeSize8Tray
    KELP_SET(1149, kOneTwo),                 // wdmFreeSize8Orient
    KELP_SET(1152, kInputTrays),             // wdmFreeSize9Tray
    KELP_SET(1153, kOneTwo),                 // wdmFreeSize9Orient
    KELP_SET(1156, kInputTrays),             // wdmFreeSize10Tray
    KELP_SET(1157, kOneTwo),                 // wdmFreeSize10Orient
    KELP_SET(1158, kTonerSaveDensityTypes),  // wdmTonerSaveDensityType
    KELP_SET(1162, kOneTwo),                 // wdmImageFormOrient
    KELP_SET(1163, kOneTwo),                 // wdmPaperFreeSizeOrient2
    KELP_SET(1164, kOneTwo),                 // wdmPaperFreeSizeOrient3
    KELP_SET(1165, kOneTwo),                 // wdmPrintFreeSizeOrient2
    KELP_SET(1166, kOneTwo),                 // wdmPrintFreeSizeOrient3
    KELP_SET(1167, kOneTwo),                 // wdmFreeSizeOrient2
    KELP_SET(1168, kOneTwo),                 // wdmFreeSizeOrient3
    KELP_SET(1496, kMediaTypes),             // wdmCustomMedia1Quot
    KELP_SET(1497, kMediaTypes),             // wdmCustomMedia2Quot
    KELP_SET(1498, kMediaTypes),             // wdmCustomMedia3Quot
    KELP_SET(1499, kMediaTypes),             // wdmCustomMedia4Quot
    KELP_SET(1500, kMediaTypes),             // wdmCustomMedia5Quot
    KELP_SET(1501, kMediaTypes),             // wdmCustomMedia6Quot
    KELP_SET(1502, kMediaTypes),             // wdmCustomMedia7Quot
    KELP_SET(1503, kMediaTypes),             // wdmCustomMedia8Quot
    KELP_SET(1504, kMediaTypes),             // wdmCustomMedia9Quot
    KELP_SET(1505, kMediaTypes),             // wdmCustomMedia10Quot
    KELP_SET(1506, kMediaTypes),             // wdmCustomMedia11Quot
    KELP_SET(1507, kMediaTypes),             // wdmCustomMedia12Quot
    KELP_SET(1508, kMediaTypes),             // wdmCustomMedia13Quot
    KELP_SET(1509, kMediaTypes),             // wdmCustomMedia14Quot
    KELP_SET(1510, kMediaTypes),             // wdmCustomMedia15Quot
    KELP_SET(1511, kMediaTypes),             // wdmCustomMedia16Quot
    KELP_SET(10175, kTrayPapers),            // kdmTray1Paper
    KELP_SET(10176, kTrayPapers),            // kdmTray2Paper
    KELP_SET(10177, kTrayPapers),            // kdmTray3Paper
    KELP_SET(10178, kTrayPapers),            // kdmTray4Paper
    KELP_SET(10179, kTrayPapers),            // kdmTray5Paper
    KELP_SET(10180, kTrayPapers),            // kdmTray6Paper
    KELP_SET(10181, kTrayPapers),            // kdmTray7Paper
    KELP_SET(10182, kTrayPapers),            // kdmTray8Paper
    KELP_SET(10183, kTrayPapers),            // kdmTray9Paper
    KELP_SET(10184, kTrayPapers),            // kdmTray10Paper
    KELP_SET(10185, kTrayPapers),            // kdmTray11Paper
    KELP_SET(10186, kTrayPapers),            // kdmTray12Paper
    KELP_SET(10187, kTrayPapers),            // kdmTray13Paper
    KELP_SET(10188, kTrayPapers),            // kdmTray14Paper
    KELP_SET(10189, kTrayPapers),            // kdmTray15Paper
    KELP_SET(10190, kTrayPapers),            // kdmTray16Paper
    KELP_SET(10191, kTrayPapers),            // kdmTray17Paper
    KELP_SET(10192, kTrayPapers),            // kdmTray18Paper
    KELP_SET(10193, kTrayPapers),            // kdmTray19Paper
    KELP_SET(10194, kTrayPapers),            // kdmTray20Paper
    KELP_SET(10195, kTrayPapers),            // kdmTray21Paper
    KELP_SET(10196, kTrayPapers),            // kdmTray22Paper
    KELP_SET(10197, kTrayPapers),            // kdmTray23Paper
    KELP_SET(10198, kTrayPapers),            // kdmTray24Paper
    KELP_SET(10199, kTrayPapers),            // kdmTray25PaperDUP
    KELP_SET(10200, kTrayPapers),            // kdmTray26PaperLCT1
    KELP_SET(10201, kTrayPapers),            // kdmTray27PaperLCT2
    KELP_SET(10202, kTrayPapers),            // kdmTray28PaperManual
    KELP_SET(10203, kTrayPapers),            // kdmTray29PaperMulti
    KELP_SET(10204, kTrayPapers),            // kdmTray30PaperExt1
    KELP_SET(10205, kTrayPapers),            // kdmTray31PaperExt2
    KELP_SET(10206, kTrayPapers),            // kdmTray32PaperExt3
    KELP_SET(10207, kTrayMedia),             // kdmTray1Media
    KELP_SET(10208, kTrayMedia),             // kdmTray2Media
    KELP_SET(10209, kTrayMedia),             // kdmTray3Media
    KELP_SET(10210, kTrayMedia),             // kdmTray4Media
    KELP_SET(10211, kTrayMedia),             // kdmTray5Media
    KELP_SET(10212, kTrayMedia),             // kdmTray6Media
    KELP_SET(10213, kTrayMedia),             // kdmTray7Media
    KELP_SET(10214, kTrayMedia),             // kdmTray8Media
    KELP_SET(10215, kTrayMedia),             // kdmTray9Media
    KELP_SET(10216, kTrayMedia),             // kdmTray10Media
    KELP_SET(10217, kTrayMedia),             // kdmTray11Media
    KELP_SET(10218, kTrayMedia),             // kdmTray12Media
    KELP_SET(10219, kTrayMedia),             // kdmTray13Media
    KELP_SET(10220, kTrayMedia),             // kdmTray14Media
    KELP_SET(10221, kTrayMedia),             // kdmTray15Media
    KELP_SET(10222, kTrayMedia),             // kdmTray16Media
    KELP_SET(10223, kTrayMedia),             // kdmTray17Media
    KELP_SET(10224, kTrayMedia),             // kdmTray18Media
    KELP_SET(10225, kTrayMedia),             // kdmTray19Media
    KELP_SET(10226, kTrayMedia),             // kdmTray20Media
    KELP_SET(10227, kTrayMedia),             // kdmTray21Media
    KELP_SET(10228, kTrayMedia),             // kdmTray22Media
    KELP_SET(10229, kTrayMedia),             // kdmTray23Media
    KELP_SET(10230, kTrayMedia),             // kdmTray24Media
    KELP_SET(10231, kTrayMedia),             // kdmTray25MediaDUP
    KELP_SET(10232, kTrayMedia),             // kdmTray26MediaLCT1
    KELP_SET(10233, kTrayMedia),             // kdmTray27MediaLCT2
    KELP_SET(10234, kTrayMedia),             // kdmTray28MediaManual
    KELP_SET(10235, kTrayMedia),             // kdmTray29MediaMulti
    KELP_SET(10236, kTrayMedia),             // kdmTray30MediaExt1
    KELP_SET(10237, kTrayMedia),             // kdmTray31MediaExt2
    KELP_SET(10238, kTrayMedia),             // kdmTray32MediaExt3
    KELP_SET(10276, kInputTrays),            // kdmCoverDefTray
    KELP_SET(10277, kInputTrays),            // kdmMPDefTray
    KELP_SET(10278, kInputTrays),            // kdmChapterDefTray1
    KELP_SET(10279, kInputTrays),            // kdmChapterDefTray2
    KELP_SET(10280, kInputTrays),            // kdmChapterDefTray3
    KELP_SET(10288, kInputTrays),            // kdmReverseCoverDefTray
    KELP_SET(10434, kResolutionCodes),       // kdmLockDstResolutionBoth
    KeyValueSet{0, 0, nullptr},
};

// Indexed value lists.
KELP_VALUE_RANGES(kFirstDirectionDuplex, {1, 1}, {17, 17}, {20, 20});
// With kFirstDirectionDuplex this covers duplex values 1 to 3 and 17 to 22 without overlap. For
// example 17 is in the first list, 18 and 19 in this one.
KELP_VALUE_RANGES(kSecondDirectionDuplex, {2, 3}, {18, 19}, {21, 22});
// From here to kTrayFieldKeys the values are option ids, not settings, and are tested against a
// key's id. These six ids also lie inside kFileExcludedConfigKeys.
KELP_VALUE_RANGES(kFontListKeys, {10004, 10009});
// Used for both header lists, at indexes 3 and 4. If the two kinds of file are ever to skip
// different ids, one of them needs its own array.
KELP_VALUE_RANGES(kDevmodeHeaderKeys, {1, 5});
// Thirteen ids: eleven from 10001 to 10011, then 10354 and 10355, which directly follow the second
// output option range.
KELP_VALUE_RANGES(kFileExcludedConfigKeys, {10001, 10011}, {10354, 10355});
// 32 consecutive ids; the output option ids begin right after, at 10046.
KELP_VALUE_RANGES(kInputOptionKeys, {10014, 10045});
// Two separate blocks of 64 ids, 128 in total. An offset from 10046 therefore does not reach the
// second block, which begins at 10290.
KELP_VALUE_RANGES(kOutputOptionKeys, {10046, 10109}, {10290, 10353});
// 64 ids ending just before the first tray paper key, 10175. The id 10110 between this block and
// the output options is in neither list.
KELP_VALUE_RANGES(kTrayFieldKeys, {10111, 10174});
// The four lists from here on each hold the values that turn into the number in the array's name.
// 18 and 19 both become 17, so the change loses which one it was.
KELP_VALUE_RANGES(kBecome17, {18, 19});
KELP_VALUE_RANGES(kBecome20, {21, 22});
// The way back from 17 gives 19 only: 18 becomes 17 and then 19, so a round trip does not restore
// 18.
KELP_VALUE_RANGES(kBecome19, {17, 17});
// Likewise 20 goes to 22, and a 21 that became 20 comes back as 22. The plain values 1, 2 and 3
// are in none of these four lists.
KELP_VALUE_RANGES(kBecome22, {20, 20});

// A list is identified by its position, which must match the kValueList constants in the header.
// The id 0xFFFF is only a filler, so these rows can't be found by option id. Swapping two rows
// compiles but silently changes what each constant selects.
constexpr KeyValueSet kValueLists[] = {
    KELP_SET(0xFFFF, kFirstDirectionDuplex),
    KELP_SET(0xFFFF, kSecondDirectionDuplex),
    KELP_SET(0xFFFF, kFontListKeys),
    KELP_SET(0xFFFF, kDevmodeHeaderKeys),
    KELP_SET(0xFFFF, kDevmodeHeaderKeys),
    KELP_SET(0xFFFF, kFileExcludedConfigKeys),
    KELP_SET(0xFFFF, kInputOptionKeys),
    KELP_SET(0xFFFF, kOutputOptionKeys),
    KELP_SET(0xFFFF, kTrayFieldKeys),
    KELP_SET(0xFFFF, kBecome17),
    KELP_SET(0xFFFF, kBecome20),
    KELP_SET(0xFFFF, kBecome19),
    KELP_SET(0xFFFF, kBecome22),
    KeyValueSet{0, 0, nullptr},
};
// Thirteen lists plus the end record make 14. This catches a row added without raising the
// header's count, but not rows in the wrong order.
static_assert(std::size(kValueLists) == kTblValueListCount + 1);

#undef KELP_SET

}  // namespace

// The table is static, so the pointer stays valid and must not be freed. Walk it until option id
// 0, or use LkpKeyValueSetCount as the limit.
const KeyValueSet* TblGetKeyValueSets() { return kKeyValueSets; }

// The subtraction drops the closing zero record. Without that record in the table, the last real
// key would be cut off and reported as having no set.
int LkpKeyValueSetCount() { return static_cast<int>(std::size(kKeyValueSets)) - 1; }

// Binary search by id, so a new row must go in its sorted place; a misplaced row can make its own
// key or others unfindable. Nothing checks the order at compile time. If an id appeared twice,
// only the first row would be used.
const KeyValueSet* TblFindKeyValueSet(uint16_t optionId) {
  // Zero marks the end record and is not a key. The search would also end in null here, since the
  // first row has id 8.
  if (optionId == 0) return nullptr;
  // The end record stays outside the searched range, because its id 0 after 10434 would break the
  // ascending order.
  const KeyValueSet* end = kKeyValueSets + LkpKeyValueSetCount();
  // Gives the first row whose id is not below the one asked for, which need not be a match: asking
  // for 90 lands on the row of 91.
  const KeyValueSet* it = std::lower_bound(kKeyValueSets, end, optionId,
                                           [](const KeyValueSet& s, uint16_t id) { return s.optionId < id; });
  // For an id above 10434 the search returns the limit itself, so that is tested before the ids
  // are compared. For 90 the ids differ and the result is null.
  return (it != end && it->optionId == optionId) ? it : nullptr;
}

// The common test behind both the per-key and the indexed checks. It relies on the set's values
// being in ascending order.
bool TblValueSetHas(const KeyValueSet* set, int32_t value) {
  // Accepting null lets callers pass a failed lookup straight in. The end record, with count 0 and
  // no values, is also answered with false here.
  if (set == nullptr || set->values == nullptr || set->count <= 0) return false;
  // Exact membership, not a range test: in kNupTypes 18 and 33 are found, while 19 between them is
  // not.
  return std::binary_search(set->values, set->values + set->count, value);
}

// False has two meanings: the value is not in the set, or the key has no set at all. For key 88, 9
// is allowed and 10 is not; key 90 has no row, so every value gives false. Call TblFindKeyValueSet
// first where the difference matters.
bool TblKeyAllowsValue(uint16_t optionId, int32_t value) {
  return TblValueSetHas(TblFindKeyValueSet(optionId), value);
}

// Unlike LkpKeyValueSetCount, the count given here includes the end record: 14, not 13. A loop
// over all of them must cope with a last record whose values pointer is null.
const KeyValueSet* TblGetValueLists(int* count) {
  // Callers that need only the table may pass null.
  if (count != nullptr) *count = static_cast<int>(std::size(kValueLists));
  return kValueLists;
}

// Takes a position, normally one of the kValueList constants, not an option id.
const KeyValueSet* TblGetValueListByIndex(unsigned index) {
  // Index 13 exists in the array but is the end record, so it is refused like anything higher. A
  // negative number converted to unsigned becomes very large and is refused too.
  return index < kTblValueListCount ? &kValueLists[index] : nullptr;
}

// For instance, value 17 gives true for list 0 and false for list 1. An index of 13 or more yields
// a null list and therefore false.
bool TblListHasValue(unsigned index, int32_t value) {
  return TblValueSetHas(TblGetValueListByIndex(index), value);
}
