#include "common/rules/rule_eval.h"
#include "common/context/feature_modules.h"

#include <new>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/rule_compiler.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_fused.h"
#include "common/tables/capability_set.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"
#include "common/valuemap/option_choices.h"

namespace {

// The stack block. Ordered comparisons take both values as unsigned 32-bit
// numbers, as the description language defines them: a negative choice value
// compares above every positive one, and the maker's descriptions are
// written for that.
struct EvalStack {
  LONG entries[kRuleStackEntries];
};

EvalStack* StackOf(const DriverContext* ctx) {
  return ctx && ctx->work ? static_cast<EvalStack*>(ctx->work->evalStack) : nullptr;
}

// The seams' answers, 0 or none where an entry is null.
LONG Condition(DriverContext* ctx, WORD id) {
  const auto f = RuleSeamsInUse().condition;
  return f ? f(ctx, id) : 0;
}
LONG ModuleJudgeHook(DriverContext* ctx, WORD id) {
  const auto f = RuleSeamsInUse().moduleJudgeHook;
  return f ? f(ctx, id) : 0;
}

bool IsStringType(UINT valueType) {
  return TblIsAnsiType(valueType) || TblIsWideType(valueType) || TblIsKeptStringType(valueType);
}

// The length in characters of a text option.
LONG TextLength(DriverContext* ctx, const OptionKey* key) {
  const UINT size = TblTypeSize(key->typeCode);
  if (size == 0) return 0;
  WCHAR* buffer = new (std::nothrow) WCHAR[size]();
  if (!buffer) return 0;
  OptGetString(ctx, key, buffer, size);
  LONG n = 0;
  while (static_cast<UINT>(n) < size && buffer[n]) ++n;
  delete[] buffer;
  return n;
}

// The value an option operand stands for.
LONG OperandValue(DriverContext* ctx, const OptionKey* key) {
  const WORD id = static_cast<WORD>(key->id);
  if (id >= kCondFirst && id <= kCondLast) return Condition(ctx, id);
  if (id >= kModuleHookFirst && id <= kModuleHookLast) return ModuleJudgeHook(ctx, id);
  if (id >= kCoreHookFirst && id <= kCoreHookLast) return CondCoreJudgeHook(ctx, id);
  const UINT type = TblValueType(key->typeCode);
  if (IsStringType(type)) return TextLength(ctx, key);
  return static_cast<LONG>(OptGetValue(ctx, key));
}

const void* Judge(const void* record, size_t offset) { return DescRef(record, offset); }

// A judge of the display or lock kind: the rule set's own for value 0, else
// the value rule's (0 for a value without a rule).
LONG EvalSetOrValueJudge(const RuleSet* ruleSet, WORD valueId, size_t setOffset, size_t valueRuleOffset,
                         DriverContext* ctx) {
  if (!ruleSet) return 0;
  if (valueId == 0) return RuleEvalProgram(Judge(ruleSet, setOffset), ctx);
  const BYTE* rule = RuleFindValueRule(ruleSet, valueId);
  return rule ? RuleEvalProgram(Judge(rule, valueRuleOffset), ctx) : 0;
}

// Whether the custom-media exception may apply at all (off in the shipped data).
bool CustomMediaInForce(const DriverContext* ctx) {
  return UcfFeatureEnabled(ctx, kSwitchCustomMedia, 0) && CtxHasCapability(kCapDeviceCustomMedia) &&
         ctx->work && (ctx->work->modelFlags & 1) != 0;
}

}  // namespace

RuleSeams& RuleSeamsInUse() {
  static RuleSeams seams = RuleDefaultSeams();
  return seams;
}

// --- The stack -------------------------------------------------------------

int RuleInitEvalStack(DriverContext* ctx) {
  ctx->work->evalDepth = 0;
  ctx->work->evalStack = GlobalAlloc(GPTR, sizeof(EvalStack));
  return ctx->work->evalStack ? 0 : -1;
}

void RuleFreeEvalStack(DriverContext* ctx) {
  if (!ctx || !ctx->work || !ctx->work->evalStack) return;
  GlobalFree(ctx->work->evalStack);
  ctx->work->evalStack = nullptr;
  ctx->work->evalDepth = 0;
}

BOOL RuleEvalPush(DriverContext* ctx, LONG value) {
  EvalStack* s = StackOf(ctx);
  SHORT& depth = ctx->work->evalDepth;
  if (!s || depth < 0 || depth >= kRuleStackEntries) return FALSE;
  s->entries[depth] = value;
  ++depth;
  return TRUE;
}

