#include "gr64/doc/job_type_items.h"

#include "common/context/driver_context.h"
#include "common/derived/lock_helpers.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_alerts.h"
#include "common/rules/rule_ui_seams.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"

namespace {

constexpr UINT64 kNormalJob = 0;  // KDMPRNMETHOD_NORMAL

// The first alert of the job-type option, timed for OK and Apply, that
// fires and is more than a notice (information with OK alone): the job
// lacks what its type needs. Null when none does.
const BYTE* MissingAlert(DriverContext* ctx) {
  const DescOptionNode* node = DescFindOptionNode(opt::kdmPrnMethod, ctx);
  if (!node) return nullptr;
  for (const BYTE* alert = RuleAlertList(DescNodeRuleSet(node)); alert;) {
    const BYTE* firing = RuleFindFiringAlertRecAt(alert, ctx, true);
    if (!firing) return nullptr;
    const RuleAlertView view = RuleGetAlertView(firing);
    const bool notice =
        view.buttonSet == kRuleButtonsOk && RuleAlertAccepts(view.buttonSet, view.icon, kRuleButtonOk);
    if (view.messageId && !notice) return firing;
    alert = DescRef(firing, 0);
  }
  return nullptr;
}

// The text of a message of the model's user-interface resource library,
// loaded as data for this one text (the rendering library keeps no resource
// library of its own); empty without it.
void MessageText(DriverContext* ctx, WORD messageId, WCHAR* out, DWORD chars) {
  out[0] = 0;
  const MessageRecord* message = TblFindMessage(ctx, messageId);
  const WCHAR* path = message ? CtxGetUiResDllPath(ctx) : nullptr;
  HMODULE res = path && path[0]
                    ? LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)
                    : nullptr;
  if (!res) return;
  if (LoadStringW(res, message->textId, out, static_cast<int>(chars)) <= 0) out[0] = 0;
  out[chars - 1] = 0;
  FreeLibrary(res);
}

}  // namespace

JobTypeOutcome JobCmdSettleJobType(DriverContext* ctx, WCHAR* why, DWORD chars) {
  if (why && chars) why[0] = 0;
  if (!ctx || !ctx->description) return JobTypeOutcome::kSent;
  const BYTE* alert = MissingAlert(ctx);
  if (!alert) return JobTypeOutcome::kSent;
  if (OptIsPrintTypeLocked(ctx)) {
    if (why && chars > 1) MessageText(ctx, RuleGetAlertView(alert).messageId, why, chars);
    return JobTypeOutcome::kRefused;
  }
  OptSetRaw(ctx, opt::kdmPrnMethod, kNormalJob);
  return JobTypeOutcome::kNormal;
}
