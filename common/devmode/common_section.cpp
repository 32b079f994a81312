/*
 * Translates the codes of the member block into option values, and reports the selectable values
 * as bits of the capability block. A request is worked out on the context's own settings: they are
 * saved, overwritten with the incoming device mode, changed option by option, copied out and put
 * back. Meanwhile the bits of kItems gather in a mask, which then picks the transacts to run. The
 * capability side asks for each list twice, once for the count and once for the values, and turns
 * the values into bits.
 */
#include "common/devmode/common_section.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/device_resolutions.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/selectable_values.h"
#include "common/lookup/device_answer_keys.h"
#include "common/lookup/finisher_table.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/memory.h"
#include "common/tables/symbol_tables.h"

namespace {

using namespace opt;

constexpr DWORD kAllOnes = 0xFFFFFFFFu;  // -1: the merge's validation replaces it

// The options a request may set, in list order, with their bits.
struct CommonItem {
  WORD optionId;
  DWORD bit;
};
// The bits must stay distinct, since one mask stands for the whole list, and the order here is the
// order in which the transacts run. A request with only duplex code 3 sets kdmJobWeaver,
// kdmFuncSelectDuplex and kdmDuplexType, so its mask is 0x1 + 0x40 + 0x4000 = 0x4041.
constexpr CommonItem kItems[] = {
    {kdmJobWeaver, 0x1},          {kdmDstResolutionW, 0x2},   {kdmOutPaperSize, 0x4},
    {kdmOutputTrayID, 0x8},       {kdmFuncSelectScale, 0x10}, {kdmFuncSelectNup, 0x20},
    {kdmFuncSelectDuplex, 0x40},  {kdmFuncSelectSort, 0x80},  {kdmFuncSelectPunch, 0x100},
    {kdmFuncSelectStaple, 0x200}, {kdmScaleType, 0x400},      {kdmScaleH, 0x800},
    {kdmNUPPOSTKind, 0x1000},     {kdmNUPType, 0x2000},       {kdmDuplexType, 0x4000},
    {kdmSortType, 0x8000},        {kdmPunchType, 0x10000},    {kdmStapleType, 0x20000},
    {kdmExtPrintArea, 0x40000},
};

// Member-block bytes.
enum : DWORD {
  // Offsets within the member block. From kMemberDuplex on, a 0 means no request, so that option
  // is not set from the block.
  kMemberKind = 0,
  kMemberPresent = 1,
  kMemberDuplex = 2,
  kMemberSort = 3,
  kMemberPunch = 4,
  kMemberStaple = 5,
  kMemberTray = 6,
  kMemberResolution = 7,
  kMemberPrintArea = 8,
  kMemberScale = 10,  // u16
  kMemberNup = 12,
  kMemberPaper = 13,
};

// A code -> value table of one member byte; codes not listed give all-ones.
struct CodeValue {
  BYTE code;
  DWORD value;
};

template <size_t N>
DWORD Lookup(const CodeValue (&table)[N], BYTE code) {
  for (const CodeValue& c : table)
    if (c.code == code) return c.value;
  return kAllOnes;
}

// Several codes may share a value: 4, 6 and 11 give 50, while 5, 7 and 12 give 49.
constexpr CodeValue kStaples[] = {{2, 34}, {3, 33},  {4, 50}, {6, 50}, {11, 50}, {5, 49},
                                  {7, 49}, {12, 49}, {8, 65}, {9, 67}, {10, 66}};
constexpr CodeValue kResolutions[] = {{1, 400}, {2, 600}, {3, 1200}};
constexpr CodeValue kPrintAreas[] = {{1, 0}, {2, 1}};
constexpr CodeValue kPapers[] = {{1, 8},    {2, 9},    {3, 11},  {4, 70},  {5, 12}, {6, 13},
                                 {7, 88},   {8, 1},    {9, 5},   {10, 43}, {11, 6}, {12, 3},
                                 {13, 267}, {14, 268}, {15, 66}, {18, 269}};
constexpr WORD kScalePresets[] = {67, 70, 75, 80, 88, 100, 115};  // 0x4001-0x4007

struct Applier {
  DriverContext* ctx;
  DWORD mask = 0;
  void Set(WORD id, DWORD value) { mask |= DmCommonSetOption(ctx, id, value); }

