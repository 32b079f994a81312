// The driver context: the per-printer bundle every operation of the driver
// libraries works on. It is copied from the TableRoot image; the slots the
// context owns are then replaced by its own copies.
#pragma once

#include "platform/win32.h"

struct TableDescriptor;
struct DriverConstants;
struct OptionKeyTable;
struct DialogTable;
struct CompiledDescription;
struct ContextWorkArea;

struct DriverContext {
  HANDLE printer;                          // the spooler handle the context was made for
  HANDLE secondPrinter;                    // the handle used for driver queries
  UINT_PTR dialogId;                       // property page or sub-dialog in use (16 bits)
  OptionKeyTable* keys;                    // the context's copy of the key records
  DialogTable* dialogs;                    // the context's copy of the dialog records
  const TableDescriptor* names;            // static NAME table
  const TableDescriptor* valueSymbols;     // static value-symbol table
  const TableDescriptor* resourceSymbols;  // static resource-symbol table
  const TableDescriptor* messages;         // static message table
  DriverConstants* constants;              // the context's copy of the 65 slots
  BYTE* settings;                          // the SettingsBlock (null for settings modes 4-255)
  const CompiledDescription* description;  // shared compiled description
  ContextWorkArea* work;
  HMODULE uiResource;                      // user-interface resource library
  HMODULE uiResourceNeutral;               // its language-neutral companion
};
