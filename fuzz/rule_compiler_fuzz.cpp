// The rule compiler and the block builder over any description text: every
// parse must give a block that the checked relocation accepts, and the block
// is walked whole. Then every rule program the block's rule sets name runs
// twice, as the evaluator's decoded steps and as its records, and the two
// must agree: the result, every condition and hook asked (in the same order)
// and the stack depth left, with the stack empty and nearly full, over
// settings and condition answers taken from the input. A condition now and
// then evaluates a program itself, as the built-in ones do.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_fused.h"
#include "common/tables/size_constants.h"
#include "tests/support/desc_image_dump.h"
#include "tests/support/option_context.h"

namespace {

// What the conditions and hooks of one evaluation answer and were asked.
struct Answers {
  uint32_t salt = 0;
  std::vector<WORD> asked;
  const void* nested = nullptr;  // a program a condition evaluates itself
  bool inside = false;
};
Answers* g_answers = nullptr;

LONG Answer(DriverContext* ctx, WORD id) {
  Answers& a = *g_answers;
  a.asked.push_back(id);
  const uint32_t h = (id * 2654435761u) ^ a.salt;
  if ((h & 0x1F) == 0 && a.nested && !a.inside) {
    a.inside = true;
    const LONG v = RuleEvalProgram(a.nested, ctx);
    a.inside = false;
    return v;
  }
  return static_cast<LONG>((h >> 8) % 5) - 1;
}

[[noreturn]] void Differ() { std::abort(); }

void CompareStepsWithRecords(const CompiledDescription* block, const uint8_t* data, size_t size) {
  if (size == 0) return;
  kelptest::OptionContext oc;
  DriverContext* ctx = oc.get();
  // The settings from the input, the section starts kept.
  BYTE* settings = oc.settings();
  const SIZE_T bytes = OptSettingsBlockSize();
  for (SIZE_T i = 0; i < bytes; ++i) settings[i] = data[(i * 7 + 3) % size];
  kelptest::WriteSectionStarts(settings);
  ctx->description = block;
  if (RuleInitEvalStack(ctx) != 0) return;
  const auto* base = reinterpret_cast<const BYTE*>(block);
  const uint32_t blockSize = DescBlockSize(block);
  std::vector<const BYTE*> programs;
  for (uint32_t at = 0; at + sizeof(RuleInstr) <= blockSize; ++at)
    if (RuleFindSteps(ctx, base + at)) programs.push_back(base + at);
  Answers answers;
  for (size_t i = 0; i < size && i < 64; ++i) answers.salt = answers.salt * 31 + data[i];
  answers.nested = programs.empty() ? nullptr : programs[answers.salt % programs.size()];
  g_answers = &answers;
  const RuleSeams saved = RuleSeamsInUse();
  RuleSeamsInUse().condition = Answer;
  RuleSeamsInUse().moduleJudgeHook = Answer;
  for (const int below : {0, kRuleStackEntries - 2}) {
    for (int i = 0; i < below; ++i) RuleEvalPush(ctx, 1);
    for (const BYTE* p : programs) {
      const auto bound = static_cast<size_t>(base + blockSize - p) / sizeof(RuleInstr);
      answers.asked.clear();
      const LONG steps = RuleEvalProgram(p, ctx);
      const std::vector<WORD> bySteps = answers.asked;
      const SHORT depthBySteps = ctx->work->evalDepth;
      answers.asked.clear();
      const LONG records = RuleEvalProgramBounded(p, bound, ctx);
      if (steps != records || bySteps != answers.asked || depthBySteps != below ||
          ctx->work->evalDepth != below)
        Differ();
    }
    while (ctx->work->evalDepth > 0) RuleEvalPop(ctx);
  }
  RuleSeamsInUse() = saved;
  g_answers = nullptr;
  RuleFreeEvalStack(ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DescParseState* state = DescParseBuffer(data, static_cast<uint32_t>(size));
  if (!state) return 0;
  CompiledDescription* block = DescSerialize(state);
  DescFreeParseState(state);
  if (!block) return 0;
  if (!DescRelocate(block, block->header.size)) std::abort();  // the builder made a block it cannot read
  DescDumpImage(block);
  CompareStepsWithRecords(block, data, size);
  DescFreeBlock(block);
  return 0;
}
