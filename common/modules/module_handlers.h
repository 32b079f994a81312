// The feature modules' table: ten modules in dispatch order, each a record of
// a private-block size and three handlers (context/feature_modules.h). Every
// driver library supplies its own table (UcfModuleTable, in its own folder):
// the user-interface library with the handlers of the property pages, the
// rendering and query libraries with the forms that do no window work. What
// the three share is here: the handlers that answer nothing, the private
// sizes, and the module handlers that work without a user interface.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

// Modules in dispatch order.
enum UcfModuleIndex : int {
  kUcfPresets = 0,
  kUcfWatermarks = 1,
  kUcfColorMatching = 2,
  kUcfCustomSize = 3,
  kUcfChapters = 4,
  kUcfInstallableOptions = 5,
  kUcfFontSubstitution = 6,
  kUcfSummary = 7,
  kUcfSettingLocks = 8,
  kUcfJob = 9,
};
inline constexpr int kUcfModuleCount = 10;
// Module 4 keeps one pointer (its saved copy of the chapter entries).
inline constexpr DWORD64 kUcfChapterPrivateSize = 8;

// The handlers that answer nothing (0).
int UcfNoAction(DriverContext* ctx, WORD action, void* privateBlock);
int UcfNoUi(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wparam,
            LPARAM lparam, void* privateBlock);
int UcfNoEvent(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// The library's static table and its count (10). Each driver library defines
// it in its own folder; the library's entry point hands it to the context
// code (CtxSeams().modules.table).
const UcfModule* UcfModuleTable(int* count);

// One record of a library's table: the module's private size and the
// handlers the library gives it (those it does not give answer nothing).
struct UcfModuleHandlers {
  UcfActionHandler action = UcfNoAction;
  UcfUiHandler ui = UcfNoUi;
  UcfEventHandler event = UcfNoEvent;
};
constexpr UcfModule UcfMakeModule(int index, const UcfModuleHandlers& h) {
  return UcfModule{index == kUcfChapters ? kUcfChapterPrivateSize : 0, nullptr, h.action, h.ui, h.event};
}