LONG RuleEvalPop(DriverContext* ctx) {
  EvalStack* s = StackOf(ctx);
  if (!s) return 0;
  SHORT& depth = ctx->work->evalDepth;
  if (depth <= 0 || depth > kRuleStackEntries) return 0;
  --depth;
  return s->entries[depth];
}

// --- Programs --------------------------------------------------------------

namespace {

// An operand that stands for the option's choice value (OperandValue's last
// case): no condition, hook or text.
bool IsSettingOperand(const OptionKey* key) {
  const auto id = static_cast<WORD>(key->id);
  if ((id >= kCondFirst && id <= kCondLast) || (id >= kModuleHookFirst && id <= kCoreHookLast)) return false;
  return !IsStringType(TblValueType(key->typeCode));
}

// What an evaluation keeps while it walks: the stack's entries, the depth
// (in a local while the walk runs; the context's copy is brought up to date
// before an operand is fetched, since a condition may itself evaluate rules
// above this evaluation's entries, and when the walk ends), and the operand
// cache of one entry.
class Walk {
 public:
  Walk(DriverContext* ctx, EvalStack* s) : ctx_(ctx), stored_(ctx->work->evalDepth), entries_(s->entries) {
    if (stored_ < 0 || stored_ > kRuleStackEntries) stored_ = 0;
    base_ = stored_;  // this evaluation owns the entries from here up
    depth_ = base_;
  }
  LONG Finish(LONG result) {
    stored_ = static_cast<SHORT>(base_);
    return result;
  }
  // The option's value through the operand cache; false when the evaluation
  // ends with 0 (no key, or a nested evaluation left the depth out of range).
  bool Fetch(WORD id, LONG* value) {
    if (!cached_ || cachedId_ != id) {
      const OptionKey* key = OptFindKey(ctx_, id);
      if (!key) return false;
      if (IsSettingOperand(key)) {
        // A plain read of the settings: nothing in it evaluates rules.
        cachedValue_ = static_cast<LONG>(OptGetValue(ctx_, key));
      } else {
        stored_ = static_cast<SHORT>(depth_);
        cachedValue_ = OperandValue(ctx_, key);
        // What a nested evaluation left is this one's again (it leaves the
        // depth as it found it).
        depth_ = stored_;
        if (depth_ < base_ || depth_ > kRuleStackEntries) return false;
      }
      cachedId_ = id;
      cached_ = true;
    }
    *value = cachedValue_;
    return true;
  }
  // Room for n more entries.
  bool Room(int n) const { return depth_ + n <= kRuleStackEntries; }
  // At least n entries of this evaluation.
  bool Holds(int n) const { return depth_ - base_ >= n; }
  void Push(LONG v) { entries_[depth_++] = v; }
  LONG& Top() { return entries_[depth_ - 1]; }
  void Drop() { --depth_; }

 private:
  DriverContext* ctx_;
  SHORT& stored_;
  LONG* entries_;
  int base_ = 0;
  int depth_ = 0;
  bool cached_ = false;
  WORD cachedId_ = 0;
  LONG cachedValue_ = 0;
};

// A two-operand operator (1-4, 6-9).
LONG Apply(WORD op, LONG left, LONG right) {
  const auto ul = static_cast<DWORD>(left), ur = static_cast<DWORD>(right);
  switch (op) {
    case kRuleEq:
      return left == right;
    case kRuleNe:
      return left != right;
    case kRuleAnd:
      return left != 0 && right != 0;
    case kRuleOr:
      return left != 0 || right != 0;
    case kRuleGt:
      return ul > ur;
    case kRuleLt:
      return ul < ur;
    case kRuleGe:
      return ul >= ur;
    default:  // kRuleLe
      return ul <= ur;
  }
}

// The program in its decoded steps (common/rules/rule_fused.h): each step
// does what the records it stands for do, in their order, with the same
// checks of the stack's bounds.
LONG EvalSteps(const RuleStep* step, DriverContext* ctx, EvalStack* s) {
  Walk w(ctx, s);
  for (;; ++step) {
    LONG v = 0;
    switch (step->code) {
      case kStepConstant:
        if (!w.Room(1)) return w.Finish(0);
        w.Push(step->constant);
        break;
      case kStepOption:
        if (!w.Fetch(step->id, &v) || !w.Room(1)) return w.Finish(0);
        w.Push(v);
        break;
      case kStepOperator:
        if (!w.Holds(2)) return w.Finish(0);
        v = w.Top();
        w.Drop();
        w.Top() = Apply(step->op, w.Top(), v);
        break;
      case kStepNot:
        if (!w.Holds(1)) return w.Finish(0);
        w.Top() = w.Top() == 0 ? 1 : 0;
        break;
      case kStepEnd:
        return w.Finish(w.Holds(1) ? w.Top() : 0);
      case kStepOptionConstant:  // option, constant, operator
        if (!w.Fetch(step->id, &v) || !w.Room(2)) return w.Finish(0);
        w.Push(Apply(step->op, v, step->constant));
        break;
      case kStepOptionJoin:  // option, constant, operator, operator
        if (!w.Fetch(step->id, &v) || !w.Room(2) || !w.Holds(1)) return w.Finish(0);
        w.Top() = Apply(step->op2, w.Top(), Apply(step->op, v, step->constant));
        break;
      case kStepOptionOperator:  // option, operator
        if (!w.Fetch(step->id, &v) || !w.Room(1) || !w.Holds(1)) return w.Finish(0);
        w.Top() = Apply(step->op, w.Top(), v);
        break;
      case kStepConstantOperator:  // constant, operator
        if (!w.Room(1) || !w.Holds(1)) return w.Finish(0);
        w.Top() = Apply(step->op, w.Top(), step->constant);
        break;
      case kStepOptionEquals:
        if (!w.Fetch(step->id, &v) || !w.Room(2)) return w.Finish(0);
        w.Push(v == step->constant ? 1 : 0);
        break;
      case kStepOptionEqualsOr:
        if (!w.Fetch(step->id, &v) || !w.Room(2) || !w.Holds(1)) return w.Finish(0);
        w.Top() = w.Top() != 0 || v == step->constant ? 1 : 0;
        break;
      case kStepOptionEqualsAnd:
        if (!w.Fetch(step->id, &v) || !w.Room(2) || !w.Holds(1)) return w.Finish(0);
        w.Top() = w.Top() != 0 && v == step->constant ? 1 : 0;
        break;
      default:  // kStepStop
        return w.Finish(0);
    }
  }
}

}  // namespace

