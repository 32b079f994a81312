/*
 * Gives a context its own copy of the module table and passes actions, window messages and events
 * along it in table order. CtxUcfStart hangs the finished list on the work area, the dispatchers
 * look it up there on each call, and CtxUcfEnd frees it. A non-zero answer from a handler ends the
 * walk. Without a list, actions and events reach nobody.
 */
#include "common/context/feature_modules.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"

namespace {

// The module list and the private blocks are zero-filled global-heap blocks,
// as everything a context owns.
void* AllocZero(SIZE_T bytes) { return GlobalAlloc(GPTR, bytes); }
void Free(void* block) {
  if (block) GlobalFree(block);
}

UcfModuleList* ListOf(const DriverContext* ctx) { return ctx && ctx->work ? ctx->work->modules : nullptr; }

// Also takes a partly built list: count covers only records whose privateBlock is valid or null.
void FreeList(UcfModuleList* list) {
  if (!list) return;
  if (list->records)
    for (LONG i = 0; i < list->count; ++i) Free(list->records[i].privateBlock);
  Free(list->records);
  Free(list);
}

void PresetSnapshots(DriverContext* ctx, int operation) {
  if (auto f = CtxSeams().modules.presetSnapshot) f(ctx, nullptr, operation);
}

}  // namespace

BOOL CtxUcfStart(DriverContext* ctx) {
  ContextWorkArea& w = *ctx->work;
  w.moduleShared = nullptr;
  w.moduleSharedWord = 0;
  PresetSnapshots(ctx, 0);
  int count = 0;
  auto table = CtxSeams().modules.table;
  const UcfModule* records = table ? table(&count) : nullptr;
  // An empty table counts as success, but no list is attached and event 1 is not sent.
  if (!records || count <= 0) return TRUE;  // no modules in this build

  auto* list = static_cast<UcfModuleList*>(AllocZero(sizeof(UcfModuleList)));
  if (!list) return FALSE;
  list->records = static_cast<UcfModule*>(AllocZero(sizeof(UcfModule) * count));
  if (!list->records) {
    FreeList(list);
    return FALSE;
  }
  for (int i = 0; i < count; ++i) {
    UcfModule& m = list->records[i];
    m = records[i];
    // Clears the table's own pointer before count takes in this record. If the allocation for
    // record 2 fails, count is 3, and FreeList frees blocks 0 and 1 and skips the null.
    m.privateBlock = nullptr;
    list->count = i + 1;
    if (m.privateSize > 0) {
      m.privateBlock = AllocZero(static_cast<SIZE_T>(m.privateSize));
      if (!m.privateBlock) {
        FreeList(list);
        return FALSE;
      }
    }
  }
  // Must come before event 1, because the dispatch finds the modules through the work area.
  w.modules = list;
  CtxSendEvent<kEventModulesStart>(ctx);
  return TRUE;
}

void CtxUcfEnd(DriverContext* ctx) {
  ContextWorkArea& w = *ctx->work;
  Free(w.moduleShared);
  w.moduleShared = nullptr;
  w.moduleSharedWord = 0;
  PresetSnapshots(ctx, 3);
  if (!w.modules) return;
  // Sent while the private blocks still exist; the shared block is already gone.
  CtxSendEvent<kEventModulesEnd>(ctx);
  FreeList(w.modules);
  w.modules = nullptr;
}

void CtxUcfAction(DriverContext* ctx, WORD action) {
  UcfModuleList* list = ListOf(ctx);
  if (!list) return;
  for (LONG i = 0; i < list->count; ++i) {
    UcfModule& m = list->records[i];
    if (m.action && m.action(ctx, action, m.privateBlock)) return;
  }
}

INT_PTR CtxUcfUiMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                        WPARAM wparam, LPARAM lparam) {
  auto hook = CtxSeams().sheets.commonInitHook;
  // A non-zero result from the hook keeps the message from the modules.
  INT_PTR result = hook ? hook(ctx, dialog, item, message) : 0;
  UcfModuleList* list = ListOf(ctx);
  if (result != 0 || !list) return result;
  for (LONG i = 0; i < list->count; ++i) {
    UcfModule& m = list->records[i];
    if (!m.ui) continue;
    result = m.ui(ctx, dialog, item, message, wparam, lparam, m.privateBlock);
    if (result != 0) break;
  }
  return result;
}

int ucf_detail::DispatchEvent(DriverContext* ctx, DWORD event, void* params) {
  UcfModuleList* list = ListOf(ctx);
  if (!list) return 0;
  for (LONG i = 0; i < list->count; ++i) {
    UcfModule& m = list->records[i];
    if (!m.event) continue;
    if (const int answer = m.event(ctx, event, params, m.privateBlock)) return answer;
  }
  return 0;
}

DWORD CtxRaiseLoadStored(DriverContext* ctx) {
  // The 1 stands when no module changes it, also when there is no list.
  UcfLoadStoredEvent answer{1};
  CtxSendEvent<kEventLoadStored>(ctx, &answer);
  return static_cast<DWORD>(answer.result);
}
