// The user-interface plug-ins of the maker that the user-interface library
// hosts: one property-page plug-in ("TovikUI") that adds a page to the
// printer sheet, and the control plug-ins ("UIControl") that can take over the
// copy-guard and watermark functions. Both run only where the build switches
// them on.
#pragma once

#include "common/plugins/plugin_registry.h"
#include "platform/win32.h"

struct DriverContext;

inline constexpr DWORD kPluginInterfaceVersion = 256;

// The property-page plug-in while the printer sheet shows it; the sheet keeps
// the slots for its life.
struct PagePluginSlots {
  LONG selected;
  LONG found;
  HMODULE module;
  FARPROC getInterface;
  FARPROC disposeInterface;
  void* table;
  DWORD64 instance;
};

// The page-information record handed to the property-page plug-in.
#pragma pack(push, 4)
struct PagePluginInfo {
  DWORD size;  // 40
  DWORD reserved;
  const WCHAR* printerName;
  DWORD writable;
  DWORD colorMachine;
  DWORD authenticationMode;
  WORD modelWord[3];
  WORD version;  // 17
  WORD one;      // 1
  WORD zero;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 8 || sizeof(PagePluginInfo) == 40, "page-information record");

// The sheet's service: function 0 adds a page handle.
using PlugSheetService = LONG_PTR(CALLBACK*)(HANDLE sheet, UINT function, LPARAM first, LPARAM second);
inline constexpr UINT kSheetAddPageHandle = 0;

// Loads the property-page plug-in when the printer chose it and the list has
// it, and adds its page through the sheet's service; a plug-in whose page is
// not added is unloaded at once. 1 when a page was added.
int PlugLoadPagePlugin(DriverContext* ctx, PagePluginSlots& slots, PlugSheetService service, HANDLE sheet);
void PlugUnloadPagePlugin(PagePluginSlots& slots);
// Asks every control plug-in whether it takes over the copy guard (question
// 1) and the watermark (question 2), and sets the take-over options.
void PlugApplyControlPlugins(DriverContext* ctx);

// The device-mode merge's two plug-in steps (the merge decides by its flags
// and the feature switches when they run; each runs only with its capability
// bit, 8 and 10, neither of which this build has).
// The page plug-in check: records in the work area whether the printer lists
// the property-page plug-in and where it is installed, then the settings the
// plug-in takes over (PlugApplyPagePluginState).
void PlugMergePagePlugin(DriverContext* ctx);
// The control plug-ins (PlugApplyControlPlugins).
void PlugMergeControlPlugins(DriverContext* ctx);
// With the property-page plug-in present (listed and installed) it draws the
// tint block and the copy guard: the driver's stamp and toner save go off and
// a poster N-up becomes a plain one; without it the tint-block switch is off.
void PlugApplyPagePluginState(DriverContext* ctx, BOOL present);
