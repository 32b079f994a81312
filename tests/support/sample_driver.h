// Installs a driver of the sample model family in the sandbox: the model
// description of models/ copied into the driver directory as the driver's data
// file, as an installation puts it there.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sandbox.h"

namespace kelptest {

inline constexpr char16_t kSampleDataFile[] = u"KC52M311.KDS";

inline bool InstallSampleDriver(const std::u16string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(fs::path(KELP_SOURCE_DIR) / "models" / "KC52M311.KDS", dir / "KC52M311.KDS",
                fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  kelp::sandbox::DriverSetup driver;
  driver.name = name;
  driver.data_file = kSampleDataFile;
  return kelp::sandbox::InstallDriver(driver);
}

}  // namespace kelptest
