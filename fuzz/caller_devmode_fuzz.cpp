// A caller's device mode at the user-interface library's entry points: the
// input is the device mode an application or the spooler hands in, in a
// buffer that holds what its header claims (padded with zeros where the
// input is shorter), given to the document call without a sheet, the
// conversion, the capabilities and the form check of a sample printer, each
// input from the same cached contexts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "fuzz/block_checkpoint.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/observe.h"
#include "fuzz/sample_machine.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "ui64/exports.h"

namespace {

// The caller's side of the contract: a buffer holding what the header claims.
std::vector<BYTE> CallerBuffer(const uint8_t* data, size_t size) {
  std::vector<BYTE> b(data, data + size);
  if (b.size() < dm::kOffFields) b.resize(dm::kOffFields, 0);
  b.resize(std::max<size_t>(b.size(), dm::ClaimedExtent(b.data())), 0);
  return b;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The calls of one input on the printer `printer` named `name`.
void Calls(HANDLE printer, std::u16string& name, const uint8_t* data, size_t size) {
  std::vector<BYTE> in = CallerBuffer(data, size);
  auto* dmIn = reinterpret_cast<DEVMODEW*>(in.data());

  // Document properties without a sheet: the output stays within its buffer.
  std::vector<BYTE> out(dm::kDevmodeSize, 0);
  DOCUMENTPROPERTYHEADER h{sizeof h,
                           0,
                           printer,
                           name.data(),
                           dmIn,
                           reinterpret_cast<DEVMODEW*>(out.data()),
                           static_cast<DWORD>(out.size()),
                           DM_IN_BUFFER | DM_OUT_BUFFER};
  const LONG document = DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h));
  kelpfuzz::ObserveValue(document);
  if (document == 1) {
    Check(dm::ClaimedExtent(out.data()) <= out.size());
    kelpfuzz::Observe(out.data(), out.size());
  }

  // The spooler's conversion into the driver's own shape.
  std::vector<BYTE> converted(dm::kDevmodeSize, 0);
  dm::Put16(converted.data(), dm::kOffSize, dm::kPublicSize);
  dm::Put16(converted.data(), dm::kOffDriverExtra, dm::kPrivateSize);
  LONG n = static_cast<LONG>(converted.size());
  kelpfuzz::ObserveValue(
      DrvConvertDevMode(name.data(), dmIn, reinterpret_cast<DEVMODEW*>(converted.data()), &n, CDM_CONVERT));
  Check(n <= static_cast<LONG>(converted.size()));
  kelpfuzz::ObserveValue(n);
  kelpfuzz::Observe(converted.data(), converted.size());

  // The capabilities merge it; the form check writes into a copy of it.
  kelpfuzz::ObserveValue(DrvDeviceCapabilities(printer, name.data(), DC_FIELDS, nullptr, dmIn));
  std::vector<BYTE> job = in;
  DEVQUERYPRINT_INFO q{sizeof q, 1, printer, reinterpret_cast<DEVMODEW*>(job.data()), nullptr, 0, 0};
  kelpfuzz::ObserveValue(DevQueryPrintEx(&q));
}

// A sandbox with a printer of the sample model, once per run. The contexts
// the calls release stay in the library's context cache for the whole run
// (the sandbox's clock stands still), and after each input the cache is put
// back as it held them after set-up: the same contexts, each as it was, and
// the sandbox's files. An input after which the cache holds other contexts,
// or contexts that hold other memory, has the cache emptied and filled again.
struct Machine {
  kelpfuzz::Sandbox sandbox{"kelp-caller-devmode-fuzz"};
  HANDLE printer = nullptr;
  std::u16string name = u"Fuzz";
  kelpfuzz::MachineCheckpoint files;
  kelpfuzz::BlockCheckpoint memory;
  std::set<DriverContext*> held;
  size_t restored = 0, refilled = 0;
  Machine() {
    kelpfuzz::InstallSamplePrinter(sandbox, name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer, &defaults))
      kelpfuzz::SetupFailed("the sample printer did not open");
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    kelp::sandbox::SetTickCount(100000);
    Fill();
    files.Take(sandbox.root);
    Take();
  }
  ~Machine() {
    std::fprintf(stderr,
                 "fuzz harness: the context cache was put back %zu times and filled again %zu times\n",
                 restored, refilled);
  }
  static std::set<DriverContext*> Held() {
    DriverContext* ctx[8] = {};
    const int n = CtxCacheHeld(ctx, 8);
    return std::set<DriverContext*>(ctx, ctx + n);
  }
  // The cache as the calls of an empty device mode leave it.
  void Fill() {
    Calls(printer, name, nullptr, 0);
    kelpfuzz::TakeObservations();
  }
  void Take() {
    held = Held();
    if (held.empty()) kelpfuzz::SetupFailed("the calls left no context in the cache");
    std::vector<const void*> roots(held.begin(), held.end()), skip;
    for (DriverContext* ctx : held) skip.push_back(ctx->description);
    memory.Take(roots, skip);
  }
  void Reset() {
    files.Restore();
    if (Held() == held && memory.Restore()) {
      ++restored;
      return;
    }
    ++refilled;
    CtxCacheExpire(TRUE);
    Fill();
    files.Restore();
    Take();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  Calls(m.printer, m.name, data, size);
  m.Reset();
  return 0;
}
