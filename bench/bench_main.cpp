// The main of every benchmark program: the library's runs with its console
// output, the machine's load before and after them, and the ratios the
// program registered (bench/bench_ratio.h).
#include <benchmark/benchmark.h>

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
// benchmark counts kilobytes), by benchmark name: on a shared machine the
// wall clock tells more about the other processes than about the path; a median of repetitions takes the
// place of the single runs.
class Collecting : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      double ns = run.GetAdjustedCPUTime() * Scale(run.time_unit);
      // A benchmark that counts its cost per kilobyte is compared by it.
      if (auto kb = run.counters.find("per_kB"); kb != run.counters.end()) ns = kb->second.value * 1e9;
      const std::string name = run.run_name.str();
      if (run.aggregate_name == "median")
        medians_[name] = ns;
      else if (run.aggregate_name.empty())
        singles_[name] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  bool Find(const std::string& name, double& ns) const {
    for (const auto* m : {&medians_, &singles_})
      if (auto it = m->find(name); it != m->end()) {
        ns = it->second;
        return true;
      }
    return false;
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
  std::map<std::string, double> medians_, singles_;
};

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
    double path = 0, base = 0;
    if (!reporter.Find(r.path, path) || !reporter.Find(r.baseline, base) || base <= 0) continue;
    const double ratio = path / base;
    std::printf("ratio | %s | %s %.4g ns | %s %.4g ns | %.3gx", r.label, r.path, path, r.baseline, base,
                ratio);
    if (r.goal > 0) std::printf(" | goal %gx: %s", r.goal, ratio <= r.goal ? "met" : "not met");
    std::printf("\n");
  }
  return 0;
}
