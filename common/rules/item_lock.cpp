/*
 * Picks the lock judge that governs a dialog item, runs it, and passes the outcome with the item's
 * lock option to DerIsItemLockedBy, which gives the final answer.
 */
#include "common/rules/item_lock.h"

#include "common/context/context_seams.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/rules/rule_eval.h"

BOOL OptIsItemLocked(DriverContext* ctx, const DialogItem* item) {
  if (!ctx || !item) return FALSE;
  const bool lockFlag = UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && item->lockNotice != 0;
  int judge = -1;  // none
  if (lockFlag && item->node) {
    if (const RuleSet* rules = DescNodeRuleSet(item->node)) {
      const BYTE* valueRule = RuleFindValueRule(rules, item->controlId);
      // A value's own lock program wins even when it yields 0; the option-level one runs only when
      // the value has none.
      if (valueRule && DescRef(valueRule, kValueRuleLock))
        judge = RuleEvalProgram(DescRef(valueRule, kValueRuleLock), ctx) != 0;
      else if (DescRef(rules, kRuleSetLock))
        judge = RuleEvalProgram(DescRef(rules, kRuleSetLock), ctx) != 0;
    }
  }
  return DerIsItemLockedBy(ctx, lockFlag, judge, item->lockOption);
}
