// Value maps of the option keys. Choices are the numbers of the value symbols:
// the control ids of radio buttons (shown through the choice-text table) and
// string ids of the user-interface resource library for list entries. Blocks
// of string ids by kind: papers 7000 + paper code, paper sources 9000 + source
// code, output trays 9500 + tray, media 11000 + media code (the sixteen custom
// media 13708-13723), N-up 6200/6250, duplex 6329/6343, punch 6400/6450,
// staple 6500/6550 (portrait/landscape), colour 9401-9402, resolutions 9700 +
// code, layout and watermark lists 14000-14455, memory 15000 + megabytes,
// colour modes 16100 + mode, dithers 16400 + type - 256, colour matching
// 16700 + mode (profile entries 565 + n), rendering intents 16900 + intent.
#include "common/tables/valuemaps/value_maps.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace {

// Page orientation: the orientation radio buttons.
constexpr ValueMapRow kOrientations[] = {
    {1, 2026, "DMORIENT_PORTRAIT"},
    {2, 2027, "DMORIENT_LANDSCAPE"},
};

// Paper sizes of the page: the standard sizes, the custom size and the ten stored custom sizes.
constexpr ValueMapRow kPaperSizes[] = {
    {1, 7001, "DMPAPER_LETTER"},       {3, 7003, "DMPAPER_TABLOID"},   {5, 7005, "DMPAPER_LEGAL"},
    {6, 7006, "DMPAPER_STATEMENT"},    {7, 7007, "DMPAPER_EXECUTIVE"}, {8, 7008, "DMPAPER_A3"},
    {9, 7009, "DMPAPER_A4"},           {11, 7011, "DMPAPER_A5"},       {12, 7012, "DMPAPER_B4"},
    {13, 7013, "DMPAPER_B5"},          {14, 7014, "DMPAPER_FOLIO"},    {20, 7020, "DMPAPER_ENV10"},
    {27, 7027, "DMPAPER_ENVDL"},       {28, 7028, "DMPAPER_ENVC5"},    {31, 7031, "DMPAPER_ENVC6"},
    {37, 7037, "DMPAPER_ENVMONARCH"},  {43, 7043, "DMPAPER_POSTCARD"}, {70, 7070, "DMPAPER_A6"},
    {82, 7082, "DMPAPER_DBLPOSTCARD"}, {88, 7088, "DMPAPER_B6"},       {93, 7093, "DMPAPER_16K"},
    {256, 7256, "DMPAPER_CUSTOM"},     {384, 7384, "DMPAPER_USER1"},   {385, 7385, "DMPAPER_USER2"},
    {386, 7386, "DMPAPER_USER3"},      {387, 7387, "DMPAPER_USER4"},   {388, 7388, "DMPAPER_USER5"},
    {389, 7389, "DMPAPER_USER6"},      {390, 7390, "DMPAPER_USER7"},   {391, 7391, "DMPAPER_USER8"},
    {392, 7392, "DMPAPER_USER9"},      {393, 7393, "DMPAPER_USER10"},  {512, 7512, "DMPAPER_A3WIDE"},
    {513, 7513, "DMPAPER_FOOLSCAP"},   {514, 7514, "DMPAPER_F"},       {517, 7517, "DMPAPER_8K"},
};

// Paper sources: automatic choice, trays 1-7, large-capacity, manual and external tray.
constexpr ValueMapRow kPaperSources[] = {
    {7, 9007, "DMBIN_AUTO"},    {1, 9001, "DMBIN_TRAY1"},   {3, 9003, "DMBIN_TRAY2"},
    {2, 9002, "DMBIN_TRAY3"},   {256, 9256, "DMBIN_TRAY4"}, {261, 9261, "DMBIN_TRAY5"},
    {262, 9262, "DMBIN_TRAY6"}, {263, 9263, "DMBIN_TRAY7"}, {11, 9011, "DMBIN_LCT"},
    {4, 9004, "DMBIN_MANUAL"},  {286, 9286, "DMBIN_EXT1"},
};

// Monochrome or colour.
constexpr ValueMapRow kColors[] = {
    {1, 9401, "DMCOLOR_MONOCHROME"},
    {2, 9402, "DMCOLOR_COLOR"},
};

// Sheet style: the preset page or the tab pages.
constexpr ValueMapRow kUIModes[] = {
    {0, 2514, "KDMUIMODE_PRESET"},
    {1, 2515, "KDMUIMODE_TAB"},
};

// Preset in force: slot n is choice 119 + n; the signed byte -1 (edited, no preset) is choice 118.
constexpr ValueMapRow kPresets[] = {
    {0xFFFFFFFF, 118, "KDMPRESETNO_NONE"},
    {0, 119, "KDMPRESETNO_0"},
    {1, 120, "KDMPRESETNO_1"},
    {2, 121, "KDMPRESETNO_2"},
    {3, 122, "KDMPRESETNO_3"},
    {4, 123, "KDMPRESETNO_4"},
    {5, 124, "KDMPRESETNO_5"},
    {6, 125, "KDMPRESETNO_6"},
    {7, 126, "KDMPRESETNO_7"},
    {8, 127, "KDMPRESETNO_8"},
    {9, 128, "KDMPRESETNO_9"},
    {10, 129, "KDMPRESETNO_10"},
    {11, 130, "KDMPRESETNO_11"},
    {12, 131, "KDMPRESETNO_12"},
    {13, 132, "KDMPRESETNO_13"},
    {14, 133, "KDMPRESETNO_14"},
    {15, 134, "KDMPRESETNO_15"},
};

// Output paper: the page's own size, the standard sizes of the region, the sizes and the free output size.
constexpr ValueMapRow kOutPaperSizes[] = {
    {1024, 8024, "KDMOUTPAPER_SAMEASPAGE"},
    {1025, 8025, "KDMOUTPAPER_FITSTANDARD"},
    {1026, 8026, "KDMOUTPAPER_FITSTANDARD2"},
    {1027, 8027, "KDMOUTPAPER_FITSTANDARD3"},
    {1028, 8028, "KDMOUTPAPER_FITSTANDARD4"},
    {1, 7001, "KDMOUTPAPER_LETTER"},
    {3, 7003, "KDMOUTPAPER_TABLOID"},
    {5, 7005, "KDMOUTPAPER_LEGAL"},
    {6, 7006, "KDMOUTPAPER_STATEMENT"},
    {7, 7007, "KDMOUTPAPER_EXECUTIVE"},
    {8, 7008, "KDMOUTPAPER_A3"},
    {9, 7009, "KDMOUTPAPER_A4"},
    {11, 7011, "KDMOUTPAPER_A5"},
    {12, 7012, "KDMOUTPAPER_B4"},
    {13, 7013, "KDMOUTPAPER_B5"},
    {14, 7014, "KDMOUTPAPER_FOLIO"},
    {20, 7020, "KDMOUTPAPER_ENV10"},
    {27, 7027, "KDMOUTPAPER_ENVDL"},
    {28, 7028, "KDMOUTPAPER_ENVC5"},
    {31, 7031, "KDMOUTPAPER_ENVC6"},
    {37, 7037, "KDMOUTPAPER_ENVMONARCH"},
    {43, 7043, "KDMOUTPAPER_POSTCARD"},
    {70, 7070, "KDMOUTPAPER_A6"},
    {82, 7082, "KDMOUTPAPER_DBLPOSTCARD"},
    {88, 7088, "KDMOUTPAPER_B6"},
    {93, 7093, "KDMOUTPAPER_16K"},
    {384, 7384, "KDMOUTPAPER_USER1"},
    {385, 7385, "KDMOUTPAPER_USER2"},
    {386, 7386, "KDMOUTPAPER_USER3"},
    {387, 7387, "KDMOUTPAPER_USER4"},
    {388, 7388, "KDMOUTPAPER_USER5"},
    {389, 7389, "KDMOUTPAPER_USER6"},
    {390, 7390, "KDMOUTPAPER_USER7"},
    {391, 7391, "KDMOUTPAPER_USER8"},
    {392, 7392, "KDMOUTPAPER_USER9"},
    {393, 7393, "KDMOUTPAPER_USER10"},
    {448, 7448, "KDMOUTPAPER_FREEINPUT"},
    {512, 7512, "KDMOUTPAPER_A3WIDE"},
    {513, 7513, "KDMOUTPAPER_FOOLSCAP"},
    {514, 7514, "KDMOUTPAPER_F"},
    {517, 7517, "KDMOUTPAPER_8K"},
};

// Output trays 0-49 and the two special bins 128 and 129.
constexpr ValueMapRow kOutputTrays[] = {
    {0, 9500, "KDMOUTPUTTRAY_0"},     {1, 9501, "KDMOUTPUTTRAY_1"},   {2, 9502, "KDMOUTPUTTRAY_2"},
    {3, 9503, "KDMOUTPUTTRAY_3"},     {4, 9504, "KDMOUTPUTTRAY_4"},   {5, 9505, "KDMOUTPUTTRAY_5"},
    {6, 9506, "KDMOUTPUTTRAY_6"},     {7, 9507, "KDMOUTPUTTRAY_7"},   {8, 9508, "KDMOUTPUTTRAY_8"},
    {9, 9509, "KDMOUTPUTTRAY_9"},     {10, 9510, "KDMOUTPUTTRAY_10"}, {11, 9511, "KDMOUTPUTTRAY_11"},
    {12, 9512, "KDMOUTPUTTRAY_12"},   {13, 9513, "KDMOUTPUTTRAY_13"}, {14, 9514, "KDMOUTPUTTRAY_14"},
    {15, 9515, "KDMOUTPUTTRAY_15"},   {16, 9516, "KDMOUTPUTTRAY_16"}, {17, 9517, "KDMOUTPUTTRAY_17"},
    {18, 9518, "KDMOUTPUTTRAY_18"},   {19, 9519, "KDMOUTPUTTRAY_19"}, {20, 9520, "KDMOUTPUTTRAY_20"},
    {21, 9521, "KDMOUTPUTTRAY_21"},   {22, 9522, "KDMOUTPUTTRAY_22"}, {23, 9523, "KDMOUTPUTTRAY_23"},
    {24, 9524, "KDMOUTPUTTRAY_24"},   {25, 9525, "KDMOUTPUTTRAY_25"}, {26, 9526, "KDMOUTPUTTRAY_26"},
    {27, 9527, "KDMOUTPUTTRAY_27"},   {28, 9528, "KDMOUTPUTTRAY_28"}, {29, 9529, "KDMOUTPUTTRAY_29"},
    {30, 9530, "KDMOUTPUTTRAY_30"},   {31, 9531, "KDMOUTPUTTRAY_31"}, {32, 9532, "KDMOUTPUTTRAY_32"},
    {33, 9533, "KDMOUTPUTTRAY_33"},   {34, 9534, "KDMOUTPUTTRAY_34"}, {35, 9535, "KDMOUTPUTTRAY_35"},
    {36, 9536, "KDMOUTPUTTRAY_36"},   {37, 9537, "KDMOUTPUTTRAY_37"}, {38, 9538, "KDMOUTPUTTRAY_38"},
    {39, 9539, "KDMOUTPUTTRAY_39"},   {40, 9540, "KDMOUTPUTTRAY_40"}, {41, 9541, "KDMOUTPUTTRAY_41"},
    {42, 9542, "KDMOUTPUTTRAY_42"},   {43, 9543, "KDMOUTPUTTRAY_43"}, {44, 9544, "KDMOUTPUTTRAY_44"},
    {45, 9545, "KDMOUTPUTTRAY_45"},   {46, 9546, "KDMOUTPUTTRAY_46"}, {47, 9547, "KDMOUTPUTTRAY_47"},
    {48, 9548, "KDMOUTPUTTRAY_48"},   {49, 9549, "KDMOUTPUTTRAY_49"}, {128, 9628, "KDMOUTPUTTRAY_128"},
    {129, 9629, "KDMOUTPUTTRAY_129"},
};

