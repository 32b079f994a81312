/*
 * Computes the disabled and enable states of dialog items from the rule programs and tells when a
 * stored state is out of date. The two change checks recompute a state and compare it with the
 * item's bits; if they agree, AnyJudge still walks the governing programs for an option marked
 * changed. Nothing here stores a new state in the item; that is left to the caller.
 */
#include "common/rules/control_state.h"

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_parse_state.h"
#include "common/description/rule_compiler.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"

namespace {

bool IsPickNode(const DescOptionNode* node) {
  const WORD low = DescNodeFlags(node) & 0xFF;
  return low == 1 || low == 2;
}

WORD EnableBits(const DialogItem* item) {
  return static_cast<WORD>((item->state & kItemEnableStateMask) >> kItemEnableStateShift);
}

// The judge programs of a rule set (option level and every per-value rule)
// at one offset of each record; `visit` stops the walk by answering true.
template <typename Visit>
bool AnyJudge(const RuleSet* rules, size_t setOffset, size_t valueOffset, Visit visit) {
  if (!rules) return false;
  // The reference may be null where a level has no judge, so `visit` must accept null.
  if (visit(DescRef(rules, setOffset))) return true;
  for (const BYTE* r = DescRef(rules, kRuleSetFirstValueRule); r; r = DescRef(r, 0))
    if (visit(DescRef(r, valueOffset))) return true;
  return false;
}

}  // namespace

WORD ItemValueId(const DialogItem* item) { return item->controlId; }

LONG OptIsOptionDisabled(DriverContext* ctx, WORD symbol) {
  if (symbol == 0) return 0;
  const DescOptionNode* node = OptGetDescNode(ctx, symbol);
  return node ? RuleIsValueDisabled(node, 0, ctx) : 0;
}

LONG OptIsValueDisabled(DriverContext* ctx, const DescOptionNode* node, WORD valueId) {
  if (!node) return 0;
  if (valueId == kItemAlwaysDisabled) return 1;
  const LONG option = RuleIsValueDisabled(node, 0, ctx);
  // A value's own rule is consulted only for a Pick node whose option-level answer is 0; a nonzero
  // option-level state is returned as it is.
  if (option != 0 || !IsPickNode(node)) return option;
  return RuleIsValueDisabled(node, valueId, ctx);
}

LONG OptEvalItemState(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item) return 0;
  const WORD before = item->state;
  ItemStateEvent block{item, dialog, 0};
  // A handler that answers leaves its result in the item's enable bits, so they are read back
  // below and the old bits are restored at the end. The restore lets OptItemStateChanged compare
  // old bits and result in either evaluation order.
  CtxSendEvent<kEventItemEnableState>(ctx, &block);
  LONG result;
  if (block.answer != 0 || !item->node) {
    result = EnableBits(item);
  } else {
    // The option's judge, then the value rule of the control's id: a Pick
    // option's button stands for its value; a field that shares its option
    // with other fields (the zoom and the width of one scale) is greyed by
    // the rule of its own id.
    result = RuleGetValueDisplayState(item->node, 0, ctx);
    if (result == 0) result = RuleGetValueDisplayState(item->node, ItemValueId(item), ctx);
  }
  item->state = static_cast<WORD>((item->state & ~kItemEnableStateMask) | (before & kItemEnableStateMask));
  return result;
}

int OptExprTouchesChangedKey(DriverContext* ctx, const void* program) {
  if (!program) return 0;
  size_t bound = 1u << 16;
  if (ctx && ctx->description) {
    const auto* base = reinterpret_cast<const BYTE*>(ctx->description);
    const auto* p = static_cast<const BYTE*>(program);
    const uint32_t size = DescBlockSize(ctx->description);
    if (p < base || p >= base + size) return 0;
    // Counts the whole records left from the program to the block's end, so a program without an
    // end operator cannot carry the walk out of the block. Without a description the limit is
    // 65536 records.
    bound = static_cast<size_t>(base + size - p) / sizeof(RuleInstr);
  }
  const BYTE* at = static_cast<const BYTE*>(program);
  for (size_t i = 0; i < bound; ++i, at += sizeof(RuleInstr)) {
    const RuleInstr item = DescField<RuleInstr>(at, 0);
    if (item.kind == kRuleOpOperator && item.value == kRuleEnd) return 0;
    if (item.kind != kRuleOpOption) continue;
    const OptionKey* key = OptFindKey(ctx, item.value);
    if (key && (key->state & kStateChangeMask) == kStateChanged) return 1;
  }
  return 0;
}

int OptItemStateChanged(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item) return 0;
  if (EnableBits(item) != static_cast<WORD>(OptEvalItemState(ctx, dialog, item) & 3)) return 1;
  const RuleSet* rules = item->node ? DescNodeRuleSet(item->node) : nullptr;
  return AnyJudge(rules, kRuleSetDisplay, kValueRuleDisplay,
                  [ctx](const void* p) { return OptExprTouchesChangedKey(ctx, p) != 0; })
             ? 1
             : 0;
}

// Works on bits 0-1 and the disable judges. Unlike the enable-state check, it sends no event of
// its own and needs no dialog.
int OptItemValueStateChanged(DriverContext* ctx, DialogItem* item) {
  if (!item) return 0;
  if ((item->state & kItemDisabledMask) !=
      static_cast<WORD>(OptIsValueDisabled(ctx, item->node, ItemValueId(item)) & 3))
    return 1;
  const RuleSet* rules = item->node ? DescNodeRuleSet(item->node) : nullptr;
  return AnyJudge(rules, kRuleSetDisable, kValueRuleDisable,
                  [ctx](const void* p) { return OptExprTouchesChangedKey(ctx, p) != 0; })
             ? 1
             : 0;
}
