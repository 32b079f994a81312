/*
 * Judges one value of one option against its description node and the rules. Kinds without a list
 * go to the scalar check; for list kinds the value must first be found in the list, which yields
 * the value id that the rule calls take. The N-up page order, the options guarded by a switch and
 * the remaining options then each follow their own path to an answer.
 */
#include <cstddef>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/validators/nup_reconcile.h"
#include "common/validators/option_validation.h"
#include "common/validators/type_check.h"

namespace {

// Options whose listed values their function switch guards: while the switch
// is off every listed value is valid.
struct SwitchedOption {
  WORD optionId;
  WORD switchId;
};
constexpr SwitchedOption kSwitchedOptions[] = {
    {opt::kdmDuplexType, opt::kdmFuncSelectDuplex},
    {opt::kdmPunchType, opt::kdmFuncSelectPunch},
    {opt::kdmStapleType, opt::kdmFuncSelectStaple},
    {opt::kdmFoldType, opt::kdmFuncSelectFold},
    {opt::kdmCopyProtectTileMask, opt::kdmCopyProtectFuncSelectMaskPattern},
};

// The colour-matching options: the stored values of the profile entries are
// valid whatever the description lists.
constexpr DWORD kProfileFirst = 200;
constexpr DWORD kProfileLast = 215;
bool IsColorMatchingOption(WORD id) {
  return id == opt::kdmColorMatchingMode || id == opt::wdmColorMatchingText ||
         id == opt::wdmColorMatchingLine || id == opt::wdmColorMatchingImage;
}

}  // namespace

int ValCheckOptionValueAs(OptionKey* key, WORD id, DWORD value, DriverContext* ctx,
                          const DescOptionNode* node, bool reconcile) {
  // Without a node the kind is 0, so no flags are read through a null pointer.
  const WORD kind = node ? DescLayoutKind(DescNodeFlags(node)) : 0;
  if (!ValIsListKind(kind)) return ValCheckScalarKind(node, value);
  if (IsColorMatchingOption(id) && value >= kProfileFirst && value <= kProfileLast) return kValValid;

  WORD valueId = 0;
  const ValListed listed = ValFindListed(ctx, key, node, value, &valueId);
  // A map-only match is valid at once and skips the rules.
  if (listed != ValListed::kYes) return listed == ValListed::kMapOnly ? kValValid : kValInvalid;

  if (id == opt::kdmNUPType) {
    // Reached only for a listed value, so an unlisted one never alters the N-up settings. A
    // disabled order is still answered as valid, since reconciling deals with it.
    if (reconcile) ValReconcileNup(ctx, node, value, valueId);
    return kValValid;
  }
  for (const SwitchedOption& s : kSwitchedOptions) {
    if (s.optionId != id) continue;
    // These options never answer kValDisplayed, as their display state is not asked for.
    return ValFunctionSwitchOn(s.switchId, ctx) && RuleIsValueDisabled(node, valueId, ctx) ? kValRefused
                                                                                           : kValValid;
  }
  // Disabling is tested first, so a value that is both disabled and displayed counts as refused.
  if (RuleIsValueDisabled(node, valueId, ctx)) return kValRefused;
  return RuleGetValueDisplayState(node, valueId, ctx) != 0 ? kValDisplayed : kValValid;
}

int ValCheckOptionValue(OptionKey* key, WORD id, DWORD value, DriverContext* ctx,
                        const DescOptionNode* node) {
  return ValCheckOptionValueAs(key, id, value, ctx, node, true);
}