// Media types; the sixteen device-reported custom media show as their slot captions.
constexpr ValueMapRow kMediaTypes[] = {
    {1, 11001, "KDMMEDIA_PLAIN"},       {2, 11002, "KDMMEDIA_RECYCLED"},
    {3, 11003, "KDMMEDIA_COLOR"},       {257, 11257, "KDMMEDIA_257"},
    {258, 11258, "KDMMEDIA_258"},       {259, 11259, "KDMMEDIA_259"},
    {260, 11260, "KDMMEDIA_260"},       {261, 11261, "KDMMEDIA_261"},
    {262, 11262, "KDMMEDIA_262"},       {263, 11263, "KDMMEDIA_263"},
    {264, 11264, "KDMMEDIA_264"},       {265, 11265, "KDMMEDIA_265"},
    {266, 11266, "KDMMEDIA_266"},       {267, 11267, "KDMMEDIA_267"},
    {268, 11268, "KDMMEDIA_268"},       {269, 11269, "KDMMEDIA_269"},
    {270, 11270, "KDMMEDIA_270"},       {271, 11271, "KDMMEDIA_271"},
    {272, 11272, "KDMMEDIA_272"},       {273, 11273, "KDMMEDIA_273"},
    {274, 11274, "KDMMEDIA_274"},       {275, 11275, "KDMMEDIA_275"},
    {276, 11276, "KDMMEDIA_276"},       {279, 11279, "KDMMEDIA_279"},
    {280, 11280, "KDMMEDIA_280"},       {281, 11281, "KDMMEDIA_281"},
    {282, 11282, "KDMMEDIA_282"},       {283, 11283, "KDMMEDIA_283"},
    {284, 11284, "KDMMEDIA_284"},       {285, 11285, "KDMMEDIA_285"},
    {286, 11286, "KDMMEDIA_286"},       {287, 11287, "KDMMEDIA_287"},
    {288, 11288, "KDMMEDIA_288"},       {289, 11289, "KDMMEDIA_289"},
    {290, 11290, "KDMMEDIA_290"},       {291, 11291, "KDMMEDIA_291"},
    {292, 11292, "KDMMEDIA_292"},       {293, 11293, "KDMMEDIA_293"},
    {294, 11294, "KDMMEDIA_294"},       {295, 11295, "KDMMEDIA_295"},
    {296, 11296, "KDMMEDIA_296"},       {297, 11297, "KDMMEDIA_297"},
    {298, 11298, "KDMMEDIA_298"},       {299, 11299, "KDMMEDIA_299"},
    {300, 11300, "KDMMEDIA_300"},       {301, 11301, "KDMMEDIA_301"},
    {302, 11302, "KDMMEDIA_302"},       {385, 11385, "KDMMEDIA_385"},
    {386, 11386, "KDMMEDIA_386"},       {513, 11513, "KDMMEDIA_513"},
    {514, 11514, "KDMMEDIA_514"},       {515, 11515, "KDMMEDIA_515"},
    {516, 11516, "KDMMEDIA_516"},       {517, 11517, "KDMMEDIA_517"},
    {518, 11518, "KDMMEDIA_518"},       {519, 11519, "KDMMEDIA_519"},
    {520, 11520, "KDMMEDIA_520"},       {1025, 13708, "KDMMEDIA_CUSTOM1"},
    {1026, 13709, "KDMMEDIA_CUSTOM2"},  {1027, 13710, "KDMMEDIA_CUSTOM3"},
    {1028, 13711, "KDMMEDIA_CUSTOM4"},  {1029, 13712, "KDMMEDIA_CUSTOM5"},
    {1030, 13713, "KDMMEDIA_CUSTOM6"},  {1031, 13714, "KDMMEDIA_CUSTOM7"},
    {1032, 13715, "KDMMEDIA_CUSTOM8"},  {1033, 13716, "KDMMEDIA_CUSTOM9"},
    {1034, 13717, "KDMMEDIA_CUSTOM10"}, {1035, 13718, "KDMMEDIA_CUSTOM11"},
    {1036, 13719, "KDMMEDIA_CUSTOM12"}, {1037, 13720, "KDMMEDIA_CUSTOM13"},
    {1038, 13721, "KDMMEDIA_CUSTOM14"}, {1039, 13722, "KDMMEDIA_CUSTOM15"},
    {1040, 13723, "KDMMEDIA_CUSTOM16"},
};

// Scaling: 1 zoom, 2 fit to paper, 3 zoom by width and length (0: none offered).
constexpr ValueMapRow kScaleTypes[] = {
    {0, kNoChoice, nullptr},
    {1, 62, "KDMSCALETYPE_ZOOM"},
    {2, 61, "KDMSCALETYPE_FIT"},
    {3, 63, "KDMSCALETYPE_XY"},
};

// Postcard N-up kinds.
constexpr ValueMapRow kNupPostKinds[] = {
    {1, 6701, "KDMNUPPOSTKIND_1"},   {2, 6702, "KDMNUPPOSTKIND_2"},   {3, 6703, "KDMNUPPOSTKIND_3"},
    {4, 6704, "KDMNUPPOSTKIND_4"},   {5, 6705, "KDMNUPPOSTKIND_5"},   {6, 6706, "KDMNUPPOSTKIND_6"},
    {7, 6707, "KDMNUPPOSTKIND_7"},   {8, 6708, "KDMNUPPOSTKIND_8"},   {9, 6709, "KDMNUPPOSTKIND_9"},
    {10, 6710, "KDMNUPPOSTKIND_10"}, {11, 6711, "KDMNUPPOSTKIND_11"}, {16, 6716, "KDMNUPPOSTKIND_16"},
    {17, 6717, "KDMNUPPOSTKIND_17"}, {18, 6718, "KDMNUPPOSTKIND_18"}, {19, 6719, "KDMNUPPOSTKIND_19"},
    {20, 6720, "KDMNUPPOSTKIND_20"},
};

