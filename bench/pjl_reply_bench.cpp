// PJL replies into the printer-information record: a device's whole reply to
// the configuration, tray and bin queries, and replies of 64 KB to 1 MB made
// of one line kind repeated (output bins, device options, version entries),
// against a plain scan of the same bytes for their line ends in the same run.
// The parse must stay linear in the reply's size (see the complexity lines).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "statusdata/pjl_reply.h"

using namespace quodat;

namespace {

const char kDeviceReply[] =
    "@PJL INFO CONFIG\r\nIN TRAYS [4 ENUMERATED]\r\n\tINTRAY1\r\n\tINTRAY2\r\n\tINTRAY3\r\n\tINTRAY4\r\n"
    "OUT TRAYS [1 ENUMERATED]\r\n\tOUTTRAYFINISH2250\r\nDUPLEX\r\nDISK\r\nMEMORY=268435456\r\n"
    "PUNCH [2 ENUMERATED]\r\n\tEU4\r\n\tJP2\r\nVERSION [3 ENUMERATED]\r\n\tFIRMWARE=1.20\r\n\tKODL=2.05\r\n"
    "\tPOSTSCRIPT=3.1\r\n\f"
    "@PJL INQUIRE INTRAY1SIZE\r\nA4SRT\r\n\f@PJL INQUIRE INTRAY1QUANT\r\n3/5\r\n\f"
    "@PJL INQUIRE INTRAY1MEDIA\r\nPLAIN\r\n\f@PJL INQUIRE INTRAY1\r\nUNLOCKED\r\n\f"
    "@PJL INQUIRE INTRAY2SIZE\r\nA3\r\n\f@PJL INQUIRE INTRAY2QUANT\r\nFULL\r\n\f"
    "@PJL INQUIRE INTRAY2MEDIA\r\nRECYCLED\r\n\f@PJL INQUIRE INTRAY2\r\nLOCKED\r\n\f"
    "@PJL INFO OUTBINSTATUS\r\nUPPER=FULL\r\nFINISHERSHIFT=PAPEREXIST\r\n\f";

// A reply of about `bytes` bytes: one header line, then `line` repeated.
std::string Repeated(const char* header, const char* line, size_t bytes) {
  std::string text = header;
  while (text.size() + std::strlen(line) < bytes) text += line;
  return text + "\f";
}

std::string Hostile(int kind, size_t bytes) {
  switch (kind) {
    case 0:
      return Repeated("@PJL INFO OUTBINSTATUS\r\n", "UPPER=FULL\r\n", bytes);
    case 1:
      return Repeated("@PJL INFO CONFIG\r\nIN TRAYS [2 ENUMERATED]\r\n", "\tINTRAY3\r\n", bytes);
    default:
      return Repeated("@PJL INFO CONFIG\r\nVERSION [4294967295 ENUMERATED]\r\n", "\tK16=1.0\r\n", bytes);
  }
}

void Parse(benchmark::State& state, const std::string& reply) {
  for (auto _ : state) {
    PrnInfoEx info{};
    info.version = 404;
    benchmark::DoNotOptimize(ResParsePjlReply(reply, &info));
    ResInfoFreeAll(&info);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}

// Baseline: the line ends of the same bytes, found with memchr.
void BM_ScanLineEnds(benchmark::State& state) {
  const std::string reply = Hostile(0, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    size_t lines = 0;
    for (const char* p = reply.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', reply.data() + reply.size() - p))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScanLineEnds)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_ParseDeviceReply(benchmark::State& state) { Parse(state, kDeviceReply); }
BENCHMARK(BM_ParseDeviceReply);

// One line kind repeated (0 output bins, 1 device options, 2 version
// entries), 16 KB to 1 MB.
void BM_ParseRepeatedLines(benchmark::State& state, int kind) {
  const std::string reply = Hostile(kind, static_cast<size_t>(state.range(0)));
  Parse(state, reply);
  state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_ParseRepeatedLines, bins, 0)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseRepeatedLines, options, 1)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseRepeatedLines, versions, 2)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
