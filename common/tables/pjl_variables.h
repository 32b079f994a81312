// The PJL vocabulary of the constraint interface: the 47 variables of
// "@PJL SET NAME = VALUE" lines with the driver option each sets, who may use
// it, and for enumerated ones the value words with their driver values, the
// model conditions under which each value is offered and the settings that go
// with it; and the small tables of the constraint engine (required variables,
// the option alias, the watermark command order, the feed-direction words and
// the punch and binding base codes). Everything is static, read-only and shared.
#pragma once

#include "common/tables/table_root.h"
#include "platform/win32.h"

// One term of a condition or of a linked-settings list. As a condition: the
// term holds when the option's stored value equals `value`; flags 2 joins it
// by AND to the next term, flags 0 ends an alternative (OR the next one),
// flags 1 ends a clause (clauses are joined by AND). As linked settings: set
// the option to `value`.
struct CondTerm {
  const CondTerm* next;
  DWORD flags;
  DWORD optionId;
  INT64 value;
};
inline constexpr DWORD kCondOr = 0x0;
inline constexpr DWORD kCondEndClause = 0x1;
inline constexpr DWORD kCondAnd = 0x2;

// An extra "@PJL SET" line after a value's own line (no value uses one).
struct PjlLinkedLine {
  const PjlLinkedLine* next;
  const char* value;
  const char* name;
};

// Value record flags.
inline constexpr UINT64 kPjlValueDefault = 0x1;  // matches any value when formatting; sets nothing
inline constexpr UINT64 kPjlValueAlias = 0x10;   // a further driver value behind an earlier word
inline constexpr UINT64 kPjlValueNever = 0x100;  // never selectable

struct PjlValue {
  UINT64 flags;
  INT32 driverValue;
  const char* word;
  const char* name;           // only for unnamed variables (none in this table)
  const CondTerm* linked;     // settings applied together with this value
  const CondTerm* condition;  // null: always available
  const PjlLinkedLine* lines;
};

struct PjlValueList {
  UINT64 count;
  const PjlValue* records;
};

// The numeric descriptor of a numeric variable: a PJL number n means the
// driver value n * scaleB / scaleA.
struct PjlNumeric {
  DWORD maximum, minimum, spare1, scaleA, scaleB, spare2;
  const CondTerm* condition;
};

// Variable flags.
inline constexpr UINT64 kPjlFromList = 0x1;         // values from the value list
inline constexpr UINT64 kPjlFromDescription = 0x2;  // values from the description's node
inline constexpr UINT64 kPjlByTrial = 0x8;          // availability tested by applying
inline constexpr UINT64 kPjlCoupled = 0x10000;
inline constexpr UINT64 kPjlCouplePunch = 0x200;
inline constexpr UINT64 kPjlCouplePunchHole = 0x400;
inline constexpr UINT64 kPjlCoupleBinding = 0x800;
inline constexpr UINT64 kPjlCoupleBooklet = 0x1000;
inline constexpr UINT64 kPjlFeedDirection = 0x10100;  // with option id 0

// Access mask.
inline constexpr UINT64 kPjlJobCommand = 0x1;
inline constexpr UINT64 kPjlPrinterOption = 0x2;
inline constexpr UINT64 kPjlPrinterValue = 0x4;

// Kinds.
inline constexpr UINT64 kPjlEnumerated = 1;
inline constexpr UINT64 kPjlTwoState = 4;
inline constexpr UINT64 kPjlNumeric = 8;
inline constexpr UINT64 kPjlString = 16;

struct PjlVariable {
  UINT64 optionId;  // 0 for a pseudo-variable
  DWORD subId;
  UINT64 flags;
  UINT64 access;
  UINT64 kind;
  const char* name;
  const CondTerm* dependents;
  const void* values;  // PjlValueList (kinds 1, 4) or PjlNumeric (kind 8); may be null
  const CondTerm* condition;
};

inline const PjlValueList* TblPjlValuesOf(const PjlVariable& v) {
  return v.kind == kPjlNumeric ? nullptr : static_cast<const PjlValueList*>(v.values);
}
inline const PjlNumeric* TblPjlNumericOf(const PjlVariable& v) {
  return v.kind == kPjlNumeric ? static_cast<const PjlNumeric*>(v.values) : nullptr;
}

// The variable table {47, records}.
const TableDescriptor* TblGetPjlVarTable();
UINT TblPjlVarCount();
// The number of records of a value list, identified by its address; 0 for any
// other address.
UINT TblPjlValueCount(const PjlValueList* list);

// Session ids of the two variables whose option is the session's own.
inline constexpr DWORD kPjlSessionPunchHole = 723;
inline constexpr DWORD kPjlSessionBooklet = 724;

// The options a command base must set, in order.
UINT ExcGetRequiredCount();
DWORD TblGetPjlRequiredOption(UINT index);  // 0 beyond the list

// Option alias pairs: `option` is represented by the variable of `representedBy`.
struct PjlAlias {
  DWORD option;
  DWORD representedBy;
};
UINT ExcGetAliasCount();
const PjlAlias* TblGetPjlAlias(UINT index);  // null beyond the list

// The watermark command order.
struct PjlWatermarkEntry {
  DWORD appliesTo;  // 0 text only, 1 image only, 0x10 both
  DWORD skip;       // entries to pass over after this one when its value is 0
  DWORD format;     // a kind above, or 256: a fixed line of two words
  DWORD optionId;   // 0 for the fixed line
};
inline constexpr DWORD kPjlWmText = 0, kPjlWmImage = 1, kPjlWmBoth = 0x10, kPjlWmFixedLine = 256;
UINT ExcGetWaterMarkOrderCount();
const PjlWatermarkEntry* TblGetPjlWaterMarkOrder(UINT index);  // null beyond the list
const char* ExcGetWaterMarkWord(UINT index);                   // null beyond the two words

// The feed-direction line: its variable name and words by index (SEF, LEF, ALL).
inline constexpr char kPjlFeedVariable[] = "FORCEFEED";
const char* TblGetPjlFeedWord(UINT index);  // null beyond the three words

// Base codes: punch-hole kind -> base punch code, booklet kind -> base binding
// code; 0 for a kind without a row.
DWORD TblPjlPunchHoleBaseCode(DWORD kind);
DWORD TblPjlBookletBaseCode(DWORD kind);
