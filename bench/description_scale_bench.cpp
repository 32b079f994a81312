// Compiling model descriptions of growing size, from the sample (1x) to 16
// times the sample, per byte of description text, against the baseline of a
// plain scan of the same bytes for line ends in the same run. Compile time
// must grow in proportion to the text (equal bytes per second at every size).
//
// Copy k of the sample (k >= 1) repeats its option blocks as variants of the
// options (sub-index 100 k + the original's) and its rule statements with
// their numbers raised by 1000 k and their names suffixed "_k", so every
// reference inside the copy stays inside the copy.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "tests/support/build_paths.h"

namespace {

const char* const kRuleKinds[] = {"Judge", "Item", "Action", "Transact", "AlertAction", "Alert"};

std::string SampleText() {
  std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The statements of a text: each starts with '*' in the first column and runs
// over the lines that follow without one.
std::vector<std::string> Statements(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos + 1);
    if (line[0] == '*' || out.empty())
      out.push_back(line);
    else
      out.back() += line;
    pos = end + 1;
  }
  return out;
}

// The rule kind a statement defines ("Judge" ...), or null.
const char* RuleKind(const std::string& s) {
  for (const char* k : kRuleKinds) {
    const size_t n = std::strlen(k);
    if (s.compare(1, n, k) == 0 && s.size() > n + 1 && s[n + 1] == ' ') return k;
  }
  return s.compare(0, 10, "*Exclusive") == 0 ? "Exclusive" : nullptr;
}

bool IsRuleKind(const std::string& w) {
  for (const char* k : kRuleKinds)
    if (w == k) return true;
  return false;
}

// Rewrites a rule statement for copy k: its own number, the defined names it
// uses, and numbered references such as Transact4.
std::string RenameWords(const std::string& s, const std::set<std::string>& names, int k) {
  std::string out;
  size_t i = 0;
  if (const char* kind = RuleKind(s); kind && IsRuleKind(kind)) {
    i = 1 + std::strlen(kind) + 1;
    size_t e = i;
    while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
    out = s.substr(0, i) + std::to_string(std::stoi(s.substr(i, e - i)) + 1000 * k);
    i = e;
  }
  while (i < s.size()) {
    if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '_') {
      out += s[i++];
      continue;
    }
    size_t e = i;
    while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
    std::string w = s.substr(i, e - i);
    const size_t d = w.find_first_of("0123456789");
    if (names.count(w)) {
      w.append("_").append(std::to_string(k));
    } else if (d != std::string::npos && d > 0 && w.find_first_not_of("0123456789", d) == std::string::npos &&
               IsRuleKind(w.substr(0, d))) {
      w = w.substr(0, d) + std::to_string(std::stoi(w.substr(d)) + 1000 * k);
    }
    out += w;
    i = e;
  }
  return out;
}

std::string ScaledText(int times) {
  const std::vector<std::string> st = Statements(SampleText());
  std::set<std::string> names;
  for (const std::string& s : st) {
    if (!RuleKind(s)) continue;
    const size_t eq = s.find('='), colon = s.find(':');
    if (eq != std::string::npos && colon != std::string::npos && eq < colon)
      names.insert(s.substr(eq + 1, colon - eq - 1));
  }
  std::string text;
  for (const std::string& s : st) text += s;
  for (int k = 1; k < times; ++k) {
    bool open = false;
    for (const std::string& s : st) {
      if (s.compare(0, 8, "*OpenUI ") == 0) {
        open = true;
        const size_t colon = s.find(':');
        const size_t space = s.find(' ', 8);
        const int q = space < colon ? std::stoi(s.substr(space + 1, colon - space - 1)) : 0;
        text += s.substr(0, std::min(space, colon)) + " " + std::to_string(100 * k + q) + s.substr(colon);
      } else if (open) {
        text += s;
        if (s.compare(0, 8, "*CloseUI") == 0) open = false;
      } else if (RuleKind(s)) {
        text += RenameWords(s, names, k);
      }
    }
  }
  return text;
}

void Compile(benchmark::State& state) {
  const std::string text = ScaledText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DescParseState* parsed = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
    CompiledDescription* block = parsed ? DescCompileParsed(parsed) : nullptr;
    if (!block) state.SkipWithError("the scaled description does not compile");
    DescFreeBlock(block);
    DescFreeParseState(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.counters["per_kB"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / 1024.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(Compile)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond)->Complexity();

// Baseline: counting the line ends of the same bytes.
void ScanLineEnds(benchmark::State& state) {
  const std::string text = ScaledText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t lines = 0;
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(ScanLineEnds)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
