// Module 0's item states of the maintenance dialog and module 4's private
// copy of the chapter entries.
#include <cstring>

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/lists/list_keys.h"
#include "common/modules/chapter_list.h"
#include "common/modules/chapter_module.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "ui64/modules/chapter_private.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/dialog_proc.h"

namespace {

// Answers module events for two dialogs. UiPresetEventHandler decides which maintenance buttons
// are enabled and drops leftover pending values when the modules end. UiChapterEventHandler keeps
// one heap copy of the chapter entries behind a pointer in the module's private block: a snapshot
// push fills it, a restore writes it back, and closing the chapter dialog settles the remembered
// chapter number. Modules start nulls that pointer before later events read it.
constexpr WORD kMaintenanceDialog = 1007;  // KPD_IDD_MAINTENANCE
constexpr WORD kMaintenanceListOption = 1545;
constexpr WORD kChapterDialog = 1044;  // KPD_IDD_DIALOG_CHAPTER
constexpr WORD kDisabled = 1u << kItemEnableStateShift;

// Whether a maintenance button is enabled, with v the slot the list shows
// and c the preset count; -1 for an item this module does not decide.
int ButtonEnabled(WORD controlId, LONG v, LONG c) {
  // Slot 0 stays first: it is neither moved nor deleted, and slot 1 cannot move back into it. With
  // c = 5, slot 1 can only move next and slot 4 only back; v = -1 fails every test but load's.
  switch (controlId) {
    case 2143:  // move back
      return 1 < v && v < c;
    case 2144:  // move next
      return 0 < v && v < c - 1;
    case 2140:  // delete
      return 0 < v && v < c;
    case 2142:  // load: while the list holds at most 15 entries
      return c <= 15;
    case 2705:  // save
      return v >= 0;
    default:
      return -1;
  }
}

ChapterCopy** CopySlot(void* privateBlock) { return static_cast<ChapterCopy**>(privateBlock); }

void SaveEntries(DriverContext* ctx, void* privateBlock) {
  const UcfChapterEntry* entries = UcfChapterEntries(ctx);
  ChapterCopy* copy = ChapterPrivateCopy(ctx, privateBlock);
  const LONG n = UcfChapterCapacity(ctx);
  if (!copy || !entries || n <= 0) return;
  // A fresh block comes zeroed, so the count is set here; ChapterPrivateCopy later compares it
  // with the capacity to see whether the block must be replaced.
  copy->count = n;
  std::memcpy(copy->entries, entries, sizeof(UcfChapterEntry) * n);
}

void RestoreEntries(DriverContext* ctx, void* privateBlock) {
  // Reads the slot directly: ChapterPrivateCopy would replace a copy smaller than the present
  // capacity with a zeroed one, losing what is to be restored.
  ChapterCopy** slot = CopySlot(privateBlock);
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  const LONG n = UcfChapterCapacity(ctx);
  if (!slot || !*slot || !entries || n <= 0) return;
  // With 4 entries saved and room for 6, the first 4 are written and the last 2 stay as they are.
  const LONG copied = (*slot)->count < n ? (*slot)->count : n;
  std::memcpy(entries, (*slot)->entries, sizeof(UcfChapterEntry) * copied);
}

}  // namespace

ChapterCopy* ChapterPrivateCopy(DriverContext* ctx, void* privateBlock) {
  ChapterCopy** slot = CopySlot(privateBlock);
  const LONG n = UcfChapterCapacity(ctx);
  if (!slot) return nullptr;
  // Growing frees the old block, so pointers from earlier calls die and the saved entries are not
  // carried over; only the remembered number is.
  if (*slot && (*slot)->count < n) {
    const LONG remembered = (*slot)->remembered;
    SysFree(*slot);
    *slot = nullptr;
    if ((*slot = static_cast<ChapterCopy*>(
             SysAllocZero(sizeof(ChapterCopy) + sizeof(UcfChapterEntry) * static_cast<size_t>(n))))) {
      (*slot)->remembered = remembered;
    }
    return *slot;
  }
  if (!*slot) {
    const size_t room = static_cast<size_t>(n > 0 ? n : 0);
    *slot = static_cast<ChapterCopy*>(SysAllocZero(sizeof(ChapterCopy) + sizeof(UcfChapterEntry) * room));
    // -1 means nothing is remembered; the zero from the allocation would count as a chapter number
    // to put back on cancel.
    if (*slot) (*slot)->remembered = -1;
  }
  return *slot;
}

int UiPresetEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  if (event == kEventModulesEnd && ctx && ctx->work) {
    // Values a refresh of the preset list kept for a dialog that never closed.
    SysFree(ctx->work->fileWork.pendingValues);
    ctx->work->fileWork.pendingValues = nullptr;
    return 0;
  }
  if (event != kEventItemEnableState || !params) return 0;
  auto* block = UcfEventParams<kEventItemEnableState>(params);
  if (!block->item || !block->dialog || block->dialog->id != kMaintenanceDialog) return 0;
  // Going through SHORT turns a stored 0xFFFF into -1, no slot, instead of 65535.
  const auto v = static_cast<LONG>(static_cast<SHORT>(OptGetRaw(ctx, kMaintenanceListOption)));
  const int enabled = ButtonEnabled(block->item->controlId, v, ListGetPresetCount(ctx));
  if (enabled < 0) return 0;
  block->item->state =
      static_cast<WORD>((block->item->state & ~kItemEnableStateMask) | (enabled ? 0 : kDisabled));
  block->answer = 1;
  return 1;
}

int UiChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  switch (event) {
    case kEventModulesStart:
      if (privateBlock) *CopySlot(privateBlock) = nullptr;
      break;
    case kEventModulesEnd:
      if (privateBlock) {
        SysFree(*CopySlot(privateBlock));
        *CopySlot(privateBlock) = nullptr;
      }
      break;
    case kEventItemEnableState:
      return UiChapterItemState(ctx, UcfEventParams<kEventItemEnableState>(params));
    case kEventDialogClosing: {
      const auto* b = UcfEventParams<kEventDialogClosing>(params);
      if (!b || !b->dialog || b->dialog->id != kChapterDialog) return 0;
      if (b->command == IDOK) UcfChapterScanTrays(ctx);
      ChapterCopy* copy = privateBlock ? *CopySlot(privateBlock) : nullptr;
      if (copy && copy->remembered >= 0) {
        if (b->command == IDCANCEL) OptSetRaw(ctx, opt::wdmChapterNum, static_cast<UINT64>(copy->remembered));
        // Cleared whatever the command, so a later cancel cannot put back an old number.
        copy->remembered = -1;
      }
      return 0;
    }
    case kEventSnapshotPushed:
      SaveEntries(ctx, privateBlock);
      return 0;
    case kEventSnapshotRestored:
      RestoreEntries(ctx, privateBlock);
      return 0;
    default:
      break;
  }
  // Modules start and end also reach the common handler, after the private copy is dealt with.
  return UcfChapterEventHandler(ctx, event, params, privateBlock);
}
