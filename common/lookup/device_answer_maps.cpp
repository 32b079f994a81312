// Device-answer maps of the device-configuration client.
#include "common/lookup/device_answer_maps.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace {

// The trays the device reports, by its tray code, with the keys that describe
// each tray and the paper-source value that selects it.
struct TrayRow {
  // The device's own tray code; the next line holds five option keys and, in bin, a stored value
  // instead of a key.
  uint32_t code;
  uint16_t field, orient, paper, media, lock, bin;
};

// The five keys of a row lie 32 apart, as in 10111, 10143, 10175, 10207 and 10239 for tray 1. Two
// codes can share one tray's keys: 4 and 12 both lead to 10112 but keep different bin values, 3
// and 5.
constexpr TrayRow kTrays[] = {
    {3, 10111, 10143, 10175, 10207, 10239, 1},      // tray 1
    {4, 10112, 10144, 10176, 10208, 10240, 3},      // tray 2
    {12, 10112, 10144, 10176, 10208, 10240, 5},     // tray 2, second code
    {5, 10113, 10145, 10177, 10209, 10241, 2},      // tray 3
    {6, 10114, 10146, 10178, 10210, 10242, 256},    // tray 4
    {8, 10116, 10148, 10180, 10212, 10244, 262},    // tray 6
    {9, 10117, 10149, 10181, 10213, 10245, 263},    // tray 7
    {7, 10136, 10168, 10200, 10232, 10264, 11},     // large-capacity tray
    {11, 10136, 10168, 10200, 10232, 10264, 11},    // large-capacity tray, second code
    {1, 10138, 10170, 10202, 10234, 10266, 4},      // manual tray
    {2, 10139, 10171, 10203, 10235, 10267, 4},      // multi-purpose tray
    {101, 10140, 10172, 10204, 10236, 10268, 286},  // external tray 1
    {70, 10124, 10156, 10188, 10220, 10252, 298},   // tray 14
};
// Sizes the maps and both order arrays. After adding a tray row, add its code to both orders as
// well: a missing initializer becomes code 0, which matches no tray, and the new tray is silently
// absent from the maps.
constexpr std::size_t kTrayCount = std::size(kTrays);

using TrayMap = std::array<DeviceCodeRow, kTrayCount + 1>;

// Builds one map at compile time by taking a single column of kTrays, with the rows in the
// sequence given by order. For the field column, order entry 12 becomes the row {10112, 0, 12}. A
// code in order without a tray row would leave a zero row in the middle, and lookups would stop
// there and miss the rows behind it.
constexpr TrayMap MakeTrayMap(uint16_t TrayRow::*column, const std::array<uint32_t, kTrayCount>& order) {
  TrayMap map{};
  for (std::size_t i = 0; i < kTrayCount; ++i) {
    for (const TrayRow& t : kTrays) {
      // There is no break, so if a code stood twice in kTrays the later row would win, unlike in
      // the lookups, where the first does.
      if (t.code == order[i]) map[i] = DeviceCodeRow{t.*column, 0, t.code};
    }
  }
  return map;  // the last row stays zero
}

constexpr std::array<uint32_t, kTrayCount> kTrayOrder = {3, 4, 12, 5, 6, 8, 9, 7, 11, 1, 2, 101, 70};
// Differs from kTrayOrder only in that 11 comes before 7. Both codes have bin value 11, so a
// lookup by code gives the same result either way; only a search by value would notice, meeting
// code 11 first.
constexpr std::array<uint32_t, kTrayCount> kBinOrder = {3, 4, 12, 5, 6, 8, 9, 11, 7, 1, 2, 101, 70};

constexpr TrayMap kTrayFieldMap = MakeTrayMap(&TrayRow::field, kTrayOrder);
constexpr TrayMap kTrayOrientMap = MakeTrayMap(&TrayRow::orient, kTrayOrder);
constexpr TrayMap kTrayPaperMap = MakeTrayMap(&TrayRow::paper, kTrayOrder);
constexpr TrayMap kTrayMediaMap = MakeTrayMap(&TrayRow::media, kTrayOrder);
constexpr TrayMap kTrayLockMap = MakeTrayMap(&TrayRow::lock, kTrayOrder);
// The one tray map whose values are paper-source values and not option keys, and the one built
// with kBinOrder.
constexpr TrayMap kTrayBinMap = MakeTrayMap(&TrayRow::bin, kBinOrder);

