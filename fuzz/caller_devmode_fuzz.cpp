// A caller's device mode at the user-interface library's entry points: the
// input is the device mode an application or the spooler hands in, in a
// buffer that holds what its header claims (padded with zeros where the
// input is shorter), given to the document call without a sheet, the
// conversion, the capabilities and the form check of a sample printer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/devmode/devmode_layout.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/sample_machine.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "ui64/exports.h"

namespace {

// A sandbox with a printer of the sample model, once per run.
struct Machine {
  kelpfuzz::Sandbox sandbox{"kelp-caller-devmode-fuzz"};
  HANDLE printer = nullptr;
  std::u16string name = u"Fuzz";
  Machine() {
    kelpfuzz::InstallSamplePrinter(sandbox, name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer, &defaults))
      kelpfuzz::SetupFailed("the sample printer did not open");
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  }
};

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  std::vector<BYTE> in = CallerBuffer(data, size);
  auto* dmIn = reinterpret_cast<DEVMODEW*>(in.data());

  // Document properties without a sheet: the output stays within its buffer.
  std::vector<BYTE> out(dm::kDevmodeSize, 0);
  DOCUMENTPROPERTYHEADER h{sizeof h,
                           0,
                           m.printer,
                           m.name.data(),
                           dmIn,
                           reinterpret_cast<DEVMODEW*>(out.data()),
                           static_cast<DWORD>(out.size()),
                           DM_IN_BUFFER | DM_OUT_BUFFER};
  if (DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)) == 1)
    Check(dm::ClaimedExtent(out.data()) <= out.size());

  // The spooler's conversion into the driver's own shape.
  std::vector<BYTE> converted(dm::kDevmodeSize, 0);
  dm::Put16(converted.data(), dm::kOffSize, dm::kPublicSize);
  dm::Put16(converted.data(), dm::kOffDriverExtra, dm::kPrivateSize);
  LONG n = static_cast<LONG>(converted.size());
  DrvConvertDevMode(m.name.data(), dmIn, reinterpret_cast<DEVMODEW*>(converted.data()), &n, CDM_CONVERT);
  Check(n <= static_cast<LONG>(converted.size()));

  // The capabilities merge it; the form check writes into a copy of it.
  DrvDeviceCapabilities(m.printer, m.name.data(), DC_FIELDS, nullptr, dmIn);
  std::vector<BYTE> job = in;
  DEVQUERYPRINT_INFO q{sizeof q, 1, m.printer, reinterpret_cast<DEVMODEW*>(job.data()), nullptr, 0, 0};
  DevQueryPrintEx(&q);
  return 0;
}