  // A function switch with its type: 1 off; 2, 3, 4 on with the three types;
  // any other code on with the type all-ones.
  void Switched(BYTE code, WORD onOff, WORD type, DWORD t2, DWORD t3, DWORD t4) {
    if (code == 0) return;
    if (code == 1) {
      Set(onOff, 0);
      return;
    }
    Set(onOff, 1);
    Set(type, code == 2 ? t2 : code == 3 ? t3 : code == 4 ? t4 : kAllOnes);
  }

  void Tray(BYTE code) {
    if (code == 0) return;
    // Codes 5 to 13 map to 15 to 23 by adding 10, so code 7 gives 17. A code above 17 matches no
    // branch and keeps all-ones.
    DWORD v = kAllOnes;
    if (code == 1)
      v = 0;
    else if (code == 2)
      v = 2;
    else if (code == 3)
      v = 13;
    else if (code == 4)
      v = 4;
    else if (code >= 5 && code <= 13)
      v = code + 10u;
    else if (code == 14 || code == 15) {
      // Codes 14 and 15 depend on the installed finisher, so their values come from its table row.
      // A row with option id 0xFFFF gives 0, the same value as code 1.
      const FinisherRow* row = TblFindInstalledFinisher(ctx);
      v = row->optionId == 0xFFFF ? 0 : (code == 14 ? row->binCode2 : row->binCode);
    } else if (code == 16)
      v = 14;
    else if (code == 17)
      v = 1;
    Set(kdmOutputTrayID, v);
  }

  void Scale(WORD word) {
    if (word == 0) return;
    // Words 0x4001 to 0x4007 index the presets, and any other non-zero word is the percentage
    // itself: 0x4003 gives index 2 and so 75, while 90 stays 90.
    const DWORD percent = word >= 0x4001 && word <= 0x4007 ? kScalePresets[word - 0x4001] : word;
    Set(kdmFuncSelectScale, 1);
    Set(kdmScaleType, 1);
    Set(kdmScaleH, percent);
  }

  void Nup(BYTE code) {
    if (code == 0) return;
    if (code == 1) {
      Set(kdmFuncSelectNup, 0);
      return;
    }
    Set(kdmFuncSelectNup, 1);
    DWORD kind = kAllOnes, type = kAllOnes;
    switch (code) {
      case 2:
        kind = 1;
        // The orientation is that of the incoming device mode, because DmApplyCommonSection copies
        // it into the context's settings before Nup runs.
        type = static_cast<SHORT>(OptGetRaw(ctx, dmOrientation)) == 1 ? 1 : 3;
        break;
      case 3:
        kind = 1, type = 2;
        break;
      case 4:
        kind = 2, type = 33;
        break;
      case 5:
        kind = 2, type = 34;
        break;
      case 6:
        kind = 2, type = 37;
        break;
      case 7:
        kind = 2, type = 38;
        break;
      default:
        break;
    }
    Set(kdmNUPPOSTKind, kind);
    Set(kdmNUPType, type);
  }

