/*
 * Decodes the postfix rule programs of a compiled description into one array of steps, folding
 * common runs of records into single steps so that an evaluation takes fewer turns. BuildForm lets
 * Walker collect the program addresses and Decode append the steps of each; DescGetDerived is
 * handed BuildForm and FreeForm and supplies the form. RuleFindSteps then turns a program's
 * address into a record position and looks up its first step. A null answer is normal:
 * RuleEvalProgram then runs the records themselves.
 */
#include "common/rules/rule_fused.h"

#include <new>
#include <vector>

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_derived.h"
#include "common/description/rule_compiler.h"

namespace {

// The form of one description: every program the rule sets name, decoded
// into one array of steps, and for each record position of the span the
// programs cover, where that program's steps start.
struct Form {
  const BYTE* first = nullptr;  // the span's first record
  size_t records = 0;           // records in the span
  // Indices are kept rather than pointers because steps may reallocate while it grows. The first
  // program decoded gets 1, which stands for steps[0].
  std::vector<uint32_t> start;  // per record: 1 + the step index, 0 for none
  std::vector<RuleStep> steps;
};

bool IsOperand(const RuleInstr& r) { return r.kind == kRuleOpOption || r.kind == kRuleOpConstant; }
bool IsTwoOperand(const RuleInstr& r) {
  // kRuleNot lies inside the range from kRuleEq to kRuleLe but takes one operand, so it has to be
  // excluded by name.
  return r.kind == kRuleOpOperator && r.value >= kRuleEq && r.value <= kRuleLe && r.value != kRuleNot;
}
// Records that fail this test are the ones RuleEvalProgramBounded passes over, so dropping them
// keeps the result and lets the records on either side fold together.
bool IsKept(const RuleInstr& r) {
  return IsOperand(r) || (r.kind == kRuleOpOperator && r.value >= kRuleEq && r.value <= kRuleEnd);
}

RuleStep Step(uint8_t code, uint8_t op = 0, uint8_t op2 = 0, WORD id = 0, WORD constant = 0) {
  return RuleStep{code, op, op2, 0, id, constant};
}

// Appends the steps of the program at `p`, whose records may run to `limit`
// records (the end of the block); `items` is scratch.
void Decode(const BYTE* p, size_t limit, std::vector<RuleInstr>& items, std::vector<RuleStep>& out) {
  items.clear();
  bool ended = false;
  for (size_t i = 0; i < limit; ++i) {
    const RuleInstr r = DescField<RuleInstr>(p + i * sizeof(RuleInstr), 0);
    if (!IsKept(r)) continue;
    items.push_back(r);
    if (r.kind == kRuleOpOperator && r.value == kRuleEnd) {
      ended = true;
      break;
    }
  }
  const size_t n = items.size();
  const auto op = [&](size_t k) { return static_cast<uint8_t>(items[k].value); };
  // Appends the step of `count` records; the records it took.
  const auto add = [&](size_t count, RuleStep step) {
    out.push_back(step);
    return count;
  };
  // The longest run is tried first. Option A, 1, Eq, option B, 2, Eq, Or, End becomes three steps:
  // kStepOptionEquals takes three records, since an option follows its Eq; kStepOptionEqualsOr
  // takes the next four; kStepEnd takes the last.
  for (size_t i = 0; i < n;) {
    const RuleInstr& r = items[i];
    if (r.kind == kRuleOpOption) {
      if (i + 2 < n && items[i + 1].kind == kRuleOpConstant && IsTwoOperand(items[i + 2])) {
        const WORD c = items[i + 1].value;
        if (i + 3 < n && IsTwoOperand(items[i + 3])) {
          // The general join carries both operators; the two codes below replace it only for Eq
          // followed by Or or And.
          uint8_t code = kStepOptionJoin;
          if (op(i + 2) == kRuleEq && op(i + 3) == kRuleOr) code = kStepOptionEqualsOr;
          if (op(i + 2) == kRuleEq && op(i + 3) == kRuleAnd) code = kStepOptionEqualsAnd;
          i += add(4, Step(code, op(i + 2), op(i + 3), r.value, c));
        } else {
          const uint8_t code = op(i + 2) == kRuleEq ? kStepOptionEquals : kStepOptionConstant;
          i += add(3, Step(code, op(i + 2), 0, r.value, c));
        }
      } else if (i + 1 < n && IsTwoOperand(items[i + 1])) {
        i += add(2, Step(kStepOptionOperator, op(i + 1), 0, r.value));
      } else {
        i += add(1, Step(kStepOption, 0, 0, r.value));
      }
    } else if (r.kind == kRuleOpConstant) {
      if (i + 1 < n && IsTwoOperand(items[i + 1]))
        i += add(2, Step(kStepConstantOperator, op(i + 1), 0, 0, r.value));
      else
        i += add(1, Step(kStepConstant, 0, 0, 0, r.value));
    } else if (r.value == kRuleNot) {
      i += add(1, Step(kStepNot));
    } else if (r.value == kRuleEnd) {
      i += add(1, Step(kStepEnd));
    } else {
      // Only two-operand operators get here: IsKept admitted nothing beyond kRuleEnd, and Not and
      // End are handled above.
      i += add(1, Step(kStepOperator, op(i)));
    }
  }
  // The steps of all programs lie back to back, so a program without an end record needs this stop
  // or EvalSteps would run on into the next one. It yields 0, as running out of records does.
  if (!ended) out.push_back(Step(kStepStop));
}

// Walks the records the rule sets reach and gathers every program they
// name. References that leave the block, and chains longer than the block
// could hold, end the walk there.
class Walker {
 public:
  Walker(const CompiledDescription* block, std::vector<const BYTE*>& programs)
      : base_(reinterpret_cast<const BYTE*>(block)), size_(DescBlockSize(block)), programs_(programs) {
    // One budget serves the whole walk, and every record or program accepted by Inside spends one
    // unit, so a chain that loops back on itself still ends. A block of 8000 bytes allows 1000.
    budget_ = size_ / 8;
  }
  void Run(const DescHeader* header) {
    for (const BYTE* r = Inside(reinterpret_cast<const BYTE*>(header->firstRuleSet), kDescRuleSetSize); r;
         r = Next(r, kDescRuleSetSize)) {
      Program(DescRef(r, kRuleSetDisable));
      Program(DescRef(r, kRuleSetDisplay));
      Program(DescRef(r, kRuleSetLock));
      for (const BYTE* v = Inside(DescRef(r, kRuleSetFirstValueRule), kDescValueRuleSize); v;
           v = Next(v, kDescValueRuleSize)) {
        Program(DescRef(v, kValueRuleDisable));
        Program(DescRef(v, kValueRuleDisplay));
        Program(DescRef(v, kValueRuleLock));
      }
      for (const BYTE* a = Inside(DescRef(r, kRuleSetFirstAlert), kDescAlertRecSize); a;
           a = Next(a, kDescAlertRecSize)) {
        Program(DescRef(a, kAlertJudge));
        for (const BYTE* b = Inside(DescRef(a, kAlertFirstBranch), kDescAlertBranchSize); b;
             b = Next(b, kDescAlertBranchSize))
          Pairs(DescRef(b, kBranchFirstPair));
      }
      Pairs(DescRef(r, kRuleSetFirstTransact));
      Pairs(DescRef(r, kRuleSetSecondTransact));
    }
  }

