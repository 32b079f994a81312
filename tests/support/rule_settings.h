// Settings of a rule context written as text, for the rule tests:
// "KPD_name=value ..." with value names, numbers or quoted texts.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "common/description/desc_symbols.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/rule_context.h"

namespace kelptest {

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