  // The callers look the value up before this test, so code 0 arrives with all-ones; the test
  // drops it and the option is not touched.
  void Coded(BYTE code, WORD id, DWORD value) {
    if (code != 0) Set(id, value);
  }
};

void CopyContextDevmode(DriverContext* ctx, BYTE* d) { std::memcpy(d, ctx->settings, dm::kDevmodeSize); }

int Refresh(DriverContext* ctx) {
  const auto refresh = DmCommonSectionSeamsInUse().refreshFromDevice;
  return refresh ? refresh(ctx) : 1;
}

// The capability bits of selectable values: bit `bit` of byte `byte` for the value.
struct CapBit {
  DWORD value;
  BYTE byte;
  BYTE bit;
};
constexpr CapBit kSortBits[] = {{1, 2, 0}, {4, 2, 1}, {6, 2, 2}};
constexpr CapBit kPunchBits[] = {{1, 4, 0}, {2, 4, 1}, {3, 4, 2}};
constexpr CapBit kStapleBits[] = {{34, 5, 0}, {33, 5, 1}, {18, 5, 2}, {17, 5, 3}, {2, 5, 4}, {1, 5, 5},
                                  {65, 5, 6}, {67, 5, 7}, {66, 6, 0}, {50, 6, 1}, {49, 6, 2}};
// Paper code c is reported in bit c - 1, counted from byte 13. Code 18 stores 269, and 17 = 2 * 8
// + 1 leads to byte 15, bit 1.
constexpr CapBit kPaperBits[] = {
    {8, 13, 0}, {9, 13, 1},  {11, 13, 2}, {70, 13, 3}, {12, 13, 4},  {13, 13, 5},  {88, 13, 6}, {1, 13, 7},
    {5, 14, 0}, {43, 14, 1}, {6, 14, 2},  {3, 14, 3},  {267, 14, 4}, {268, 14, 5}, {66, 14, 6}, {269, 15, 1}};
// Bits 5 and 6 of byte 8 are absent here because MarkTrays sets them itself for finisher bins.
constexpr CapBit kTrayBits[] = {{0, 7, 0},  {2, 7, 1},  {13, 7, 2}, {4, 7, 3},  {15, 7, 4},
                                {16, 7, 5}, {17, 7, 6}, {18, 7, 7}, {19, 8, 0}, {20, 8, 1},
                                {21, 8, 2}, {22, 8, 3}, {23, 8, 4}, {14, 8, 7}};

template <size_t N>
bool MarkValue(BYTE* caps, const CapBit (&bits)[N], DWORD value) {
  for (const CapBit& b : bits) {
    if (b.value == value) {
      caps[b.byte] |= static_cast<BYTE>(1u << b.bit);
      return true;
    }
  }
  return false;
}

// Marks the selectable values of an option; false when the list buffer
// cannot be had.
template <size_t N>
bool MarkSelectable(DriverContext* ctx, BYTE* caps, WORD optionId, const CapBit (&bits)[N]) {
  UINT n = 0;
  // This first call asks only for the count. A negative answer fails the whole block, while an
  // empty list is a success that marks nothing.
  if (ValGetSelectableValues(ctx, optionId, 0, nullptr, &n) < 0) return false;
  if (n == 0) return true;
  auto* values = static_cast<DWORD*>(SysAllocZero(sizeof(DWORD) * n));
  if (!values) return false;
  UINT got = 0;
  const int r = ValGetSelectableValues(ctx, optionId, n, values, &got);
  if (r == 0)
    for (UINT i = 0; i < got && i < n; ++i) MarkValue(caps, bits, values[i]);
  SysFree(values);
  return r >= 0;
}

bool MarkTrays(DriverContext* ctx, BYTE* caps) {
  const int n = DmGetSelectableTrays(ctx, nullptr, 0);
  // DmGetSelectableTrays answers -1 also when no tray is selectable, so this counts as nothing to
  // mark and does not stop the block.
  if (n <= 0) return true;
  auto* trays = static_cast<WORD*>(SysAllocZero(sizeof(WORD) * static_cast<UINT>(n)));
  if (!trays) return false;
  // The answer also counts trays that did not fit, so the loop is bounded by the buffer size as
  // well.
  const int got = DmGetSelectableTrays(ctx, trays, static_cast<UINT>(n));
  for (int i = 0; i < got && i < n; ++i) {
    if (MarkValue(caps, kTrayBits, trays[i])) continue;
    if (TblIsFinisherBinCode(trays[i], 32))
      caps[8] |= 1u << 5;
    else if (TblIsFinisherBinCode(trays[i], 0))
      caps[8] |= 1u << 6;
  }
  SysFree(trays);
  return true;
}

void MarkResolutions(DriverContext* ctx, BYTE* caps) {
  const int n = CapsResolutions(ctx, nullptr, 0);
  if (n <= 0) return;
  auto* list = static_cast<DeviceResolution*>(SysAllocZero(sizeof(DeviceResolution) * static_cast<UINT>(n)));
  if (!list) return;
  const int got = CapsResolutions(ctx, list, static_cast<UINT>(n));
  for (int i = 0; i < got && i < n; ++i) {
    // Only square resolutions of 400, 600 and 1200 dpi have a bit, the same three that
    // kResolutions can request. A repeated resolution just sets its bit again.
    if (list[i].x != list[i].y) continue;
    if (list[i].x == 400) caps[10] |= 1u << 0;
    if (list[i].x == 600) caps[10] |= 1u << 1;
    if (list[i].x == 1200) caps[10] |= 1u << 2;
  }
  SysFree(list);
}

}  // namespace