// One row each and the end row; the row is empty, so the default maps apply.
constexpr DeviceCodeRow kTrayFieldOverride[2] = {};
constexpr DeviceCodeRow kTrayOrientOverride[2] = {};
constexpr DeviceCodeRow kTrayPaperOverride[2] = {};
constexpr DeviceCodeRow kTrayMediaOverride[2] = {};
constexpr DeviceCodeRow kTrayLockOverride[2] = {};
constexpr DeviceCodeRow kTrayBinOverride[2] = {};

// Takes the device code first, the reverse of the field order in DeviceCodeRow: ROW(23, 1) is the
// row {1, 0, 23}. Swapping the arguments would still compile.
#define ROW(code, value) \
  DeviceCodeRow { value, 0, code }

// Codes 0 and 1 have rows of their own although they stand for no usable paper. That makes them
// known codes, so LkpBidiPaperValue does not go on to the second map for them.
constexpr DeviceCodeRow kPaperSizeMap[] = {
    ROW(0, 2048),  ROW(23, 1),    ROW(58, 3),    ROW(21, 5),    ROW(27, 6),    ROW(25, 7),    ROW(69, 512),
    ROW(72, 66),   ROW(5, 8),     ROW(9, 9),     ROW(13, 11),   ROW(73, 269),  ROW(7, 12),    ROW(11, 13),
    ROW(75, 518),  ROW(62, 14),   ROW(31, 28),   ROW(33, 31),   ROW(52, 37),   ROW(34, 43),   ROW(70, 82),
    ROW(17, 70),   ROW(15, 88),   ROW(28, 513),  ROW(60, 514),  ROW(53, 20),   ROW(32, 27),   ROW(64, 517),
    ROW(66, 93),   ROW(1, 2049),  ROW(2, 449),   ROW(90, 267),  ROW(91, 268),  ROW(92, 270),  ROW(93, 271),
    ROW(257, 538), ROW(258, 533), ROW(259, 529), ROW(260, 527), ROW(261, 525), ROW(270, 536), ROW(271, 532),
    ROW(272, 528), ROW(273, 526), ROW(103, 541), ROW(104, 542), ROW(106, 544), ROW(108, 545), ROW(110, 546),
    ROW(111, 547), ROW(112, 548), ROW(274, 552), ROW(275, 553), ROW(276, 554), ROW(277, 555), ROW(278, 556),
    ROW(279, 557), ROW(280, 558), ROW(281, 559), ROW(282, 560), ROW(283, 561), ROW(284, 562), DeviceCodeRow{},
};

// Gives other device codes for stored values that the first map also holds: code 22 here and code
// 23 there both give 1. Codes 0, 1 and 2 are in both maps, so LkpBidiPaperValue takes them from
// the first and does not reach these rows.
constexpr DeviceCodeRow kPaperSizeMapAlt[] = {
    ROW(0, 2048),  ROW(22, 1),    ROW(57, 3),   ROW(20, 5),   ROW(26, 6),  ROW(24, 7),
    ROW(56, 512),  ROW(88, 268),  ROW(86, 66),  ROW(4, 8),    ROW(8, 9),   ROW(12, 11),
    ROW(89, 271),  ROW(87, 269),  ROW(6, 12),   ROW(10, 13),  ROW(61, 14), ROW(81, 28),
    ROW(82, 31),   ROW(80, 37),   ROW(78, 43),  ROW(71, 82),  ROW(16, 70), ROW(14, 88),
    ROW(59, 514),  ROW(79, 20),   ROW(83, 27),  ROW(63, 517), ROW(65, 93), ROW(105, 542),
    ROW(107, 544), ROW(109, 545), ROW(74, 518), ROW(1, 2049), ROW(2, 449), DeviceCodeRow{},
};

// Codes 4 and 6 stand twice; the earlier rows decide.
constexpr DeviceCodeRow kMediaTypeMap[] = {
    ROW(0, 2048),   ROW(1, 1),      ROW(3, 2),      ROW(6, 257),     ROW(5, 258),    ROW(2, 260),
    ROW(13, 262),   ROW(4, 263),    ROW(9, 264),    ROW(10, 265),    ROW(11, 266),   ROW(12, 267),
    ROW(14, 268),   ROW(15, 269),   ROW(16, 270),   ROW(20, 271),    ROW(18, 513),   ROW(19, 515),
    ROW(8, 272),    ROW(21, 3),     ROW(22, 264),   ROW(23, 279),    ROW(4, 263),    ROW(24, 274),
    ROW(25, 517),   ROW(26, 280),   ROW(27, 281),   ROW(28, 282),    ROW(29, 283),   ROW(30, 284),
    ROW(31, 285),   ROW(32, 286),   ROW(33, 287),   ROW(34, 288),    ROW(7, 294),    ROW(6, 292),
    ROW(17, 293),   ROW(39, 297),   ROW(40, 291),   ROW(41, 298),    ROW(36, 276),   ROW(37, 275),
    ROW(38, 259),   ROW(43, 302),   ROW(44, 519),   ROW(42, 299),    ROW(45, 520),   ROW(100, 1025),
    ROW(101, 1026), ROW(102, 1027), ROW(103, 1028), ROW(104, 1029),  ROW(105, 1030), ROW(106, 1031),
    ROW(107, 1032), ROW(108, 1033), ROW(109, 1034), ROW(110, 1035),  ROW(111, 1036), ROW(112, 1037),
    ROW(113, 1038), ROW(114, 1039), ROW(115, 1040), DeviceCodeRow{},
};

