// The ratios a benchmark program prints after its runs: a path against its
// baseline measured in the same run, with the goal the ratio should meet.
//   KELP_BENCH_RATIO(kHit, "context cache hit", "CacheHit", "PlainBlockCopy", 10);
// The names are the benchmarks' names as the library prints them (with their
// arguments); their CPU times are compared, under --benchmark_repetitions the
// medians. The program's main (bench/bench_main.cpp) prints the machine load
// before and after the runs and one line per ratio after them.
#pragma once

namespace kelpbench {

struct Ratio {
  const char* label;     // the path in words
  const char* path;      // the benchmark of the path
  const char* baseline;  // the benchmark of its baseline
  double goal;           // the ratio the path should stay within; 0 for none
  // A speed-up: wall-clock times per item, the baseline's over the path's,
  // and the goal is the least the speed-up should reach.
  bool speedUp = false;
};

int AddRatio(const Ratio& ratio);

}  // namespace kelpbench

#define KELP_BENCH_RATIO(var, label, path, baseline, goal) \
  [[maybe_unused]] const int var = kelpbench::AddRatio({label, path, baseline, goal})
// How many times faster the path runs than its baseline by the wall clock
// (items per second), e.g. builds on eight threads against one.
#define KELP_BENCH_SCALING(var, label, path, baseline, goal) \
  [[maybe_unused]] const int var = kelpbench::AddRatio({label, path, baseline, goal, true})
