/*
 * Picks, among the description's nodes for one option, the node that the rules leave in force at
 * this moment. The look-up by index ends in the variant look-up, which for the two free-size ids
 * relies on the checked one. The judges run against the context's current settings, so an answer
 * holds only until a setting changes.
 */
#include "common/rules/rule_nodes.h"

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"

const DescOptionNode* DescFindOptionNodeChecked(WORD optionId, DriverContext* ctx, DWORD checks) {
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  if (!node || (checks & (kDescCheckDisable | kDescCheckDisplay)) == 0) return node;
  auto refused = [&](const DescOptionNode* n) {
    const RuleSet* rs = DescNodeRuleSet(n);
    if ((checks & kDescCheckDisable) && RuleEvalDisableJudge(rs, 0, ctx)) return true;
    return (checks & kDescCheckDisplay) && RuleEvalDisplayJudge(rs, 0, ctx) != 0;
  };
  if (!refused(node)) return node;
  // The search restarts at the head of the list, so the node just refused is judged again if it
  // has sub-index 0.
  for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n))
    if (DescNodeOptionId(n) == optionId && DescNodeSubIndex(n) == 0 && !refused(n)) return n;
  return nullptr;
}

const DescOptionNode* DescFindOptionNodeVariant(WORD optionId, DriverContext* ctx) {
  if (optionId != opt::kdmPaperFreeSizeWidth && optionId != opt::kdmPaperFreeSizeLength)
    return DescFindOptionNode(optionId, ctx);
  OptionKey* key = OptFindKey(ctx, opt::wdmInputFreeSizeType);
  BYTE* field = OptGetValuePtr(ctx, key);
  // Without a field there is no setting to force to 1, so the judges see the settings as they are.
  if (!field) return DescFindOptionNodeChecked(optionId, ctx, kDescCheckDisable);
  // The setting is changed only for the look-up: neither marked nor kept.
  const BYTE saved = *field;
  *field = 1;
  const DescOptionNode* node = DescFindOptionNodeChecked(optionId, ctx, kDescCheckDisable);
  *field = saved;
  return node;
}

const DescOptionNode* DescFindNodeOfItem(DriverContext* ctx, UINT index) {
  if (!ctx || !ctx->keys || index >= ctx->keys->count) return nullptr;
  return DescFindOptionNodeVariant(static_cast<WORD>(ctx->keys->keys[index].id), ctx);
}
