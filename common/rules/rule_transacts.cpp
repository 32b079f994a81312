#include "common/rules/rule_transacts.h"

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_derived.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/sys/memory.h"
#include "common/tables/size_constants.h"

#include <cstring>

namespace {

// Options with a transact gathered at once by the pass over every option; a
// description with more falls back to the walk over the whole key table.
constexpr UINT kTransactIdsAtOnce = 256;
// Nodes looked at before the gathering gives up (a list is far shorter).
constexpr UINT kDescNodeWalkLimit = 65536;

}  // namespace

WORD RuleRunTransact(const BYTE* firstPair, DriverContext* ctx) {
  const void* previousJudge = nullptr;
  LONG previousResult = 1;
  for (const BYTE* pair = firstPair; pair; pair = DescRef(pair, 0)) {
    const void* judge = DescRef(pair, kPairJudge);
    LONG holds = 1;
    if (judge) {
      // The same program that just failed is not asked again; one that held
      // is, since the actions in between may have changed its answer.
      holds = judge == previousJudge && previousResult == 0 ? 0 : RuleEvalProgram(judge, ctx);
    }
    previousJudge = judge;
    previousResult = holds;
    if (!holds) continue;
    WORD dialog = 0;
    if (RuleRunActions(DescRef(pair, kPairFirstAction), ctx, &dialog)) return dialog;
  }
  return 0;
}

const BYTE* RuleFirstTransact(const RuleSet* ruleSet) {
  return ruleSet ? DescRef(ruleSet, kRuleSetFirstTransact) : nullptr;
}

WORD RuleRunOptionTransact(const DescOptionNode* node, DriverContext* ctx) {
  return node ? RuleRunTransact(RuleFirstTransact(DescNodeRuleSet(node)), ctx) : 0;
}

WORD RuleRunExclusiveTransact(WORD symbol, DriverContext* ctx) {
  return RuleRunTransact(RuleFirstTransact(DescFindExclusive(symbol, ctx)), ctx);
}

namespace {

// The option ids of the description's nodes that carry a first transact, in
// ascending order without repeats (the key table's order); false when there
// are more than the buffer holds.
bool IdsWithTransacts(const DriverContext* ctx, WORD* ids, UINT capacity, UINT* count) {
  *count = 0;
  const DescHeader* header = &ctx->description->header;
  UINT seen = 0;
  for (const DescOptionNode* n = header->firstNode; n; n = DescNodeNext(n)) {
    if (++seen > kDescNodeWalkLimit) return false;
    if (!RuleFirstTransact(DescNodeRuleSet(n))) continue;
    const WORD id = DescNodeOptionId(n);
    if (id == 0) continue;
    UINT at = *count;
    while (at > 0 && ids[at - 1] > id) --at;
    if (at > 0 && ids[at - 1] == id) continue;
    if (*count == capacity) return false;
    for (UINT k = *count; k > at; --k) ids[k] = ids[k - 1];
    ids[at] = id;
    ++*count;
  }
  return true;
}

// The gathered ids, kept with the description (they depend on it alone).
struct TransactIds {
  UINT count;
  WORD ids[kTransactIdsAtOnce];
};

void* BuildTransactIds(DriverContext* ctx) {
  auto* t = static_cast<TransactIds*>(GlobalAlloc(GPTR, sizeof(TransactIds)));
  if (t && !IdsWithTransacts(ctx, t->ids, kTransactIdsAtOnce, &t->count)) t->count = kTransactIdsAtOnce + 1;
  return t;
}

void FreeTransactIds(void* data) { GlobalFree(data); }

}  // namespace

void RuleRunAllOptionTransacts(DriverContext* ctx) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table || !ctx->description) return;
  // Only options whose node (some variant of it) has a first transact can run
  // one: visit those in key-table order instead of every key of the table.
  const auto* gathered = static_cast<const TransactIds*>(
      DescGetDerived(ctx, DescDerivedKind::kTransactIds, {BuildTransactIds, FreeTransactIds}));
  WORD ids[kTransactIdsAtOnce];
  UINT count = 0;
  const WORD* list = nullptr;
  if (gathered) {
    list = gathered->count <= kTransactIdsAtOnce ? gathered->ids : nullptr;
    count = gathered->count;
  } else if (IdsWithTransacts(ctx, ids, kTransactIdsAtOnce, &count)) {
    list = ids;
  }
  if (list) {
    for (UINT i = 0; i < count; ++i) {
      if (!OptFindKey(ctx, list[i])) continue;
      if (const DescOptionNode* node = DescFindOptionNodeVariant(list[i], ctx))
        RuleRunOptionTransact(node, ctx);
    }
    return;
  }
  for (UINT i = 0; i < table->count; ++i) {
    const auto id = static_cast<WORD>(table->keys[i].id);
    if (id == 0) continue;
    if (const DescOptionNode* node = DescFindOptionNodeVariant(id, ctx)) RuleRunOptionTransact(node, ctx);
  }
}

void RuleSettleOptionTransacts(DriverContext* ctx, int maxPasses) {
  if (!ctx || !ctx->settings || maxPasses <= 0) return;
  const UINT size = OptDmSize();
  // The device mode before a pass (it holds the job's password: wiped).
  auto* before = static_cast<BYTE*>(SysAllocZero(size));
  if (!before) {
    RuleRunAllOptionTransacts(ctx);
    return;
  }
  for (int pass = 0; pass < maxPasses; ++pass) {
    std::memcpy(before, ctx->settings, size);
    RuleRunAllOptionTransacts(ctx);
    if (std::memcmp(before, ctx->settings, size) == 0) break;
  }
  SysFreeWiped(before);
}