// N-up page orders, portrait and landscape pages.
constexpr ValueMapRow kNupTypesPortrait[] = {
    {0, 6200, "KDMNUPTYPE_0"},         {1, 6201, "KDMNUPTYPE_1"},         {2, 6202, "KDMNUPTYPE_2"},
    {3, 6203, "KDMNUPTYPE_3"},         {17, 6204, "KDMNUPTYPE_17"},       {18, 6205, "KDMNUPTYPE_18"},
    {33, 6206, "KDMNUPTYPE_33"},       {34, 6207, "KDMNUPTYPE_34"},       {35, 6208, "KDMNUPTYPE_35"},
    {36, 6209, "KDMNUPTYPE_36"},       {37, 6210, "KDMNUPTYPE_37"},       {38, 6211, "KDMNUPTYPE_38"},
    {39, 6212, "KDMNUPTYPE_39"},       {40, 6213, "KDMNUPTYPE_40"},       {49, 6214, "KDMNUPTYPE_49"},
    {65, 6215, "KDMNUPTYPE_65"},       {66, 6216, "KDMNUPTYPE_66"},       {67, 6217, "KDMNUPTYPE_67"},
    {68, 6218, "KDMNUPTYPE_68"},       {69, 6219, "KDMNUPTYPE_69"},       {70, 6220, "KDMNUPTYPE_70"},
    {71, 6221, "KDMNUPTYPE_71"},       {72, 6222, "KDMNUPTYPE_72"},       {81, 6223, "KDMNUPTYPE_81"},
    {97, 6224, "KDMNUPTYPE_97"},       {98, 6225, "KDMNUPTYPE_98"},       {99, 6226, "KDMNUPTYPE_99"},
    {100, 6227, "KDMNUPTYPE_100"},     {101, 6228, "KDMNUPTYPE_101"},     {102, 6229, "KDMNUPTYPE_102"},
    {103, 6230, "KDMNUPTYPE_103"},     {104, 6231, "KDMNUPTYPE_104"},     {113, 6232, "KDMNUPTYPE_113"},
    {129, 6233, "KDMNUPTYPE_129"},     {130, 6234, "KDMNUPTYPE_130"},     {161, 6235, "KDMNUPTYPE_161"},
    {162, 6236, "KDMNUPTYPE_162"},     {163, 6237, "KDMNUPTYPE_163"},     {164, 6238, "KDMNUPTYPE_164"},
    {32769, 6239, "KDMNUPTYPE_32769"}, {32770, 6240, "KDMNUPTYPE_32770"}, {32771, 6241, "KDMNUPTYPE_32771"},
    {32772, 6242, "KDMNUPTYPE_32772"},
};
// The landscape list repeats the stored values of the portrait list in the same order; only the
// shown string moves, by 50 (value 17 is choice 6204 in portrait and 6254 here). One stored value
// therefore has two names, KDMNUPTYPE_17 and KDMNUPTYPE_L17. A page order added to one list alone
// would be known for one orientation alone. The portrait numbers end at 6242, so seven more fit
// before they meet 6250.
constexpr ValueMapRow kNupTypesLandscape[] = {
    {0, 6250, "KDMNUPTYPE_L0"},         {1, 6251, "KDMNUPTYPE_L1"},
    {2, 6252, "KDMNUPTYPE_L2"},         {3, 6253, "KDMNUPTYPE_L3"},
    {17, 6254, "KDMNUPTYPE_L17"},       {18, 6255, "KDMNUPTYPE_L18"},
    {33, 6256, "KDMNUPTYPE_L33"},       {34, 6257, "KDMNUPTYPE_L34"},
    {35, 6258, "KDMNUPTYPE_L35"},       {36, 6259, "KDMNUPTYPE_L36"},
    {37, 6260, "KDMNUPTYPE_L37"},       {38, 6261, "KDMNUPTYPE_L38"},
    {39, 6262, "KDMNUPTYPE_L39"},       {40, 6263, "KDMNUPTYPE_L40"},
    {49, 6264, "KDMNUPTYPE_L49"},       {65, 6265, "KDMNUPTYPE_L65"},
    {66, 6266, "KDMNUPTYPE_L66"},       {67, 6267, "KDMNUPTYPE_L67"},
    {68, 6268, "KDMNUPTYPE_L68"},       {69, 6269, "KDMNUPTYPE_L69"},
    {70, 6270, "KDMNUPTYPE_L70"},       {71, 6271, "KDMNUPTYPE_L71"},
    {72, 6272, "KDMNUPTYPE_L72"},       {81, 6273, "KDMNUPTYPE_L81"},
    {97, 6274, "KDMNUPTYPE_L97"},       {98, 6275, "KDMNUPTYPE_L98"},
    {99, 6276, "KDMNUPTYPE_L99"},       {100, 6277, "KDMNUPTYPE_L100"},
    {101, 6278, "KDMNUPTYPE_L101"},     {102, 6279, "KDMNUPTYPE_L102"},
    {103, 6280, "KDMNUPTYPE_L103"},     {104, 6281, "KDMNUPTYPE_L104"},
    {113, 6282, "KDMNUPTYPE_L113"},     {129, 6283, "KDMNUPTYPE_L129"},
    {130, 6284, "KDMNUPTYPE_L130"},     {161, 6285, "KDMNUPTYPE_L161"},
    {162, 6286, "KDMNUPTYPE_L162"},     {163, 6287, "KDMNUPTYPE_L163"},
    {164, 6288, "KDMNUPTYPE_L164"},     {32769, 6289, "KDMNUPTYPE_L32769"},
    {32770, 6290, "KDMNUPTYPE_L32770"}, {32771, 6291, "KDMNUPTYPE_L32771"},
    {32772, 6292, "KDMNUPTYPE_L32772"},
};

// Duplex binding types (0: none offered), portrait and landscape pages.
constexpr ValueMapRow kDuplexTypesPortrait[] = {
    {0, kNoChoice, nullptr},        {1, 6329, "KDMDUPLEXTYPE_1"},   {2, 6330, "KDMDUPLEXTYPE_2"},
    {3, 6331, "KDMDUPLEXTYPE_3"},   {17, 6332, "KDMDUPLEXTYPE_17"}, {18, 6333, "KDMDUPLEXTYPE_18"},
    {19, 6334, "KDMDUPLEXTYPE_19"}, {20, 6335, "KDMDUPLEXTYPE_20"}, {21, 6336, "KDMDUPLEXTYPE_21"},
    {22, 6337, "KDMDUPLEXTYPE_22"},
};
// Same stored values as the portrait list, with choices 14 higher: value 1 is 6329 there and 6343
// here, value 22 is 6337 there and 6351 here. The row for 0 is repeated because each list must
// stand alone: a lookup in the landscape list does not fall back on the portrait one.
constexpr ValueMapRow kDuplexTypesLandscape[] = {
    {0, kNoChoice, nullptr},         {1, 6343, "KDMDUPLEXTYPE_L1"},   {2, 6344, "KDMDUPLEXTYPE_L2"},
    {3, 6345, "KDMDUPLEXTYPE_L3"},   {17, 6346, "KDMDUPLEXTYPE_L17"}, {18, 6347, "KDMDUPLEXTYPE_L18"},
    {19, 6348, "KDMDUPLEXTYPE_L19"}, {20, 6349, "KDMDUPLEXTYPE_L20"}, {21, 6350, "KDMDUPLEXTYPE_L21"},
    {22, 6351, "KDMDUPLEXTYPE_L22"},
};

// Image shift directions.
constexpr ValueMapRow kShiftDirections[] = {
    {0, 14000, "KDMSHIFTDIR_0"}, {1, 14001, "KDMSHIFTDIR_1"}, {2, 14002, "KDMSHIFTDIR_2"},
    {3, 14003, "KDMSHIFTDIR_3"}, {4, 14004, "KDMSHIFTDIR_4"},
};

// Header and footer: date position.
constexpr ValueMapRow kHFDatePositions[] = {
    {0, 14010, "KDMHFDATEPOSI_0"}, {1, 14011, "KDMHFDATEPOSI_1"}, {2, 14012, "KDMHFDATEPOSI_2"},
    {3, 14013, "KDMHFDATEPOSI_3"}, {4, 14014, "KDMHFDATEPOSI_4"}, {5, 14015, "KDMHFDATEPOSI_5"},
    {6, 14016, "KDMHFDATEPOSI_6"},
};

// Header and footer: date format.
constexpr ValueMapRow kHFDateForms[] = {
    {0, 14020, "KDMHFDATEFORM_0"},   {1, 14021, "KDMHFDATEFORM_1"},   {2, 14022, "KDMHFDATEFORM_2"},
    {3, 14023, "KDMHFDATEFORM_3"},   {4, 14024, "KDMHFDATEFORM_4"},   {5, 14025, "KDMHFDATEFORM_5"},
    {16, 14036, "KDMHFDATEFORM_16"}, {17, 14037, "KDMHFDATEFORM_17"}, {18, 14038, "KDMHFDATEFORM_18"},
    {19, 14039, "KDMHFDATEFORM_19"}, {20, 14040, "KDMHFDATEFORM_20"}, {21, 14041, "KDMHFDATEFORM_21"},
};

// Header and footer: page-number position.
constexpr ValueMapRow kHFPagePositions[] = {
    {0, 14050, "KDMHFPAGEPOSI_0"},   {1, 14051, "KDMHFPAGEPOSI_1"},   {2, 14052, "KDMHFPAGEPOSI_2"},
    {3, 14053, "KDMHFPAGEPOSI_3"},   {4, 14054, "KDMHFPAGEPOSI_4"},   {5, 14055, "KDMHFPAGEPOSI_5"},
    {6, 14056, "KDMHFPAGEPOSI_6"},   {7, 14057, "KDMHFPAGEPOSI_7"},   {8, 14058, "KDMHFPAGEPOSI_8"},
    {9, 14059, "KDMHFPAGEPOSI_9"},   {10, 14060, "KDMHFPAGEPOSI_10"}, {11, 14061, "KDMHFPAGEPOSI_11"},
    {12, 14062, "KDMHFPAGEPOSI_12"}, {13, 14063, "KDMHFPAGEPOSI_13"}, {14, 14064, "KDMHFPAGEPOSI_14"},
    {15, 14065, "KDMHFPAGEPOSI_15"}, {16, 14066, "KDMHFPAGEPOSI_16"},
};

// Header and footer: page-number format.
constexpr ValueMapRow kHFPageForms[] = {
    {0, 14070, "KDMHFPAGEFORM_0"}, {1, 14071, "KDMHFPAGEFORM_1"}, {2, 14072, "KDMHFPAGEFORM_2"},
    {3, 14073, "KDMHFPAGEFORM_3"}, {4, 14074, "KDMHFPAGEFORM_4"},
};

// Header and footer: text position.
constexpr ValueMapRow kHFStrPositions[] = {
    {0, 14080, "KDMHFSTRPOSI_0"}, {1, 14081, "KDMHFSTRPOSI_1"}, {2, 14082, "KDMHFSTRPOSI_2"},
    {3, 14083, "KDMHFSTRPOSI_3"}, {4, 14084, "KDMHFSTRPOSI_4"}, {5, 14085, "KDMHFSTRPOSI_5"},
    {6, 14086, "KDMHFSTRPOSI_6"},
};

// Header and footer: text format.
constexpr ValueMapRow kHFStrForms[] = {
    {0, 14090, "KDMHFSTRFORM_0"},
    {1, 14091, "KDMHFSTRFORM_1"},
    {2, 14092, "KDMHFSTRFORM_2"},
};

// Sorting: the sort radio buttons for standard, rotated and shifted sorting.
constexpr ValueMapRow kSortTypes[] = {
    {0, kNoChoice, nullptr},    {1, 2184, "KDMSORT_STANDARD"}, {2, 2186, "KDMSORT_ROTATE"},
    {3, 2185, "KDMSORT_SHIFT"}, {4, kNoChoice, nullptr},       {5, kNoChoice, nullptr},
    {6, kNoChoice, nullptr},
};

