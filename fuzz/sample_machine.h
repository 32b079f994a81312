// The sample printer of the fuzz harnesses: the model's description and INI
// and the family's user-interface resource libraries copied into the driver
// folder of a fuzz sandbox, the driver installed with them and a printer of
// it, as the driver's installer leaves a machine. A harness that cannot set
// it up says so and stops (see fuzz_setup.h).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace kelpfuzz {

inline constexpr char16_t kSampleDriver[] = u"KELP 4520";

// Installs the sample driver and a printer of it named `printer`, with the
// spooler's attributes `attributes` (a local printer by default).
inline void InstallSamplePrinter(const Sandbox& box, const std::u16string& printer, DWORD attributes = 0x40) {
  namespace fs = std::filesystem;
  if (box.root.empty()) SetupFailed("no sandbox");
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const char* file : {"KC52M311.KDS", "KC52M312.ini"})
    if (!ec)
      fs::copy_file(fs::path(kelptest::SourceDir()) / "models" / file, dir / file,
                    fs::copy_options::overwrite_existing, ec);
  if (ec) SetupFailed("the model's files were not copied into the driver folder");
  kelp::sandbox::DriverSetup driver;
  driver.name = kSampleDriver;
  driver.data_file = u"KC52M311.KDS";
  // The resource libraries the build made, under their Windows names: value
  // names and texts come from them, as on an installed machine.
  for (const char* lib : std::initializer_list<const char*>{KELP_MODEL_MODULES}) {
    const fs::path from = fs::path(kelptest::BinaryDir()) / "bin" / (std::string(lib) + ".so");
    if (!fs::exists(from, ec)) continue;
    fs::copy_file(from, dir / (std::string(lib) + ".DLL"), fs::copy_options::overwrite_existing, ec);
    if (ec) SetupFailed("a resource library was not copied into the driver folder");
    driver.dependent_files.push_back(std::u16string(lib, lib + std::char_traits<char>::length(lib)) +
                                     u".DLL");
  }
  kelp::sandbox::PrinterSetup p;
  p.name = printer;
  p.driver = driver.name;
  p.attributes = attributes;
  if (!kelp::sandbox::InstallDriver(driver) || !kelp::sandbox::InstallPrinter(p))
    SetupFailed("the sample driver or its printer was not installed");
}

// The family's other files as its installer leaves them beside the driver
// (the default package, its presets and quality files, the batch settings
// file, the installer INI), and a user's folder for the files a harness
// puts there. The family INI is the administrator's, not the installer's.
inline void CopyFamilyFiles() {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(kelptest::SourceDir()) / "models", ec))
    if (e.is_regular_file() && e.path().filename() != "KELP.ini")
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  fs::create_directories(kelp::sandbox::HostPath(u"C:\\Users\\fuzz"), ec);
  if (ec) SetupFailed("the family's files were not copied");
}

}  // namespace kelpfuzz
