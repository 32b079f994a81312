// Records of the option-key model: one OptionKey per setting of the driver,
// its OptionKeyInfo (value map and key name) and the value maps themselves.
//
// Every setting lives at a fixed place in the context's SettingsBlock; the key
// record says where (section and offset) and how it is stored (type code).
#pragma once

#include "platform/win32.h"

// One pair of a value map: a stored value and the user-interface choice that
// stands for it. A map ends with a pair whose choice is 0; four keys keep a
// second list (the landscape choices) directly behind that end pair.
struct ValuePair {
  DWORD value;
  DWORD choice;
};
// A stored value that the map lists with this choice is valid but offered by
// no control.
constexpr DWORD kChoiceHidden = 0xFFFF;

// The key's value map (null for most keys) and its UTF-16 key name (null for
// the keys that have none). Both point into the static tables.
struct OptionKeyInfo {
  const ValuePair* valueMap;
  const WCHAR* name;
};
static_assert(sizeof(void*) != 8 || sizeof(OptionKeyInfo) == 16, "OptionKeyInfo is two words");

// A context's key record: eleven 64-bit words.
struct OptionKey {
  UINT64 id;                // option id
  UINT64 symbolId;          // symbol number of the key's NAME-table record, 0 when none
  UINT64 typeCode;          // size (bits 0-15), value type (bits 24-29), section (bits 30-31)
  UINT64 offset;            // byte offset of the field from its section's start
  UINT64 storageKind;       // 0 never stored, 1 its section's normal place, 2 the model INI
  const WCHAR* iniSection;  // INI section, null: the printer's own section
  const WCHAR* valueName;   // printer-data value name or INI key, or null
  UINT64 specialCode;       // read by the job-command builders and the constraint engine
  UINT64 state;             // change mark and group marks (kState...)
  OptionKeyInfo* info;      // owned by the context's copy
  UINT64 uiFlags;           // set by the property-sheet framework when it binds its pages
};
static_assert(sizeof(void*) != 8 || sizeof(OptionKey) == 88, "OptionKey is eleven words");

// A context's copy of the key table: count and records, sorted by id.
struct OptionKeyTable {
  WORD count;
  OptionKey* keys;
  OptionKeyInfo* infos;  // one block for all the records' infos
};

// The shipped static record: eleven words in this order. A context's copy
// moves the value map and the key name into an OptionKeyInfo.
struct StaticOptionKey {
  UINT64 id;
  UINT64 symbolId;
  UINT64 typeCode;
  UINT64 offset;
  UINT64 storageKind;
  const WCHAR* iniSection;
  const WCHAR* valueName;
  const ValuePair* valueMap;
  UINT64 specialCode;
  UINT64 marks;  // bits 0-9: the initial state word
  const WCHAR* name;
};
static_assert(sizeof(void*) != 8 || sizeof(StaticOptionKey) == 88, "static key record is eleven words");

// Sections of the SettingsBlock, as numbered in the type code.
enum : UINT {
  kSectionNone = 0,
  kSectionDevmode = 1,
  kSectionPrinter = 2,
  kSectionWork = 3,
};

// Value types (bits 24-29 of the type code).
enum : UINT {
  kVtS8 = 1,
  kVtS16 = 2,
  kVtI32 = 3,
  kVtU8 = 4,
  kVtU16 = 5,
  kVtU32 = 6,
  kVtAnsi = 7,
  kVtWide = 8,
  kVtBlock = 9,
  kVtAnsiField = 10,
  kVtWideField = 11,
  // Types no key of the catalogue carries, which the string operations, the
  // resource setter and the printer-data writer still know.
  kVtBlockField = 12,   // a block of `size` bytes, as 9
  kVtWideString = 13,   // UTF-16 text kept as a string
  kVtAnsiString = 14,   // ANSI text kept as a string (UTF-16 in printer data)
  kVtWideString2 = 15,  // UTF-16 text kept as a string, as 13
  kVtBit0 = 16,         // 16-23 bit n of byte 0, 24-31 of byte 1, 32-39 of byte 2, 40-47 of byte 3
  kVtBitLast = 47,
};

constexpr UINT64 TblMakeTypeCode(UINT section, UINT valueType, UINT size) {
  return (static_cast<UINT64>(section & 3) << 30) | (static_cast<UINT64>(valueType & 0x3F) << 24) |
         (size & 0xFFFF);
}
constexpr UINT TblTypeSize(UINT64 typeCode) { return static_cast<UINT>(typeCode & 0xFFFF); }
constexpr UINT TblValueType(UINT64 typeCode) { return static_cast<UINT>((typeCode >> 24) & 0x3F); }
constexpr UINT TblKeySection(UINT64 typeCode) { return static_cast<UINT>((typeCode >> 30) & 3); }
constexpr bool TblIsBitType(UINT valueType) { return valueType >= kVtBit0 && valueType <= kVtBitLast; }
constexpr bool TblIsAnsiType(UINT valueType) { return valueType == kVtAnsi || valueType == kVtAnsiField; }
constexpr bool TblIsWideType(UINT valueType) { return valueType == kVtWide || valueType == kVtWideField; }
// Types 13-15: text kept as a string.
constexpr bool TblIsKeptStringType(UINT valueType) {
  return valueType == kVtWideString || valueType == kVtAnsiString || valueType == kVtWideString2;
}
// Value type of bit n (0-31) of a little-endian word.
constexpr UINT TblBitType(UINT bit) { return kVtBit0 + bit; }

// State word.
enum : UINT64 {
  kStateChangeMask = 0x3,  // 0 unchanged, 1 changed
  kStateChanged = 0x1,
  kStateLayoutMask = 0xC,  // the preset items
  kStateLayout = 0x4,
  kStateQualityMask = 0x30,
  kStateQuality = 0x10,
  kStateWatermarkMask = 0xC0,
  kStateWatermark = 0x40,
  kStateStaticMask = 0x3FF,  // the bits a context takes from the static marks
};

// User-interface flags.
enum : UINT64 {
  kUiChangeFlagsMask = 0x11F0000,  // raised into the change word by every store
  kUiLengthInUserUnit = 0x80000000,
};

// Storage kinds.
enum : UINT64 {
  kStorageNone = 0,
  kStorageNormal = 1,
  kStorageModelIni = 2,
};
