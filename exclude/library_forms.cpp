#include "exclude/library_forms.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/install/install_seams.h"
#include "common/lists/presets.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/help_file.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/validators/option_validation.h"
#include "exclude/devquery/device_query.h"

void ExcWriteNoCommonMark(BYTE* devmode) {
  std::memset(devmode + dm::kOffKcomMark, 0, dm::kKcomMarkSize);
  devmode[dm::kOffKcomVersion] = 0;
}

bool ExcAlwaysValidValue(WORD optionId, DWORD value) {
  return (optionId == opt::kdmColorMode && value == 255) ||
         (optionId == opt::kdmUserPrintMacro && value == 160);
}

void ExcLoadResourceString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL) {
  if (!buffer || capacity == 0) return;
  buffer[0] = 0;
  if (!ctx || !ctx->work) return;
  if (!ctx->uiRes) {
    // The path is built in the context's scratch text, which may be the
    // caller's buffer itself: it is emptied again below, loaded or not.
    const WCHAR* path = CtxGetUiResDllPath(ctx);
    // Resources only: the library's code is never mapped to run.
    if (path && path[0])
      ctx->uiRes = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    buffer[0] = 0;
  }
  if (!ctx->uiRes) return;
  const int max = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(capacity);
  if (LoadStringW(ctx->uiRes, id, buffer, max) <= 0) buffer[0] = 0;
  buffer[capacity - 1] = 0;
}

void ExcInstallLibraryForms() {
  ContextSeams& context = CtxSeams();
  context.modules.table = UcfModuleTable;
  // No install-marker step when a context is built, no drawing objects to
  // delete when it is released.
  context.install.markerStep = nullptr;
  context.sheets.deleteDrawingObjects = nullptr;
  // Value names come from the model's user-interface resource library, plain.
  context.sheets.loadString = ExcLoadResourceString;
  DevmodeSeams& dm = DmSeams();
  dm.writeCommonMark = ExcWriteNoCommonMark;
  // The defaults take their language from the printer's help-file value, as
  // the context's own language code does.
  dm.helpLangIndex = StrGetHelpValueLangIndex;
  dm.mergeSkipsCommonSection = true;
  dm.defaultsSkipCompanionLookup = true;
  dm.defaultsKeepLocked = true;
  ValLibraryValues().alwaysValid = ExcAlwaysValidValue;
  // A settings file loads without messages and without the job-control
  // exchange; the merge after it runs with kdmAdjustMode 0. A watermark
  // carries its tile and pattern items.
  SetFileSeams& files = SetFileSeamsInUse();
  files.showMessage = nullptr;
  files.jobControlExchange = nullptr;
  files.holdAdjustModeAtMerge = true;
  files.stampCarriesTileItems = true;
  // A preset is read from its file each time, without a fall-back or a
  // warning; unusable presets are left out of a refresh without asking.
  ListLibraryValues().presetFromFileOnly = true;
  // The user quality macro 160 loads no entry.
  ListLibraryValues().userMacroWithoutExtra = true;
  InstSeamsInUse().messageBox = nullptr;
  // Rule actions set every option they name, wdmBuiltInFunc too.
  RuleSeamsInUse().actionsSetBuiltInFunc = true;
  // The colour-matching profile check holds for any path.
  RuleSeamsInUse().moduleJudgeHook = UcfNonInterfaceJudgeHook;
  // A new substitution table overwrites the old entries without deleting them.
  StoreGetHooks().fontSubstOverwrites = true;
  // The device-configuration client: the quiet update of mode 8, failures as
  // the session's last error, the client-state INI's results.
  ExcInstallDeviceQuery();
}
