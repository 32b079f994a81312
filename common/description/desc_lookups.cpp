#include "common/description/desc_lookups.h"

#include <utility>

#include "common/context/custom_paper.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/text/text_convert.h"
#include "common/units/length_units.h"
#include "common/validators/option_validation.h"
#include "common/validators/paper_codes.h"
#include "common/valuemap/option_choices.h"

namespace {

const DescHeader* HeaderOf(const DriverContext* ctx) {
  return ctx && ctx->description ? &ctx->description->header : nullptr;
}

WORD LowKind(const DescOptionNode* n) { return DescNodeFlags(n) & 0xFF; }

bool IsPick(const DescOptionNode* n) { return LowKind(n) == kDescPickOne || LowKind(n) == kDescPickMany; }

void NoCustomSizeToLoad(DriverContext*, WORD) {}
int ValueAllowed(DriverContext* ctx, WORD optionId, DWORD value) {
  return ValIsValueAllowed(optionId, value, ctx);
}

// PickPage entry and page-record fields.
enum : size_t {
  kPagePaperWidth = 24,
  kPagePaperHeight = 28,
  kPageFirstRecord = 32,
  kRecResolution = 8,
  kRecOrientation = 10,
  kRecCondSymbol = 12,
  kRecCondValue = 14,
  kRecX = 16,
  kRecY = 20,
  kRecWidth = 24,
  kRecHeight = 28,
  kRecPaperWidth = 32,
  kRecPaperHeight = 36,
  kFontTblCount = 24,
  kFontTblFirst = 32,
  kFontTblSecond = 40,
};

const DescValueEntry* FindEntry(const DescOptionNode* node, WORD valueId) {
  if (!node || !IsPick(node)) return nullptr;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == valueId) return e;
  return nullptr;
}

const DescOptionNode* PaperNode(const DriverContext* ctx) {
  return DescFindOptionNode(opt::dmPaperSize, ctx);
}

bool Landscape(const DriverContext* ctx) { return OptGetRaw(ctx, opt::dmOrientation) == 2; }

// The context's custom-size slot of a paper code: 0-9 the stored sizes, 10 the
// paper free size, 11 the print free size; -1 for other codes.
int CustomSlotOf(WORD code) {
  if (code >= kPaperStoredFirst && code <= kPaperStoredLast) return code - kPaperStoredFirst;
  if (code == kPaperCustom) return 10;
  return code == kPaperPrintFree ? 11 : -1;
}

LONG FromDevice(DWORD v) { return static_cast<LONG>(OptDeviceToUser(1, v, 1200)); }

// Whether a page record's condition holds (symbol 0: no condition).
bool ConditionHolds(DriverContext* ctx, const BYTE* rec) {
  const auto symbol = static_cast<WORD>(DescField<int16_t>(rec, kRecCondSymbol));
  if (symbol == 0) return true;
  OptionKey* key = OptFindKeyBySymbol(ctx, symbol);
  if (!key) return false;
  return static_cast<LONG>(OptGetValue(ctx, key)) == DescField<int16_t>(rec, kRecCondValue);
}

// The extent of the paper entry of a choice value, swapped in landscape.
int ExtentOfChoice(DriverContext* ctx, DescExtent* extent, WORD choice) {
  const DescValueEntry* e = FindEntry(PaperNode(ctx), choice);
  if (!e) return 0;
  LONG w = DescField<int32_t>(e, kPagePaperWidth), h = DescField<int32_t>(e, kPagePaperHeight);
  if (Landscape(ctx)) std::swap(w, h);
  *extent = {w, h};
  return 1;
}

DescFontRecord* CopyFontList(const DriverContext* ctx, FontEntry* const* list, uint32_t n, DWORD* count) {
  if (count && ctx && ctx->description) *count = 0;
  if (!list || n == 0) return nullptr;
  auto* out = static_cast<DescFontRecord*>(GlobalAlloc(GPTR, sizeof(DescFontRecord) * n));
  if (!out) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    const BYTE* entry = DescField<const BYTE*>(list, 8 * i);
    out[i].id = DescField<int32_t>(entry, 0);
    StrAnsiToWide(out[i].name, DescField<const char*>(entry, 8), 32);
  }
  if (count) *count = n;
  return out;
}

}  // namespace

