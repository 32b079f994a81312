// Module 8's and module 9's further answers in the user-interface library.
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/modules/job_module.h"
#include "common/modules/setting_locks.h"
#include "ui64/devquery/device_query.h"
#include "ui64/jobctl/job_control.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/ucf_module_table.h"

namespace {

constexpr WORD kActionVersions = 250;  // BUILT_IN_FUNC_VERSION
constexpr DWORD kJobItemsVersion = 1;

// The window of the context's current dialog, none without one.
HWND CurrentDialogWindow(DriverContext* ctx) {
  const DialogDesc* dialog = ctx ? TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId)) : nullptr;
  return dialog ? dialog->window : nullptr;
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
      UcfLockStripPackagePresets(ctx, static_cast<const WCHAR*>(params));
      return 1;
    case kEventQualityExported:
      UcfLockStripPackageQualities(ctx, static_cast<const WCHAR*>(params));
      return 1;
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
  return UcfJobActionHandler(ctx, action, privateBlock);
}

int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  // The device-configuration update answers its result (the owner window
  // travels as the block).
  if (event == kEventRunDeviceUpdate) return BidiUpdateWithProgress(ctx, static_cast<HWND>(params));
  if (event == kEventTrayDetails) return UcfJobAnswerTrayDetails(params);
  return UcfJobEventHandler(ctx, event, params, privateBlock);
}
