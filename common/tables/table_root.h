// The root directory of the static driver tables.
//
// TableRoot is the static image from which every DriverContext is copied: its
// first thirteen slots reach the static tables (keys, dialogs, names, value
// symbols, resource symbols, messages, constants, the settings stand-in, the
// work-area template); a context replaces the slots it owns with its own
// copies. Everything reached from here is constant and shared by all threads.
#pragma once

#include "platform/win32.h"

struct DriverConstants;

// The header of every large static table.
struct TableDescriptor {
  UINT64 count;
  const void* first;
};

template <typename Record>
inline const Record* TblRecords(const TableDescriptor* table) {
  return static_cast<const Record*>(table->first);
}

struct TableRoot {
  HANDLE printer;                          // null
  HANDLE secondPrinter;                    // null
  UINT_PTR dialogId;                       // 0
  const TableDescriptor* keys;             // StaticOptionKey records
  const TableDescriptor* dialogs;          // dialog descriptors (property-sheet framework)
  const TableDescriptor* names;            // NameRecord
  const TableDescriptor* valueSymbols;     // SymbolRecord
  const TableDescriptor* resourceSymbols;  // SymbolRecord
  const TableDescriptor* messages;         // MessageRecord
  const DriverConstants* constants;
  const BYTE* settings;       // zero-filled stand-in, kRootSettingsStandInSize bytes
  const void* description;    // null
  const BYTE* workArea;       // zero-filled template, kWorkAreaSize bytes
  HMODULE uiResource;         // null
  HMODULE uiResourceNeutral;  // null
};

// The static settings stand-in is larger than any SettingsBlock (10,732 bytes)
// so that a read through the root stays inside it; the extra bytes round the
// block up to a multiple of eight.
constexpr UINT kRootSettingsStandInSize = 10736;
constexpr UINT kWorkAreaSize = 18520;

// The table root (never null).
const TableRoot* TblGetRoot();
