/*
 * Runs an action list in order, storing option values or handing built-in kinds to
 * DlgApplyActionKind, until a dialog action or the list's end.
 */
#include "common/rules/rule_actions.h"

#include "common/context/feature_modules.h"
#include "common/derived/paper_helpers.h"
#include "common/description/compiled_image.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"

BOOL RuleRunActions(const BYTE* firstAction, DriverContext* ctx, WORD* dialogId) {
  for (const BYTE* a = firstAction; a; a = DescRef(a, 0)) {
    // The record holds a signed 16-bit number, so id 40000 reads as -25536 and the cast restores
    // it.
    const auto target = static_cast<WORD>(DescField<int16_t>(a, kActionTarget));
    const auto value = static_cast<DWORD>(DescField<int32_t>(a, kActionValue));
    // Option actions ahead of a dialog action have already taken effect and stay so.
    if (DescField<int16_t>(a, kActionTargetKind) == kActionOnDialog) {
      if (dialogId) *dialogId = target;
      return TRUE;
    }
    // With the seam set, the pseudo option is stored like any other option.
    if (target == opt::wdmBuiltInFunc && !RuleSeamsInUse().actionsSetBuiltInFunc)
      DlgApplyActionKind(ctx, static_cast<WORD>(value));
    else
      OptSetFromResource(ctx, target, value);
  }
  return FALSE;
}

void DlgApplyActionKind(DriverContext* ctx, WORD kind) {
  if (!ctx) return;
  switch (kind) {
    case kBuiltInPaperRate:
    case kBuiltInPaperFreeSize:
    case kBuiltInPrintFreeSize:
      OptSyncPaperKeys(ctx, kind);
      break;
    case kBuiltInClearDialog:
      OptRaiseChangeFlags(ctx, kChangeDialogCleared);
      break;
    default:
      CtxUcfAction(ctx, kind);
      break;
  }
}
