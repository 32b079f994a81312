/*
 * Moves job settings between options, event blocks and the colour modes captured in the module's
 * work area. The capture flags say which of four options have a saved value: cancelling a
 * sub-dialog writes those back, confirming only clears the flags. The cancel path ends by sending
 * the confirm event itself, so the flags are dropped after the restored values have been used.
 */
#include "common/modules/job_module.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/public_fields.h"
#include "common/lists/quality_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kEditPage = 1003;  // KPD_IDD_EDIT
constexpr WORD kCopyGuardItems[] = {2928, 2929, 2974};
constexpr WORD kWatermarkItems[] = {2088, 2089, 2090, 2091, 2092, 2406, 2407};
// A list item whose next refresh keeps its entries (notice-flag bit 1).
constexpr DWORD kNoticeKeepList = 0x2;
// The colour-matching options in the order of the capture bits 1, 2, 4, 8.
constexpr WORD kCapturedOptions[4] = {opt::kdmColorMatchingMode, opt::wdmColorMatchingText,
                                      opt::wdmColorMatchingLine, opt::wdmColorMatchingImage};

// A null parent gives false, so events that arrive without a block neither restore nor clear a
// capture.
bool QualitySheetPage(const DialogDesc* parent) {
  return parent && (parent->flags & kDialogQualitySheetPage);
}

UcfModuleWork* Work(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->moduleWork : nullptr; }

// Only the enable field of the state word is replaced: its bits are cleared first, then set to 1,
// and the other state bits survive.
template <size_t N>
void ForceDisabled(const WORD (&ids)[N], DialogItem* item) {
  for (WORD id : ids)
    if (id == item->controlId)
      item->state = static_cast<WORD>((item->state & ~kItemEnableStateMask) | (1u << kItemEnableStateShift));
}

int OptionDefault(DriverContext* ctx, DmOptionDefaultEvent* block) {
  if (!block->key) return 1;
  const auto id = static_cast<WORD>(block->key->id);
  DWORD value = static_cast<DWORD>(DescGetDefaultValue(id, ctx));
  // The description default of a PickOne option is a choice, which must be mapped to the value the
  // option stores. Defaults of other types are used as they are.
  if (DescGetOptionType(id, ctx) & kDescPickOne) value = OptMapChoiceToValue(ctx, block->key, value);
  block->value = value;
  return 1;
}

// Handles just the one item named by the event, and overwrites the enable state it finds. The two
// switches are tested separately, each with its own group of items.
void ItemRefreshed(DriverContext* ctx, UcfDialogItemEvent* block) {
  if (!block->dialog || block->dialog->id != kEditPage || !block->item) return;
  if (OptGetRaw(ctx, opt::kdmFunc2SelectUICtrlCopyGuard) != 0) ForceDisabled(kCopyGuardItems, block->item);
  if (OptGetRaw(ctx, opt::kdmFunc2SelectUICtrlWaterMark) != 0) ForceDisabled(kWatermarkItems, block->item);
}

}  // namespace

int UcfJobActionHandler(DriverContext* ctx, WORD action, void*) {
  if (action != kUcfActionCopiesToSheetCycle) return 0;
  // Read as signed, so 0xFFFF is -1 and leaves the cycle unchanged, as 0 does.
  const auto copies = static_cast<SHORT>(OptGetRaw(ctx, opt::dmCopies));
  if (copies > 0) OptSetRaw(ctx, opt::kdmSeparationSheetCycle, static_cast<WORD>(copies));
  return 1;
}

void UcfJobClearCapture(DriverContext* ctx, DialogDesc* parent) {
  UcfModuleWork* w = Work(ctx);
  if (w && QualitySheetPage(parent)) w->captureFlags = 0;
}

void UcfJobRestoreCapturedModes(DriverContext* ctx, DialogDesc* parent) {
  UcfModuleWork* w = Work(ctx);
  if (!w || !QualitySheetPage(parent)) return;
  // Bit i ties captured[i] to kCapturedOptions[i]; flags of 0x5 restore entries 0 and 2 and leave
  // the others as they are. The order of that array must therefore not change on its own.
  for (int i = 0; i < 4; ++i)
    if (w->captureFlags & (1u << i)) OptSetRaw(ctx, kCapturedOptions[i], w->captured[i]);
  // Sent after the options are back, so that receivers see the restored values; the quality slot
  // is saved after that.
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
  // An index of -1 means there is no user macro whose slot needs saving.
  const LONG macro = ValGetUserMacroIndex(ctx);
  if (macro != -1) ListSaveQualitySlot(ctx, static_cast<int>(macro));
  // The block lives on the stack and is valid only while the event is being sent.
  UcfParentDialogEvent confirmed{parent};
  CtxSendEvent<kEventSubDialogConfirmed>(ctx, &confirmed);
}

int UcfJobAnswerTrayDetails() { return 1; }

int UcfJobEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  switch (event) {
    case kEventKeepDisabledResolutions:
      if (auto* b = UcfEventParams<kEventKeepDisabledResolutions>(params)) b->listed = nullptr;
      return 1;
    case kEventOptionDefault:
      return params ? OptionDefault(ctx, UcfEventParams<kEventOptionDefault>(params)) : 1;
    case kEventSubDialogCancelled:
      UcfJobRestoreCapturedModes(ctx,
                                 params ? UcfEventParams<kEventSubDialogCancelled>(params)->parent : nullptr);
      return 1;
    case kEventSubDialogConfirmed:
      UcfJobClearCapture(ctx, params ? UcfEventParams<kEventSubDialogConfirmed>(params)->parent : nullptr);
      return 1;
    case kEventStandardPaper:
      if (auto* b = UcfEventParams<kEventStandardPaper>(params)) b->value = 1;
      return 1;
    case kEventItemRefreshed:
      if (params) ItemRefreshed(ctx, UcfEventParams<kEventItemRefreshed>(params));
      return 1;
    // The bit is added to the item's other notice flags, which stay set.
    case kEventListValueDiffers:
      if (auto* b = UcfEventParams<kEventListValueDiffers>(params); b && b->item)
        b->item->noticeFlags |= kNoticeKeepList;
      return 1;
    default:
      return 0;
  }
}