 private:
  const BYTE* Inside(const BYTE* p, size_t bytes) {
    // The range tests come before the subtraction, so the cast to size_t cannot wrap a negative
    // distance.
    if (!p || p < base_ || p > base_ + size_ || static_cast<size_t>(base_ + size_ - p) < bytes)
      return nullptr;
    if (budget_ == 0) return nullptr;
    --budget_;
    return p;
  }
  const BYTE* Next(const BYTE* r, size_t bytes) { return Inside(DescRef(r, 0), bytes); }
  void Pairs(const BYTE* first) {
    for (const BYTE* t = Inside(first, kDescTransactPairSize); t; t = Next(t, kDescTransactPairSize))
      Program(DescRef(t, kPairJudge));
  }
  void Program(const BYTE* p) {
    // Only the first record is checked here; Decode's limit keeps the rest of the program inside
    // the block.
    if (Inside(p, sizeof(RuleInstr))) programs_.push_back(p);
  }

  const BYTE* base_;
  size_t size_;
  size_t budget_;
  std::vector<const BYTE*>& programs_;
};

void* BuildForm(DriverContext* ctx) {
  const CompiledDescription* block = ctx->description;
  const BYTE* base = reinterpret_cast<const BYTE*>(block);
  const BYTE* end = base + DescBlockSize(block);
  try {
    std::vector<const BYTE*> programs;
    Walker(block, programs).Run(&block->header);
    // The span below starts from programs[0], so an empty list must leave first.
    if (programs.empty()) return nullptr;
    const BYTE* low = programs[0];
    const BYTE* high = programs[0];
    for (const BYTE* p : programs) {
      if (p < low) low = p;
      if (p > high) high = p;
    }
    auto* form = new Form;
    form->first = low;
    // The span runs between program starts, and the 1 counts the highest one's own position:
    // starts 10 records apart give 11 entries.
    form->records = static_cast<size_t>(high - low) / sizeof(RuleInstr) + 1;
    form->start.assign(form->records, 0);
    std::vector<RuleInstr> items;
    for (const BYTE* p : programs) {
      const size_t offset = static_cast<size_t>(p - low);
      if (offset % sizeof(RuleInstr) != 0) continue;  // left to the records
      uint32_t& at = form->start[offset / sizeof(RuleInstr)];
      // Several judges may name the same program; it is decoded once and they share its steps.
      if (at != 0) continue;
      // The index is taken before Decode appends, so it names this program's first step. The
      // reference stays valid because Decode grows steps, not start.
      at = static_cast<uint32_t>(form->steps.size()) + 1;
      Decode(p, static_cast<size_t>(end - p) / sizeof(RuleInstr), items, form->steps);
    }
    return form;
  } catch (const std::bad_alloc&) {
    // Running out of memory costs only the decoded form, as the records can still be evaluated.
    return nullptr;
  }
}

// The cast restores the type BuildForm allocated, which delete needs to run the vectors'
// destructors.
void FreeForm(void* data) { delete static_cast<Form*>(data); }

}  // namespace

const RuleStep* RuleFindSteps(DriverContext* ctx, const void* program) {
  const auto* form =
      static_cast<const Form*>(DescGetDerived(ctx, DescDerivedKind::kRulePrograms, {BuildForm, FreeForm}));
  const auto* p = static_cast<const BYTE*>(program);
  if (!form || p < form->first) return nullptr;
  const size_t offset = static_cast<size_t>(p - form->first);
  // The alignment test matches the one in BuildForm; without it a misaligned address would round
  // down to another program's entry.
  if (offset % sizeof(RuleInstr) != 0 || offset / sizeof(RuleInstr) >= form->records) return nullptr;
  const uint32_t at = form->start[offset / sizeof(RuleInstr)];
  // A position inside the span where no decoded program starts holds 0 and gives null.
  return at ? &form->steps[at - 1] : nullptr;
}
