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
// The pages and dialogs of the printer sheet whose every setting is the
// printer's, for every user: the user code, the font substitutions, the
// output trays' names, the advanced settings ("Extensions...") and the
// setting locks.
constexpr WORD kDialogUserCode = 1008;      // KPD_IDD_USER_CODE
constexpr WORD kDialogFonts = 1009;         // KPD_IDD_TTF
constexpr WORD kDialogOutputTrays = 1015;   // KPD_IDD_DIALOG_PRINTPOST
constexpr WORD kDialogAdvanced = 4019;      // KPD_IDD_ADVANCED
constexpr WORD kDialogSettingLocks = 4031;  // KPD_IDD_DIALOG_LIMITATION
// The controls of those that change no setting of the printer's: the list of
// the TrueType faces on the font page (it chooses which face's substitution
// the page shows), the buttons that open a dialog to look at (the font
// substitutions, the output trays, the setting locks, their summary).
struct LookingControl {
  WORD dialog;
  WORD control;
};
constexpr LookingControl kLookingControls[] = {
    {kDialogFonts, 2385},         // the TrueType faces
    {kDialogAdvanced, 2991},      // "Font Substitution..."
    {kDialogAdvanced, 2992},      // "Output Trays..."
    {kDialogAdvanced, 3140},      // "Setting Locks..."
    {kDialogSettingLocks, 3157},  // "Summary..."
};
// The network key of the advanced settings is the user's own job item (the
// job-control library keeps it for him) while the printer asks for one: its
// field and labels.
constexpr WORD kNetworkKeyControls[] = {2987, 2988, 2989};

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
  return dialogId == kDialogUserCode || dialogId == kDialogFonts || dialogId == kDialogOutputTrays ||
         dialogId == kDialogAdvanced || dialogId == kDialogSettingLocks;
}

// Whether a control of those pages stays live for a user who may only look:
// a label, a closing button, a control that changes nothing of the
// printer's, or the network key while the printer asks for one.
bool LiveForALookingUser(DriverContext* ctx, const DialogDesc* dialog, const DialogItem* item) {
  const WORD control = item->controlId;
  if (item->kind == kKindStatic || control == IDOK || control == IDCANCEL || control == IDHELP) return true;
  for (const LookingControl& c : kLookingControls)
    if (c.dialog == dialog->id && c.control == control) return true;
  if (dialog->id == kDialogAdvanced)
    for (WORD key : kNetworkKeyControls)
      if (key == control)
        return OptGetRaw(ctx, opt::kdmPrnFuncAuthenticationMode) != 0 &&
               OptGetRaw(ctx, opt::kdmPrnFuncAuthenticationSecureMode) != 0;
  return false;
}

// Event 3: a user who may only look at the printer's settings sees the pages
// and dialogs that hold nothing but the printer's settings read-only, every
// control of them disabled but those that change nothing of the printer's,
// so that nothing he does there is dropped unseen (1 when decided).
int PrinterPageState(DriverContext* ctx, ItemStateEvent* e) {
  if (!ctx || !ctx->work || !e || !e->item || !e->dialog || !PrinterWidePage(e->dialog->id)) return 0;
  if (!UcfSheetReadOnly(ctx) || LiveForALookingUser(ctx, e->dialog, e->item)) return 0;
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