LONG RuleEvalProgramBounded(const void* program, size_t maxRecords, DriverContext* ctx) {
  EvalStack* s = StackOf(ctx);
  if (!program || !s) return 0;
  Walk w(ctx, s);
  const BYTE* at = static_cast<const BYTE*>(program);
  for (size_t i = 0; i < maxRecords; ++i, at += sizeof(RuleInstr)) {
    const RuleInstr item = DescField<RuleInstr>(at, 0);
    LONG v = 0;
    if (item.kind == kRuleOpConstant) {
      if (!w.Room(1)) return w.Finish(0);
      w.Push(static_cast<LONG>(item.value));
    } else if (item.kind == kRuleOpOption) {
      if (!w.Fetch(item.value, &v) || !w.Room(1)) return w.Finish(0);
      w.Push(v);
    } else if (item.kind == kRuleOpOperator) {
      const WORD op = item.value;
      if (op == kRuleEnd) return w.Finish(w.Holds(1) ? w.Top() : 0);
      if (op == kRuleNot) {
        if (!w.Holds(1)) return w.Finish(0);
        w.Top() = w.Top() == 0 ? 1 : 0;
        continue;
      }
      if (op < kRuleEq || op > kRuleLe) continue;
      if (!w.Holds(2)) return w.Finish(0);
      v = w.Top();
      w.Drop();
      w.Top() = Apply(op, w.Top(), v);
    }
  }
  return w.Finish(0);
}

LONG RuleEvalProgram(const void* program, DriverContext* ctx) {
  if (!program) return 0;
  // A program of the compiled description ends, at the latest, where the block does.
  constexpr size_t kLooseBound = 1u << 16;
  size_t bound = kLooseBound;
  if (ctx && ctx->description) {
    const auto* base = reinterpret_cast<const BYTE*>(ctx->description);
    const auto* p = static_cast<const BYTE*>(program);
    const uint32_t size = DescBlockSize(ctx->description);
    if (p >= base && p < base + size) {
      if (EvalStack* s = StackOf(ctx))
        if (const RuleStep* steps = RuleFindSteps(ctx, program)) return EvalSteps(steps, ctx, s);
      bound = static_cast<size_t>(base + size - p) / sizeof(RuleInstr);
    }
  }
  return RuleEvalProgramBounded(program, bound, ctx);
}

// --- Judges ------------------------------------------------------------------

