// The model's INI files and settings packages as the driver reads them for
// its lists, whatever their counts say: each read stays bounded and within
// its buffers. Byte 0 of the input says which file the rest is:
//   0 the driver INI of the model (stamp and custom-size counts and
//     sections, the factory sizes the custom-size page imports, the files to
//     install, the default package it names),
//   1 the machine's model INI (the counts and entries of the stamps, the
//     custom sizes, the presets and the quality list),
//   2 the default settings package the driver INI names (its preset and
//     quality lists, installed as an install does),
//   3 a package's list file beside a user's settings file (the package it
//     names is removed, only ever inside the package folder).
// The sample printer's context is made once and put back after each input,
// with the sandbox's files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/context/driver_context.h"
#include "common/install/default_lists.h"
#include "common/install/install_modes.h"
#include "common/install/settings_package.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kUserFile[] = u"C:\\Users\\fuzz\\settings.kst";
constexpr char16_t kListFile[] = u"C:\\Users\\fuzz\\settings.lst";

struct Machine {
  // The machine's model INI as the driver's first context leaves it.
  kelpfuzz::SampleContext sample{"kelp-model-files-fuzz", &kelpfuzz::CopyFamilyFiles,
                                 [](DriverContext* c) { ListGetStampCount(c); }};
  std::u16string driverIni = CtxGetDriverIniPath(sample.ctx());
  std::u16string modelIni = CtxGetModelIniPath(sample.ctx());
  std::u16string package = kelp::sandbox::DriverDirectory() + u"\\KC52DEF.ksb";
};

void Put(const std::u16string& windowsPath, const uint8_t* data, size_t size) {
  kelpfuzz::PutFile(windowsPath, data, size);
}

void Lists(DriverContext* ctx) {
  const int stamps = ListGetStampCount(ctx);
  kelpfuzz::ObserveValue(stamps);
  for (int n = 0; n <= stamps && n < 64; ++n) ListLoadStamp(ctx, n);
  ListLoadAllCustomSizes(ctx);
  kelpfuzz::ObserveValue(ListGetPresetCount(ctx));
  kelpfuzz::ObserveValue(ListGetQualityCount(ctx));
  const int quality = ListGetQualityCount(ctx);
  for (int n = 0; n < quality && n < 64; ++n) ListReadQualityFileName(ctx, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0] % 4;
  ++data, --size;
  DriverContext* ctx = m.sample.ctx();
  switch (mode) {
    case 0: {
      Put(m.driverIni, data, size);
      const int stamps = ListGetDriverStampCount(ctx);
      kelpfuzz::ObserveValue(stamps);
      for (int n = 0; n <= stamps; ++n) ListLoadDriverStamp(ctx, n);
      const int sizes = ListGetDriverCustomSizeCount(ctx);
      kelpfuzz::ObserveValue(sizes);
      for (int n = 1; n <= sizes; ++n) ListLoadDriverCustomSize(ctx, n);
      // The custom-size page's import of the factory sizes.
      ListImportCustomSizes(ctx);
      for (const CustomPaperSlot& slot : ctx->work->customSizes) {
        kelpfuzz::ObserveValue(slot.width);
        kelpfuzz::ObserveValue(slot.length);
        kelpfuzz::ObserveValue(slot.tray);
        kelpfuzz::ObserveValue(slot.orientation);
      }
      kelpfuzz::ObserveValue(InstInstallListedFiles(ctx, 0x1000));
      break;
    }
    case 1:
      Put(m.modelIni, data, size);
      Lists(ctx);
      break;
    case 2: {
      Put(m.package, data, size);
      const WCHAR* language = ListGetLanguageSection(ctx);
      kelpfuzz::ObserveValue(InstInstallDefaultPresets(m.package.c_str(), language, 0, ctx, 0, nullptr));
      kelpfuzz::ObserveValue(InstInstallDefaultQuality(m.package.c_str(), language, 0, ctx));
      Lists(ctx);
      break;
    }
    case 3:
      Put(kListFile, data, size);
      kelpfuzz::ObserveValue(PkgRemoveByList(kUserFile, ctx));
      break;
  }
  m.sample.Reset();
  return 0;
}