// Punch positions (0: none), portrait and landscape sheets.
constexpr ValueMapRow kPunchTypesPortrait[] = {
    {0, kNoChoice, nullptr},       {1, 6400, "KDMPUNCHTYPE_1"},   {2, 6401, "KDMPUNCHTYPE_2"},
    {3, 6402, "KDMPUNCHTYPE_3"},   {17, 6403, "KDMPUNCHTYPE_17"}, {18, 6404, "KDMPUNCHTYPE_18"},
    {19, 6405, "KDMPUNCHTYPE_19"}, {33, 6406, "KDMPUNCHTYPE_33"}, {34, 6407, "KDMPUNCHTYPE_34"},
    {35, 6408, "KDMPUNCHTYPE_35"}, {49, 6409, "KDMPUNCHTYPE_49"}, {50, 6410, "KDMPUNCHTYPE_50"},
    {51, 6411, "KDMPUNCHTYPE_51"}, {65, 6412, "KDMPUNCHTYPE_65"}, {66, 6413, "KDMPUNCHTYPE_66"},
    {67, 6414, "KDMPUNCHTYPE_67"}, {68, 6415, "KDMPUNCHTYPE_68"}, {69, 6416, "KDMPUNCHTYPE_69"},
};
// The stored values match the portrait list row by row and the choices lie 50 higher, so value 65
// is 6412 in portrait and 6462 here. The stored value does not depend on the orientation; only the
// text that describes the punch position does. Changes to the values belong in both lists.
constexpr ValueMapRow kPunchTypesLandscape[] = {
    {0, kNoChoice, nullptr},        {1, 6450, "KDMPUNCHTYPE_L1"},   {2, 6451, "KDMPUNCHTYPE_L2"},
    {3, 6452, "KDMPUNCHTYPE_L3"},   {17, 6453, "KDMPUNCHTYPE_L17"}, {18, 6454, "KDMPUNCHTYPE_L18"},
    {19, 6455, "KDMPUNCHTYPE_L19"}, {33, 6456, "KDMPUNCHTYPE_L33"}, {34, 6457, "KDMPUNCHTYPE_L34"},
    {35, 6458, "KDMPUNCHTYPE_L35"}, {49, 6459, "KDMPUNCHTYPE_L49"}, {50, 6460, "KDMPUNCHTYPE_L50"},
    {51, 6461, "KDMPUNCHTYPE_L51"}, {65, 6462, "KDMPUNCHTYPE_L65"}, {66, 6463, "KDMPUNCHTYPE_L66"},
    {67, 6464, "KDMPUNCHTYPE_L67"}, {68, 6465, "KDMPUNCHTYPE_L68"}, {69, 6466, "KDMPUNCHTYPE_L69"},
};

// Staple positions (0: none), portrait and landscape sheets.
constexpr ValueMapRow kStapleTypesPortrait[] = {
    {0, kNoChoice, nullptr},        {1, 6500, "KDMSTAPLETYPE_1"},   {2, 6501, "KDMSTAPLETYPE_2"},
    {17, 6502, "KDMSTAPLETYPE_17"}, {18, 6503, "KDMSTAPLETYPE_18"}, {33, 6504, "KDMSTAPLETYPE_33"},
    {34, 6505, "KDMSTAPLETYPE_34"}, {49, 6506, "KDMSTAPLETYPE_49"}, {50, 6507, "KDMSTAPLETYPE_50"},
    {65, 6508, "KDMSTAPLETYPE_65"}, {66, 6509, "KDMSTAPLETYPE_66"}, {67, 6510, "KDMSTAPLETYPE_67"},
    {68, 6511, "KDMSTAPLETYPE_68"},
};
// Choices are those of the portrait list plus 50: value 33 is 6504 there and 6554 here. Only
// option 121 uses this list; option 957 is built from the portrait list alone, so a new landscape
// row changes nothing for it.
constexpr ValueMapRow kStapleTypesLandscape[] = {
    {0, kNoChoice, nullptr},         {1, 6550, "KDMSTAPLETYPE_L1"},   {2, 6551, "KDMSTAPLETYPE_L2"},
    {17, 6552, "KDMSTAPLETYPE_L17"}, {18, 6553, "KDMSTAPLETYPE_L18"}, {33, 6554, "KDMSTAPLETYPE_L33"},
    {34, 6555, "KDMSTAPLETYPE_L34"}, {49, 6556, "KDMSTAPLETYPE_L49"}, {50, 6557, "KDMSTAPLETYPE_L50"},
    {65, 6558, "KDMSTAPLETYPE_L65"}, {66, 6559, "KDMSTAPLETYPE_L66"}, {67, 6560, "KDMSTAPLETYPE_L67"},
    {68, 6561, "KDMSTAPLETYPE_L68"},
};

// Mark paper: not printed or printed.
constexpr ValueMapRow kMarkPaperTypes[] = {
    {0, 2447, "KDMMARKPAPER_NOPRINT"},
    {1, 2448, "KDMMARKPAPER_PRINT"},
    {2, kNoChoice, nullptr},
};

// Trays of covers, inserted sheets, free sizes and chapters (no automatic choice).
constexpr ValueMapRow kInputTrays[] = {
    {1, 9001, "KDMTRAY_TRAY1"},   {3, 9003, "KDMTRAY_TRAY2"},   {2, 9002, "KDMTRAY_TRAY3"},
    {256, 9256, "KDMTRAY_TRAY4"}, {261, 9261, "KDMTRAY_TRAY5"}, {262, 9262, "KDMTRAY_TRAY6"},
    {263, 9263, "KDMTRAY_TRAY7"}, {11, 9011, "KDMTRAY_LCT"},    {4, 9004, "KDMTRAY_MANUAL"},
    {286, 9286, "KDMTRAY_EXT1"},
};

// Front cover: blank, printed on one side, printed on both.
constexpr ValueMapRow kCoverTypes[] = {
    {0, 2431, "KDMCOVER_BLANK"},
    {1, 2435, "KDMCOVER_SIMPLEX"},
    {2, 2436, "KDMCOVER_DUPLEX"},
    {3, kNoChoice, nullptr},
};

// Back cover: blank, printed on one side, printed on both.
constexpr ValueMapRow kBackCoverTypes[] = {
    {0, 2747, "KDMBACKCOVER_BLANK"},
    {1, 2746, "KDMBACKCOVER_SIMPLEX"},
    {2, 2745, "KDMBACKCOVER_DUPLEX"},
    {3, kNoChoice, nullptr},
};

// Colour adjustment mode: the adjustment radio buttons.
constexpr ValueMapRow kAdjustModes[] = {
    {0, 2633, "KDMADJUSTMODE_0"},
    {1, 2634, "KDMADJUSTMODE_1"},
};

// Colour adjustment object: text, graphics or images.
constexpr ValueMapRow kAdjustObjects[] = {
    {0, 2635, "KDMADJUSTOBJECT_TEXT"},
    {1, 2636, "KDMADJUSTOBJECT_LINE"},
    {2, 2637, "KDMADJUSTOBJECT_IMAGE"},
};

// Colour management by the host, the printer or none.
constexpr ValueMapRow kIcmTypes[] = {
    {0, 16910, "KDMICMTYPE_0"},
    {1, 16911, "KDMICMTYPE_1"},
    {2, 16912, "KDMICMTYPE_2"},
};

// Rendering intents.
constexpr ValueMapRow kIcmIntents[] = {
    {0, 16900, "KDMICMINTENT_0"},
    {1, 16901, "KDMICMINTENT_1"},
    {2, 16902, "KDMICMINTENT_2"},
    {3, 16903, "KDMICMINTENT_3"},
};

// Colour matching; profile entry n (stored 200 + n) shows as choice 565 + n.
constexpr ValueMapRow kColorMatchingModes[] = {
    {0, 16700, "KDMCOLORMATCHING_0"},         {1, 16701, "KDMCOLORMATCHING_1"},
    {2, 16702, "KDMCOLORMATCHING_2"},         {3, 16703, "KDMCOLORMATCHING_3"},
    {4, 16704, "KDMCOLORMATCHING_4"},         {5, 16705, "KDMCOLORMATCHING_5"},
    {6, 16706, "KDMCOLORMATCHING_6"},         {7, 16707, "KDMCOLORMATCHING_7"},
    {8, 16708, "KDMCOLORMATCHING_8"},         {16, 16716, "KDMCOLORMATCHING_16"},
    {32, 16732, "KDMCOLORMATCHING_32"},       {33, 16733, "KDMCOLORMATCHING_33"},
    {34, 16734, "KDMCOLORMATCHING_34"},       {35, 16735, "KDMCOLORMATCHING_35"},
    {36, 16736, "KDMCOLORMATCHING_36"},       {37, 16737, "KDMCOLORMATCHING_37"},
    {128, 16828, "KDMCOLORMATCHING_128"},     {129, 16829, "KDMCOLORMATCHING_129"},
    {130, 16830, "KDMCOLORMATCHING_130"},     {131, 16831, "KDMCOLORMATCHING_131"},
    {132, 16832, "KDMCOLORMATCHING_132"},     {200, 565, "KDMCOLORMATCHING_PROFILE0"},
    {201, 566, "KDMCOLORMATCHING_PROFILE1"},  {202, 567, "KDMCOLORMATCHING_PROFILE2"},
    {203, 568, "KDMCOLORMATCHING_PROFILE3"},  {204, 569, "KDMCOLORMATCHING_PROFILE4"},
    {205, 570, "KDMCOLORMATCHING_PROFILE5"},  {206, 571, "KDMCOLORMATCHING_PROFILE6"},
    {207, 572, "KDMCOLORMATCHING_PROFILE7"},  {208, 573, "KDMCOLORMATCHING_PROFILE8"},
    {209, 574, "KDMCOLORMATCHING_PROFILE9"},  {210, 575, "KDMCOLORMATCHING_PROFILE10"},
    {211, 576, "KDMCOLORMATCHING_PROFILE11"}, {212, 577, "KDMCOLORMATCHING_PROFILE12"},
    {213, 578, "KDMCOLORMATCHING_PROFILE13"}, {214, 579, "KDMCOLORMATCHING_PROFILE14"},
    {215, 580, "KDMCOLORMATCHING_PROFILE15"},
};

// Colour modes.
constexpr ValueMapRow kColorModes[] = {
    {0, 16100, "KDMCOLORMODE_0"},     {1, 16101, "KDMCOLORMODE_1"},     {2, 16102, "KDMCOLORMODE_2"},
    {3, 16103, "KDMCOLORMODE_3"},     {4, 16104, "KDMCOLORMODE_4"},     {16, 16116, "KDMCOLORMODE_16"},
    {128, 16228, "KDMCOLORMODE_128"}, {129, 16229, "KDMCOLORMODE_129"}, {130, 16230, "KDMCOLORMODE_130"},
    {131, 16231, "KDMCOLORMODE_131"}, {132, 16232, "KDMCOLORMODE_132"}, {255, 16355, "KDMCOLORMODE_255"},
};

