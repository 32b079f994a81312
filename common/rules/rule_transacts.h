// Transacts of the model description: lists of (judge -> actions) pairs. When
// a pair's judge holds, its actions run (rule_actions.h); a dialog action ends
// the transact with that dialog's id, which the caller opens.
//
// A rule set holds two transact lists; the first is the one that runs (the
// property sheets after a change, the constraint resolver, the settings merge
// and device-mode migration). The second is compiled but nothing runs it.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct RuleSet;

// Runs a TransactPair list of the compiled description. Pairs run in order, so
// a later judge sees what earlier actions set. A pair without a judge always
// runs; a pair whose judge is the very program of the previous pair is skipped
// when that judge did not hold, and evaluated again when it did. Returns 0
// when the list ran to its end, else the dialog id of the first dialog action
// reached.
WORD RuleRunTransact(const BYTE* firstPair, DriverContext* ctx);

// The first transact list of a rule set (null for none).
const BYTE* RuleFirstTransact(const RuleSet* ruleSet);

// RuleRunTransact on the first transact list of the node's rule set; 0 without
// a node or rule set.
WORD RuleRunOptionTransact(const DescOptionNode* node, DriverContext* ctx);

// The first transact list of the Exclusive entry of a key-name symbol (such as
// KPD_ConvertDevmode, run by device-mode migration); 0 without such an entry.
WORD RuleRunExclusiveTransact(WORD symbol, DriverContext* ctx);

// One pass over the context's option keys in table order: every key with a
// non-zero id whose description node (the variant the rules allow) exists has
// its first transact run. Results are dropped.
void RuleRunAllOptionTransacts(DriverContext* ctx);

// Passes of RuleRunAllOptionTransacts until one leaves the device mode part of
// the settings as it found it, at most `maxPasses`: the settings then pass
// every later merge's transacts unchanged (a description whose rules undo
// each other stops at the cap).
void RuleSettleOptionTransacts(DriverContext* ctx, int maxPasses);
