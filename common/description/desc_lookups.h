// Reading the compiled description through a context: option nodes by id or
// by symbol, their kind, default and values, the node variant the rules allow,
// paper extents and printable areas, the font lists and the Exclusive entries.
//
// Nodes and the records behind them may lie at any byte position in the block:
// their fields are read through the accessors below, never through the record
// structures' members.
#pragma once

#include <cstdint>

#include "common/description/compiled_image.h"
#include "platform/win32.h"

struct DriverContext;

// --- Node fields -------------------------------------------------------------

inline const DescOptionNode* DescNodeNext(const DescOptionNode* n) {
  return DescField<const DescOptionNode*>(n, offsetof(DescOptionNode, next));
}
inline const RuleSet* DescNodeRuleSet(const DescOptionNode* n) {
  return DescField<const RuleSet*>(n, offsetof(DescOptionNode, rules));
}
inline const void* DescNodeData(const DescOptionNode* n) {
  return DescField<const void*>(n, offsetof(DescOptionNode, data));
}
inline int16_t DescNodeSymbol(const DescOptionNode* n) {
  return DescField<int16_t>(n, offsetof(DescOptionNode, symbol));
}
inline int16_t DescNodeSubIndex(const DescOptionNode* n) {
  return DescField<int16_t>(n, offsetof(DescOptionNode, subIndex));
}
inline WORD DescNodeOptionId(const DescOptionNode* n) {
  return DescField<uint16_t>(n, offsetof(DescOptionNode, optionId));
}
inline WORD DescNodeFlags(const DescOptionNode* n) {
  return DescField<uint16_t>(n, offsetof(DescOptionNode, flags));
}
inline WORD DescNodeDefaultIndex(const DescOptionNode* n) {
  return DescField<uint16_t>(n, offsetof(DescOptionNode, defaultIndex));
}

// Value entries (Pick kinds): next entry and value id.
inline const DescValueEntry* DescEntryNext(const DescValueEntry* e) {
  return DescField<const DescValueEntry*>(e, offsetof(DescValueEntry, next));
}
inline WORD DescEntryValueId(const DescValueEntry* e) {
  return static_cast<WORD>(DescField<uint64_t>(e, offsetof(DescValueEntry, value)));
}

// --- Option nodes ------------------------------------------------------------

// Check flags of DescFindOptionNodeChecked.
inline constexpr DWORD kDescCheckDisable = 1;  // the option-level disable judge must not hold
inline constexpr DWORD kDescCheckDisplay = 2;  // the option-level display judge must not hold

// Id 0: none; ids with a header slot: the slot; others: the first node of the list.
const DescOptionNode* DescFindOptionNode(WORD optionId, const DriverContext* ctx);
// The node, or when a requested check holds on it, the first node of the list
// with the same id and sub-index 0 on which none holds (none when there is none).
const DescOptionNode* DescFindOptionNodeChecked(WORD optionId, DriverContext* ctx, DWORD checks);
// The node readers use: for the free-size width and length, the variant whose
// disable judge does not hold while wdmInputFreeSizeType is 1 (the setting is
// put back afterwards); every other id: DescFindOptionNode.
const DescOptionNode* DescFindOptionNodeVariant(WORD optionId, DriverContext* ctx);
// The node of an option id under a description header (its slot for ids
// 1-696, 697-1543 and 10001-10434, else the first node of the list with that
// id); null for id 0 or no header.
const DescOptionNode* DescHeaderFindNode(const DescHeader* header, uint32_t optionId);
// The first node of the list with that key-name symbol.
const DescOptionNode* DescLookupNodeBySymbol(WORD symbol, const DriverContext* ctx);
const DescOptionNode* OptGetDescNode(const DriverContext* ctx, WORD symbol);
// The variant node of the option at that index of the context's key table.
const DescOptionNode* DescFindNodeOfItem(DriverContext* ctx, UINT index);

// --- Kinds, defaults and values ------------------------------------------------

