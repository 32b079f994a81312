// The constraint pass of a real printer description of another maker through
// the CUPS library (ppdConflicts over every constraint, cupsResolveConflicts
// after a choice), per constraint, for comparison with our own pass
// (constraint_resolver_bench). Plain baseline in the same run: marking the
// defaults. The description is looked for on the machine: the file named by
// KELP_BENCH_PPD, else the Brother HL-5050 description of the packaged
// OpenPrinting collection; without either the benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kDriver[] = "/usr/lib/cups/driver/openprinting-ppds";
constexpr char kPpd[] = "openprinting-ppds:0/ppd/openprinting/Brother/BR5050_2_GPL.ppd";

std::string FindPpd() {
  if (const char* env = std::getenv("KELP_BENCH_PPD")) return env;
  const std::string out = "/tmp/kelp_bench_cups.ppd";
  const std::string cmd = std::string(kDriver) + " cat " + kPpd + " > " + out + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  FILE* f = std::fopen(out.c_str(), "rb");
  if (!f) return "";
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size > 0 ? out : "";
}

ppd_file_t* Open(benchmark::State& state) {
  static const std::string path = FindPpd();
  ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
  if (!ppd) {
    state.SkipWithError("no PPD on this machine");
    return nullptr;
  }
  ppdMarkDefaults(ppd);
  return ppd;
}

void BM_CupsConflictsPass(benchmark::State& state) {
  ppd_file_t* ppd = Open(state);
  if (!ppd) return;
  for (auto _ : state) benchmark::DoNotOptimize(ppdConflicts(ppd));
  state.SetItemsProcessed(state.iterations() * ppd->num_consts);
  state.SetLabel("items: constraints of the PPD (" + std::to_string(ppd->num_consts) + ")");
  ppdClose(ppd);
}
BENCHMARK(BM_CupsConflictsPass);

void BM_CupsResolveConflicts(benchmark::State& state) {
  ppd_file_t* ppd = Open(state);
  if (!ppd) return;
  // The first choice of the first option that is not its default.
  const char* option = nullptr;
  const char* choice = nullptr;
  for (int g = 0; g < ppd->num_groups && !option; ++g)
    for (int o = 0; o < ppd->groups[g].num_options && !option; ++o) {
      ppd_option_t* opt = &ppd->groups[g].options[o];
      for (int c = 0; c < opt->num_choices; ++c)
        if (std::string(opt->choices[c].choice) != opt->defchoice) {
          option = opt->keyword;
          choice = opt->choices[c].choice;
          break;
        }
    }
  for (auto _ : state) {
    int num = 0;
    cups_option_t* options = nullptr;
    num = cupsAddOption(option, choice, num, &options);
    benchmark::DoNotOptimize(cupsResolveConflicts(ppd, option, choice, &num, &options));
    cupsFreeOptions(num, options);
  }
  state.SetItemsProcessed(state.iterations() * ppd->num_consts);
  state.SetLabel("items: constraints of the PPD");
  ppdClose(ppd);
}
BENCHMARK(BM_CupsResolveConflicts);

void BM_BaselineMarkDefaults(benchmark::State& state) {
  ppd_file_t* ppd = Open(state);
  if (!ppd) return;
  for (auto _ : state) ppdMarkDefaults(ppd);
  state.SetItemsProcessed(state.iterations());
  ppdClose(ppd);
}
BENCHMARK(BM_BaselineMarkDefaults);

}  // namespace
