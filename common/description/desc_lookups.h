// Reading the compiled description through a context: option nodes by id or
// by symbol, their kind, default and values, the font lists and the Exclusive
// entries. The lookups that ask the rules (the node variant the rules allow, in
// common/rules/rule_nodes.h) and the paper extents (common/devmode/paper_extents.h)
// live above the rules.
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

// Id 0: none; ids with a header slot: the slot; others: the first node of the list.
const DescOptionNode* DescFindOptionNode(WORD optionId, const DriverContext* ctx);
// The node of an option id under a description header (its slot for ids
// 1-696, 697-1543 and 10001-10434, else the first node of the list with that
// id); null for id 0 or no header.
const DescOptionNode* DescHeaderFindNode(const DescHeader* header, uint32_t optionId);
// The first node of the list with that key-name symbol.
const DescOptionNode* DescLookupNodeBySymbol(WORD symbol, const DriverContext* ctx);
const DescOptionNode* OptGetDescNode(const DriverContext* ctx, WORD symbol);

// --- Kinds, defaults and values ------------------------------------------------

// The kind word without the Identity and unknown-kind bits; 0 without a node.
WORD DescGetOptionType(WORD optionId, const DriverContext* ctx);
// The whole kind word; 0 without a node. The rendering library's form
// (DescLibraryValues().typeWordLowByte) answers its low byte only: the kind
// without the paper, slot and font-table forms and without the flags.
WORD DescGetOptionTypeWord(WORD optionId, const DriverContext* ctx);
struct DescLibraryForms {
  bool typeWordLowByte;  // false in the common build
};
DescLibraryForms& DescLibraryValues();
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
// The first per-value rule (ValueRule record) of the rule set for the value id.
const BYTE* RuleFindValueRule(const RuleSet* ruleSet, WORD valueId);
// The value id of an entry (Pick kinds), the default of a String node, else 0;
// valueRule (when given) receives the first per-value rule of the node's rule
// set (none when the id is 0).
WORD OptGetEntryValueId(const DescOptionNode* node, const DescValueEntry* entry, const BYTE** valueRule);
// The next entry for Pick kinds; none for the others.
const DescValueEntry* OptNextValueEntry(const DescOptionNode* node, const DescValueEntry* entry);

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
