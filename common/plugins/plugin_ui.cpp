/*
 * Hosts plug-in DLLs through the function tables they hand out, in two ways. The property-page
 * plug-in is loaded for a sheet, and its module, table and instance stay in the caller's
 * PagePluginSlots until PlugUnloadPagePlugin releases them in reverse order. The control plug-ins
 * are loaded, questioned and freed one after another, leaving only option values behind. The two
 * merge steps serve the device mode: they check the capability bit, then write the options that
 * say which functions the plug-ins take over.
 */
#include "common/plugins/plugin_ui.h"

#include <cstring>
#include <string>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/plugin_registry.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/driver_constants.h"
#include "common/tables/supported_models.h"

namespace {

// Reads entry `index` of a plug-in's function table; with 8-byte pointers index 2 lies 16 bytes
// in. The byte copy avoids casting a data pointer to a function pointer. F and the index must
// agree with the plug-in's table layout, since the compiler cannot check them.
template <class F>
F Slot(void* table, int index) {
  F f = nullptr;
  std::memcpy(&f, static_cast<BYTE*>(table) + static_cast<size_t>(index) * sizeof(void*), sizeof f);
  return f;
}

// Null when the text does not convert or the load fails. The altered search path makes Windows
// look for the plug-in's own dependent DLLs beside it, which needs an absolute path. The caller
// owns a loaded module and must free it.
HMODULE LoadPath(const char* path) {
  WCHAR wide[MAX_PATH * 2] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH * 2)) return nullptr;
  return LoadLibraryExW(wide, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::string DriverDir8(DriverContext* ctx) {
  WCHAR dir[MAX_PATH] = {};
  SysJoinDriverDir(dir, MAX_PATH, TEXT(""), ctx->printer);
  char dir8[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, dir, -1, dir8, sizeof dir8, nullptr, nullptr);
  return dir8;
}

using PageGet = DWORD(WINAPI*)(DWORD version, void** table);
using PageDispose = void(WINAPI*)(void* table);
using PageCreate = DWORD(WINAPI*)(DWORD64* instance);
using PageDestroy = DWORD(WINAPI*)(DWORD64 instance);
using PageMake = DWORD(WINAPI*)(PagePluginInfo* info, HANDLE* page, DWORD64 instance);
using CtrlGet = BOOL(WINAPI*)(DWORD version, void** table);
using CtrlDispose = void(WINAPI*)(void* table);
using CtrlOpen = BOOL(WINAPI*)(HANDLE printer, DWORD64* handle);
using CtrlClose = BOOL(WINAPI*)(DWORD64 handle);
using CtrlAsk = BOOL(WINAPI*)(DWORD64 handle, DWORD question, DWORD* answer);

}  // namespace

// The order matters: the instance is destroyed through the table, the table is disposed by the
// module's export, and only then may the module go, since both calls run its code. Clearing the
// slots makes a second call do nothing.
void PlugUnloadPagePlugin(PagePluginSlots& slots) {
  if (slots.selected && slots.found && slots.module) {
    if (slots.table) {
      if (slots.instance) {
        if (auto destroy = Slot<PageDestroy>(slots.table, 2)) destroy(slots.instance);
      }
      if (auto dispose = ProcAs<PageDispose>(slots.disposeInterface)) dispose(slots.table);
    }
    FreeLibrary(slots.module);
  }
  slots.module = nullptr;
  slots.getInterface = slots.disposeInterface = nullptr;
  slots.table = nullptr;
  slots.instance = 0;
}

int PlugLoadPagePlugin(DriverContext* ctx, PagePluginSlots& slots, PlugSheetService service, HANDLE sheet) {
  char path[MAX_PATH] = {};
  slots.selected = PlugHasPagePlugin(ctx);
  slots.found = PlugFindPagePlugin(ctx, path);
  if (!slots.selected || !slots.found) return 0;
  slots.module = LoadPath(path);
  slots.getInterface = slots.disposeInterface = nullptr;
  slots.table = nullptr;
  slots.instance = 0;
  int added = 0;
  const SupportedModel* model = slots.module ? CtxFindModelEntry(ctx, CtxGetDriverName(ctx)) : nullptr;
  if (model) {
    slots.getInterface = GetProcAddress(slots.module, "TBUIGetInterface");
    slots.disposeInterface = GetProcAddress(slots.module, "TBUIDisposeInterface");
  }
  auto get = ProcAs<PageGet>(slots.getInterface);
  // The page interface answers 0 for success, while the control plug-ins' counterpart answers
  // nonzero. Without a model entry both exports stay null, so this test fails and the module is
  // unloaded below.
  if (get && slots.disposeInterface && get(kPluginInterfaceVersion, &slots.table) == 0 && slots.table) {
    auto create = Slot<PageCreate>(slots.table, 1);
    if (create) create(&slots.instance);
    auto make = Slot<PageMake>(slots.table, 3);
    if (slots.instance && make) {
      PagePluginInfo info{};
      info.size = sizeof info;
      info.printerName = CtxGetPrinterName(ctx);
      info.writable = OptGetRaw(ctx, opt::kdmNoPermission) == 0 ? 1 : 0;
      info.colorMachine = OptGetRaw(ctx, opt::kdmMachineTypeColor) ? 1 : 0;
      info.authenticationMode = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmPrnFuncAuthenticationMode));
      // The 32-bit flags travel as two words, low word first: 0x00020005 gives 5, then 2.
      info.modelWord[0] = LOWORD(model->flags);
      info.modelWord[1] = HIWORD(model->flags);
      info.modelWord[2] = LOWORD(model->reserved2);
      info.version = 17;
      info.one = 1;
      HANDLE page = nullptr;
      if (make(&info, &page, slots.instance) == 0 && page && service)
        added = service(sheet, kSheetAddPageHandle, reinterpret_cast<LPARAM>(page), 0) != 0 ? 1 : 0;
    }
  }
  if (!added) PlugUnloadPagePlugin(slots);
  return added;
}

