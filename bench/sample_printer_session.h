// A sandbox machine with the sample printer installed (its model description
// in the driver directory), an open handle to it and the context locks, for
// the benchmarks that build contexts.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/paths/data_folder.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace kelpbench {

struct SamplePrinterSession {
  std::string root;
  HANDLE printer = nullptr;
  PRINTER_INFO_2W* info = nullptr;

  // `installed`: the printer as an install leaves it, with the data folder
  // and the values a build stores for it (else every build finds them
  // missing, rebuilds them and fails to write them back).
  explicit SamplePrinterSession(bool installed = false) {
    // The folder comes from the environment (TMPDIR), as in the other benchmarks.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelp-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    kelp::sandbox::SetRoot(root);
    std::filesystem::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    std::filesystem::copy_file(std::filesystem::path(kelptest::SourceDir()) / "models" / "KC52M311.KDS",
                               dir / "KC52M311.KDS", std::filesystem::copy_options::overwrite_existing);
    kelp::sandbox::DriverSetup driver;
    driver.name = u"KELP 4520";
    driver.data_file = u"KC52M311.KDS";
    kelp::sandbox::InstallDriver(driver);
    kelp::sandbox::PrinterSetup setup;
    setup.name = u"Bench printer";
    setup.driver = driver.name;
    kelp::sandbox::InstallPrinter(setup);
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench printer")), &printer, nullptr);
    CtxCacheInit();
    SysInitLocks();
    kelp::sandbox::SetTickCount(1000);
    info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
    if (installed) Install();
  }

  void Install() {
    WCHAR folder[MAX_PATH] = {};
    if (SysGetDefaultDataFolder(folder, MAX_PATH)) CreateDirectoryW(folder, nullptr);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench printer")), &admin, &all)) return;
    CtxReleaseAs(CtxBuild(admin, admin, 0, kCtxKindUi, 0, info), kCtxReleaseDestroy);
    ClosePrinter(admin);
  }
  ~SamplePrinterSession() {
    CtxCacheExpire(TRUE);
    SysFree(info);
    ClosePrinter(printer);
    SysDeleteLocks();
    std::filesystem::remove_all(root);
  }
};

}  // namespace kelpbench