// Dither types.
constexpr ValueMapRow kDitherTypes[] = {
    {257, 16401, "KDMDITHER_257"}, {258, 16402, "KDMDITHER_258"}, {259, 16403, "KDMDITHER_259"},
    {260, 16404, "KDMDITHER_260"}, {261, 16405, "KDMDITHER_261"}, {262, 16406, "KDMDITHER_262"},
    {263, 16407, "KDMDITHER_263"}, {384, 16528, "KDMDITHER_384"}, {385, 16529, "KDMDITHER_385"},
    {512, 16656, "KDMDITHER_512"}, {513, 16657, "KDMDITHER_513"}, {514, 16658, "KDMDITHER_514"},
    {515, 16659, "KDMDITHER_515"}, {516, 16660, "KDMDITHER_516"},
};

// Resolution codes of the destination resolution.
constexpr ValueMapRow kResolutionCodes[] = {
    {1, 9701, "KDMRESOLUTION_1"},   {2, 9702, "KDMRESOLUTION_2"},   {3, 9703, "KDMRESOLUTION_3"},
    {4, 9704, "KDMRESOLUTION_4"},   {5, 9705, "KDMRESOLUTION_5"},   {6, 9706, "KDMRESOLUTION_6"},
    {7, 9707, "KDMRESOLUTION_7"},   {17, 9717, "KDMRESOLUTION_17"}, {18, 9718, "KDMRESOLUTION_18"},
    {19, 9719, "KDMRESOLUTION_19"}, {20, 9720, "KDMRESOLUTION_20"}, {33, 9733, "KDMRESOLUTION_33"},
    {34, 9734, "KDMRESOLUTION_34"}, {35, 9735, "KDMRESOLUTION_35"}, {36, 9736, "KDMRESOLUTION_36"},
    {37, 9737, "KDMRESOLUTION_37"},
};

// Display unit: the unit radio buttons (0.1 mm, 0.01 inch).
constexpr ValueMapRow kDisplayUnits[] = {
    {0, 2182, "KDMDSPUNIT_MM"},
    {1, 2183, "KDMDSPUNIT_INCH"},
};

// Extended print area.
constexpr ValueMapRow kPrintAreas[] = {
    {0, 14100, "KDMEXTPRINTAREA_0"}, {1, 14101, "KDMEXTPRINTAREA_1"}, {2, 14102, "KDMEXTPRINTAREA_2"},
    {3, 14103, "KDMEXTPRINTAREA_3"}, {4, 14104, "KDMEXTPRINTAREA_4"}, {5, 14105, "KDMEXTPRINTAREA_5"},
};

// Print-quality modes: the quality radio buttons.
constexpr ValueMapRow kPrintMacros[] = {
    {0, 2122, "KDMPRINTMACRO_STANDARD"},   {1, 2126, "KDMPRINTMACRO_PHOTO"},
    {2, 2127, "KDMPRINTMACRO_DTP"},        {3, 2128, "KDMPRINTMACRO_CAD"},
    {17, 2481, "KDMPRINTMACRO_TONERSAVE"}, {20, 2565, "KDMPRINTMACRO_SPEED"},
    {64, 2883, "KDMPRINTMACRO_POP"},
};

// Colour balance: the balance radio buttons.
constexpr ValueMapRow kBalanceMacros[] = {
    {16, 2131, "KDMBALANCE_STANDARD"}, {17, 2132, "KDMBALANCE_VIVID"}, {18, kNoChoice, nullptr},
    {19, kNoChoice, nullptr},          {20, kNoChoice, nullptr},       {32, 3197, "KDMBALANCE_USER"},
};

// User quality settings: entry n (stored 32 + n) is choice 135 + n.
constexpr ValueMapRow kUserPrintMacros[] = {
    {32, 135, "KDMUSERMACRO_32"}, {33, 136, "KDMUSERMACRO_33"}, {34, 137, "KDMUSERMACRO_34"},
    {35, 138, "KDMUSERMACRO_35"}, {36, 139, "KDMUSERMACRO_36"}, {37, 140, "KDMUSERMACRO_37"},
    {38, 141, "KDMUSERMACRO_38"}, {39, 142, "KDMUSERMACRO_39"}, {160, kNoChoice, nullptr},
};

// TrueType font handling: the font radio buttons.
constexpr ValueMapRow kTrueTypeFonts[] = {
    {1, 2284, "KDMTTFONT_SUBSTITUTE"}, {2, 2285, "KDMTTFONT_DOWNLOAD"}, {3, 2286, "KDMTTFONT_IMAGE"},
    {4, kNoChoice, nullptr},           {5, kNoChoice, nullptr},         {6, kNoChoice, nullptr},
};

// Resolution border handling.
constexpr ValueMapRow kResBorders[] = {
    {0, 14110, "KDMRESBORDER_0"}, {1, 14111, "KDMRESBORDER_1"}, {2, 14112, "KDMRESBORDER_2"},
    {3, 14113, "KDMRESBORDER_3"}, {4, 14114, "KDMRESBORDER_4"},
};

// Toner saving.
constexpr ValueMapRow kTonerSaves[] = {
    {0, 14120, "KDMTONERSAVE_0"},
    {1, 14121, "KDMTONERSAVE_1"},
    {2, 14122, "KDMTONERSAVE_2"},
};

// Printer emulations.
constexpr ValueMapRow kEmulations[] = {
    {0, 14200, "KDMEMULATION_0"},   {1, 14201, "KDMEMULATION_1"},     {2, 14202, "KDMEMULATION_2"},
    {3, 14203, "KDMEMULATION_3"},   {4, 14204, "KDMEMULATION_4"},     {5, 14205, "KDMEMULATION_5"},
    {6, 14206, "KDMEMULATION_6"},   {7, 14207, "KDMEMULATION_7"},     {8, 14208, "KDMEMULATION_8"},
    {9, 14209, "KDMEMULATION_9"},   {10, 14210, "KDMEMULATION_10"},   {11, 14211, "KDMEMULATION_11"},
    {12, 14212, "KDMEMULATION_12"}, {13, 14213, "KDMEMULATION_13"},   {14, 14214, "KDMEMULATION_14"},
    {32, 14232, "KDMEMULATION_32"}, {33, 14233, "KDMEMULATION_33"},   {34, 14234, "KDMEMULATION_34"},
    {35, 14235, "KDMEMULATION_35"}, {36, 14236, "KDMEMULATION_36"},   {37, 14237, "KDMEMULATION_37"},
    {38, 14238, "KDMEMULATION_38"}, {39, 14239, "KDMEMULATION_39"},   {40, 14240, "KDMEMULATION_40"},
    {41, 14241, "KDMEMULATION_41"}, {42, 14242, "KDMEMULATION_42"},   {43, 14243, "KDMEMULATION_43"},
    {44, 14244, "KDMEMULATION_44"}, {45, 14245, "KDMEMULATION_45"},   {46, 14246, "KDMEMULATION_46"},
    {47, 14247, "KDMEMULATION_47"}, {255, 14455, "KDMEMULATION_255"},
};

// Print methods: 0-3 are choices 53-56 (3 stored print), 4-10 choices 13357-13363.
constexpr ValueMapRow kPrintMethods[] = {
    {0, 53, "KDMPRNMETHOD_NORMAL"}, {1, 54, "KDMPRNMETHOD_SECURE"}, {2, 55, "KDMPRNMETHOD_PROOF"},
    {3, 56, "KDMPRNMETHOD_STORED"}, {4, 13357, "KDMPRNMETHOD_4"},   {5, 13358, "KDMPRNMETHOD_5"},
    {6, 13359, "KDMPRNMETHOD_6"},   {7, 13360, "KDMPRNMETHOD_7"},   {8, 13361, "KDMPRNMETHOD_8"},
    {9, 13362, "KDMPRNMETHOD_9"},   {10, 13363, "KDMPRNMETHOD_10"},
};

// Load sharing: the six command radio buttons.
constexpr ValueMapRow kLoadShares[] = {
    {0, 2669, "KDMLOADSHARE_0"},   {1, 2670, "KDMLOADSHARE_1"},   {2, 2671, "KDMLOADSHARE_2"},
    {16, 2672, "KDMLOADSHARE_16"}, {17, 2673, "KDMLOADSHARE_17"}, {18, 2674, "KDMLOADSHARE_18"},
};

// Address type of remote printing: the two remote radio buttons.
constexpr ValueMapRow kAddressTypes[] = {
    {0, 2482, "KDMADDRESSTYPE_0"},
    {1, 2483, "KDMADDRESSTYPE_1"},
};

// Telephone line of remote printing.
constexpr ValueMapRow kTelLines[] = {
    {0, 14130, "KDMTELLINE_0"}, {1, 14131, "KDMTELLINE_1"}, {2, 14132, "KDMTELLINE_2"},
    {3, 14133, "KDMTELLINE_3"}, {4, 14134, "KDMTELLINE_4"},
};

// Feed orientation of the free-size input: the two orientation radio buttons.
constexpr ValueMapRow kFreeSizeInputOrients[] = {
    {1, 2701, "KDMFREESIZEORIENT_PORTRAIT"},
    {2, 2702, "KDMFREESIZEORIENT_LANDSCAPE"},
};

// Feed orientation of the manual tray.
constexpr ValueMapRow kManualTrayOrients[] = {
    {0, 2840, "KDMMANUALORIENT_PORTRAIT"},
    {1, 2841, "KDMMANUALORIENT_LANDSCAPE"},
};

// Orientation of the custom size being edited.
constexpr ValueMapRow kFreeSizeOrients[] = {
    {1, 2679, "WDMFREESIZEORIENT_PORTRAIT"},
    {2, 2680, "WDMFREESIZEORIENT_LANDSCAPE"},
};

// Kind of a user settings entry.
constexpr ValueMapRow kUserSetTypes[] = {
    {0, 14140, "WDMUSERSETTYPE_0"},
    {1, 14141, "WDMUSERSETTYPE_1"},
    {2, 14142, "WDMUSERSETTYPE_2"},
};

// Watermark effects.
constexpr ValueMapRow kWmEffects[] = {
    {0, 14150, "WDMWMEFFECT_0"}, {1, 14151, "WDMWMEFFECT_1"}, {2, 14152, "WDMWMEFFECT_2"},
    {3, 14153, "WDMWMEFFECT_3"}, {4, 14154, "WDMWMEFFECT_4"},
};

