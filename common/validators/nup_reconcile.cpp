/*
 * Brings the stored N-up post kind and page order into line with an incoming page order. The
 * incoming raw value is reduced to its class and compared with the stored post kind: a different
 * class replaces the kind, while an equal one leads to a new page order only if the rules disable
 * the listed value. Both paths write raw settings directly.
 */
#include "common/validators/nup_reconcile.h"

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/validators/value_helpers.h"

namespace {

// N-up classes that follow the page order.
enum : DWORD {
  kClassTwo = 1,
  kClassFour = 2,
  kClassNine = 3,
  kClassSixteen = 4,
  kClassBooklet = 9,
  kClassPoster = 10,
  kClassRepeat = 11,
};

bool ClassFollows(DWORD post) {
  switch (post) {
    case kClassTwo:
    case kClassFour:
    case kClassNine:
    case kClassSixteen:
    case kClassBooklet:
    case kClassPoster:
    case kClassRepeat:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ValFunctionSwitchOn(WORD switchId, DriverContext* ctx) {
  return DescFindOptionNodeChecked(switchId, ctx, kDescCheckDisable | kDescCheckDisplay) != nullptr &&
         OptGetRaw(ctx, switchId) != 0;
}

void ValReconcileNup(DriverContext* ctx, const DescOptionNode* node, DWORD rawValue, WORD listValue) {
  if (!ValFunctionSwitchOn(opt::kdmFuncSelectNup, ctx)) return;
  const auto post = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmNUPPOSTKind));
  const auto cls = static_cast<DWORD>(ValGetNupClass(rawValue, nullptr));
  const bool portrait = OptGetRaw(ctx, opt::dmOrientation) == 1;
  // A stored post kind outside the followed classes ends the work before any write.
  if (!ClassFollows(post)) return;
  if (cls != post) {
    // Class 0 changes nothing. Otherwise, with kind 2 stored and a class 1 value coming in, the
    // kind becomes 1 and the order 1 in portrait or 3 in landscape.
    if (cls != 0) OptSetRaw(ctx, opt::kdmNUPPOSTKind, cls);
    if (cls == kClassTwo) OptSetRaw(ctx, opt::kdmNUPType, portrait ? 1 : 3);
    return;
  }
  // The classes agree here, so an order that is still enabled stays.
  if (!RuleIsValueDisabled(node, listValue, ctx)) return;
  switch (post) {
    case kClassTwo:
      OptSetRaw(ctx, opt::kdmNUPType, portrait ? 1 : 3);
      break;
    case kClassPoster:
      OptSetRaw(ctx, opt::kdmNUPType, portrait ? 161 : 163);
      break;
    case kClassRepeat:
      OptSetRaw(ctx, opt::kdmNUPType, portrait ? 129 : 130);
      break;
    default:  // four, nine, sixteen and booklet orders stay
      break;
  }
}
