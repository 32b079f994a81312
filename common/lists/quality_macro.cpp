/*
 * Turns the selected print macro number into a slot of the quality list and loads that slot's
 * settings file over the settings. Nothing happens unless kdmUseUserMacro is 1 and the number is
 * an accepted one. The entry's name follows only when the merge flags ask for it.
 */
#include "common/lists/quality_macro.h"

#include "common/context/driver_context.h"
#include "common/devmode/devmode_merge.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/quality_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_modes.h"

namespace {

constexpr DWORD kMacroFirst = 32, kMacroLast = 39, kMacroExtra = 160;

}  // namespace

void ListApplyQualityMacro(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return;
  if (OptGetRaw(ctx, opt::kdmUseUserMacro) != 1) return;
  const auto macro = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmUserPrintMacro));
  const bool extra = macro == kMacroExtra && !ListLibraryValues().userMacroWithoutExtra;
  if (!((macro >= kMacroFirst && macro <= kMacroLast) || extra)) return;
  WCHAR key[kListKeyChars];
  // Macro 32 gives slot 0, 39 slot 7 and 160 slot 128, beyond the slots ListAppendQuality fills.
  ListMakeQualityKey(key, static_cast<int>(macro - kMacroFirst));
  WCHAR path[kListPathChars + 1] = {};
  ListReadPath(ctx, key, path, kListPathChars + 1);
  SetFileLoad(path, kSfWorkSection | kSfQuality, ctx);
  if ((ctx->work->mergeFlags & kDmMergeNameQuality) && !ListLibraryValues().userMacroWithoutName)
    ListReadQualityName(ctx, key);
}