// Watermark positions.
constexpr ValueMapRow kWmPositions[] = {
    {0, 14160, "WDMWMPOSI_0"},   {1, 14161, "WDMWMPOSI_1"},   {2, 14162, "WDMWMPOSI_2"},
    {4, 14163, "WDMWMPOSI_4"},   {8, 14164, "WDMWMPOSI_8"},   {16, 14165, "WDMWMPOSI_16"},
    {32, 14166, "WDMWMPOSI_32"}, {64, 14167, "WDMWMPOSI_64"}, {65, 14168, "WDMWMPOSI_65"},
    {66, 14169, "WDMWMPOSI_66"}, {68, 14170, "WDMWMPOSI_68"}, {72, 14171, "WDMWMPOSI_72"},
    {80, 14172, "WDMWMPOSI_80"}, {96, 14173, "WDMWMPOSI_96"},
};

// Watermark colours.
constexpr ValueMapRow kWmColors[] = {
    {0, 14180, "WDMWMCOLOR_0"}, {1, 14181, "WDMWMCOLOR_1"}, {2, 14182, "WDMWMCOLOR_2"},
    {3, 14183, "WDMWMCOLOR_3"}, {4, 14184, "WDMWMCOLOR_4"}, {5, 14185, "WDMWMCOLOR_5"},
    {6, 14186, "WDMWMCOLOR_6"}, {7, 14187, "WDMWMCOLOR_7"},
};

// Watermark font styles.
constexpr ValueMapRow kWmFontStyles[] = {
    {0, 14190, "WDMWMFONTSTYLE_0"},
    {1, 14191, "WDMWMFONTSTYLE_1"},
    {2, 14192, "WDMWMFONTSTYLE_2"},
    {3, 14193, "WDMWMFONTSTYLE_3"},
};

// Colour modes of one object class.
constexpr ValueMapRow kObjectColorModes[] = {
    {0, 16100, "WDMCOLORMODE_0"},     {1, 16101, "WDMCOLORMODE_1"},     {2, 16102, "WDMCOLORMODE_2"},
    {3, 16103, "WDMCOLORMODE_3"},     {4, 16104, "WDMCOLORMODE_4"},     {16, 16116, "WDMCOLORMODE_16"},
    {128, 16228, "WDMCOLORMODE_128"}, {129, 16229, "WDMCOLORMODE_129"}, {130, 16230, "WDMCOLORMODE_130"},
    {131, 16231, "WDMCOLORMODE_131"}, {255, 16355, "WDMCOLORMODE_255"},
};

// Dither types of one object class.
constexpr ValueMapRow kObjectDitherTypes[] = {
    {257, 16401, "WDMDITHER_257"}, {258, 16402, "WDMDITHER_258"}, {259, 16403, "WDMDITHER_259"},
    {260, 16404, "WDMDITHER_260"}, {261, 16405, "WDMDITHER_261"}, {262, 16406, "WDMDITHER_262"},
    {263, 16407, "WDMDITHER_263"}, {384, 16528, "WDMDITHER_384"}, {385, 16529, "WDMDITHER_385"},
    {512, 16656, "WDMDITHER_512"}, {513, 16657, "WDMDITHER_513"}, {514, 16658, "WDMDITHER_514"},
    {515, 16659, "WDMDITHER_515"},
};

// Installed printer memory in megabytes (0: not known).
constexpr ValueMapRow kPrinterMemory[] = {
    {0, kNoChoice, nullptr},           {64, 15064, "KDMMEMORY_64MB"},   {96, 15096, "KDMMEMORY_96MB"},
    {128, 15128, "KDMMEMORY_128MB"},   {192, 15192, "KDMMEMORY_192MB"}, {256, 15256, "KDMMEMORY_256MB"},
    {384, 15384, "KDMMEMORY_384MB"},   {512, 15512, "KDMMEMORY_512MB"}, {768, 15768, "KDMMEMORY_768MB"},
    {1024, 16024, "KDMMEMORY_1024MB"},
};

// Paper loaded in a tray (0: not known).
constexpr ValueMapRow kTrayPapers[] = {
    {0, kNoChoice, nullptr},
    {1, 7001, "KDMTRAYPAPER_LETTER"},
    {3, 7003, "KDMTRAYPAPER_TABLOID"},
    {5, 7005, "KDMTRAYPAPER_LEGAL"},
    {6, 7006, "KDMTRAYPAPER_STATEMENT"},
    {7, 7007, "KDMTRAYPAPER_EXECUTIVE"},
    {8, 7008, "KDMTRAYPAPER_A3"},
    {9, 7009, "KDMTRAYPAPER_A4"},
    {11, 7011, "KDMTRAYPAPER_A5"},
    {12, 7012, "KDMTRAYPAPER_B4"},
    {13, 7013, "KDMTRAYPAPER_B5"},
    {14, 7014, "KDMTRAYPAPER_FOLIO"},
    {20, 7020, "KDMTRAYPAPER_ENV10"},
    {27, 7027, "KDMTRAYPAPER_ENVDL"},
    {28, 7028, "KDMTRAYPAPER_ENVC5"},
    {31, 7031, "KDMTRAYPAPER_ENVC6"},
    {37, 7037, "KDMTRAYPAPER_ENVMONARCH"},
    {43, 7043, "KDMTRAYPAPER_POSTCARD"},
    {70, 7070, "KDMTRAYPAPER_A6"},
    {82, 7082, "KDMTRAYPAPER_DBLPOSTCARD"},
    {88, 7088, "KDMTRAYPAPER_B6"},
    {93, 7093, "KDMTRAYPAPER_16K"},
    {449, 7449, "KDMTRAYPAPER_ANYSIZE"},
    {512, 7512, "KDMTRAYPAPER_A3WIDE"},
    {513, 7513, "KDMTRAYPAPER_FOOLSCAP"},
    {514, 7514, "KDMTRAYPAPER_F"},
    {517, 7517, "KDMTRAYPAPER_8K"},
    {1024, 8024, "KDMTRAYPAPER_SAMEASPAGE"},
};

// Media loaded in a tray (0: not known).
constexpr ValueMapRow kTrayMedia[] = {
    {0, kNoChoice, nullptr},
    {1, 11001, "KDMMEDIA_PLAIN"},
    {2, 11002, "KDMMEDIA_RECYCLED"},
    {3, 11003, "KDMMEDIA_COLOR"},
    {257, 11257, "KDMMEDIA_257"},
    {258, 11258, "KDMMEDIA_258"},
    {259, 11259, "KDMMEDIA_259"},
    {260, 11260, "KDMMEDIA_260"},
    {261, 11261, "KDMMEDIA_261"},
    {262, 11262, "KDMMEDIA_262"},
    {263, 11263, "KDMMEDIA_263"},
    {264, 11264, "KDMMEDIA_264"},
    {265, 11265, "KDMMEDIA_265"},
    {266, 11266, "KDMMEDIA_266"},
    {267, 11267, "KDMMEDIA_267"},
    {268, 11268, "KDMMEDIA_268"},
    {269, 11269, "KDMMEDIA_269"},
    {270, 11270, "KDMMEDIA_270"},
    {271, 11271, "KDMMEDIA_271"},
    {272, 11272, "KDMMEDIA_272"},
    {273, 11273, "KDMMEDIA_273"},
    {274, 11274, "KDMMEDIA_274"},
    {275, 11275, "KDMMEDIA_275"},
    {276, 11276, "KDMMEDIA_276"},
    {279, 11279, "KDMMEDIA_279"},
    {280, 11280, "KDMMEDIA_280"},
    {281, 11281, "KDMMEDIA_281"},
    {282, 11282, "KDMMEDIA_282"},
    {283, 11283, "KDMMEDIA_283"},
    {284, 11284, "KDMMEDIA_284"},
    {285, 11285, "KDMMEDIA_285"},
    {286, 11286, "KDMMEDIA_286"},
    {287, 11287, "KDMMEDIA_287"},
    {288, 11288, "KDMMEDIA_288"},
    {289, 11289, "KDMMEDIA_289"},
    {290, 11290, "KDMMEDIA_290"},
    {291, 11291, "KDMMEDIA_291"},
    {292, 11292, "KDMMEDIA_292"},
    {293, 11293, "KDMMEDIA_293"},
    {294, 11294, "KDMMEDIA_294"},
    {295, 11295, "KDMMEDIA_295"},
    {296, 11296, "KDMMEDIA_296"},
    {297, 11297, "KDMMEDIA_297"},
    {298, 11298, "KDMMEDIA_298"},
    {299, 11299, "KDMMEDIA_299"},
    {300, 11300, "KDMMEDIA_300"},
    {301, 11301, "KDMMEDIA_301"},
    {302, 11302, "KDMMEDIA_302"},
    {385, 11385, "KDMMEDIA_385"},
    {386, 11386, "KDMMEDIA_386"},
    {513, 11513, "KDMMEDIA_513"},
    {514, 11514, "KDMMEDIA_514"},
    {515, 11515, "KDMMEDIA_515"},
    {516, 11516, "KDMMEDIA_516"},
    {517, 11517, "KDMMEDIA_517"},
    {518, 11518, "KDMMEDIA_518"},
    {519, 11519, "KDMMEDIA_519"},
    {520, 11520, "KDMMEDIA_520"},
    {1025, 13708, "KDMMEDIA_CUSTOM1"},
    {1026, 13709, "KDMMEDIA_CUSTOM2"},
    {1027, 13710, "KDMMEDIA_CUSTOM3"},
    {1028, 13711, "KDMMEDIA_CUSTOM4"},
    {1029, 13712, "KDMMEDIA_CUSTOM5"},
    {1030, 13713, "KDMMEDIA_CUSTOM6"},
    {1031, 13714, "KDMMEDIA_CUSTOM7"},
    {1032, 13715, "KDMMEDIA_CUSTOM8"},
    {1033, 13716, "KDMMEDIA_CUSTOM9"},
    {1034, 13717, "KDMMEDIA_CUSTOM10"},
    {1035, 13718, "KDMMEDIA_CUSTOM11"},
    {1036, 13719, "KDMMEDIA_CUSTOM12"},
    {1037, 13720, "KDMMEDIA_CUSTOM13"},
    {1038, 13721, "KDMMEDIA_CUSTOM14"},
    {1039, 13722, "KDMMEDIA_CUSTOM15"},
    {1040, 13723, "KDMMEDIA_CUSTOM16"},
};
// One line of the hand-kept table below: an option and the row list or lists that describe its
// values. It holds pointers to the row arrays and not copies, so several options can name the same
// array, as eight of them do with kInputTrays. BuildPairs and BuildSources turn these entries into
// the flat pairs and the records that the lookups return. The macros fill the members by position,
// so a change in the order of members has to be made in the macros too.
struct MapDef {
  // The search key. Entries of kMapDefs must rise strictly by this number, since BuildSources
  // keeps their order and FindSource searches it by halves.
  uint16_t optionId;
  // The list for portrait pages, or the one list for both orientations when landscapeRows is null.
  // It is never null in kMapDefs, and PairCount and BuildPairs read it without a test.
  const ValueMapRow* rows;
  // Counts the rows as written, including those with kNoChoice, and leaves out the end pair, which
  // PairCount adds. For kSortTypes it is 7, although just three of the rows carry a choice of
  // their own.
  int rowCount;
  // Null for an option with a single list. This pointer, and not the count beside it, decides
  // whether a second list and a second end pair are laid out, and TblValueMapHasLandscapeList
  // gives its answer from the same test.
  const ValueMapRow* landscapeRows;
  // Zero when landscapeRows is null. It need not equal rowCount: the two lists are counted and
  // copied separately, although the pairs of lists here are of equal length.
  int landscapeRowCount;
};

