// The driver context: the per-printer bundle every operation of the driver
// libraries works on. Built by CtxBuild from the static table root, released
// with CtxRelease (the short-lived ones are kept for reuse, see context_cache.h).
#pragma once

#include "common/context/work_area.h"
#include "platform/win32.h"

struct OptionKeyTable;
struct DialogTable;
struct TableDescriptor;
struct DriverConstants;
struct CompiledDescription;

// Fifteen pointer-size slots. Slots 4, 5, 10, 11 and 13 are the context's own
// copies; 6-9 point at the shared static tables; 12 at the shared compiled
// description of the printer's model.
struct DriverContext {
  HANDLE printer;      // the spooler handle it was created for
  HANDLE printer2;     // the handle for driver queries
  ULONG_PTR dialogId;  // property page or sub-dialog in use
  OptionKeyTable* keys;
  DialogTable* dialogs;
  const TableDescriptor* names;
  const TableDescriptor* valueSymbols;
  const TableDescriptor* resourceSymbols;
  const TableDescriptor* messages;
  DriverConstants* constants;
  BYTE* settings;                          // the SettingsBlock; null in settings modes 4-255
  const CompiledDescription* description;  // null in settings modes 4-255
  ContextWorkArea* work;
  HMODULE uiRes;         // user-interface resource library
  HMODULE uiResNeutral;  // its language-neutral companion
};

// Creation kinds (the cache keeps contexts of different kinds apart).
inline constexpr LONG kCtxKindUi = static_cast<LONG>(0x80000000u);
inline constexpr LONG kCtxKindDeviceCaps = 0x1000000;
inline constexpr LONG kCtxKindDocument = 0x2000000;  // document properties without a sheet
inline constexpr LONG kCtxKindRendering = 0x20000000;
inline constexpr LONG kCtxKindRenderingRequest = 0x10000;  // what the rendering library asks for
inline constexpr LONG kCtxKindConstraints = 0x100000;
inline constexpr LONG kCtxKindDriverQuery = 0x200000;
inline constexpr LONG kCtxKindInstalling = 0x40000;  // added while an install runs

// Creation flags.
inline constexpr WORD kCtxSettingsModeMask = 0xFF;
inline constexpr WORD kCtxNoGlobalMutex = 0x100;
inline constexpr WORD kCtxNoAdminTest = 0x200;
inline constexpr WORD kCtxLoadStored = 0x400;
inline constexpr WORD kCtxReuseWithFlags = 0x800;
inline constexpr WORD kCtxReuseOtherHandle = 0x1000;

// Release modes.
inline constexpr WORD kCtxReleaseCache = 0;
inline constexpr WORD kCtxReleaseInstall = 1;
inline constexpr WORD kCtxReleaseDeviceCaps = 4;
inline constexpr WORD kCtxReleaseDestroy = 5;

// 1 while an install runs on this thread; contexts the thread creates
// meanwhile carry kCtxKindInstalling in their kind. Set by the install code
// (InstInProgressScope). Per thread, so that an install never marks the
// contexts other threads of the process build at the same time.
extern thread_local LONG InstInProgress;