LONG RuleEvalDisableJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx) {
  if (!ruleSet) return 0;
  if (valueId == 0) return RuleEvalProgram(Judge(ruleSet, kRuleSetDisable), ctx);
  const BYTE* rule = RuleFindValueRule(ruleSet, valueId);
  const void* judge = rule ? Judge(rule, kValueRuleDisable) : nullptr;
  const CustomMediaRow* media = CustomMediaInForce(ctx) ? TblFindCustomMediaByValue(valueId) : nullptr;
  if (media) {
    bool applies = true;
    if (rule) {
      // The value's own judge decides when it holds; otherwise the media type's.
      if (const LONG own = RuleEvalProgram(judge, ctx)) return own;
      if (UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && OptGetRaw(ctx, opt::kdmLock000InfoBitMedia) != 0)
        applies = false;
    }
    if (applies) {
      if (static_cast<DWORD>(OptGetRaw(ctx, opt::wdmCustomMediaDataNum)) < media->slot) return 1;
      const void* mediaJudge = RuleGetCustomMediaJudge(ctx, ruleSet, media->quotKey);
      if (!rule) return mediaJudge ? RuleEvalProgram(mediaJudge, ctx) : 0;
      if (mediaJudge) judge = mediaJudge;
    }
  }
  return RuleEvalProgram(judge, ctx);
}

LONG RuleIsValueDisabled(const DescOptionNode* node, WORD valueId, DriverContext* ctx) {
  return node ? RuleEvalDisableJudge(DescNodeRuleSet(node), valueId, ctx) : 0;
}

LONG RuleEvalDisplayJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx) {
  return EvalSetOrValueJudge(ruleSet, valueId, kRuleSetDisplay, kValueRuleDisplay, ctx);
}

LONG RuleGetValueDisplayState(const DescOptionNode* node, WORD valueId, DriverContext* ctx) {
  return node ? RuleEvalDisplayJudge(DescNodeRuleSet(node), valueId, ctx) : 0;
}

LONG RuleEvalLockJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx) {
  return EvalSetOrValueJudge(ruleSet, valueId, kRuleSetLock, kValueRuleLock, ctx);
}

LONG RuleIsValueLocked(const DescOptionNode* node, WORD valueId, DriverContext* ctx) {
  return node ? RuleEvalLockJudge(DescNodeRuleSet(node), valueId, ctx) : 0;
}

LONG CondCoreJudgeHook(DriverContext* ctx, WORD optionId) {
  if (optionId != opt::wdmJudgeHookCore00) return 0;
  const auto front = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmFrontFunc));
  return (front & 0xFFFF & 0x100) != 0 && OptGetRaw(ctx, opt::kdmAPIUseFlag) == 0 &&
                 (OptGetRaw(ctx, opt::kdmJobWeaver) & 1) == 0 &&
                 (OptGetRaw(ctx, opt::kdmPreviewPrint) & 0xFF) != 0 &&
                 (OptGetRaw(ctx, opt::kdmVNInstalled) & 0xFF) != 0
             ? 1
             : 0;
}

const CustomMediaRow* TblFindCustomMediaByValue(WORD valueId) {
  for (const CustomMediaRow* r = TblGetCustomMediaTable(); r->stringId != 0; ++r)
    if (r->stringId == valueId) return r;
  return nullptr;
}

namespace {

// The value id of the first record of a symbol table for the option whose
// stored value is `value` (0 when none).
WORD ValueIdOfStored(const TableDescriptor* table, WORD optionId, WORD optionSymbol, DWORD value) {
  if (!table) return 0;
  const auto* rows = TblRecords<SymbolRecord>(table);
  const UINT64 count = table->count;
  for (UINT64 i = 0; i < count; ++i)
    if (rows[i].optionId == optionId && rows[i].optionSymbol == optionSymbol && rows[i].value == value)
      return rows[i].choice;
  return 0;
}

}  // namespace

const void* RuleGetCustomMediaJudge(DriverContext* ctx, const RuleSet* ruleSet, WORD quotKeyId) {
  if (!ruleSet) return nullptr;
  const auto symbol = static_cast<WORD>(DescField<int16_t>(ruleSet, kRuleSetSymbol));
  const DescOptionNode* node = CtxDialogItemNode(ctx, symbol);
  if (!node || !DescNodeData(node)) return nullptr;
  const auto value = static_cast<DWORD>(OptGetRaw(ctx, quotKeyId));
  const WORD nodeOption = DescNodeOptionId(node);
  const auto nodeSymbol = static_cast<WORD>(DescNodeSymbol(node));
  WORD id = ValueIdOfStored(ctx->valueSymbols, nodeOption, nodeSymbol, value);
  if (!id) id = ValueIdOfStored(ctx->resourceSymbols, nodeOption, nodeSymbol, value);
  if (!id) return nullptr;
  for (const BYTE* e = static_cast<const BYTE*>(DescNodeData(node)); e; e = DescRef(e, 0)) {
    if (static_cast<WORD>(DescField<uint64_t>(e, 8)) != id) continue;
    const BYTE* rule = RuleFindValueRule(DescNodeRuleSet(node), id);
    return rule ? Judge(rule, kValueRuleDisable) : nullptr;
  }
  return nullptr;
}
