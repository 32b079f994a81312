// The setting locks' pages: the lock dialog that shows the values to be
// locked and confirms the lock, the lock status dialog's summary, and the
// lock notices of the document pages' controls that show a locked setting:
// such a control carries the notice icon that says why and cannot be changed.
#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/lists/presets.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/rules/item_lock.h"
#include "common/rules/rule_eval.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/page_refresh.h"

namespace {

using namespace opt;

constexpr WORD kLockDialog = 4031;
constexpr WORD kLockStatusDialog = 4032;
constexpr WORD kLockStatusText = 3164;
constexpr WORD kEditPage = 1003;
constexpr WORD kNupKindItem = 2083;
constexpr WORD kTrayText = 3142;
constexpr WORD kPrintTypeText = 3144;
constexpr WORD kMediaText = 3146;
constexpr WORD kResolutionBox = 3147;
// The resolution codes the lock's combo offers (the resolution table's rows).
constexpr WORD kLockResolution600 = 3;
constexpr WORD kLockResolution1200 = 4;
constexpr WORD kNupBox = 3149;
constexpr WORD kNupText = 3150;
constexpr WORD kNupAllBox = 3151;
constexpr UINT kStringOff = 371;  // a switch off, as the settings summary says it
constexpr WORD kColorText = 3154;
constexpr WORD kDefaultButton = 3158;
constexpr UINT kStringConfirmLock = 12034;
constexpr LONGLONG kFirstPresetChoice = 119;  // kdmPresetNo's choice of preset 0
constexpr LONGLONG kPresetSlots = 16;
constexpr UINT kStringLocked = 12042;
constexpr DWORD kTextChars = 1025;
constexpr DWORD kNupChars = 4096;

// The keys each lock word locks, as the document pages show them.
struct LockedKey {
  WORD option;
  WORD lockWord;
};
constexpr LockedKey kLockedKeys[] = {
    {dmDefaultSource, kdmLock000InfoBitTray},
    {kdmMediaType, kdmLock000InfoBitMedia},
    {kdmFuncSelectNup, kdmLock000InfoBitNupKind},
    {kdmNUPPOSTKind, kdmLock000InfoBitNupKind},
    {kdmNUPType, kdmLock000InfoBitNupKind},
    {wdmNUPType, kdmLock000InfoBitNupKind},
    {kdmFuncSelectDuplex, kdmLock000InfoBitDuplex},
    {kdmDuplexType, kdmLock000InfoBitDuplex},
    {wdmDuplexType, kdmLock000InfoBitDuplex},
    {kdmPrnMethod, kdmLock000InfoBitPrintType},
    {dmColor, kdmLock001InfoBitColor},
};

WORD LockWordOf(const DialogItem* item) {
  if (!item || !item->key) return 0;
  for (const LockedKey& k : kLockedKeys)
    if (item->key->id == k.option) return k.lockWord;
  return 0;
}

// The caption of a locked value through the value map of the option it was
// taken from.
void LockedCaption(DriverContext* ctx, WORD lockedValue, WORD from, WCHAR* text, DWORD chars) {
  text[0] = 0;
  OptionKey* key = OptFindKey(ctx, from);
  if (!key) return;
  const DWORD choice = OptMapValueToChoice(ctx, key, static_cast<DWORD>(OptGetRaw(ctx, lockedValue)));
  UiResLoadLibraryString(ctx, choice, text, chars, TRUE);
}

void SetText(const DialogDesc* dialog, WORD control, const WCHAR* text) {
  if (HWND w = UcfControlWindow(dialog, control)) SetWindowTextW(w, text);
}

void ShowCaption(DriverContext* ctx, const DialogDesc* dialog, WORD control, WORD lockedValue, WORD from) {
  WCHAR text[kTextChars];
  LockedCaption(ctx, lockedValue, from, text, kTextChars);
  SetText(dialog, control, text);
}

// Pages per sheet is off in the settings the locks take their values from,
// and no layout is locked yet: there is no layout to lock (a lock of pages
// per sheet prints every page with the layout it holds).
bool NoLayoutToLock(DriverContext* ctx) {
  return OptGetRaw(ctx, kdmFuncSelectNup) == 0 && OptGetRaw(ctx, kdmLock000InfoBitNupKind) == 0 &&
         OptGetRaw(ctx, kdmLock000InfoBitNupKindAll) == 0;
}

// Every N-up kind the rules allow while all kinds are locked, else the locked
// kind; "Off" while there is no layout to lock, as the settings summary says.
void ShowNupText(DriverContext* ctx, const DialogDesc* dialog) {
  if (NoLayoutToLock(ctx)) {
    WCHAR off[kTextChars] = {};
    UiResLoadLibraryString(ctx, kStringOff, off, kTextChars, TRUE);
    SetText(dialog, kNupText, off);
    return;
  }
  if (!OptGetRaw(ctx, kdmLock000InfoBitNupKindAll)) {
    ShowCaption(ctx, dialog, kNupText, wdmLock003Info, kdmNUPPOSTKind);
    return;
  }
  const DialogDesc* edit = TblFindDialog(ctx, kEditPage);
  const DialogItem* nup = edit ? TblFindDialogItem(ctx, edit, kNupKindItem) : nullptr;
  if (!nup || !nup->key) return;
  WCHAR all[kNupChars] = {};
  size_t used = 0;
  for (const DescValueEntry* e = CtlFirstValueEntry(nup->node); e; e = OptNextValueEntry(nup->node, e)) {
    const WORD value = OptGetEntryValueId(nup->node, e, nullptr);
    if (!value) break;
    if (RuleIsValueDisabled(nup->node, value, ctx)) continue;
    WCHAR caption[kTextChars] = {};
    UiResLoadLibraryString(ctx, value, caption, kTextChars, TRUE);
    if (used && used + 2 < kNupChars) {
      all[used++] = L'\r';
      all[used++] = L'\n';
    }
    for (const WCHAR* p = caption; *p && used + 1 < kNupChars;) all[used++] = *p++;
  }
  all[used] = 0;
  SetText(dialog, kNupText, all);
}

// The preset in force, as the lock status summary names it: the name and
// comment of the selected preset, or nothing when none is selected.
void ShowPresetInForce(DriverContext* ctx) {
  const auto preset = static_cast<LONGLONG>(OptGet(ctx, kdmPresetNo)) - kFirstPresetChoice;
  if (preset >= 0 && preset < kPresetSlots) {
    ListReadPresetNameAndComment(ctx, static_cast<int>(preset));
    return;
  }
  OptSetString(ctx, OptFindKey(ctx, wdmPresetName), TEXT(""));
  OptSetString(ctx, OptFindKey(ctx, wdmPresetComment), TEXT(""));
}

int LockDialogMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp) {
  if (!item) {
    if (message == WM_INITDIALOG) {
      // A lock that keeps no resolution of the resolution table (a
      // description that gives the locked resolution no default leaves its
      // code 0) offers the one in force beside "Resolution" (600 or 1200
      // dots both ways), so that the lock keeps the resolution shown.
      if (!CapsFindResolution(static_cast<uint16_t>(OptGetRaw(ctx, kdmLockDstResolutionBoth))))
        OptSetRaw(ctx, kdmLockDstResolutionBoth,
                  OptGetRaw(ctx, kdmDstResolutionW) >= 1200 ? kLockResolution1200 : kLockResolution600);
      ShowCaption(ctx, dialog, kTrayText, wdmLock001Info, dmDefaultSource);
      ShowCaption(ctx, dialog, kMediaText, wdmLock002Info, kdmMediaType);
      ShowNupText(ctx, dialog);
      ShowCaption(ctx, dialog, kPrintTypeText, wdmLock006Info, kdmPrnMethod);
      ShowCaption(ctx, dialog, kColorText, wdmLock008Info, dmColor);
      ShowPresetInForce(ctx);
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wp) == IDOK) {
      // A user who may only look at the printer's settings locks nothing:
      // his dialog is read-only and closes without the question.
      if (UcfSheetReadOnly(ctx)) return 0;
      if (UcfShowString(ctx, dialog->window, kStringConfirmLock, MB_ICONWARNING | MB_OKCANCEL) != IDOK)
        return 1;
      OptSetRaw(ctx, wdmLock007Info, OptGetRaw(ctx, kdmLockDstResolutionBoth));
      ctx->work->sheet.lockChanged = 1;
      return 0;
    }
    return 0;
  }
  if (!UcfIsOwnCommand(item, message, wp)) return 0;
  switch (item->controlId) {
    case kResolutionBox:
      CtlCommand(ctx, dialog, item, wp, lp);
      OptSetRaw(ctx, kdmLock000InfoBitResolution,
                item->window && SendMessageW(item->window, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
      return 1;
    case kNupAllBox: {
      const UINT64 old = OptGetItemValue(ctx, item);
      const bool checked = item->window && SendMessageW(item->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (checked == (old != 0)) return 1;
      CtlCommand(ctx, dialog, item, wp, lp);
      OptSetRaw(ctx, kdmLock000InfoBitNupKindAll, old ? 0 : 1);
      ShowNupText(ctx, dialog);
      PageRefresh(ctx, dialog, FALSE);
      return 1;
    }
    case kDefaultButton:
      CtlCommand(ctx, dialog, item, wp, lp);
      ShowNupText(ctx, dialog);
      PageRefresh(ctx, dialog, FALSE);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The locked controls of the document pages: their lock notice and lock
// word, given when the page makes them.
int UcfLockUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                     LPARAM lp, void*) {
  if (!ctx || !ctx->work || !dialog || !UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0)) return 0;
  if (dialog->id == kLockDialog) return LockDialogMessage(ctx, dialog, item, message, wp, lp);
  if (dialog->id == kLockStatusDialog) {
    if (item && item->controlId == kLockStatusText && message == WM_PAINT)
      UcfSummaryBuildText(ctx, dialog, item);
    return 0;
  }
  if (message == WM_INITDIALOG && item && (dialog->flags & kDialogDocumentPage)) {
    if (const WORD word = LockWordOf(item)) {
      item->lockNotice = kStringLocked;
      item->lockOption = word;
    }
  }
  return 0;
}

// Event 3: a control whose setting is locked cannot be changed.
int UcfLockDecideItemState(DriverContext* ctx, ItemStateEvent* e) {
  // The lock dialog's pages-per-sheet boxes while there is no layout to lock.
  const bool nupBox = e && e->item && e->dialog && e->dialog->id == kLockDialog &&
                      (e->item->controlId == kNupBox || e->item->controlId == kNupAllBox);
  if (!(nupBox && NoLayoutToLock(ctx)) &&
      (!e || !e->item || !e->item->lockOption || !OptIsItemLocked(ctx, e->item)))
    return 0;
  e->item->state = static_cast<WORD>((e->item->state & ~kItemEnableStateMask) | (1 << kItemEnableStateShift));
  e->answer = 1;
  return 1;
}
