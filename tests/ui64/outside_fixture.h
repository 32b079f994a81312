// Printers of the sample driver with the outside modules' clients of the
// user-interface library in the seams (as its attach puts them) and the
// stand-ins of the maker's modules installed where the driver looks for them.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sandbox.h"
#include "tests/support/build_paths.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/outside_modules.h"

namespace kelptest {

template <class Base>
class OutsideTestOf : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    UiInstallOutsideModules();
  }
  void TearDown() override {
    UiRemoveOutsideModules();
    Base::TearDown();
  }

  // Copies a stand-in of the build into the sandbox under its Windows name.
  static void InstallStandin(const std::string& built, const std::u16string& windowsPath) {
    namespace fs = std::filesystem;
    const fs::path to = kelp::sandbox::HostPath(windowsPath);
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(BinaryDir()) / "standins" / built, to, fs::copy_options::overwrite_existing);
  }
  static std::u16string InDriverDir(const std::u16string& name) {
    return kelp::sandbox::DriverDirectory() + u"\\" + name;
  }

  static void Ini(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                  const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
  }
  static std::u16string IniText(const std::u16string& file, const std::u16string& section,
                                const std::u16string& key, const std::u16string& fallback = u"") {
    WCHAR buffer[1024] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback.c_str(), buffer, 1024, file.c_str());
    return reinterpret_cast<const char16_t*>(buffer);
  }
  static bool Exists(const std::u16string& windowsPath) {
    return GetFileAttributesW(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // A printer added through the spooler with the given attributes added.
  HANDLE AddWith(const std::u16string& name, DWORD attributes) {
    std::u16string n = name, d = u"KELP 4520", port = u"LPT1:", proc = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = port.data();
    info.pPrintProcessor = proc.data();
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | attributes;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(h, nullptr) << "AddPrinterW error " << GetLastError();
    if (h) this->open_.push_back(h);
    return h;
  }

  // A printer-data value of 4 bytes (0 when missing).
  static DWORD Data(HANDLE printer, const std::u16string& name) {
    DWORD value = 0, type = 0, needed = 0;
    std::u16string n = name;
    if (GetPrinterDataW(printer, n.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof(value), &needed) !=
        ERROR_SUCCESS)
      return 0;
    return needed == 1 ? (value & 0xFF) : value;
  }
};

using OutsideTest = OutsideTestOf<UiTest>;

}  // namespace kelptest