DescLookupSeams DescDefaultLookupSeams() { return DescLookupSeams{NoCustomSizeToLoad, ValueAllowed}; }

DescLookupSeams& DescLookupSeamsInUse() {
  static DescLookupSeams seams = DescDefaultLookupSeams();
  return seams;
}

// --- Option nodes ------------------------------------------------------------

const DescOptionNode* DescHeaderFindNode(const DescHeader* h, uint32_t optionId) {
  if (!h || optionId == 0) return nullptr;
  if (DescOptionNode** slot = DescHeaderSlot(const_cast<DescHeader*>(h), optionId)) return *slot;
  for (const DescOptionNode* n = h->firstNode; n; n = DescNodeNext(n))
    if (DescNodeOptionId(n) == optionId) return n;
  return nullptr;
}

const DescOptionNode* DescFindOptionNode(WORD optionId, const DriverContext* ctx) {
  return DescHeaderFindNode(HeaderOf(ctx), optionId);
}

const DescOptionNode* DescFindOptionNodeChecked(WORD optionId, DriverContext* ctx, DWORD checks) {
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  if (!node || (checks & (kDescCheckDisable | kDescCheckDisplay)) == 0) return node;
  auto refused = [&](const DescOptionNode* n) {
    const RuleSet* rs = DescNodeRuleSet(n);
    if ((checks & kDescCheckDisable) && RuleEvalDisableJudge(rs, 0, ctx)) return true;
    return (checks & kDescCheckDisplay) && RuleEvalDisplayJudge(rs, 0, ctx) != 0;
  };
  if (!refused(node)) return node;
  for (const DescOptionNode* n = HeaderOf(ctx)->firstNode; n; n = DescNodeNext(n))
    if (DescNodeOptionId(n) == optionId && DescNodeSubIndex(n) == 0 && !refused(n)) return n;
  return nullptr;
}

const DescOptionNode* DescFindOptionNodeVariant(WORD optionId, DriverContext* ctx) {
  if (optionId != opt::kdmPaperFreeSizeWidth && optionId != opt::kdmPaperFreeSizeLength)
    return DescFindOptionNode(optionId, ctx);
  OptionKey* key = OptFindKey(ctx, opt::wdmInputFreeSizeType);
  BYTE* field = OptGetValuePtr(ctx, key);
  if (!field) return DescFindOptionNodeChecked(optionId, ctx, kDescCheckDisable);
  // The setting is changed only for the look-up: neither marked nor kept.
  const BYTE saved = *field;
  *field = 1;
  const DescOptionNode* node = DescFindOptionNodeChecked(optionId, ctx, kDescCheckDisable);
  *field = saved;
  return node;
}

const DescOptionNode* DescLookupNodeBySymbol(WORD symbol, const DriverContext* ctx) {
  const DescHeader* h = HeaderOf(ctx);
  if (!h) return nullptr;
  for (const DescOptionNode* n = h->firstNode; n; n = DescNodeNext(n))
    if (static_cast<WORD>(DescNodeSymbol(n)) == symbol) return n;
  return nullptr;
}

const DescOptionNode* OptGetDescNode(const DriverContext* ctx, WORD symbol) {
  return DescLookupNodeBySymbol(symbol, ctx);
}

const DescOptionNode* DescFindNodeOfItem(DriverContext* ctx, UINT index) {
  if (!ctx || !ctx->keys || index >= ctx->keys->count) return nullptr;
  return DescFindOptionNodeVariant(static_cast<WORD>(ctx->keys->keys[index].id), ctx);
}

// --- Kinds, defaults and values ------------------------------------------------

