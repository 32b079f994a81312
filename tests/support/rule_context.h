// A driver context with the shipped key table, an evaluation stack and a
// compiled description (the sample model or a text given by the test), with the
// built-in conditions answered from a table the test fills.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "common/rules/rule_eval.h"
#include "tests/support/option_context.h"

namespace kelptest {

inline std::string SampleDescriptionText() {
  std::ifstream in(std::string(KELP_SOURCE_DIR) + "/models/KC52M311.KDS", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RuleContext : public OptionContext {
 public:
  explicit RuleContext(const std::string& text = SampleDescriptionText()) {
    state_ = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
    description_ = state_ ? DescCompileParsed(state_) : nullptr;
    get()->description = description_;
    RuleInitEvalStack(get());
    saved_ = RuleSeamsInUse();
    current_ = this;
    RuleSeamsInUse().condition = [](DriverContext*, WORD id) -> LONG {
      ++current_->conditionReads[id];
      auto it = current_->conditions.find(id);
      return it == current_->conditions.end() ? 0 : it->second;
    };
  }
  ~RuleContext() {
    RuleSeamsInUse() = saved_;
    current_ = nullptr;
    RuleFreeEvalStack(get());
    DescFreeBlock(description_);
    if (state_) DescFreeParseState(state_);
  }

  const CompiledDescription* description() const { return description_; }
  // The parse state the description was built from (its Judge programs by number).
  const DescParseState* parsed() const { return state_; }
  const void* JudgeProgram(int number) const {
    for (const DescJudgeNode* j = state_ ? state_->judges : nullptr; j; j = j->next)
      if (j->number == number) return j->program;
    return nullptr;
  }

  // Answers of the built-in conditions by option id, and how often each was read.
  std::map<WORD, LONG> conditions;
  std::map<WORD, int> conditionReads;

 private:
  static inline RuleContext* current_ = nullptr;
  DescParseState* state_ = nullptr;
  CompiledDescription* description_ = nullptr;
  RuleSeams saved_{};
};

}  // namespace kelptest
