// A driver context with the shipped key table, an evaluation stack and a
// compiled description (the sample model or a text given by the test), with the
// built-in conditions answered from a table the test fills.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "common/description/desc_symbols.h"
#include "common/valuemap/option_choices.h"
#include "common/rules/rule_eval.h"
#include "tests/support/option_context.h"

namespace kelptest {

inline std::string SampleDescriptionText() {
  std::ifstream in(std::string(KELP_SOURCE_DIR) + "/models/KC52M311.KDS", std::ios::binary);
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

// The number of a value name (value-symbol or resource-symbol table).
inline WORD ValueOf(const char* name) {
  uint16_t n = 0;
  EXPECT_TRUE(DescFindValue(name, &n)) << name;
  return n;
}

// Applies "KPD_name=value ..." to the context: a value is a number, a value
// name or a quoted text; built-in conditions go to the condition table.
inline void ApplySettings(RuleContext& ctx, const std::string& settings) {
  std::istringstream in(settings);
  std::string item;
  while (in >> item) {
    const size_t eq = item.find('=');
    ASSERT_NE(eq, std::string::npos) << item;
    const std::string name = item.substr(0, eq), value = item.substr(eq + 1);
    DescName n{};
    ASSERT_TRUE(DescFindName(name.c_str(), &n)) << name;
    if (value.size() >= 2 && value.front() == '"') {
      std::u16string text(value.begin() + 1, value.end() - 1);
      OptSetString(ctx, OptFindKey(ctx, n.optionId), reinterpret_cast<const WCHAR*>(text.c_str()));
      continue;
    }
    uint16_t number = 0;
    if (isdigit(static_cast<unsigned char>(value[0])))
      number = static_cast<uint16_t>(std::stoi(value));
    else
      ASSERT_TRUE(DescFindValue(value.c_str(), &number)) << value;
    if (n.optionId >= kCondFirst && n.optionId <= kCondLast)
      ctx.conditions[n.optionId] = number;
    else
      OptSet(ctx, n.optionId, number);
  }
}

}  // namespace kelptest
