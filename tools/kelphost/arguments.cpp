#include "tools/kelphost/arguments.h"

#include <algorithm>
#include <cstdio>

namespace kelphost {
namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int BadArgument(const std::string& text) {
  std::fprintf(stderr, "kelphost: %s\n", text.c_str());
  return kBadArguments;
}

bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const ArgumentRules& rules, Arguments* out) {
  *out = Arguments{};
  const std::string usage =
      std::string(" (usage: kelphost ") + command + (*rules.usage ? " " : "") + rules.usage + ")";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      const bool valued = Listed(rules.valued, a);
      if (!valued && !Listed(rules.switches, a))
        return BadArgument(command + ": unknown option " + a + usage), false;
      if (out->flags.count(a)) return BadArgument(command + ": " + a + " given twice" + usage), false;
      if (valued && i + 1 >= args.size())
        return BadArgument(command + ": " + a + " needs a value" + usage), false;
      out->flags[a] = valued ? args[++i] : std::string();
    } else {
      out->words.push_back(a);
    }
  }
  if (out->words.size() < rules.minWords || out->words.size() > rules.maxWords) {
    BadArgument(command + ": " + (out->words.size() < rules.minWords ? "too few" : "too many") +
                " arguments" + usage);
    return false;
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t from = hex ? 2 : 0;
  const uint64_t base = hex ? 16 : 10;
  if (text.size() == from) return false;
  uint64_t v = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0 || static_cast<uint64_t>(d) >= base || v > (max - static_cast<uint64_t>(d)) / base)
      return false;
    v = v * base + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

}  // namespace kelphost
