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
#include "tests/support/build_paths.h"
#include "tests/support/option_context.h"

namespace kelptest {

inline std::string SampleDescriptionText() {
  std::ifstream in(SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample model, compiled once per process.
struct CompiledSample {
  DescParseState* state = nullptr;
  CompiledDescription* description = nullptr;
  CompiledSample() {
    const std::string text = SampleDescriptionText();
    state = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
    description = state ? DescCompileParsed(state) : nullptr;
  }
  ~CompiledSample() {
    DescFreeBlock(description);
    if (state) DescFreeParseState(state);
  }
  static const CompiledSample& Get() {
    static CompiledSample sample;
    return sample;
  }
};

class RuleContext : public OptionContext {
 public:
  // A context on the sample model.
  RuleContext() : RuleContext(CompiledSample::Get().state, CompiledSample::Get().description) {}
  // A context on a description given as text.
  explicit RuleContext(const std::string& text) {
    ownState_ = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
    ownDescription_ = ownState_ ? DescCompileParsed(ownState_) : nullptr;
    Init(ownState_, ownDescription_);
  }
  RuleContext(DescParseState* state, CompiledDescription* description) { Init(state, description); }
  ~RuleContext() {
    RuleSeamsInUse() = saved_;
    current_ = nullptr;
    RuleFreeEvalStack(get());
    DescFreeBlock(ownDescription_);
    if (ownState_) DescFreeParseState(ownState_);
  }

 private:
  void Init(DescParseState* state, CompiledDescription* description) {
    state_ = state;
    description_ = description;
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

 public:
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
  DescParseState* ownState_ = nullptr;
  CompiledDescription* ownDescription_ = nullptr;
  RuleSeams saved_{};
};

}  // namespace kelptest
