// Records of a model description: the header block, option nodes, value
// entries and their kind data, paper geometry, fonts and command templates.
//
// The reader builds them while it parses (references are addresses, rule
// references are rule numbers); the compiled description keeps the same
// records packed in one block, where every reference is first an offset and
// becomes an address once the block is relocated. On the 64-bit builds the
// field offsets below are those of the compiled block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

struct RuleSet;
struct DescOptionNode;

// Kind flags of an option node (the kind words of OpenUI).
enum : uint16_t {
  kDescPickOne = 0x0001,
  kDescPickMany = 0x0002,
  kDescBoolean = 0x0004,
  kDescNumeric = 0x0008,
  kDescString = 0x0010,
  kDescPickPage = 0x0101,
  kDescPickSlot = 0x0201,
  kDescFontTbl = 0x0401,
  kDescIdentity = 0x1000,
  kDescTypeUnknown = 0x2000,
};

// The kind that decides a node's data layout: the flags without Identity and
// TypeUnknown.
inline uint16_t DescLayoutKind(uint16_t flags) { return flags & ~(kDescIdentity | kDescTypeUnknown); }
// PickOne, PickMany and their paper, slot and font-table forms.
inline bool DescIsPickKind(uint16_t flags) { return (flags & (kDescPickOne | kDescPickMany)) != 0; }

// The two command texts of an option (written before and after its value's text).
struct OptionCommandPair {
  char* first;
  char* second;
};

// Printable area and paper size of one paper value at one resolution and orientation.
struct PageValueRec {
  PageValueRec* next;
  int16_t resolution;
  int16_t orientation;
  int16_t conditionSymbol;  // 0: no condition
  int16_t conditionValue;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t paperWidth;
  int32_t paperHeight;
};

// One value of a Pick-kind option. The kind decides which of the tails follows.
struct DescValueEntry {
  DescValueEntry* next;
  uint64_t value;  // the value's number (choice id of its value symbol)
  char* command;   // may be null
};

struct DescPageEntry {  // PickPage
  DescValueEntry base;
  int32_t paperWidth;  // 0.1 mm
  int32_t paperHeight;
  PageValueRec* pages;
};

struct DescSlotEntry {  // PickSlot
  DescValueEntry base;
  int32_t count;
  int32_t unused;
  uint16_t* papers;  // value numbers of the papers the slot holds
};

struct DescFontTableEntry {  // FontTbl
  DescValueEntry base;
  int32_t count;
  int32_t unused;
  char** firstNames;
  char** secondNames;
};

struct DescBooleanData {
  int64_t defaultValue;  // 1 after "True"
  char* trueCommand;
  char* falseCommand;
};

struct DescNumericData {
  int16_t lead;  // the number written before the quoted list
  int16_t first;
  int16_t fifth;
  int16_t sixth;
  int16_t seventh;
  int16_t eighth;
  int32_t defaultValue;  // second number
  int32_t minimum;       // third
  int32_t maximum;       // fourth
};

// String character classes and display flags.
enum : uint16_t {
  kDescStrMultiByte = 1,
  kDescStrAscii = 2,
  kDescStrNumeric = 4,
  kDescStrCapital = 8,
  kDescStrSmall = 16,
  kDescStrPassword = 0x100,
  kDescStrShowCapital = 0x200,
  kDescStrShowSmall = 0x400,
};

struct DescStringData {
  uint16_t defaultValue;  // value-symbol number of the default word
  uint16_t lengthLimit;
  uint16_t charClass;
  uint16_t display;
};

// One OpenUI block.
struct DescOptionNode {
  DescOptionNode* next;
  OptionCommandPair* commands;
  RuleSet* rules;
  void* data;  // first DescValueEntry (Pick kinds) or the kind's data block
  int16_t symbol;
  int16_t subIndex;  // variant number, or an Identity node's source symbol
  uint16_t optionId;
  uint16_t flags;
  uint16_t defaultIndex;
  uint8_t unused[6];
};

// Device-font and font-cartridge lists.
struct FontEntry {
  int32_t number;
  int32_t unused;
  char* name;
};

struct CmdItem;

// A command list. Its condition is a Judge number while the file is read and
// the Judge's compiled program in the compiled description.
struct CmdTemplate {
  uint64_t condition;  // 0: none
  CmdItem* thenItems;
  CmdItem* elseItems;
};

enum : uint64_t {
  kCmdGroupType = 1,   // an option's command
  kCmdStringType = 2,  // a numbered command string
  kCmdCommand = 3,     // a nested template
  kCmdFontType = 4,    // the device-font id list
};

struct CmdItem {
  CmdItem* next;
  uint64_t kind;
  union {
    struct {
      int16_t symbol;
      int16_t subIndex;
    } group;
    struct {
      uint64_t length;  // the command-string number while the file is read
      char* text;
    } string;
    CmdTemplate* nested;
  };
};

// The command groups of a description.
enum DescCommandGroup {
  kCmdJobStart = 1,
  kCmdJobEnd = 2,
  kCmdPageStart = 3,
  kCmdPageEnd = 4,
  kCmdDocReset = 5,
};

// Option-id ranges that have a slot in the header.
constexpr int kDescSlotsLow = 696;      // ids 1-696
constexpr int kDescSlotsPrinter = 434;  // ids 10001-10434
constexpr int kDescSlotsWork = 847;     // ids 697-1543

// The fixed header of a description.
struct DescHeader {
  WCHAR version[16];     // FileVersion, at most 14 characters
  uint32_t size;         // size of the compiled block
  uint32_t fingerprint;  // what the block was compiled from (DescFingerprint); 0 while a file is read
  DescOptionNode* firstNode;
  DescOptionNode* slotsLow[kDescSlotsLow];
  DescOptionNode* slotsPrinter[kDescSlotsPrinter];
  DescOptionNode* slotsWork[kDescSlotsWork];
  WCHAR* uiResDllName;
  WCHAR* excDepDllName;
  CmdTemplate* jobStart;
  CmdTemplate* jobEnd;
  CmdTemplate* docReset;
  CmdTemplate* pageStart;
  CmdTemplate* pageEnd;
  FontEntry** deviceFonts;
  FontEntry** fontCartridges;
  RuleSet* firstRuleSet;
  uint32_t deviceFontCount;
  uint32_t fontCartridgeCount;
};

// The header slot of an option id, or null for ids without a slot.
DescOptionNode** DescHeaderSlot(DescHeader* header, uint32_t optionId);

#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(DescHeader) == 15952, "header layout");
static_assert(offsetof(DescHeader, slotsPrinter) == 5616 && offsetof(DescHeader, slotsWork) == 9088);
static_assert(offsetof(DescHeader, uiResDllName) == 15864 && offsetof(DescHeader, deviceFontCount) == 15944);
static_assert(sizeof(DescOptionNode) == 48 && offsetof(DescOptionNode, defaultIndex) == 40);
static_assert(sizeof(DescValueEntry) == 24 && sizeof(DescPageEntry) == 40 && sizeof(DescSlotEntry) == 40);
static_assert(sizeof(DescFontTableEntry) == 48 && sizeof(PageValueRec) == 40 && sizeof(FontEntry) == 16);
static_assert(sizeof(DescBooleanData) == 24 && sizeof(DescNumericData) == 24 && sizeof(DescStringData) == 8);
static_assert(sizeof(CmdTemplate) == 24 && sizeof(CmdItem) == 32 && sizeof(OptionCommandPair) == 16);
#endif