// The 132 and 134 rows of the second finisher family come after those of the
// first, so the first family's keys answer those codes.
constexpr DeviceCodeRow kOptionCodeMap[] = {
    ROW(1, 10014),   ROW(104, 10018), ROW(102, 10020), ROW(16, 10021),  ROW(101, 10023),
    ROW(30, 10023),  ROW(15, 10057),  ROW(33, 10058),  ROW(203, 10063), ROW(3, 10070),
    ROW(132, 10074), ROW(133, 10075), ROW(134, 10076), ROW(204, 10064), ROW(26, 10102),
    ROW(132, 10098), ROW(12, 10099),  ROW(134, 10100), ROW(142, 10103), DeviceCodeRow{},
};

#undef ROW

// Wider than the step table of the finisher variants: 137, 138 and 145 have no step there, so
// OptApplyFinisherVariant only clears the markers for them. Code 0 has steps but is not in this
// list.
constexpr uint32_t kFinisherVariantCodes[] = {132, 133, 134, 142, 137, 138, 12, 145};

// The position is the rank, so reordering changes which tray is preferred. The list is independent
// of kTrays: 10, 51 to 54, 60 and 61 have no tray row, while 70 has one but is not ranked and so
// cannot be picked.
constexpr uint32_t kTrayPriority[] = {3, 4, 5, 6, 7, 8, 9, 11, 2, 1, 10, 12, 51, 52, 53, 54, 60, 61, 101};

// The "none" values are non-zero in the maps because a value of 0 would end the map; the value
// functions turn them into 0 for the caller.
constexpr uint16_t kNoPaper = 2048;
constexpr uint16_t kNotAPaper = 2049;
constexpr uint16_t kNoMedia = 2048;

// The row of a code, or null.
const DeviceCodeRow* FindRow(const DeviceCodeRow* map, uint32_t code) {
  // Returns the row and not its value, so a caller can tell a known code from an unknown one. A
  // null map counts as empty.
  for (const DeviceCodeRow* r = map; r != nullptr && r->value != 0; ++r) {
    if (r->deviceCode == code) return r;
  }
  return nullptr;
}

}  // namespace

const DeviceCodeRow* TblBidiTrayFieldMap() { return kTrayFieldMap.data(); }
const DeviceCodeRow* TblBidiTrayOrientMap() { return kTrayOrientMap.data(); }
const DeviceCodeRow* TblBidiTrayPaperMap() { return kTrayPaperMap.data(); }
const DeviceCodeRow* TblBidiTrayMediaMap() { return kTrayMediaMap.data(); }
const DeviceCodeRow* TblBidiTrayLockMap() { return kTrayLockMap.data(); }
const DeviceCodeRow* TblBidiTrayBinMap() { return kTrayBinMap.data(); }
const DeviceCodeRow* TblBidiTrayFieldOverride() { return kTrayFieldOverride; }
const DeviceCodeRow* LkpBidiTrayOrientOverride() { return kTrayOrientOverride; }
const DeviceCodeRow* LkpBidiTrayPaperOverride() { return kTrayPaperOverride; }
const DeviceCodeRow* LkpBidiTrayMediaOverride() { return kTrayMediaOverride; }
const DeviceCodeRow* LkpBidiTrayLockOverride() { return kTrayLockOverride; }
const DeviceCodeRow* LkpBidiTrayBinOverride() { return kTrayBinOverride; }
const DeviceCodeRow* TblBidiPaperSizeMap() { return kPaperSizeMap; }
const DeviceCodeRow* TblBidiPaperSizeMapAlt() { return kPaperSizeMapAlt; }
const DeviceCodeRow* TblBidiMediaTypeMap() { return kMediaTypeMap; }
const DeviceCodeRow* TblGetBidiOptionCodeMap(int /*model*/) { return kOptionCodeMap; }