// The kind word without the Identity and unknown-kind bits; 0 without a node.
WORD DescGetOptionType(WORD optionId, const DriverContext* ctx);
// The whole kind word; 0 without a node.
WORD DescGetOptionTypeWord(WORD optionId, const DriverContext* ctx);
// The description default: PickOne forms the value id at the default index,
// Boolean, Numeric and String their default, PickMany and others 0.
LONG DescGetDefaultValue(WORD optionId, const DriverContext* ctx);
// The same for a node (0 for none); reads through unaligned-safe copies, so it
// serves nodes of a compiled block and of a parse alike.
LONG DescNodeDefaultValue(const DescOptionNode* node);
// The head of the node's value records (first entry or data block), null
// without a node; for PickOne forms the default index goes to defaultIndex.
const void* DescGetValueList(WORD optionId, const DriverContext* ctx, WORD* defaultIndex);
// -1 without a node; 0 for Boolean, Numeric and String; else the entry count.
LONG DescCountValues(WORD optionId, const DriverContext* ctx);
// The value id of an entry (Pick kinds), the default of a String node, else 0;
// valueRule (when given) receives the first per-value rule of the node's rule
// set (none when the id is 0).
WORD OptGetEntryValueId(const DescOptionNode* node, const DescValueEntry* entry, const BYTE** valueRule);
// The next entry for Pick kinds; none for the others.
const DescValueEntry* OptNextValueEntry(const DescOptionNode* node, const DescValueEntry* entry);

// --- Paper ---------------------------------------------------------------------

struct DescExtent {
  LONG width;
  LONG height;
};

// Printable area and paper extent (0.1 mm) of a paper value at the current
// resolution and orientation; a record of the other orientation is turned by
// 90 degrees. 1, or 0 when the description has none.
int DescGetImageableArea(DriverContext* ctx, RECT* area, DescExtent* extent, WORD paperValue);
// The paper entry of the current choice of a paper option (0: dmPaperSize),
// swapped in landscape. 1, or 0 without an entry.
int DescGetPaperExtent(DriverContext* ctx, DescExtent* extent, WORD optionId);
// The extent of the current paper, custom sizes included.
int DescGetCurrentPaperExtent(DriverContext* ctx, DescExtent* extent);
// The extent of the output paper (kdmOutPaperSize; 1024 follows the page).
int DescGetOutPaperExtent(DriverContext* ctx, DescExtent* extent);
// The extent of a custom paper code: with currentPaper the source paper (in
// landscape swapped), without it the output paper. Always 1.
int DescGetCustomSizeExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode, BOOL currentPaper);
int DescGetCustomPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode);
int DescGetCustomOutPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode);
// The stored code of the first paper whose size (or turned size) the given
// size matches; tolerant: it may exceed the table size by up to 1.7 mm. Papers
// the output size does not allow and custom codes are passed over. 0 when none.
WORD DescFindPaperBySize(DriverContext* ctx, LONG width, LONG height, BOOL tolerant);

// What the paper lookups ask of the subsystems around them; tests may swap
// entries and put them back with DescDefaultLookupSeams().
struct DescLookupSeams {
  // Loads the custom-size slot of a paper code into the context (the slot and
  // wdmFreeSizeWidth / wdmFreeSizeLength). Default: nothing to load.
  void (*loadCustomSize)(DriverContext* ctx, WORD paperCode);
  // Whether the value is allowed for the option: 1 allowed, 0, 2 or 3 not.
  // Default: the option-value validators (ValIsValueAllowed).
  int (*valueAllowed)(DriverContext* ctx, WORD optionId, DWORD value);
};
DescLookupSeams& DescLookupSeamsInUse();
DescLookupSeams DescDefaultLookupSeams();

// --- Fonts, names, Exclusive ---------------------------------------------------

// A copy of a font list: a 32-bit id and 32 UTF-16 characters.
struct DescFontRecord {
  LONG id;
  WCHAR name[32];
};
// A font-table pair: two names of 32 UTF-16 characters.
struct DescFontPair {
  WCHAR first[32];
  WCHAR second[32];
};
static_assert(sizeof(DescFontRecord) == 68 && sizeof(DescFontPair) == 128, "font copy records");

const WCHAR* DescGetUiResDllName(const DriverContext* ctx);
// New zero-filled copies (GlobalAlloc; the caller frees them); null when the
// description has none or memory runs out (count 0 then, when a description is
// present).
DescFontRecord* DescGetDeviceFontList(const DriverContext* ctx, DWORD* count);
DescFontRecord* DescGetFontCartridgeList(const DriverContext* ctx, DWORD* count);
// The name pairs of the first font-table node's first entry that has any;
// count is left as it was when there are none.
DescFontPair* DescGetFontTablePairs(const DriverContext* ctx, DWORD* count);
// The first Exclusive entry with that symbol.
const RuleSet* DescFindExclusive(WORD symbol, const DriverContext* ctx);
