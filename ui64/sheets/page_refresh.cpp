#include "ui64/sheets/page_refresh.h"

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/devmode/environment_bytes.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/presets.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/control_state.h"
#include "common/rules/item_lock.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/tab_tree.h"
#include "ui64/sheets/page_reinit.h"

namespace {

using namespace opt;

constexpr WORD kPresetChoiceBase = 119;
constexpr WORD kNoPreset = 118;
constexpr WORD kPresetSlots = 16;
constexpr WORD kDialogPresetEditor = 1007;
constexpr WORD kDialogOption = 1011;
constexpr WORD kDialogSavePreset = 1032;
constexpr WORD kDialogCustomSize = 1017;
constexpr WORD kDialogCustomSizeInput = 1041;
constexpr WORD kDialogDensity = 4024;
constexpr WORD kDialogLimitation = 4031;
constexpr WORD kItemPresetComment = 2146;
constexpr WORD kItemOptionList = 2164;   // never disabled by the refresh
constexpr WORD kItemStampDelete = 2406;  // refreshed on every partial refresh
constexpr UINT kCapItemRefreshEvent = 10;
constexpr WORD kSwitchItemRefreshEvent = 4;
constexpr DWORD kNoticeOnLock = 0x1;
constexpr DWORD kNoticeKeepList = 0x2;

SheetState* Sheet(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->sheet : nullptr; }

bool Marked(const OptionKey* key) { return key && (key->state & kStateChangeMask) != 0; }
bool MarkedById(DriverContext* ctx, WORD id) { return Marked(OptFindKey(ctx, id)); }

template <typename Visit>
void ForEachKey(DriverContext* ctx, Visit visit) {
  OptionKey* keys = OptKeyRecords(ctx);
  for (WORD i = 0, n = OptKeyCount(ctx); keys && i < n; ++i) visit(keys[i]);
}

// A preset is selected and a setting it holds changed: the selection turns
// to "no preset" and the preset controls show it.
void WatchPreset(DriverContext* ctx, DialogDesc* dialog) {
  if (dialog->id == kDialogPresetEditor || dialog->id == kDialogSavePreset) return;
  const auto slot = static_cast<WORD>(OptGet(ctx, kdmPresetNo) - kPresetChoiceBase);
  if (slot >= kPresetSlots || DmGetEnvOf(ctx, DmEnv::PresentUIMode) != 0) return;
  if (dialog->id == kDialogOption && !TblFindDialogByHwnd(ctx, GetParent(dialog->window))) return;
  if (MarkedById(ctx, kdmPresetNo)) return;
  const DialogItem* comment =
      TblFindDialogItem(ctx, TblFindDialog(ctx, kDialogPresetEditor), kItemPresetComment);
  const OptionKey* commentKey = comment ? comment->key : nullptr;
  bool changed = false;
  ForEachKey(ctx, [&](const OptionKey& k) {
    if (changed || !Marked(&k) || &k == commentKey) return;
    // The stored custom sizes and their entry in edit are no setting of the
    // document: changing an entry's tray or length leaves the preset.
    if (ListIsCustomSizeListOption(k.id)) return;
    // The name and comment, the mode switches and the copies are not the preset's.
    switch (k.id) {
      case wdmPresetName:
      case wdmPresetComment:
      case kdmUIModeChange:
      case kdmLogCode:
      case wdmChapterNum:
      case dmCopies:
        return;
      default:
        changed = true;
    }
  });
  if (!changed) return;
  OptSet(ctx, kdmPresetNo, kNoPreset);
  PageRefreshPresetControls(ctx);
  ListLoadPresetSlot(ctx, -1);
}

// What an item shows that is not its own option: the six slider options of
// the colour-balance picture, the options of a page-overview picture, the
// copy guard while it is on, the custom-size keys, the toner-save densities
// and the N-up lock.
constexpr WORD kCustomSizeKeys[] = {
    wdmFreeSizeTray,         wdmFreeSizeOrient,       kdmPaperFreeSizeTray,    kdmPaperFreeSizeOrient,
    kdmPrintFreeSizeTray,    kdmPrintFreeSizeOrient,  wdmFreeSizeOrient2,      wdmFreeSizeOrient3,
    wdmPaperFreeSizeOrient2, wdmPaperFreeSizeOrient3, wdmPrintFreeSizeOrient2, wdmPrintFreeSizeOrient3};
bool DependencyChanged(DriverContext* ctx, const DialogDesc* dialog, const DialogItem* item) {
  if (const WORD* words = CtlAuxList(item, kAuxColourSliders))
    for (int i = 3; i <= 8; ++i)
      if (MarkedById(ctx, words[i])) return true;
  if (const WORD* words = CtlAuxList(item, kAuxOverview)) {
    if (MarkedById(ctx, kdmFuncSelectWaterMark)) return true;
    if (OptGetRaw(ctx, kdmFuncSelectWaterMark))
      for (int i = 1; i <= 14; ++i)
        if (words[i] && MarkedById(ctx, words[i])) return true;
  }
  if (OptGetRaw(ctx, kdmFuncSelectCopyProtect))
    for (WORD id = 512; id <= 529; ++id)
      if (id != 521 && MarkedById(ctx, id)) return true;
  if (dialog->id == kDialogCustomSize || dialog->id == kDialogCustomSizeInput) {
    for (WORD id : kCustomSizeKeys)
      if (MarkedById(ctx, id)) return true;
  }
  if (dialog->id == kDialogDensity)
    for (WORD id = 604; id <= 606; ++id)
      if (MarkedById(ctx, id)) return true;
  if (dialog->id == kDialogLimitation && MarkedById(ctx, kdmLock000InfoBitNupKindAll)) return true;
  return false;
}

// The notices of a user who may only look at the printer's settings are
// dropped for good.
bool NoticesDropped(DriverContext* ctx) {
  const BYTE os = DmGetEnvOf(ctx, DmEnv::OSKind);
  return (os == 1 || os == 2) && DmGetEnvOf(ctx, DmEnv::NoPermission) == 1 &&
         DmGetEnvOf(ctx, DmEnv::CallSrc) == 1;
}

// The closing and help buttons of a dialog that is also a sub-dialog stay
// hidden while it is a page of a sheet: the sheet's own buttons close it.
constexpr WORD kHelpButton = 9;
bool SheetButtonOfPage(const DialogDesc* dialog, const DialogItem* item) {
  const WORD id = item->controlId;
  const bool closing =
      id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDCLOSE || id == kHelpButton;
  return closing && item->kind == kKindButton && dialog->window &&
         (GetWindowLongW(dialog->window, GWL_STYLE) & WS_CHILD) != 0;
}

// A list or combo of an option the description offers no value for, which
// no module filled either: it has nothing to choose from (the family keeps
// that setting as it is) and stays out of sight.
bool OffersNothing(const DialogItem* item, HWND window) {
  if (item->node || !item->key || !CtlIsListKind(item->kind)) return false;
  const bool combo = item->kind == kKindCombo || item->kind == kKindOwnerCombo;
  return SendMessageW(window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) == 0;
}

// The About box's lines of what the printer and the job may report (the user
// code sent with jobs, the printer's system and KELP versions): a line whose
// text is empty says nothing and stays out of sight, its label with it.
constexpr WORD kDialogVersion = 1025;
struct ReportedLine {
  WORD label, field;
};
constexpr ReportedLine kReportedLines[] = {{2552, 2553}, {2554, 2555}, {2556, 2557}};

bool ReportsNothing(DriverContext* ctx, const DialogDesc* dialog, const DialogItem* item) {
  if (dialog->id != kDialogVersion) return false;
  for (const ReportedLine& line : kReportedLines) {
    if (item->controlId != line.label && item->controlId != line.field) continue;
    const DialogItem* field = TblFindDialogItem(ctx, const_cast<DialogDesc*>(dialog), line.field);
    if (!field || !field->key) return false;
    WCHAR text[2] = {};
    OptGetString(ctx, field->key, text, 2);
    return text[0] == 0;
  }
  return false;
}

void UpdateItem(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, HWND window) {
  item->noticeFlags &= ~kNoticeKeepList;
  WORD hidden = 0;
  if (item->node) hidden = static_cast<WORD>(OptIsValueDisabled(ctx, item->node, ItemValueId(item)) & 3);
  if (!hidden && OffersNothing(item, window)) hidden = 1;
  if (!hidden && ReportsNothing(ctx, dialog, item)) hidden = 1;
  // A shown item on a page of the dialog's tab control other than the
  // selected one stays hidden.
  if (!hidden && CtlTabHidesItem(dialog, item)) hidden = 1;
  if (CtxHasCapability(kCapItemRefreshEvent) && UcfFeatureEnabled(ctx, kSwitchItemRefreshEvent, 0)) {
    UcfDialogItemEvent e{dialog, item};
    CtxSendEvent<kEventItemRefreshed>(ctx, &e);
  }
  if (Sheet(ctx)->hideCancel && dialog->id == kDialogOption && item->controlId == IDCANCEL) hidden = 1;
  if (SheetButtonOfPage(dialog, item)) hidden = 1;
  const WORD disabled = hidden ? 1 : static_cast<WORD>(OptEvalItemState(ctx, dialog, item) & 3);
  item->state = static_cast<WORD>((item->state & ~(kItemDisabledMask | kItemEnableStateMask)) | hidden |
                                  (disabled << kItemEnableStateShift));

  const bool enabled = IsWindowEnabled(window) != FALSE;
  const bool locked = OptIsItemLocked(ctx, item) != 0;
  if (enabled == (disabled != 0)) {
    if (!(disabled && item->controlId == kItemOptionList)) EnableWindow(window, disabled ? FALSE : TRUE);
    if (CtlIsSpinKind(item->kind))
      EnableScrollBar(window, SB_CTL, disabled ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    if (item->kind == kKindPresetList || item->kind == kKindOwnerList) InvalidateRect(window, nullptr, TRUE);
    if (!hidden && (item->disabledNotice || item->lockNotice)) {
      if (NoticesDropped(ctx)) {
        item->disabledNotice = item->lockNotice = item->lockOption = 0;
      } else if ((disabled && (item->disabledNotice || (item->noticeFlags & kNoticeOnLock))) || locked) {
        PageCreateNoticeIcon(ctx, dialog, item);
      } else {
        PageDestroyNoticeIcon(dialog, item);
      }
    }
  } else if (locked) {
    PageCreateNoticeIcon(ctx, dialog, item);
  } else if (!disabled && (item->disabledNotice || (item->noticeFlags & kNoticeOnLock))) {
    PageDestroyNoticeIcon(dialog, item);
  }

  const bool visible = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  if (visible == (hidden != 0)) ShowWindow(window, hidden ? SW_HIDE : SW_SHOW);
  if ((!hidden || (item->flags & kItemFlagDisplayUnit)) && !(CtlIsSpinKind(item->kind) && disabled == 1)) {
    const HWND kept = item->window;
    item->window = window;
    CtlRefresh(ctx, dialog, item);
    item->window = kept;
  }
}

// The focus leaves a control that became disabled for the next enabled one.
void MoveFocusOff(HWND focused) {
  if (!focused || IsWindowEnabled(focused)) return;
  HWND w = GetWindow(focused, GW_HWNDNEXT);
  for (int wraps = 0; wraps <= 2;) {
    if (!w) {
      ++wraps;
      w = GetWindow(focused, GW_HWNDFIRST);
      continue;
    }
    if (w != focused && IsWindowEnabled(w)) {
      SetFocus(w);
      return;
    }
    w = GetWindow(w, GW_HWNDNEXT);
  }
}

bool IsItemOf(const DialogDesc* dialog, const DialogItem* item) {
  return item && dialog->items && item >= dialog->items && item < dialog->items + dialog->itemCount;
}

}  // namespace

void PageRefresh(DriverContext* ctx, DialogDesc* dialog, BOOL full) {
  SheetState* s = Sheet(ctx);
  if (!s || !dialog || !dialog->window || s->layoutPending || s->refreshBusy) return;
  s->refreshBusy = 1;
  HWND focused = GetFocus();

  WatchPreset(ctx, dialog);
  bool refreshAll = s->refreshAll != 0;
  s->refreshAll = 0;
  if (refreshAll) {
    bool other = false;
    ForEachKey(ctx, [&](const OptionKey& k) {
      other = other || (k.id != dmCopies && (k.state & kStateChangeMask) == kStateChanged);
    });
    refreshAll = other;
  }
  if (MarkedById(ctx, dmOrientation)) PageRefreshLayoutCombos(ctx);
  if (full)
    ForEachKey(ctx, [](OptionKey& k) {
      k.state = (k.state & ~static_cast<UINT64>(kStateChangeMask)) | kStateChanged;
    });

  for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i) {
    DialogItem* item = &dialog->items[i];
    HWND window = item->window ? item->window : GetDlgItem(dialog->window, item->controlId);
    if (!window) continue;
    if ((full || refreshAll) && item->kind == kKindPresetList && IsWindowVisible(window))
      InvalidateRect(window, nullptr, FALSE);
    const DWORD reinit = item->flags & kUiChangeFlagsMask & OptGetChangeFlags(ctx);
    if (reinit) {
      CtlInit(ctx, dialog, item);
      OptClearChangeFlags(ctx, reinit);
    } else if (OptItemStateChanged(ctx, dialog, item) || OptItemValueStateChanged(ctx, item)) {
      if (CtlIsListKind(item->kind) && !(item->flags & kItemFlagNoReinit) &&
          !(item->noticeFlags & kNoticeKeepList))
        CtlInit(ctx, dialog, item);
    } else if (!full && !Marked(item->key) && !DependencyChanged(ctx, dialog, item) &&
               item->controlId != kItemStampDelete && !GetUpdateRect(window, nullptr, FALSE)) {
      continue;
    }
    UpdateItem(ctx, dialog, item, window);
  }

  OptClearChangeMarks(ctx);
  for (HWND child = GetWindow(dialog->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const auto* owner = reinterpret_cast<const DialogItem*>(GetWindowLongPtrW(child, GWLP_USERDATA));
    if (IsItemOf(dialog, owner) && owner->window != child) InvalidateRect(child, nullptr, FALSE);
  }
  MoveFocusOff(focused);
  s->refreshBusy = 0;
}