DmCommonSectionSeams& DmCommonSectionSeamsInUse() {
  static DmCommonSectionSeams seam = DmDefaultCommonSectionSeams();
  return seam;
}

DWORD DmCommonSetOption(DriverContext* ctx, WORD optionId, DWORD value) {
  for (const CommonItem& item : kItems) {
    if (item.optionId != optionId) continue;
    OptSetRaw(ctx, optionId, value);
    return item.bit;
  }
  return 0;
}

void DmCommonRunTransacts(DriverContext* ctx, DWORD mask) {
  for (const CommonItem& item : kItems)
    if (mask & item.bit) RuleRunOptionTransactById(ctx, item.optionId);
}

int DmApplyCommonSection(DriverContext* ctx, BYTE* d) {
  if (!ctx || !ctx->settings || !ctx->work || !d) return 0;
  const BYTE* m = d + dm::kOffKcomMember;
  if (m[kMemberPresent] != 1) return 1;
  ctx->work->mergeFlags |= kDmMergeCommonApplied;
  switch (m[kMemberKind]) {
    case kCommonResetDefaults:
      // The three request kinds handled here skip the saving and restoring below: the context
      // keeps the new settings, and `d` is overwritten with them.
      DmResetToDefaults(ctx);
      CopyContextDevmode(ctx, d);
      return 1;
    case kCommonRefreshFromDevice:
      if (!Refresh(ctx)) return 0;
      CopyContextDevmode(ctx, d);
      return 1;
    case kCommonResetAndRefresh:
      DmResetToDefaults(ctx);
      if (const auto load = DmCommonSectionSeamsInUse().loadPrinterSection) load(ctx);
      // The reset settings reach `d` before the device is asked, so a failed refresh still leaves
      // them there; a successful one is copied over them.
      CopyContextDevmode(ctx, d);
      if (!Refresh(ctx)) return 0;
      CopyContextDevmode(ctx, d);
      return 1;
    default:
      break;
  }

  // Allocated before the settings change, so a failure leaves them as they were. After this check
  // no path returns before they are restored.
  auto* save = static_cast<BYTE*>(SysAllocZero(dm::kDevmodeSize));
  if (!save) return 0;
  CopyContextDevmode(ctx, save);
  BYTE member[dm::kKcomBlockSize];
  std::memcpy(member, m, sizeof(member));
  std::memcpy(ctx->settings, d, dm::kDevmodeSize);

  Applier a{ctx};
  a.Set(kdmJobWeaver, 0);
  a.Switched(member[kMemberDuplex], kdmFuncSelectDuplex, kdmDuplexType, 1, 2, 3);
  a.Switched(member[kMemberSort], kdmFuncSelectSort, kdmSortType, 1, 4, 6);
  // dmCollate follows the sort switch even when the sort code is 0, since the switch may come from
  // the incoming device mode. It is stored directly and adds no bit to the mask.
  OptSetRaw(ctx, dmCollate, OptGetRaw(ctx, kdmFuncSelectSort) != 0 ? 1 : 0);
  a.Switched(member[kMemberPunch], kdmFuncSelectPunch, kdmPunchType, 1, 2, 3);
  if (member[kMemberStaple] == 1)
    a.Set(kdmFuncSelectStaple, 0);
  else if (member[kMemberStaple] != 0) {
    a.Set(kdmFuncSelectStaple, 1);
    a.Set(kdmStapleType, Lookup(kStaples, member[kMemberStaple]));
  }
  a.Tray(member[kMemberTray]);
  a.Coded(member[kMemberResolution], kdmDstResolutionW, Lookup(kResolutions, member[kMemberResolution]));
  a.Coded(member[kMemberPrintArea], kdmExtPrintArea, Lookup(kPrintAreas, member[kMemberPrintArea]));
  // The low byte comes first: bytes 0x06 and 0x40 give 0x4006, which is the preset 100.
  a.Scale(static_cast<WORD>(member[kMemberScale] | (member[kMemberScale + 1] << 8)));
  a.Nup(member[kMemberNup]);
  a.Coded(member[kMemberPaper], kdmOutPaperSize, Lookup(kPapers, member[kMemberPaper]));

  // The transacts run only after each requested option is stored, so they work on the full
  // request. The two syncs come last and so take in what the transacts changed.
  DmCommonRunTransacts(ctx, a.mask);
  DmSyncQualityFromDestRes(ctx->settings, ctx);
  DmSetDuplexFromOptions(ctx->settings, ctx);
  CopyContextDevmode(ctx, d);
  std::memcpy(ctx->settings, save, dm::kDevmodeSize);
  SysFreeWiped(save);
  return 1;
}