WORD DescGetOptionTypeWord(WORD optionId, const DriverContext* ctx) {
  const DescOptionNode* n = DescFindOptionNode(optionId, ctx);
  return n ? DescNodeFlags(n) : 0;
}

WORD DescGetOptionType(WORD optionId, const DriverContext* ctx) {
  return DescLayoutKind(DescGetOptionTypeWord(optionId, ctx));
}

LONG DescGetDefaultValue(WORD optionId, const DriverContext* ctx) {
  return DescNodeDefaultValue(DescFindOptionNode(optionId, ctx));
}

LONG DescNodeDefaultValue(const DescOptionNode* n) {
  const void* data = n ? DescNodeData(n) : nullptr;
  if (!data) return 0;
  switch (LowKind(n)) {
    case kDescPickOne: {
      auto* e = static_cast<const DescValueEntry*>(data);
      for (WORD i = DescNodeDefaultIndex(n); e && i > 0; --i) e = DescEntryNext(e);
      return e ? DescEntryValueId(e) : 0;
    }
    case kDescBoolean:
      return static_cast<LONG>(DescField<int64_t>(data, offsetof(DescBooleanData, defaultValue)));
    case kDescNumeric:
      return DescField<int32_t>(data, offsetof(DescNumericData, defaultValue));
    case kDescString:
      return DescField<uint16_t>(data, offsetof(DescStringData, defaultValue));
    default:
      return 0;
  }
}

const void* DescGetValueList(WORD optionId, const DriverContext* ctx, WORD* defaultIndex) {
  const DescOptionNode* n = DescFindOptionNode(optionId, ctx);
  if (!n) return nullptr;
  if ((DescNodeFlags(n) & 1) && defaultIndex) *defaultIndex = DescNodeDefaultIndex(n);
  return DescNodeData(n);
}

LONG DescCountValues(WORD optionId, const DriverContext* ctx) {
  const DescOptionNode* n = DescFindOptionNode(optionId, ctx);
  if (!n) return -1;
  const WORD kind = DescLayoutKind(DescNodeFlags(n));
  if (kind == kDescBoolean || kind == kDescNumeric || kind == kDescString) return 0;
  LONG count = 0;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(n)); e; e = DescEntryNext(e)) ++count;
  return count;
}

WORD OptGetEntryValueId(const DescOptionNode* node, const DescValueEntry* entry, const BYTE** valueRule) {
  WORD id = 0;
  if (node && entry) {
    if (IsPick(node))
      id = DescEntryValueId(entry);
    else if (LowKind(node) == kDescString)
      id = DescField<uint16_t>(entry, 0);
  }
  if (valueRule) *valueRule = id && node ? RuleFindValueRule(DescNodeRuleSet(node), id) : nullptr;
  return id;
}

const DescValueEntry* OptNextValueEntry(const DescOptionNode* node, const DescValueEntry* entry) {
  return node && entry && IsPick(node) ? DescEntryNext(entry) : nullptr;
}

// --- Paper ---------------------------------------------------------------------

int DescGetImageableArea(DriverContext* ctx, RECT* area, DescExtent* extent, WORD paperValue) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  const auto resolution = static_cast<int16_t>(OptGet(ctx, opt::kdmDstResolutionW));
  const auto orientation = static_cast<int16_t>(OptGet(ctx, opt::dmOrientation));
  const DescValueEntry* e = FindEntry(paper, paperValue);
  if (!e) return 0;
  const BYTE* first = DescRef(e, kPageFirstRecord);
  for (int pass = 0; pass < 2; ++pass) {
    for (const BYTE* r = first; r; r = DescRef(r, 0)) {
      if (DescField<int16_t>(r, kRecResolution) != resolution) continue;
      if (pass == 0 && DescField<int16_t>(r, kRecOrientation) != orientation) continue;
      if (!ConditionHolds(ctx, r)) continue;
      const LONG x = DescField<int32_t>(r, kRecX), y = DescField<int32_t>(r, kRecY);
      const LONG w = DescField<int32_t>(r, kRecWidth), h = DescField<int32_t>(r, kRecHeight);
      const LONG pw = DescField<int32_t>(r, kRecPaperWidth), ph = DescField<int32_t>(r, kRecPaperHeight);
      if (pass == 0) {
        *area = RECT{x, y, x + w, y + h};
        *extent = {pw, ph};
      } else {
        *area = RECT{y, x, y + h, x + w};
        *extent = {ph, pw};
      }
      return 1;
    }
  }
  return 0;
}