// Makes an entry with one list. The row count comes from the array itself, so rows can be added or
// removed without touching a number. The argument must be the array by name: std::size does not
// accept a plain pointer, and a pointer would stop the build here instead of giving a wrong count.
// The null and the 0 at the end mean that there is no landscape list.
#define KELP_MAP(id, rows) \
  MapDef { id, rows, static_cast<int>(std::size(rows)), nullptr, 0 }
// Makes an entry with two lists, portrait first. Nothing in the types tells the two arguments
// apart, so swapping them would compile and show the landscape texts for portrait pages. Options
// 92, 94, 120 and 121 are built with it; their counterparts 954 to 957 take the portrait arrays
// through KELP_MAP.
#define KELP_MAP2(id, portrait, landscape)                                                                 \
  MapDef {                                                                                                 \
    id, portrait, static_cast<int>(std::size(portrait)), landscape, static_cast<int>(std::size(landscape)) \
  }

// Sorted by option id.
constexpr MapDef kMapDefs[] = {
    KELP_MAP(7, kOrientations),                                   // dmOrientation
    KELP_MAP(8, kPaperSizes),                                     // dmPaperSize
    KELP_MAP(13, kPaperSources),                                  // dmDefaultSource
    KELP_MAP(15, kColors),                                        // dmColor
    KELP_MAP(36, kUIModes),                                       // kdmUIModeChange
    KELP_MAP(37, kPresets),                                       // kdmPresetNo
    KELP_MAP(46, kOutPaperSizes),                                 // kdmOutPaperSize
    KELP_MAP(53, kOutputTrays),                                   // kdmOutputTrayID
    KELP_MAP(54, kMediaTypes),                                    // kdmMediaType
    KELP_MAP(87, kScaleTypes),                                    // kdmScaleType
    KELP_MAP(91, kNupPostKinds),                                  // kdmNUPPOSTKind
    KELP_MAP2(92, kNupTypesPortrait, kNupTypesLandscape),         // kdmNUPType
    KELP_MAP2(94, kDuplexTypesPortrait, kDuplexTypesLandscape),   // kdmDuplexType
    KELP_MAP(95, kShiftDirections),                               // kdmShiftDir
    KELP_MAP(108, kHFDatePositions),                              // kdmHFDatePosi
    KELP_MAP(109, kHFDateForms),                                  // kdmHFDateForm
    KELP_MAP(110, kHFPagePositions),                              // kdmHFPagePosi
    KELP_MAP(111, kHFPageForms),                                  // kdmHFPageForm
    KELP_MAP(112, kHFStrPositions),                               // kdmHFStrPosi
    KELP_MAP(113, kHFStrForms),                                   // kdmHFStrForm
    KELP_MAP(119, kSortTypes),                                    // kdmSortType
    KELP_MAP2(120, kPunchTypesPortrait, kPunchTypesLandscape),    // kdmPunchType
    KELP_MAP2(121, kStapleTypesPortrait, kStapleTypesLandscape),  // kdmStapleType
    KELP_MAP(122, kMarkPaperTypes),                               // kdmMarkPaperType
    KELP_MAP(123, kInputTrays),                                   // kdmMPInputTray
    KELP_MAP(124, kCoverTypes),                                   // kdmCoverType
    KELP_MAP(125, kInputTrays),                                   // kdmCoverInputTray
    KELP_MAP(126, kBackCoverTypes),                               // kdmBackCoverType
    KELP_MAP(127, kInputTrays),                                   // kdmBackCoverInputTray
    KELP_MAP(128, kAdjustModes),                                  // kdmAdjustMode
    KELP_MAP(129, kAdjustObjects),                                // kdmAdjustObject
    KELP_MAP(131, kIcmTypes),                                     // kdmICMType
    KELP_MAP(132, kIcmIntents),                                   // kdmICMIntent
    KELP_MAP(133, kColorMatchingModes),                           // kdmColorMatchingMode
    KELP_MAP(134, kColorModes),                                   // kdmColorMode
    KELP_MAP(137, kDitherTypes),                                  // kdmDitherType
    KELP_MAP(152, kResolutionCodes),                              // kdmDstResolutionBoth
    KELP_MAP(171, kDisplayUnits),                                 // kdmDspUnit
    KELP_MAP(173, kPrintAreas),                                   // kdmExtPrintArea
    KELP_MAP(177, kPrintMacros),                                  // kdmPrintMacro
    KELP_MAP(178, kBalanceMacros),                                // kdmBalanceMacro
    KELP_MAP(179, kUserPrintMacros),                              // kdmUserPrintMacro
    KELP_MAP(180, kTrueTypeFonts),                                // kdmTTFont
    KELP_MAP(181, kResBorders),                                   // kdmResBorder
    KELP_MAP(200, kTonerSaves),                                   // kdmTonerSave
    KELP_MAP(201, kEmulations),                                   // kdmEmulation
    KELP_MAP(209, kPrintMethods),                                 // kdmPrnMethod
    KELP_MAP(227, kLoadShares),                                   // kdmLoadShare
    KELP_MAP(229, kAddressTypes),                                 // kdmAddressType
    KELP_MAP(232, kTelLines),                                     // kdmTelLine
    KELP_MAP(342, kInputTrays),                                   // kdmPaperFreeSizeTray
    KELP_MAP(343, kFreeSizeInputOrients),                         // kdmPaperFreeSizeOrient
    KELP_MAP(346, kInputTrays),                                   // kdmPrintFreeSizeTray
    KELP_MAP(347, kFreeSizeInputOrients),                         // kdmPrintFreeSizeOrient
    KELP_MAP(403, kManualTrayOrients),                            // kdmOrientationManualTray
    KELP_MAP(404, kMediaTypes),                                   // kdmCoverMediaType
    KELP_MAP(405, kMediaTypes),                                   // kdmBackCoverMediaType
    KELP_MAP(406, kMediaTypes),                                   // kdmMPInputMediaType
    KELP_MAP(444, kResolutionCodes),                              // kdmHiddenDstResolutionBoth
    KELP_MAP(918, kInputTrays),                                   // wdmFreeSizeTray
    KELP_MAP(919, kFreeSizeOrients),                              // wdmFreeSizeOrient
    KELP_MAP(928, kUserSetTypes),                                 // wdmUserSetType
    KELP_MAP(938, kWmEffects),                                    // wdmWmEffect
    KELP_MAP(939, kWmPositions),                                  // wdmWmPosi
    KELP_MAP(947, kWmColors),                                     // wdmWmColor
    KELP_MAP(951, kWmFontStyles),                                 // wdmWmFontStyle
    KELP_MAP(954, kNupTypesPortrait),                             // wdmNUPType
    KELP_MAP(955, kDuplexTypesPortrait),                          // wdmDuplexType
    KELP_MAP(956, kPunchTypesPortrait),                           // wdmPunchType
    KELP_MAP(957, kStapleTypesPortrait),                          // wdmStapleType
    KELP_MAP(958, kIcmIntents),                                   // wdmICMIntentText
    KELP_MAP(959, kIcmIntents),                                   // wdmICMIntentLine
    KELP_MAP(960, kIcmIntents),                                   // wdmICMIntentImage
    KELP_MAP(961, kColorMatchingModes),                           // wdmColorMatchingText
    KELP_MAP(962, kColorMatchingModes),                           // wdmColorMatchingLine
    KELP_MAP(963, kColorMatchingModes),                           // wdmColorMatchingImage
    KELP_MAP(964, kObjectColorModes),                             // wdmColorModeText
    KELP_MAP(965, kObjectColorModes),                             // wdmColorModeLine
    KELP_MAP(966, kObjectColorModes),                             // wdmColorModeImage
    KELP_MAP(967, kObjectDitherTypes),                            // wdmDitherTypeText
    KELP_MAP(968, kObjectDitherTypes),                            // wdmDitherTypeLine
    KELP_MAP(969, kObjectDitherTypes),                            // wdmDitherTypeImage
    KELP_MAP(10012, kPrinterMemory),                              // kdmPrinterMemory
    KELP_MAP(10175, kTrayPapers),                                 // kdmTray1Paper
    KELP_MAP(10176, kTrayPapers),                                 // kdmTray2Paper
    KELP_MAP(10177, kTrayPapers),                                 // kdmTray3Paper
    KELP_MAP(10178, kTrayPapers),                                 // kdmTray4Paper
    KELP_MAP(10200, kTrayPapers),                                 // kdmTray26PaperLCT1
    KELP_MAP(10202, kTrayPapers),                                 // kdmTray28PaperManual
    KELP_MAP(10207, kTrayMedia),                                  // kdmTray1Media
    KELP_MAP(10208, kTrayMedia),                                  // kdmTray2Media
    KELP_MAP(10209, kTrayMedia),                                  // kdmTray3Media
    KELP_MAP(10210, kTrayMedia),                                  // kdmTray4Media
    KELP_MAP(10232, kTrayMedia),                                  // kdmTray26MediaLCT1
    KELP_MAP(10234, kTrayMedia),                                  // kdmTray28MediaManual
    KELP_MAP(10276, kInputTrays),                                 // kdmCoverDefTray
    KELP_MAP(10277, kInputTrays),                                 // kdmMPDefTray
};

