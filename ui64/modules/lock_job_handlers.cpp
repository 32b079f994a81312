// Module 8's and module 9's further answers in the user-interface library.
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/modules/job_module.h"
#include "common/modules/setting_locks.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/devquery/device_query.h"
#include "ui64/jobctl/job_control.h"
#include "ui64/modules/module_pages.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/value_change.h"

namespace {

constexpr WORD kActionVersions = 250;   // BUILT_IN_FUNC_VERSION
constexpr WORD kActionCallAlert = 324;  // BUILT_IN_FUNC_CALL_ALERT
constexpr DWORD kJobItemsVersion = 1;
constexpr WORD kDialogHiddenFunctions = 1065;
// The pages of the printer sheet whose every setting is the printer's, for
// every user: the user code, the font substitutions and the output trays'
// names.
constexpr WORD kDialogUserCode = 1008;     // KPD_IDD_USER_CODE
constexpr WORD kDialogFonts = 1009;        // KPD_IDD_TTF
constexpr WORD kDialogOutputTrays = 1015;  // KPD_IDD_DIALOG_PRINTPOST
// The list of the TrueType faces on the font page chooses which face's
// substitution the page shows: it changes no setting.
constexpr WORD kFaceList = 2385;

// The window of the context's current dialog, none without one.
HWND CurrentDialogWindow(DriverContext* ctx) {
  const DialogDesc* dialog = ctx ? TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId)) : nullptr;
  return dialog ? dialog->window : nullptr;
}

// Event 14: a secret double-click opens the hidden functions while the
// preview companion is installed; their OK marks the sheet changed.
int OpenHiddenFunctions(DriverContext* ctx, const UcfDialogItemEvent* e) {
  if (!ctx || !e || !e->dialog || OptGetRaw(ctx, opt::kdmVNInstalled) != 1) return 1;
  HWND window = e->dialog->window;
  if (UcfRunSubDialog(ctx, kDialogHiddenFunctions, window) == IDOK && window) {
    HWND sheet = GetParent(window);
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  }
  return 1;
}

bool PrinterWidePage(WORD dialogId) {
  return dialogId == kDialogUserCode || dialogId == kDialogFonts || dialogId == kDialogOutputTrays;
}

// Event 3: a user who may only look at the printer's settings sees the pages
// that hold nothing but the printer's settings read-only, every control of
// them but their labels (and the font page's list of faces, which only
// chooses what the page shows) disabled, so that nothing he does there is
// dropped unseen (1 when decided).
int PrinterPageState(DriverContext* ctx, ItemStateEvent* e) {
  if (!ctx || !ctx->work || !e || !e->item || !e->dialog || !PrinterWidePage(e->dialog->id)) return 0;
  const SheetState& sheet = ctx->work->sheet;
  if (sheet.kind != kSheetKindPrinter || sheet.writable || e->item->kind == kKindStatic) return 0;
  if (e->dialog->id == kDialogFonts && e->item->controlId == kFaceList) return 0;
  e->item->state =
      static_cast<WORD>((e->item->state & ~kItemEnableStateMask) | (1u << kItemEnableStateShift));
  e->answer = 1;
  return 1;
}

}  // namespace

int UiLockActionHandler(DriverContext* ctx, WORD action, void* privateBlock) {
  if (!ctx) return 0;
  if (action >= kLockActionStampFirst && action <= kLockActionStampLast)
    return UcfLockLoadStampLock(ctx, action - kLockActionStampFirst);
  if (action == kLockActionReloadDefaults) {
    UcfLockReloadPrinterDefaults(ctx);
    return 1;
  }
  if (action == kLockActionRememberPrnMethod) {
    UcfLockRememberPrnMethod(ctx);
    return 1;
  }
  return UcfLockActionHandler(ctx, action, privateBlock);
}

int UiLockEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (!ctx) return 0;
  switch (event) {
    case kEventSaveStampLocks:
      UcfLockSaveStampLocks(ctx);
      return 1;
    case kEventDeleteStampLocks:
      UcfLockDeleteStampLocks(ctx);
      return 1;
    case kEventPresetsExported:
      UcfLockStripPackagePresets(ctx, UcfEventParams<kEventPresetsExported>(params));
      return 1;
    case kEventQualityExported:
      UcfLockStripPackageQualities(ctx, UcfEventParams<kEventQualityExported>(params));
      return 1;
    case kEventItemEnableState:
      return UcfLockDecideItemState(ctx, UcfEventParams<kEventItemEnableState>(params));
    default:
      return UcfLockEventHandler(ctx, event, params, privateBlock);
  }
}

int UiJobActionHandler(DriverContext* ctx, WORD action, void* privateBlock) {
  if (ctx && action == kActionVersions) {
    BidiQueryDeviceVersions(ctx, CurrentDialogWindow(ctx));
    JobCtlReadMasked(ctx, kJobItemsVersion);
    return 1;
  }
  if (ctx && ctx->work && action == kActionCallAlert) {
    // The alert of the control whose command the dialog procedure saw last.
    DialogDesc* dialog = TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId));
    const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, ctx->work->sheet.lastCommand) : nullptr;
    if (item && item->node) DlgRunItemAlert(ctx, dialog, item->node);
    return 1;
  }
  return UcfJobActionHandler(ctx, action, privateBlock);
}

int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  // The device-configuration update answers its result.
  if (event == kEventRunDeviceUpdate) {
    const UcfWindowEvent* owner = UcfEventParams<kEventRunDeviceUpdate>(params);
    return BidiUpdateWithProgress(ctx, owner ? owner->window : nullptr);
  }
  if (event == kEventTrayDetails) return UcfJobAnswerTrayDetails();
  if (event == kEventItemEnableState && PrinterPageState(ctx, UcfEventParams<kEventItemEnableState>(params)))
    return 1;
  if (event == kEventItemSecret) return OpenHiddenFunctions(ctx, UcfEventParams<kEventItemSecret>(params));
  return UcfJobEventHandler(ctx, event, params, privateBlock);
}
