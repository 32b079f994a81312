// A sandbox machine as a loaded driver library sees it: the locks, the
// context seams as the build fills them, and a driver of the sample model
// family installed with the model description of models/ as its data file.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

inline constexpr char16_t kSampleDataFile[] = u"KC52M311.KDS";

// Copies the sample description and the built resource libraries into the
// driver directory and installs a driver of that name with the description
// as its data file.
inline bool InstallSampleDriver(const std::u16string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(fs::path(SourceDir()) / "models" / "KC52M311.KDS", dir / "KC52M311.KDS",
                fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  kelp::sandbox::DriverSetup driver;
  driver.name = name;
  driver.data_file = kSampleDataFile;
  // The family's user-interface resource libraries, where the build made them.
  for (const char* lib : std::initializer_list<const char*>{KELP_MODEL_MODULES}) {
    const fs::path from = fs::path(BinaryDir()) / "bin" / (std::string(lib) + ".so");
    if (!fs::exists(from, ec)) continue;
    fs::copy_file(from, dir / (std::string(lib) + ".DLL"), fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    driver.dependent_files.push_back(std::u16string(lib, lib + std::char_traits<char>::length(lib)) +
                                     u".DLL");
  }
  return kelp::sandbox::InstallDriver(driver);
}

// Installs a driver of the sample family whose description is the sample's
// with each `from` text replaced by its `to` text (data file `file`); false
// when a `from` text is not in the description.
inline bool InstallVariantSampleDriver(const std::u16string& name, const std::u16string& file,
                                       const std::vector<std::pair<std::string, std::string>>& edits) {
  namespace fs = std::filesystem;
  std::ifstream in(fs::path(SourceDir()) / "models" / "KC52M311.KDS", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  for (const auto& [from, to] : edits) {
    const size_t at = s.find(from);
    if (at == std::string::npos) return false;
    s.replace(at, from.size(), to);
  }
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::ofstream(dir / std::string(file.begin(), file.end()), std::ios::binary) << s;
  kelp::sandbox::DriverSetup driver;
  driver.name = name;
  driver.data_file = file;
  return kelp::sandbox::InstallDriver(driver);
}

// A rule of the sample description as a model engineer could write it: the
// 1,200 dpi resolution needs the printer's hard disk (a page at that
// resolution is buffered there), so the rules disable it while no hard disk
// is installed; the machine comes without one.
inline const std::vector<std::pair<std::string, std::string>>& ResolutionNeedsHardDiskEdits() {
  static const std::vector<std::pair<std::string, std::string>> edits = {
      {"*DefaultKPD_kdmOutputOptionTypeHDD: True", "*DefaultKPD_kdmOutputOptionTypeHDD: False"},
      {"*Judge 58=HasFinisher:",
       "*Judge 59=NoHardDisk: KPD_kdmOutputOptionTypeHDD == 0\n"
       "*Judge 60=Res1200Unavailable: Res1200TooLarge || NoHardDisk\n"
       "*Judge 58=HasFinisher:"},
      {"  KDMDSTRES_1200 Res1200TooLarge NULL NULL", "  KDMDSTRES_1200 Res1200Unavailable NULL NULL"},
  };
  return edits;
}

// Copies every file of the sample model family (description, driver and
// installer INIs, default package, preset, quality and batch files) but the
// family INI into the driver directory, as the driver's installer puts them.
inline bool CopySampleFamily() {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& e : fs::directory_iterator(fs::path(SourceDir()) / "models", ec))
    if (e.is_regular_file() && e.path().filename() != "KELP.ini")
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// A fresh machine per test with the sample driver installed under `driver_`.
class SampleDriverTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    CtxCacheInit();
    SysInitLocks();
    SysResetCachedOsFacts();
    CtxSeams() = CtxDefaultSeams();
    ASSERT_TRUE(InstallSampleDriver(driver_));
  }
  void TearDown() override {
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    CtxSeams() = CtxDefaultSeams();
    SysDeleteLocks();
    SysResetCachedOsFacts();
    SandboxTest::TearDown();
  }

  const std::u16string driver_ = u"KELP 4520";
};

}  // namespace kelptest