#undef KELP_MAP
#undef KELP_MAP2

// The number of options with a map, taken from the table so that the size of kKeyMaps follows when
// an entry is added. It counts options and not arrays: an array named by several options counts
// once for each of them.
constexpr std::size_t kKeyCount = std::size(kMapDefs);

// Every key gets its own copy of its pairs: each list and its end pair, the
// landscape list behind the portrait list.
constexpr std::size_t PairCount(const MapDef& d) {
  // The one place that states how much room an option takes, and BuildPairs must write exactly
  // this many. One list of n rows needs n + 1 pairs: kOrientations has 2 rows and takes 3. Two
  // lists need an end pair each: the duplex types of option 94 have 10 rows in either list and
  // take 10 + 1 + 10 + 1 = 22.
  return static_cast<std::size_t>(d.rowCount) + 1 +
         (d.landscapeRows ? static_cast<std::size_t>(d.landscapeRowCount) + 1 : 0);
}

// Adds up the room of all options at compile time, because the result is the size of an array type
// and has to be a constant. The first three entries give 3 + 37 + 12 = 52, so the pairs of the
// fourth, option 15, begin at index 52.
constexpr std::size_t TotalPairs() {
  std::size_t n = 0;
  // Shared arrays are counted again for each option that names them. The ten rows of kInputTrays
  // with their end pair cost 11 pairs for each of its eight options, 88 in all.
  for (const MapDef& d : kMapDefs) n += PairCount(d);
  return n;
}

// Lays the lists of all options end to end in one array, in the order of kMapDefs. For each option
// it writes the portrait rows, an end pair and, if there is a landscape list, its rows and another
// end pair. This order is a contract with two other places: BuildSources works out the start of
// each option from PairCount alone, and TblFindValueMap hands out a bare pointer whose reader
// relies on the end pairs. A change of layout has to be made in PairCount as well.
constexpr std::array<ValueMapPair, TotalPairs()> BuildPairs() {
  // The braces set every pair to zero at the start. Before C++20 a constexpr function may not hold
  // an uninitialised local variable, so they are needed even though the loops below write each
  // element afterwards.
  std::array<ValueMapPair, TotalPairs()> pairs{};
  // One index runs through all options and is never set back, so each list begins directly behind
  // the end pair of the one before it. At the end it equals TotalPairs().
  std::size_t i = 0;
  // The same walk in the same order as in BuildSources. Both must go through kMapDefs from front
  // to back, or an option would be given the pairs of another.
  for (const MapDef& d : kMapDefs) {
    // Copies the value and the choice and drops the name, which stays reachable through the rows.
    // Rows with kNoChoice are copied like the others, so a stored value without a shown choice
    // still has its pair. No row is sorted or merged: the order in the array is the order as
    // written, such as 7, 1, 3, 2 at the start of the paper sources.
    for (int r = 0; r < d.rowCount; ++r) pairs[i++] = ValueMapPair{d.rows[r].value, d.rows[r].choice};
    // The end pair. Its value alone does not mark it, since 0 is a real stored value in many
    // lists: the sheet styles begin with value 0 under choice 2514. A reader that stopped at the
    // first value 0 would find that list empty, so the choice has to be looked at too.
    pairs[i++] = ValueMapPair{0, 0};
    // The test must be the one that PairCount makes. If one of them looked at the count and the
    // other at the pointer, an empty landscape list would shift the pairs of all later options by
    // one.
    if (d.landscapeRows != nullptr) {
      // The landscape rows follow at once, with no mark of their own. For option 94 the portrait
      // rows take indexes 0 to 9 from the start of its block, the end pair index 10, and the
      // landscape rows 11 to 20.
      for (int r = 0; r < d.landscapeRowCount; ++r) {
        // The stored values are the same numbers as in the portrait block, so a search that ran on
        // past the first end pair would find each value a second time with the landscape choice.
        pairs[i++] = ValueMapPair{d.landscapeRows[r].value, d.landscapeRows[r].choice};
      }
      // The second list needs its own end pair because the pairs of the next option follow
      // directly. Without it a reader of the landscape punch positions of option 120 would run on
      // into the staple positions of option 121.
      pairs[i++] = ValueMapPair{0, 0};
    }
  }
  // Returned by value, which costs nothing at run time here: the call below is evaluated by the
  // compiler and the finished array becomes static data.
  return pairs;
}
// Being constexpr, this forces the whole layout to be worked out during the build. A write past
// the last element is not allowed in a constant expression, so a PairCount that is too small for
// what BuildPairs writes stops the build. It must stand before kKeyMaps, whose records point into
// it.
constexpr auto kPairs = BuildPairs();

// Makes the record that the lookups return for each option: its id, its row lists with their
// counts, and the address of its first pair. The addresses come from a running sum of PairCount
// and not from a search in kPairs, so the result is right only while BuildPairs writes the same
// blocks in the same order. The records keep the order of kMapDefs, and with it the sorting that
// FindSource needs.
constexpr std::array<ValueMapSource, kKeyCount> BuildSources() {
  // Zeroed first for the same reason as the pairs: a constexpr function before C++20 needs its
  // locals initialised. Each element is replaced in the loop, since the array and the loop share
  // kKeyCount.
  std::array<ValueMapSource, kKeyCount> sources{};
  // The distance in pairs, not bytes, from the start of kPairs to the block of the option in hand.
  // It starts at 0 because the first option has nothing in front of it.
  std::size_t offset = 0;
  // The loop counts with an index because it fills sources[k] from kMapDefs[k]; record k and entry
  // k always describe the same option.
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    const MapDef& d = kMapDefs[k];
    // The values are given by position, the pairs pointer last. The row pointers are passed on
    // unchanged, so options that name one array share its rows, while the pairs pointer is
    // different for each option. Options 7 and 8 get kPairs.data() + 0 and + 3. The pointers can
    // be constants because kPairs and the row arrays have static storage.
    sources[k] = ValueMapSource{
        d.optionId, d.rows, d.rowCount, d.landscapeRows, d.landscapeRowCount, kPairs.data() + offset};
    // Moves on only after the record has been made; doing it before would give each option the
    // block of its successor. The sum runs 0, 3, 40, 52, 55 for options 7, 8, 13, 15 and 36: 2
    // rows and an end, 36 and an end, 11 and an end, 2 and an end.
    offset += PairCount(d);
  }
  return sources;
}
// The table that all three public functions read. It is complete before any code of the program
// runs, so the lookups work from static initialisers too and need no lock: nothing writes to it.
// To add an option, put its line in kMapDefs at the place its id calls for; the count, the pairs
// and this table follow by themselves.
constexpr auto kKeyMaps = BuildSources();

// Finds the record of an option by binary search, or returns null if the option has no value map.
// That is an ordinary answer: ids such as 9 or 93 are simply not in the table. The result points
// into kKeyMaps, so it stays valid and is the same for every call with that id. If an id were
// entered twice, the first entry would be found and the second never.
const ValueMapSource* FindSource(uint16_t optionId) {
  // Gives the first record whose id is not less than the one sought, which is the wanted record or
  // the place where it would stand. For 94 it stops at 94; for 93 it also stops at 94; for 10278
  // it reaches the end. This holds only for records in rising order: an entry out of place could
  // be passed over while its neighbours are still found. The comparison takes the record first and
  // the id second, as lower_bound calls it.
  const auto it = std::lower_bound(kKeyMaps.begin(), kKeyMaps.end(), optionId,
                                   [](const ValueMapSource& s, uint16_t id) { return s.optionId < id; });
  // The end has to be ruled out first, because an id above the last one, 10277, leaves no record
  // to look at. The second test turns away the near misses, such as 93 stopping at 94. &*it makes
  // a plain pointer of the iterator, which in std::array may be a class type.
  return (it != kKeyMaps.end() && it->optionId == optionId) ? &*it : nullptr;
}

}  // namespace

// Gives the whole table for callers that go through all options, such as one that needs the value
// names, which the pairs do not hold. The records come in rising order of option id. There is no
// end record, so the count is the only limit; a caller that passes null has to know it from
// elsewhere.
const ValueMapSource* TblGetValueMapSources(int* count) {
  // The count may be left out by passing null. It is the number of options and not of rows or
  // pairs.
  if (count != nullptr) *count = static_cast<int>(kKeyMaps.size());
  // Points at static constant data: it is never null, the caller does not free it, and repeated
  // calls return the same address.
  return kKeyMaps.data();
}

// Returns the first pair of the option's portrait list, or null for an option without a map. No
// length is given, so the reader goes on to the pair {0, 0}. A landscape list starts directly
// behind that pair, but only some options have one; ask TblValueMapHasLandscapeList before
// stepping over the end. For option 94 pair 11 is its first landscape pair, while for option 7
// pair 3 is already {1, 7001} of option 8. Behind the end pair of the last option there is nothing
// to read.
const ValueMapPair* TblFindValueMap(uint16_t optionId) {
  const ValueMapSource* s = FindSource(optionId);
  // Null has to be caught here because a missing record has no pairs to point to. A pointer that
  // is not null leads to at least one row before the end pair, as no list in the table is empty.
  return s != nullptr ? s->pairs : nullptr;
}

// Tells whether a second list follows the first end pair of the pointer from TblFindValueMap. It
// is true for options 92, 94, 120 and 121. False has two meanings that the caller cannot tell
// apart here: the option has one list for both orientations, or it has no map at all;
// TblFindValueMap returns null only in the second case.
bool TblValueMapHasLandscapeList(uint16_t optionId) {
  const ValueMapSource* s = FindSource(optionId);
  // The order of the tests matters, as an unknown id gives a null record. The pointer is tested
  // and not the landscape count, in line with PairCount and BuildPairs, so the answer agrees with
  // what was laid out. Options 954 to 957 give false even though they hold page orders, duplex,
  // punch and staple types, because their entries name just the portrait arrays.
  return s != nullptr && s->landscapeRows != nullptr;
}
