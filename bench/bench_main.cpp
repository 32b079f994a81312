// The main of every benchmark program: the library's runs with its console
// output, the machine's load before and after them, and the ratios the
// program registered (bench/bench_ratio.h).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"

namespace kelpbench {
namespace {

std::vector<Ratio>& Ratios() {
  static std::vector<Ratio> ratios;
  return ratios;
}

// The process's CPU time per iteration in nanoseconds (per kilobyte where the
// benchmark counts kilobytes), and the wall-clock time, by benchmark name: on
// a shared machine the wall clock tells more about the other processes than
// about the path, so ratios compare CPU times, but a speed-up over threads is
// a matter of the wall clock. Every single run is kept in the order it ran;
// with --benchmark_repetitions (and --benchmark_enable_random_interleaving)
// a ratio pairs the path's n-th run with its baseline's n-th and gives the
// median, the smallest and the largest of those pairs.
class Collecting : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the lines are read by scripts too.
  Collecting() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  struct Times {
    std::vector<double> cpu, wall;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || !run.aggregate_name.empty()) continue;
      double cpu = run.GetAdjustedCPUTime() * Scale(run.time_unit);
      double wall = run.GetAdjustedRealTime() * Scale(run.time_unit);
      // A benchmark that counts its cost per kilobyte is compared by it.
      if (auto kb = run.counters.find("per_kB"); kb != run.counters.end())
        cpu = wall = kb->second.value * 1e9;
      Times& t = runs_[run.run_name.str()];
      t.cpu.push_back(cpu);
      t.wall.push_back(wall);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const Times* Find(const std::string& name) const {
    auto it = runs_.find(name);
    return it == runs_.end() || it->second.cpu.empty() ? nullptr : &it->second;
  }

 private:
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }
  std::map<std::string, Times> runs_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One ratio line: both medians with their spread, and the ratio of the paired
// runs (median, smallest, largest).
void PrintRatio(const Ratio& r, const Collecting::Times& path, const Collecting::Times& base) {
  const std::vector<double>& p = r.speedUp ? path.wall : path.cpu;
  const std::vector<double>& b = r.speedUp ? base.wall : base.cpu;
  std::vector<double> pairs;
  for (size_t i = 0; i < p.size() && i < b.size(); ++i)
    if (p[i] > 0 && b[i] > 0) pairs.push_back(r.speedUp ? b[i] / p[i] : p[i] / b[i]);
  if (pairs.empty()) return;
  const double ratio = Median(pairs);
  const auto [lo, hi] = std::minmax_element(pairs.begin(), pairs.end());
  const char* clock = r.speedUp ? "wall" : "CPU";
  std::printf(
      "ratio | %s | %s %.4g ns (%.4g-%.4g) | %s %.4g ns (%.4g-%.4g) | %.3gx (%.3g-%.3g over %zu runs, %s)",
      r.label, r.path, Median(p), *std::min_element(p.begin(), p.end()),
      *std::max_element(p.begin(), p.end()), r.baseline, Median(b), *std::min_element(b.begin(), b.end()),
      *std::max_element(b.begin(), b.end()), ratio, *lo, *hi, pairs.size(), clock);
  if (r.goal > 0) {
    const bool met = r.speedUp ? ratio >= r.goal : ratio <= r.goal;
    std::printf(" | goal %s%gx: %s", r.speedUp ? "at least " : "", r.goal, met ? "met" : "not met");
  }
  std::printf("\n");
}

std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

}  // namespace

int AddRatio(const Ratio& ratio) {
  Ratios().push_back(ratio);
  return static_cast<int>(Ratios().size());
}

}  // namespace kelpbench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("machine load (1, 5, 15 min) before the runs: %s\n", kelpbench::Load().c_str());
  kelpbench::Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("machine load after the runs: %s\n", kelpbench::Load().c_str());
  for (const kelpbench::Ratio& r : kelpbench::Ratios()) {
    const auto* path = reporter.Find(r.path);
    const auto* base = reporter.Find(r.baseline);
    if (path && base) kelpbench::PrintRatio(r, *path, *base);
  }
  return 0;
}