// One plug-in's yes is enough for a function, and a question already answered yes is not put to
// later plug-ins.
void PlugApplyControlPlugins(DriverContext* ctx) {
  PluginList* list = PlugListCategory("UIControl", DriverDir8(ctx).c_str());
  bool copyGuard = false, watermark = false;
  for (DWORD i = 0; list && i < list->count; ++i) {
    const PluginEntry* e = list->entries[i];
    if (!e->installPath) continue;
    HMODULE m = LoadPath(e->installPath);
    if (!m) continue;
    auto get = GetProcAddressAs<CtrlGet>(m, "UICTRLGetInterface");
    auto dispose = GetProcAddressAs<CtrlDispose>(m, "UICTRLDisposeInterface");
    void* table = nullptr;
    if (get && dispose && get(kPluginInterfaceVersion, &table) && table) {
      DWORD64 handle = 0;
      auto open = Slot<CtrlOpen>(table, 2);
      BOOL opened = open ? open(ctx->printer, &handle) : FALSE;
      if (opened && handle) {
        auto ask = Slot<CtrlAsk>(table, 4);
        DWORD answer = 0;
        if (!copyGuard && ask && ask(handle, 1, &answer) && answer) copyGuard = true;
        // Reset so that the answer to question 1 cannot pass for one to question 2.
        answer = 0;
        if (!watermark && ask && ask(handle, 2, &answer) && answer) watermark = true;
      }
      if (opened) {
        if (auto close = Slot<CtrlClose>(table, 3)) close(handle);
      }
      dispose(table);
    }
    FreeLibrary(m);
  }
  PlugFreeList(list);
  OptSetRaw(ctx, opt::kdmFunc2SelectUICtrlCopyGuard, copyGuard ? 1 : 0);
  // The driver's own function is switched off only on a take-over; otherwise its stored setting
  // stays as it was.
  if (copyGuard) OptSetRaw(ctx, opt::kdmFuncSelectCopyProtect, 0);
  OptSetRaw(ctx, opt::kdmFunc2SelectUICtrlWaterMark, watermark ? 1 : 0);
  if (watermark) OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
}

void PlugApplyPagePluginState(DriverContext* ctx, BOOL present) {
  if (!ctx) return;
  if (!present) {
    OptSetRaw(ctx, opt::kdmFunc2SelectTintBlockUI, 0);
    return;
  }
  OptSetRaw(ctx, opt::kdmFunc2SelectTintBlockUI, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectCopyProtect, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
  OptSetRaw(ctx, opt::kdmFuncSelectTonerSave, 0);
  const UINT64 postKind = OptGetRaw(ctx, opt::kdmNUPPOSTKind);
  // Kinds 10 and 11 become kind 1 with the N-up selection off; the type is 1 for orientation 1
  // (portrait) and 3 otherwise.
  if (postKind == 10 || postKind == 11) {
    OptSetRaw(ctx, opt::kdmFuncSelectNup, 0);
    OptSetRaw(ctx, opt::kdmNUPPOSTKind, 1);
    OptSetRaw(ctx, opt::kdmNUPType, OptGetRaw(ctx, opt::dmOrientation) == 1 ? 1 : 3);
  }
}

void PlugMergePagePlugin(DriverContext* ctx) {
  if (!ctx || !ctx->work || !CtxHasCapability(kCapPropertyPagePlugin)) return;
  PagePluginWork& w = ctx->work->pagePlugin;
  std::memset(w.path, 0, sizeof w.path);
  w.selected = PlugHasPagePlugin(ctx);
  w.found = PlugFindPagePlugin(ctx, w.path);
  PlugApplyPagePluginState(ctx, w.selected && w.found);
}

void PlugMergeControlPlugins(DriverContext* ctx) {
  if (ctx && CtxHasCapability(kCapControlPlugins)) PlugApplyControlPlugins(ctx);
}
