#include "common/description/desc_lookups.h"

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/text/text_convert.h"

namespace {

const DescHeader* HeaderOf(const DriverContext* ctx) {
  return ctx && ctx->description ? &ctx->description->header : nullptr;
}

WORD LowKind(const DescOptionNode* n) { return DescNodeFlags(n) & 0xFF; }

bool IsPick(const DescOptionNode* n) { return LowKind(n) == kDescPickOne || LowKind(n) == kDescPickMany; }

// Font-table entry fields.
enum : size_t {
  kFontTblCount = 24,
  kFontTblFirst = 32,
  kFontTblSecond = 40,
};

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

// --- Kinds, defaults and values ------------------------------------------------

DescLibraryForms& DescLibraryValues() {
  static DescLibraryForms forms{};
  return forms;
}

WORD DescGetOptionTypeWord(WORD optionId, const DriverContext* ctx) {
  const DescOptionNode* n = DescFindOptionNode(optionId, ctx);
  if (!n) return 0;
  const WORD word = DescNodeFlags(n);
  return DescLibraryValues().typeWordLowByte ? static_cast<WORD>(word & 0xFF) : word;
}

WORD DescGetOptionType(WORD optionId, const DriverContext* ctx) {
  const DescOptionNode* n = DescFindOptionNode(optionId, ctx);
  return n ? DescLayoutKind(DescNodeFlags(n)) : 0;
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

const BYTE* RuleFindValueRule(const RuleSet* ruleSet, WORD valueId) {
  if (!ruleSet) return nullptr;
  for (const BYTE* r = DescRef(ruleSet, kRuleSetFirstValueRule); r; r = DescRef(r, 0))
    if (static_cast<WORD>(DescField<int16_t>(r, kValueRuleValue)) == valueId) return r;
  return nullptr;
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