int DescGetPaperExtent(DriverContext* ctx, DescExtent* extent, WORD optionId) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  const WORD id = optionId ? optionId : DescNodeOptionId(paper);
  return ExtentOfChoice(ctx, extent, static_cast<WORD>(OptGet(ctx, id)));
}

int DescGetCurrentPaperExtent(DriverContext* ctx, DescExtent* extent) {
  const DescOptionNode* paper = PaperNode(ctx);
  if (!paper) return 0;
  const auto code = static_cast<DWORD>(OptGetRaw(ctx, DescNodeOptionId(paper)));
  if (ValIsCustomPaperCode(code)) return DescGetCustomSizeExtent(ctx, extent, static_cast<WORD>(code), TRUE);
  return DescGetPaperExtent(ctx, extent, 0);
}

int DescGetOutPaperExtent(DriverContext* ctx, DescExtent* extent) {
  const auto code = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOutPaperSize)) & 0xFFFF;
  if (code == 1024) return DescGetCurrentPaperExtent(ctx, extent);
  if (ValIsCustomPaperCode(code)) return DescGetCustomSizeExtent(ctx, extent, static_cast<WORD>(code), FALSE);
  // The extent of that paper code as the current paper would have it.
  OptionKey* key = OptFindKey(ctx, opt::dmPaperSize);
  if (!key || !PaperNode(ctx)) return 0;
  return ExtentOfChoice(ctx, extent, static_cast<WORD>(OptMapValueToChoice(ctx, key, code)));
}

int DescGetCustomSizeExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode, BOOL currentPaper) {
  const DescLookupSeams& seams = DescLookupSeamsInUse();
  LONG w = 0, h = 0;
  auto fromSlot = [&] {
    const int slot = CustomSlotOf(paperCode);
    if (ctx->work && slot >= 0) {
      w = FromDevice(static_cast<DWORD>(ctx->work->customSizes[slot].width));
      h = FromDevice(static_cast<DWORD>(ctx->work->customSizes[slot].length));
    }
  };
  auto fromFreeSize = [&] {
    w = FromDevice(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmFreeSizeWidth)));
    h = FromDevice(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmFreeSizeLength)));
  };
  if (currentPaper) {
    if ((OptGetRaw(ctx, opt::dmFields) & 2) != 0 && OptGetRaw(ctx, opt::dmPaperSize) != kPaperCustom) {
      seams.loadCustomSize(ctx, paperCode);
      fromFreeSize();
    } else if (OptGetRaw(ctx, opt::kdmFuncSelectFreeShortOver) == 1) {
      seams.loadCustomSize(ctx, paperCode);
      fromSlot();
    } else {
      w = static_cast<int16_t>(OptGetRaw(ctx, opt::dmPaperWidth));
      h = static_cast<int16_t>(OptGetRaw(ctx, opt::dmPaperLength));
    }
    if (Landscape(ctx)) std::swap(w, h);
  } else if (paperCode == kPaperPrintFree) {
    fromSlot();
  } else {
    seams.loadCustomSize(ctx, paperCode);
    fromFreeSize();
  }
  *extent = {w, h};
  return 1;
}

int DescGetCustomPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode) {
  return DescGetCustomSizeExtent(ctx, extent, paperCode, TRUE);
}

int DescGetCustomOutPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode) {
  return DescGetCustomSizeExtent(ctx, extent, paperCode, FALSE);
}