int DmBuildCommonCapsBlock(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return 0;
  BYTE caps[dm::kKcomBlockSize] = {};
  caps[1] = CapsDuplexUnitInstalled(ctx) ? 7 : 0;
  caps[3] = 3;
  // Tray value 2 is reported whether or not MarkTrays finds it, as kTrayBits gives it this same
  // bit.
  caps[7] = 1u << 1;
  caps[11] = 1;
  caps[12] = 0x3F;
  caps[17] = 1;
  if (!MarkSelectable(ctx, caps, kdmSortType, kSortBits) ||
      !MarkSelectable(ctx, caps, kdmPunchType, kPunchBits) ||
      !MarkSelectable(ctx, caps, kdmStapleType, kStapleBits) || !MarkTrays(ctx, caps) ||
      !MarkSelectable(ctx, caps, kdmOutPaperSize, kPaperBits))
    return 0;
  MarkResolutions(ctx, caps);
  std::memcpy(ctx->settings + dm::kOffKcomCaps, caps, sizeof(caps));
  std::memset(ctx->settings + dm::kOffKcomMember, 0, dm::kKcomBlockSize);
  return 1;
}

int DmGetSelectableStoredValues(DriverContext* ctx, WORD* out, UINT capacity, WORD optionId) {
  if (!ctx || !OptFindKey(ctx, optionId)) return -1;
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  if (!node || DescGetOptionType(optionId, ctx) != kDescPickOne || DescCountValues(optionId, ctx) <= 0)
    return -1;
  int n = 0;
  for (auto* e = static_cast<const DescValueEntry*>(DescGetValueList(optionId, ctx, nullptr)); e;
       e = OptNextValueEntry(node, e)) {
    const WORD choice = OptGetEntryValueId(node, e, nullptr);
    // A value without a symbol ends the query with -1 even if the rules would disable it, because
    // the symbol is looked up first. `out` may already hold some values then.
    const SymbolRecord* symbol = TblFindSymbolByChoice(ctx, optionId, choice);
    if (!symbol) return -1;
    if (RuleIsValueDisabled(node, choice, ctx)) continue;
    // Counting goes on past the capacity, so the answer can be larger than the number of values
    // written.
    if (out && static_cast<UINT>(n) < capacity) out[n] = static_cast<WORD>(symbol->value);
    ++n;
  }
  return n > 0 ? n : -1;
}

int DmGetSelectableTrays(DriverContext* ctx, WORD* out, UINT capacity) {
  return DmGetSelectableStoredValues(ctx, out, capacity, kdmOutputTrayID);
}
