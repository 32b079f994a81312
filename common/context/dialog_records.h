// The records of the dialog table: one DialogDesc per property page,
// sub-dialog or file dialog, each with the DialogItem records of its
// controls. A context holds its own copy of the table (DriverContext::dialogs),
// which the property-sheet framework fills and binds; the common code reads
// the fields below.
#pragma once

#include "platform/win32.h"

struct DescOptionNode;
struct OptionKey;

struct DialogItem {
  WORD uiId;            // symbol number: selects the item's option key and its rule node
  WORD controlId;       // the control's id in the dialog template; a radio button's value
  WORD kind;            // control kind
  WORD secondId;        // the control id again once bound
  WORD helpId;          // context help id
  WORD tipText;         // string id of the info tip
  WORD disabledNotice;  // string id shown while disabled
  WORD linkedControl;   // buddy control of a spin, linked control of other kinds
  WORD reserved;
  WORD actionKind;             // applied after the item's action rule
  const DescOptionNode* node;  // the item's description node (none: no rules)
  OptionKey* key;              // the bound option key (none: no option)
  void* savedWindowProc;       // the control's previous window procedure
  const void* auxList;         // the item's auxiliary list
  DWORD flags;                 // item flags
  WORD state;                  // bits 0-1 disabled state, bits 2-3 enable state (0: enabled)
  HWND window;                 // the control window while the dialog exists
  DWORD noticeFlags;
  WORD lockNotice;  // string id of the lock notice; 0: none
  WORD lockOption;  // option whose non-zero raw value locks the item
};

struct DialogDesc {
  WORD id;        // dialog id (the template's resource id)
  WORD ruleNode;  // the dialog's own symbol number, 0 for none
  WORD flags;
  const char* name;  // KPD_IDD_... symbol
  WORD helpId;
  DialogItem* items;
  WORD reserved;
  SHORT itemCount;
  DWORD reserved2;
  HWND window;  // the dialog's window while it exists
  DWORD modal;
  DWORD reserved3;
};

// A context's dialog table.
struct DialogTable {
  WORD count;
  DialogDesc* records;
};

// Item state bits.
inline constexpr WORD kItemDisabledMask = 0x3;     // bits 0-1: from the disable judges
inline constexpr WORD kItemEnableStateMask = 0xC;  // bits 2-3: from the display-state judges
inline constexpr WORD kItemEnableStateShift = 2;
