// The answers of the maker's outside modules the user-interface library asks
// about the printer, on a printer of the sample model with two-way
// communication: the stand-ins of the modules are installed where the
// driver looks for them, and byte 0 of the input says which one answers
// from the rest (the stand-in's script, an INI text):
//   even: the device-configuration query module: the device's model, trays,
//         options, memory and versions, the sizes and counts it claims and
//         the calls it fails; a full quiet update of the printer's
//         configuration and a versions-only query read them;
//   odd:  the job-control library: its interface and open states, its
//         items' texts and values and its damaged answers (sizes of 2 GB,
//         texts without an end, a table with an empty slot); the reads of
//         the items, the print prompt and the user code read them.
// The context is put back after each input, with the sandbox's files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/devquery/device_query.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "tests/support/build_paths.h"
#include "ui64/exports.h"
#include "ui64/jobctl/job_control.h"

namespace {

using kelpfuzz::ObserveValue;

constexpr char16_t kQueryScript[] = u"C:\\Windows\\system32\\kc4man64.ini";
constexpr char16_t kJobScript[] = u"C:\\Windows\\system32\\ORXJC64.ini";

// The stand-ins of the build under their Windows names in the driver folder,
// and the library's attach (the outside modules' clients in their seams).
void Prepare() {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::copy_file(fs::path(kelptest::BinaryDir()) / "standins" / "kc4man64.so", dir / "kc4man64.dll",
                fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::copy_file(fs::path(kelptest::BinaryDir()) / "standins" / "ORXJC64.so", dir / "ORXJC64.DLL",
                  fs::copy_options::overwrite_existing, ec);
  if (ec) kelpfuzz::SetupFailed("the outside modules' stand-ins were not copied");
  // Each loaded once for the whole run and kept: the driver's own loads and
  // frees then only count references, so a stand-in stays at one address.
  // Loaded and unloaded with every input, it came back at a new address
  // each time, and the sanitizer kept the stack traces of every address it
  // had been at until the run ran out of memory.
  for (const char16_t* name : {u"\\kc4man64.dll", u"\\ORXJC64.DLL"})
    if (!LoadLibraryW((kelp::sandbox::DriverDirectory() + name).c_str()))
      kelpfuzz::SetupFailed("an outside module's stand-in did not load");
  // The models the driver's query accepts as its own.
  const std::u16string driverIni = kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini";
  if (!WritePrivateProfileStringW(u"KELP 4520", u"Models1", u"KELP 4520", driverIni.c_str()))
    kelpfuzz::SetupFailed("the driver INI's model list was not written");
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

kelpfuzz::SampleContext& Sample() {
  static kelpfuzz::SampleContext sample{"kelp-device-answers-fuzz", &Prepare, nullptr,
                                        0x40 | PRINTER_ATTRIBUTE_ENABLE_BIDI};
  return sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelpfuzz::SampleContext& sample = Sample();
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data, --size;
  DriverContext* ctx = sample.ctx();
  if (!(choice & 1)) {
    kelpfuzz::PutFile(kQueryScript, data, size);
    ObserveValue(BidiUpdateDeviceConfig(ctx, kBidiQuiet, nullptr));
    ObserveValue(OptGetRaw(ctx, opt::kdmPrinterMemory));
    ObserveValue(BidiQueryDeviceVersions(ctx, nullptr));
  } else {
    kelpfuzz::PutFile(kJobScript, data, size);
    ObserveValue(JobCtlReadMasked(ctx, 0xFFFF));
    ObserveValue(JobCtlQueryPrintPrompt(ctx));
    ObserveValue(JobCtlTakeLogCode(ctx));
    DWORD value = 0;
    if (JobCtlOpen(ctx) == 0) {
      ObserveValue(JobCtlCtxGetItemValue(ctx, (choice >> 1) & 15, &value));
      ObserveValue(value);
      ObserveValue(JobCtlClose(ctx));
    }
  }
  sample.Reset();
  return 0;
}
