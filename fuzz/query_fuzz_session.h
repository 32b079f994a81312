// A driver-query session on the sample printer "Office" of a fuzz sandbox:
// the model's description and INI copied into the driver folder, the driver
// and printer installed, the library's own forms in place. 0 when the
// sandbox or the install failed.
#pragma once

#include <filesystem>
#include <system_error>

#include "common/assembly/context_cache.h"
#include "common/sys/locks.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/library_forms.h"
#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"

namespace kelpfuzz {

inline int OpenQuerySession(const Sandbox& box) {
  if (box.root.empty()) return 0;
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const char* file : {"KC52M311.KDS", "KC52M312.ini"})
    fs::copy_file(fs::path(KELP_SOURCE_DIR) / "models" / file, dir / file,
                  fs::copy_options::overwrite_existing, ec);
  kelp::sandbox::DriverSetup driver;
  driver.name = u"KELP 4520";
  driver.data_file = u"KC52M311.KDS";
  kelp::sandbox::PrinterSetup printer;
  printer.name = u"Office";
  printer.driver = driver.name;
  if (ec || !kelp::sandbox::InstallDriver(driver) || !kelp::sandbox::InstallPrinter(printer)) return 0;
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  return KELPDrvEnable("Office");
}

}  // namespace kelpfuzz