// Chooses between whole tables and does not merge them: once an override is in use, a code it
// lacks gives 0 and the default map is not consulted.
const DeviceCodeRow* LkpBidiChooseMap(const DeviceCodeRow* override, const DeviceCodeRow* defaultMap) {
  // A first row with a device code but value 0 also selects the override. As that value ends the
  // map at once, every lookup in it then gives 0, which switches the default map off.
  if (override != nullptr && (override[0].value != 0 || override[0].deviceCode != 0)) return override;
  return defaultMap;
}

// Zero can mean "no row" because no row before the end can hold value 0. Where a code is repeated
// the earlier row answers: media code 6 gives 257, not 292, and option code 132 gives 10074, not
// 10098.
uint16_t BidiMapLookup(const DeviceCodeRow* map, uint32_t code) {
  if (map == nullptr) return 0;
  for (const DeviceCodeRow* r = map; r->value != 0; ++r) {
    if (r->deviceCode == code) return r->value;
  }
  return 0;
}

// A null map counts 0 rows; a default tray map counts 13.
int LkpBidiMapRowCount(const DeviceCodeRow* map) {
  int n = 0;
  while (map != nullptr && map[n].value != 0) ++n;
  return n;
}

bool TblIsFinisherVariantCode(uint32_t code) {
  return std::find(std::begin(kFinisherVariantCodes), std::end(kFinisherVariantCodes), code) !=
         std::end(kFinisherVariantCodes);
}

// The override is checked on each call, but as long as its first row is empty the default map
// answers, so code 4 gives 10112. The other tray functions work the same way on their own pair of
// tables.
uint16_t LkpBidiTrayFieldKey(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(TblBidiTrayFieldOverride(), TblBidiTrayFieldMap()), code);
}
uint16_t LkpBidiTrayOrientKey(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayOrientOverride(), TblBidiTrayOrientMap()), code);
}
uint16_t LkpBidiTrayPaperKey(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayPaperOverride(), TblBidiTrayPaperMap()), code);
}
uint16_t LkpBidiTrayMediaKey(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayMediaOverride(), TblBidiTrayMediaMap()), code);
}
uint16_t LkpBidiTrayLockKey(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayLockOverride(), TblBidiTrayLockMap()), code);
}
// Codes that share a tray's keys can differ here: code 4 gives 3, code 12 gives 5.
uint16_t BidiMapTrayCode(uint32_t code) {
  return BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayBinOverride(), TblBidiTrayBinMap()), code);
}

uint16_t LkpBidiOptionKey(uint32_t code, int model) {
  return BidiMapLookup(TblGetBidiOptionCodeMap(model), code);
}

// The flag tells apart the two meanings of a 0 result. Code 23 gives 1 with flag 0, and code 22
// gives 1 with flag 1, from the second map. Code 1 is known but maps to 2049, so it gives 0 with
// flag 0; a code in neither map gives 0 with flag 1.
uint16_t LkpBidiPaperValue(uint32_t code, int* notInFirstMap) {
  const DeviceCodeRow* row = FindRow(TblBidiPaperSizeMap(), code);
  if (notInFirstMap) *notInFirstMap = row ? 0 : 1;
  // The second map is tried only when the first has no row at all, not when its row says "no
  // paper".
  const uint16_t value = row ? row->value : BidiMapLookup(TblBidiPaperSizeMapAlt(), code);
  return value == kNoPaper || value == kNotAPaper ? 0 : value;
}

// An unknown code and a code for "none" both answer 0, so the caller cannot tell them apart.
uint16_t LkpBidiMediaValue(uint32_t code) {
  const uint16_t value = BidiMapLookup(TblBidiMediaTypeMap(), code);
  return value == kNoMedia ? 0 : value;
}

const uint32_t* TblBidiTrayPriority(int* count) {
  if (count) *count = static_cast<int>(std::size(kTrayPriority));
  return kTrayPriority;
}

// Keeps the code with the lowest position in kTrayPriority. For {1, 5, 70} the ranks are 9, 2 and
// unranked, so the answer is 5. A null list or a count of 0 gives 0.
uint32_t BidiPickPreferredTray(const uint32_t* codes, int count) {
  uint32_t best = 0;
  // Starts at the rank that std::find yields for an unlisted code, so the strict comparison below
  // rejects such codes. The same comparison keeps the earlier of two equal entries.
  std::size_t bestRank = std::size(kTrayPriority);
  for (int i = 0; codes != nullptr && i < count; ++i) {
    if (codes[i] == 0) continue;
    const auto* at = std::find(std::begin(kTrayPriority), std::end(kTrayPriority), codes[i]);
    const auto rank = static_cast<std::size_t>(at - std::begin(kTrayPriority));
    if (rank < bestRank) {
      bestRank = rank;
      best = codes[i];
    }
  }
  return best;
}
