// The compiled model description: one contiguous block, a 15,952-byte header
// followed by every record and string of the description. In the block every
// reference is first a position (bytes from the start of the block): plain
// (the position itself) or, inside the rule records, tagged (position x 16 + 1).
// Relocating the block once turns every reference into an address; from then
// on it is only read, by any thread, without locks.
//
// Records are packed without alignment padding: read their fields through
// DescField (byte copies), never through a cast pointer to the field's type.
//
// Record layouts (offsets in bytes; "ref" an 8-byte reference):
//   option node (48): 0 next, 8 command pair, 16 RuleSet, 24 data, 32 symbol i16,
//     34 sub-index i16, 36 option id u16, 38 kind flags u16, 40 default index u16
//   command pair (16): 0 first text, 8 second text
//   value entry: 0 next, 8 value u64, 16 text; PickPage (40): 24 width i32,
//     28 height i32, 32 first page record; PickSlot (40): 24 count i32, 32 u16
//     array; FontTbl (48): 24 count i32, 32 first-name array, 40 second-name array;
//     other Pick kinds (24)
//   Boolean (24): 0 default i64, 8 True text, 16 False text; Numeric (24):
//     0 lead, 2 first, 4 fifth, 6 sixth, 8 seventh, 10 eighth (i16), 12 default,
//     16 minimum, 20 maximum (i32); String (8): default, length, class, display (u16)
//   page record (40): 0 next, 8 resolution, 10 orientation, 12 condition symbol,
//     14 condition value (i16), 16 x, 20 y, 24 width, 28 height, 32 paper width,
//     36 paper height (i32)
//   font entry (16): 0 number i32, 8 name
//   command template (24): 0 condition (Judge program), 8 then-items, 16 else-items
//   command item: 0 next, 8 kind u64; kind 1 (24): 16 symbol i16, 18 sub-index i16;
//     kind 2 (32): 16 text length with NUL u64, 24 text; kind 3 (24): 16 template;
//     kind 4 (16)
//   rule program: records {u16 kind, u16 value} up to and including {3, 10}
//   ValueRule (40): 0 next, 8 disable, 16 display, 24 lock judge, 32 value i16
//   ActionItem (24): 0 next, 8 target i16, 10 target kind i16, 16 value i32
//   TransactPair (24): 0 next, 8 judge, 16 first ActionItem
//   AlertBranch (32): 0 next, 8 button i16, 16 first TransactPair, 24 dialog i16,
//     26 control i16
//   AlertRec (32): 0 next, 8 judge, 16 message, 18 icon, 20 button set, 22 timing
//     (i16), 24 first AlertBranch
//   RuleSet (72): 0 next RuleSet, 8 disable, 16 display judge, 24 first ValueRule,
//     32 first AlertRec, 40 first Transact, 48 second Transact, 56 lock judge,
//     64 option symbol i16
#pragma once

#include <cstdint>
#include <cstring>

#include "common/description/desc_parse_state.h"
#include "platform/win32.h"

constexpr uint32_t kDescHeaderSize = 15952;
// Positions stay below this bound (a tagged reference keeps the position in
// 28 bits).
constexpr uint32_t kDescMaxBlockSize = 1u << 28;

// The block. Its header is a DescHeader (8-byte aligned, as the block is).
struct CompiledDescription {
  DescHeader header;
};

// Record sizes in the block.
enum : uint32_t {
  kDescNodeSize = 48,
  kDescPairSize = 16,
  kDescEntrySize = 24,
  kDescPageEntrySize = 40,
  kDescSlotEntrySize = 40,
  kDescFontTblEntrySize = 48,
  kDescBooleanSize = 24,
  kDescNumericSize = 24,
  kDescStringSize = 8,
  kDescPageRecSize = 40,
  kDescFontEntrySize = 16,
  kDescTemplateSize = 24,
  kDescValueRuleSize = 40,
  kDescActionItemSize = 24,
  kDescTransactPairSize = 24,
  kDescAlertBranchSize = 32,
  kDescAlertRecSize = 32,
  kDescRuleSetSize = 72,
};

// Field offsets of the rule records in the block (see the layouts above).
enum : size_t {
  kRuleSetNext = 0,
  kRuleSetDisable = 8,
  kRuleSetDisplay = 16,
  kRuleSetFirstValueRule = 24,
  kRuleSetFirstAlert = 32,
  kRuleSetFirstTransact = 40,
  kRuleSetSecondTransact = 48,
  kRuleSetLock = 56,
  kRuleSetSymbol = 64,
  kValueRuleDisable = 8,
  kValueRuleDisplay = 16,
  kValueRuleLock = 24,
  kValueRuleValue = 32,
  kActionTarget = 8,
  kActionTargetKind = 10,
  kActionValue = 16,
  kPairJudge = 8,
  kPairFirstAction = 16,
  kBranchButton = 8,
  kBranchFirstPair = 16,
  kBranchDialog = 24,
  kBranchControl = 26,
  kAlertJudge = 8,
  kAlertMessage = 16,
  kAlertIcon = 18,
  kAlertButtons = 20,
  kAlertTiming = 22,
  kAlertFirstBranch = 24,
};

// A field of a record in the block, read or written through a byte copy.
template <typename T>
inline T DescField(const void* record, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const BYTE*>(record) + offset, sizeof(T));
  return v;
}
template <typename T>
inline void DescSetField(void* record, size_t offset, T v) {
  std::memcpy(static_cast<BYTE*>(record) + offset, &v, sizeof(T));
}
// A reference field of a relocated block as an address (null for none).
inline const BYTE* DescRef(const void* record, size_t offset) {
  return DescField<const BYTE*>(record, offset);
}

// Builds the block of a parsed description: the exact size is computed, a
// zero-filled block of that size allocated (GlobalAlloc) and every record
// written. The block is not relocated. Null when memory runs out or the block
// would reach 2^28 bytes. The parse state is left to the caller.
CompiledDescription* DescSerialize(DescParseState* state);

// Relocates a block of `size` bytes once: every reference becomes an address.
// Every position, count and list is checked on the way: a reference outside the
// block, records that overlap, a list that runs back on itself, an unknown kind
// or a text without its end refuse the block (false; the block is then partly
// relocated and must be freed).
bool DescRelocate(CompiledDescription* block, uint32_t size);

// Builds and relocates the block of a parse state (the caller frees the
// state); null when memory runs out. Compiling a data file, with its cache
// file, is DescCompile (description_cache.h).
CompiledDescription* DescCompileParsed(DescParseState* state);

// Frees a block.
void DescFreeBlock(CompiledDescription* block);

// The size of the block (its header's size field).
inline uint32_t DescBlockSize(const CompiledDescription* block) { return block->header.size; }
