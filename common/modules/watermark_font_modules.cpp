/*
 * Two independent handlers: one saves the stamp options back to the selected stamp, the other
 * decides whether the printer-font list can be used. Neither keeps state of its own; both read the
 * options or device mode of the context.
 */
#include "common/modules/watermark_font_modules.h"

#include "common/context/dialog_records.h"
#include "common/context/feature_modules.h"
#include "common/devmode/environment_bytes.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/tables/option_ids.h"

namespace {

constexpr WORD kPrinterFontList = 2384;
constexpr WORD kDocumentFontDialog = 4004;  // KPD_IDD_DIALOG_USER_TTF
constexpr WORD kDisabled = 1u << kItemEnableStateShift;

}  // namespace

int UcfWatermarkActionHandler(DriverContext* ctx, WORD action, void*) {
  if (action != kUcfActionSaveStampInForce) return 0;
  const auto id = static_cast<int>(OptGetRaw(ctx, opt::kdmWmID));
  // With no stored stamps the count is 0, so even id 0 saves nothing, and the action is still
  // answered.
  if (OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) != 0 && id < ListGetStampCount(ctx)) ListSaveStamp(ctx, id);
  return 1;
}

int UcfFontEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  if (event != kEventItemEnableState || !params) return 0;
  auto* block = UcfEventParams<kEventItemEnableState>(params);
  if (!block->item || block->item->controlId != kPrinterFontList) return 0;
  const bool documentDialog = block->dialog && block->dialog->id == kDocumentFontDialog;
  if (documentDialog || DmGetEnvOf(ctx, DmEnv::CallSrc) == 0) {
    // Replaces only the enable-state bits; the item's other state bits are kept.
    block->item->state = static_cast<WORD>((block->item->state & ~kItemEnableStateMask) | kDisabled);
    block->answer = 1;
    return 1;
  }
  // Enabled as far as this module goes: the other modules may still decide
  // (a user who may only look at the printer's settings).
  return 0;
}