WORD DescFindPaperBySize(DriverContext* ctx, LONG width, LONG height, BOOL tolerant) {
  const LONG t = tolerant ? 17 : 0;
  const DescOptionNode* paper = PaperNode(ctx);
  OptionKey* key = OptFindKey(ctx, opt::dmPaperSize);
  if (!paper || !IsPick(paper)) return 0;
  auto within = [t](LONG v, LONG table) { return v >= table && v <= table + t; };
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(paper)); e; e = DescEntryNext(e)) {
    const LONG ew = DescField<int32_t>(e, kPagePaperWidth), eh = DescField<int32_t>(e, kPagePaperHeight);
    const bool fits = (within(width, ew) && within(height, eh)) || (within(height, ew) && within(width, eh));
    if (!fits) continue;
    const DWORD code =
        key ? OptMapChoiceToValue(ctx, key, DescEntryValueId(e)) & 0xFFFF : DescEntryValueId(e);
    const int allowed = DescLookupSeamsInUse().valueAllowed(ctx, opt::kdmOutPaperSize, code);
    if (allowed == 0 || allowed == 2 || allowed == 3) continue;
    if (code == kPaperCustom || (code >= kPaperStoredFirst && code <= kPaperStoredLast)) continue;
    return static_cast<WORD>(code);
  }
  return 0;
}

// --- Fonts, names, Exclusive ---------------------------------------------------

const WCHAR* DescGetUiResDllName(const DriverContext* ctx) {
  const DescHeader* h = HeaderOf(ctx);
  return h ? h->uiResDllName : nullptr;
}

DescFontRecord* DescGetDeviceFontList(const DriverContext* ctx, DWORD* count) {
  const DescHeader* h = HeaderOf(ctx);
  return CopyFontList(ctx, h ? h->deviceFonts : nullptr, h ? h->deviceFontCount : 0, count);
}

DescFontRecord* DescGetFontCartridgeList(const DriverContext* ctx, DWORD* count) {
  const DescHeader* h = HeaderOf(ctx);
  return CopyFontList(ctx, h ? h->fontCartridges : nullptr, h ? h->fontCartridgeCount : 0, count);
}

DescFontPair* DescGetFontTablePairs(const DriverContext* ctx, DWORD* count) {
  const DescHeader* h = HeaderOf(ctx);
  if (!h) return nullptr;
  const DescOptionNode* node = h->firstNode;
  while (node && DescNodeFlags(node) != kDescFontTbl) node = DescNodeNext(node);
  if (!node) return nullptr;
  const BYTE* entry = static_cast<const BYTE*>(DescNodeData(node));
  while (entry && DescField<int32_t>(entry, kFontTblCount) == 0) entry = DescRef(entry, 0);
  if (!entry) return nullptr;
  const auto n = static_cast<DWORD>(DescField<int32_t>(entry, kFontTblCount));
  if (static_cast<int32_t>(n) < 0) return nullptr;
  auto* out = static_cast<DescFontPair*>(GlobalAlloc(GPTR, sizeof(DescFontPair) * n));
  if (!out) return nullptr;
  const BYTE* firsts = DescRef(entry, kFontTblFirst);
  const BYTE* seconds = DescRef(entry, kFontTblSecond);
  for (DWORD i = 0; i < n; ++i) {
    StrAnsiToWide(out[i].first, DescField<const char*>(firsts, 8 * i), 32);
    StrAnsiToWide(out[i].second, DescField<const char*>(seconds, 8 * i), 32);
  }
  if (count) *count = n;
  return out;
}

const RuleSet* DescFindExclusive(WORD symbol, const DriverContext* ctx) {
  const DescHeader* h = HeaderOf(ctx);
  if (!h) return nullptr;
  for (const BYTE* r = reinterpret_cast<const BYTE*>(h->firstRuleSet); r; r = DescRef(r, 0))
    if (static_cast<WORD>(DescField<int16_t>(r, kRuleSetSymbol)) == symbol)
      return reinterpret_cast<const RuleSet*>(r);
  return nullptr;
}
